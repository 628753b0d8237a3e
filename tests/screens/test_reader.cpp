// What a screen reader is given: the tree a reader walks on each screen in each state that changes it, as
// the readers' table has it (every element's role, name, description, focus, state and access key, and
// nothing more: no decoration, no panel without a name), every notice's text as the screens say it, names given again to a reader that starts after
// a screen is up, and a notice made while its window is not active said once it is active again.
#include "screens/test_bet_fixture.h"
#include "readers/ReaderTable.h"

#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "platform/Accessible.h"
#include "platform/Fonts.h"
#include "screens/UIntro.h"
#include "screens/UMenu.h"
#include "screens/UUser.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Every name and description the window and its controls carry, as "object: name | description", sorted;
// a horse's come from its reading (its distance to the post). The notice is left out: its text is heard.
QStringList readerTable(QWidget* window)
{
    QStringList rows;
    QList<QWidget*> widgets = {window};
    widgets << window->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(widgets)) {
        if (w->objectName() == QLatin1String("SpokenNotice"))
            continue;  // the notices' own reading: what it says is heard through the notices
        QString name = w->accessibleName();
        QString description = w->accessibleDescription();
        if (w->objectName().startsWith(QLatin1String("Image")) && w->window()->objectName() == QLatin1String("FrmRun")) {
            QAccessibleInterface* horse = QAccessible::queryAccessibleInterface(w);
            name = horse->text(QAccessible::Name);
            description = horse->text(QAccessible::Description);
        }
        if (name.isEmpty() && description.isEmpty())
            continue;
        rows << w->objectName() + QStringLiteral(": ") + name +
                    (description.isEmpty() ? QString() : QStringLiteral(" | ") + description);
    }
    rows.sort();
    return rows;
}

// The betting screen's words in the readers' table: names, who plays, money and odds.
readers::Fill betWords(const QStringList& players, int playing, const QList<int>& odds, const QList<int>& money,
                       const QString& back = QStringLiteral("Back"))
{
    readers::Fill fill{{"back", back}};
    for (int p = 1; p <= 4; ++p) {
        fill[QStringLiteral("player%1").arg(p)] = players[p - 1];
        fill[QStringLiteral("playing%1").arg(p)] = p <= playing ? QStringLiteral("true") : QStringLiteral("false");
        fill[QStringLiteral("money%1").arg(p)] = QString::number(money[p - 1]);
    }
    for (int h = 1; h <= 5; ++h)
        fill[QStringLiteral("odds%1").arg(h)] = QString::number(odds[h - 1]);
    return fill;
}

readers::Fill raceWords(const QStringList& distances)
{
    readers::Fill fill;
    for (int h = 1; h <= 5; ++h)
        fill[QStringLiteral("distance%1").arg(h)] = distances[h - 1];
    return fill;
}

// A moment at which every tick draws the same strides for these handicaps, as found by ok.
rules::TimeOfDay momentWith(const rules::PerHorse& handicaps, const std::function<bool(const rules::PerHorse&)>& ok)
{
    for (int ms = 0; ms < 200000; ++ms) {
        const rules::TimeOfDay at{0, ms / 60000, ms / 1000 % 60, ms % 1000};
        rules::GameState probe;
        probe.handicap = handicaps;
        if (ok(rules::drawStrides(probe, rules::fixedClock(at))))
            return at;
    }
    qFatal("no moment found");
}

QStringList g_notices;  // every notice's text since the test began, through the screens' seam

}  // namespace

class ReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::installScreenFonts(); }
    void init()
    {
        g_notices.clear();
        platform::watchSpokenNotices([](const QString& text) { g_notices << text; });
    }
    void cleanup() { platform::watchSpokenNotices(nullptr); }

    void namesOnEveryScreen();
    void raceTreeRunningAndWon();
    void ownHorseKeys();
    void bettingNamesFollowNamesOddsAndMoney();
    void resultsAfterARace();
    void raceProgressAndPause_data();
    void raceProgressAndPause();
    void namesGivenToAReaderThatStartsLate();
    void noticeWaitsForItsWindow();
};

// Rule: the menu, the thank-you screen, the set-up screen (before and after a count is chosen and names
// typed: the fields are read as the players their labels name), the betting screen it opens (the boxes
// as the names typed) and the race ready each give a reader the readers' table's tree and nothing else.
void ReaderTest::namesOnEveryScreen()
{
    fakes::RecordingSound sound;
    fakes::RecordingDialogs boxes;
    screens::Session session{sound, rules::fixedClock({12, 0, 0, 0})};
    QStringList menu, thankYou;
    {
        screens::TFrmIntro intro(session);
        QTimer::singleShot(0, [&] {
            menu = readers::tree(session.FrmMenu);
            session.FrmMenu->BtCloseClick();
        });
        intro.show();
        thankYou = readers::tree(&intro);
        intro.close();
    }
    QCOMPARE(menu, readers::expected("menu"));
    QCOMPARE(thankYou, readers::expected("thank-you"));

    screens::TFrmUser user(session);
    user.show();
    QCOMPARE(readers::tree(&user), readers::expected("set-up", {{"chosen", "false"}, {"playing1", "false"},
                                                                {"playing2", "false"}, {"playing3", "false"},
                                                                {"playing4", "false"}}));
    QTest::mouseClick(user.findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item2")), Qt::LeftButton);
    for (const QString& field : {QStringLiteral("Edit1"), QStringLiteral("Edit2")}) {
        auto* edit = user.findChild<QLineEdit*>(field);
        edit->clear();
        bettest::typeText(edit, field == QLatin1String("Edit1") ? QStringLiteral("Ann") : QStringLiteral("Bob"));
    }
    QCOMPARE(readers::tree(&user), readers::expected("set-up", {{"chosen", "true"}, {"playing1", "true"},
                                                                {"playing2", "true"}, {"playing3", "false"},
                                                                {"playing4", "false"}}));
    // Go: the betting screen reads the boxes as the names typed, and the defaults for those who do not play.
    QStringList betting;
    QTimer::singleShot(0, [&] {
        betting = readers::tree(session.FrmBet);
        session.FrmBet->BTCloseClick();
    });
    QTest::mouseClick(user.findChild<QPushButton*>(QStringLiteral("BtGo")), Qt::LeftButton);
    QCOMPARE(betting, readers::expected("betting", betWords({"Ann", "Bob", "NoName3", "NoName4"}, 2,
                                                             {38, 43, 78, 26, 42}, {50, 50, 50, 50})));
    user.close();

    screens::TFrmRun race(session);
    race.show();
    QCOMPARE(readers::tree(&race), readers::expected("race-ready", raceWords({"329 to the post", "327 to the post",
                                                                               "327 to the post", "327 to the post",
                                                                               "327 to the post"})));
}

// The distances to the post the race screen shows: each horse's front, where its picture ends.
QStringList shownDistances(const screens::TFrmRun& race)
{
    QStringList distances;
    for (int h = 1; h <= 5; ++h) {
        const QWidget* horse = race.findChild<QWidget*>(QStringLiteral("Image%1").arg(h));
        const int toGo = rules::kFinishLine - (horse->x() + horse->width());
        distances << (toGo > 0 ? QStringLiteral("%1 to the post").arg(toGo) : toGo == 0 ? QStringLiteral("at the post")
                                                                                        : QStringLiteral("past the post"));
    }
    return distances;
}

// Rule: a running race gives a reader its Pause button (Un Pause while paused) where Go was, a won race
// its Back; the horses' distances follow the race.
void ReaderTest::raceTreeRunningAndWon()
{
    bettest::Game game;
    game.state().playerCount = 2;
    QStringList running, paused, won;
    QStringList expectRunning, expectPaused, expectWon;
    game.play({"Ann", "Bob", "NoName3", "NoName4"}, 2, [&] {
        game.pickAndStake({1, 2}, {"10", "5"});
        game.fixWinner(1);
        QVERIFY(game.runRace(5000, [&](screens::TFrmRun& race, int tick) {
            if (tick == 3) {
                running = readers::tree(&race);
                expectRunning = readers::expected("race-running", raceWords(shownDistances(race)));
                race.BtpushClick();
                paused = readers::tree(&race);
                expectPaused = readers::expected("race-paused", raceWords(shownDistances(race)));
                race.BtpushClick();
            } else if (tick == 0) {
                won = readers::tree(&race);
                expectWon = readers::expected("race-won", raceWords(shownDistances(race)));
            }
        }).finished);
    });
    QVERIFY(!running.isEmpty());
    QCOMPARE(running, expectRunning);
    QCOMPARE(paused, expectPaused);
    QCOMPARE(won, expectWon);
}

// Where the screen shows a horse's front (where its picture ends).
int frontOf(const screens::TFrmRun& race, int horse)
{
    const QWidget* image = race.findChild<QWidget*>(QStringLiteral("Image%1").arg(horse));
    return image->x() + image->width();
}

// A horse's place as the screen shows it, in words: horses level share a place.
QString placeOf(const screens::TFrmRun& race, int horse)
{
    int ahead = 0;
    for (int h = 1; h <= 5; ++h)
        ahead += frontOf(race, h) > frontOf(race, horse) ? 1 : 0;
    return QStringList{"first", "second", "third", "fourth", "fifth"}[ahead];
}

// What the own-horse key of a player with a pick says while the race runs, worked out from the screen.
QString whereIs(const screens::TFrmRun& race, const QString& name, int horse)
{
    const int toGo = rules::kFinishLine - frontOf(race, horse);
    const QString where = toGo > 0 ? QStringLiteral("%1 to go").arg(toGo) : toGo == 0 ? QStringLiteral("at the post")
                                                                                      : QStringLiteral("past the post");
    return QStringLiteral("%1, Horse %2: %3, %4").arg(name).arg(horse).arg(placeOf(race, horse), where);
}

// Rule: on the race screen the keys 1 to 4 (the keypad's too) say, through the spoken notice, where that
// player's horse stands ("Ann, Horse 1: second, 120 to go"), or that the player did not bet; after the
// win the finish place and what the stake brings. A number no one plays with, or with Alt or Control,
// says nothing. The keys change nothing on the screen, in the race or in the game.
void ReaderTest::ownHorseKeys()
{
    bettest::Game game;
    game.state().playerCount = 3;
    QStringList saidRunning, expectRunning, saidWon, expectWon;
    QImage before, after;
    QWidget *focusBefore = nullptr, *focusAfter = nullptr;
    rules::PerPlayer betBefore{}, betAfter{};
    std::uint32_t seedBefore = 0, seedAfter = 0;
    game.play({"Ann", "Bob", "Cleo"}, 3, [&] {
        game.pickAndStake({1, 2, 0}, {"10", "5", "0"});
        game.fixWinner(1);
        QVERIFY(game.runRace(5000, [&](screens::TFrmRun& race, int tick) {
            const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
                g_notices.clear();
                QTest::keyClick(&race, key, mods);
                return g_notices;
            };
            if (tick == 6) {
                before = race.grab().toImage();
                focusBefore = race.focusWidget();
                betBefore = game.state().bet;
                seedBefore = game.state().random.seed();
                saidRunning << press(Qt::Key_1) << press(Qt::Key_2, Qt::KeypadModifier) << press(Qt::Key_3)
                            << press(Qt::Key_4) << press(Qt::Key_1, Qt::AltModifier)
                            << press(Qt::Key_2, Qt::ControlModifier) << press(Qt::Key_5);
                expectRunning << whereIs(race, "Ann", 1) << whereIs(race, "Bob", 2) << "Cleo did not bet";
                after = race.grab().toImage();
                focusAfter = race.focusWidget();
                betAfter = game.state().bet;
                seedAfter = game.state().random.seed();
            } else if (tick == 0) {
                saidWon << press(Qt::Key_1) << press(Qt::Key_2) << press(Qt::Key_3);
                expectWon << QStringLiteral("Ann, Horse 1: %1, won 380").arg(placeOf(race, 1))
                          << QStringLiteral("Bob, Horse 2: %1, lost 5").arg(placeOf(race, 2)) << "Cleo did not bet";
            }
        }).finished);
    });
    QCOMPARE(saidRunning, expectRunning);
    QCOMPARE(saidWon, expectWon);
    QVERIFY(expectWon.value(0).contains(QStringLiteral(": first,")));  // the winner, 10 at 1 - 38
    QVERIFY(!before.isNull());
    QCOMPARE(after, before);
    QCOMPARE(focusAfter, focusBefore);
    QCOMPARE(betAfter, betBefore);
    QCOMPARE(seedAfter, seedBefore);
    QCOMPARE(game.state().money, (rules::PerPlayer{50 + 380, 45, 50, 50}));  // the race as it would have been
}

// Rule: on the betting screen each box is read as the name the set-up screen passed (typed, or the
// default for a player who does not play), each horse with the odds, stake field and money with the
// player's money; after a race the new odds and money, whoever won.
void ReaderTest::bettingNamesFollowNamesOddsAndMoney()
{
    bettest::Game game;
    QStringList before, after;
    QList<int> oddsBefore, oddsAfter;
    const QStringList players = {"Ann", "Bob", "NoName3", "NoName4"};
    game.state().playerCount = 2;  // as the set-up screen leaves it
    game.play(players, 2, [&] {
        before = readers::tree(game.bet.get());
        for (int ratio : game.state().ratio)
            oddsBefore << ratio;
        game.pickAndStake({1, 2}, {"10", "5"});
        game.fixWinner(1);
        QVERIFY(game.runRace().finished);
        after = readers::tree(game.bet.get());
        for (int ratio : game.state().ratio)
            oddsAfter << ratio;
    });
    QCOMPARE(oddsBefore, (QList<int>{38, 43, 78, 26, 42}));  // the fixed clock's odds
    QCOMPARE(before, readers::expected("betting", betWords(players, 2, oddsBefore, {50, 50, 50, 50})));
    QVERIFY(oddsAfter != oddsBefore);
    QCOMPARE(after, readers::expected("betting", betWords(players, 2, oddsAfter, {50 + 10 * 38, 45, 50, 50}, "Close")));
}

// Rule: after a race the betting screen says each player's result and money, in the box's order: won,
// lost, or did not bet; then that the new odds are up. Nothing else is said on the betting screen.
void ReaderTest::resultsAfterARace()
{
    bettest::Game game;
    game.state().playerCount = 3;
    game.play({"Ann", "Bob", "Cleo"}, 3, [&] {
        game.pickAndStake({1, 2, 0}, {"10", "5", "0"});
        game.fixWinner(1);
        g_notices.clear();
        QVERIFY(game.runRace().finished);
    });
    // The race screen's progress first, then the betting screen's one notice.
    QCOMPARE(g_notices.filter(QStringLiteral("New odds")).size(), 1);
    QCOMPARE(g_notices.last(),
             QStringLiteral("Ann won 380, has 430. Bob lost 5, has 45. Cleo did not bet, has 50. New odds are up."));
}

// Rule: every second tick from the first the race screen says who leads and how far from the post: one
// horse ("Horse 3 leads") or several ("Horses 2 and 3 lead"), "N to go", "at the post" exactly there
// (tied leaders win nothing and run on), "past the post" beyond; Pause says "Race paused. Un Pause",
// its second press "Race on. Pause".
void ReaderTest::raceProgressAndPause_data()
{
    QTest::addColumn<rules::PerHorse>("handicaps");
    QTest::addColumn<QList<int>>("strides");  // the strides every tick draws, 0 for any shorter than the longest
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("said");    // after the ticks, Pause, Pause again
    QTest::newRow("one leader") << rules::PerHorse{20, 20, 20, 20, 20} << QList<int>{0, 0, 60, 0, 0} << 3
                                << QStringList{"Horse 3 leads, 267 to go", "Horse 3 leads, 147 to go",
                                               "Race paused. Un Pause", "Race on. Pause"};
    // Two tied leaders with strides of 3 reach the post together on the 109th tick, which speaks.
    QTest::newRow("tied at the post") << rules::PerHorse{95, 95, 95, 95, 95} << QList<int>{0, 3, 3, 0, 0} << 109
                                      << QStringList{"Horses 2 and 3 lead, at the post", "Race paused. Un Pause",
                                                     "Race on. Pause"};
    QTest::newRow("tied past the post") << rules::PerHorse{95, 95, 95, 95, 95} << QList<int>{0, 3, 3, 0, 0} << 111
                                        << QStringList{"Horses 2 and 3 lead, past the post", "Race paused. Un Pause",
                                                       "Race on. Pause"};
}

void ReaderTest::raceProgressAndPause()
{
    QFETCH(rules::PerHorse, handicaps);
    QFETCH(QList<int>, strides);
    QFETCH(int, ticks);
    QFETCH(QStringList, said);
    const int longest = *std::max_element(strides.begin(), strides.end());
    const rules::TimeOfDay at = momentWith(handicaps, [&](const rules::PerHorse& s) {
        for (int h = 0; h < 5; ++h)
            if (strides[h] != 0 ? s[h] != strides[h] : s[h] >= longest)
                return false;
        return true;
    });
    fakes::RecordingSound sound;
    fakes::RecordingDialogs boxes;
    screens::Session session{sound, rules::fixedClock(at)};
    session.state.handicap = handicaps;
    screens::TFrmRun race(session);
    race.show();
    race.BTRunClick();
    for (int t = 0; t < ticks; ++t)
        race.Timer1Timer();
    race.BtpushClick();
    race.BtpushClick();
    QVERIFY(boxes.messages.isEmpty());  // no horse has won
    const auto tail = g_notices.mid(std::max<qsizetype>(0, g_notices.size() - said.size()));
    QCOMPARE(tail, said);
    QCOMPARE(g_notices.size(), (ticks + 1) / 2 + 2);  // every second tick, and the two presses
}

// Rule: with no reader the screens give no names; a reader that starts listening once a screen is up
// gets every name at once, as a reader there from the start would.
void ReaderTest::namesGivenToAReaderThatStartsLate()
{
    platform::watchSpokenNotices(nullptr);
    bettest::Game game;
    QStringList unheard, heard, fromTheStart;
    game.play({"Ann", "Bob", "Cleo", "Dirk"}, 4, [&] {
        unheard = readerTable(game.bet.get());
        QAccessible::setActive(true);  // what the toolkit tells its observers when a reader starts
        heard = readerTable(game.bet.get());
        QAccessible::setActive(false);
    });
    QVERIFY2(unheard.isEmpty(), qPrintable(unheard.join(QLatin1Char('\n'))));

    init();
    bettest::Game listened;
    listened.play({"Ann", "Bob", "Cleo", "Dirk"}, 4, [&] { fromTheStart = readerTable(listened.bet.get()); });
    QCOMPARE(heard, fromTheStart);
    QCOMPARE(heard.size(), 1 + 4 * 8);
}

// Rule: a notice made while its window is not the active one (a window above it still up) is said only
// once the window is active again, and then once; of several made meanwhile, the last, which says how
// things stand now.
void ReaderTest::noticeWaitsForItsWindow()
{
    fakes::RecordingSound sound;
    fakes::RecordingDialogs boxes;
    screens::Session session{sound, rules::fixedClock({12, 0, 0, 0})};
    screens::TFrmRun race(session);
    race.show();
    QVERIFY(QTest::qWaitForWindowActive(&race));
    race.BTRunClick();
    auto* notice = race.findChild<QWidget*>(QStringLiteral("SpokenNotice"));
    QVERIFY(notice);

    // What reaches the reader: from Qt 6.8 an announcement; before, the notice appearing with the text.
    QStringList announced;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    static QStringList* s_announced = nullptr;
    s_announced = &announced;
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::Announcement)
            *s_announced << static_cast<QAccessibleAnnouncementEvent*>(event)->message();
    });
    const auto reached = [&] { return announced; };
#else
    const auto reached = [&] { return notice->isVisible() ? QStringList{notice->accessibleName()} : QStringList{}; };
#endif

    QWidget above;
    above.show();
    above.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&above));
    race.BtpushClick();
    race.BtpushClick();
    QCoreApplication::processEvents();
    QCOMPARE(g_notices, (QStringList{"Race paused. Un Pause", "Race on. Pause"}));  // made
    QCOMPARE(reached(), QStringList{});                        // not yet said

    above.close();
    race.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&race));
    QTRY_COMPARE(reached(), QStringList{"Race on. Pause"});
    race.activateWindow();
    QCoreApplication::processEvents();
    QCOMPARE(reached(), QStringList{"Race on. Pause"});  // once
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessible::installUpdateHandler(nullptr);
#endif
}

QTEST_MAIN(ReaderTest)
#include "test_reader.moc"
