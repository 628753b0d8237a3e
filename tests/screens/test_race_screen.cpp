// The race screen: its layout and look, Go, Pause and Back, the tick against the rule core, the finish,
// and the close that stops the race before it is settled.
#include "screens/Urun.h"

#include "TestPictures.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "platform/Fonts.h"
#include "platform/RaceTimer.h"
#include "platform/Sound.h"
#include "reference/Strides.h"
#include "rules/Race.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>

using screens::TFrmRun;

namespace {

const rules::TimeOfDay kRaceTime{12, 34, 56, 789};  // with the fixed clock every tick draws the same strides
const std::array<std::string, rules::kHorses> kHandicapTexts{"10", "30", "5", "40", "15"};
const rules::PerHorse kHandicaps{10, 30, 5, 40, 15};
const QRgb kMaroon = qRgb(128, 0, 0) & RGB_MASK;
const QRgb kBlack = qRgb(0, 0, 0) & RGB_MASK;
const QRgb kLime = qRgb(0, 255, 0) & RGB_MASK;

// One race screen over a recording sound device and recording message boxes, with a fixed clock.
struct Race {
    explicit Race(rules::TimeOfDay at = kRaceTime) : session(sound, rules::fixedClock(at)), screen(session)
    {
        platform::resetCueReports();
    }

    // The screen shown (not modally) with the handicaps in the game state: the Ready state.
    void showReady(const rules::PerHorse& handicaps = kHandicaps)
    {
        session.state.handicap = handicaps;
        screen.show();
    }

    QPushButton* button(const char* name) { return screen.findChild<QPushButton*>(QLatin1String(name)); }
    platform::RaceTimer* timer() { return screen.findChild<platform::RaceTimer*>(QStringLiteral("Timer1")); }
    QWidget* image(int horse) { return screen.findChild<QWidget*>(QStringLiteral("Image%1").arg(horse)); }

    rules::PerHorse positions()
    {
        rules::PerHorse p{};
        for (int h = 1; h <= rules::kHorses; ++h)
            p[static_cast<std::size_t>(h - 1)] = image(h)->x();
        return p;
    }

    // The names of the buttons below the track that are not hidden.
    QString visibleButtons()
    {
        QStringList names;
        for (const char* name : {"BTRun", "Btpush", "BTClose"})
            if (!button(name)->isHidden())
                names << QLatin1String(name);
        return names.join(QLatin1Char(','));
    }

    // One tick as the timer delivers it (guarded, like every handler).
    void tick() { emit timer()->timeout(); }

    fakes::RecordingSound sound;
    fakes::RecordingDialogs boxes;
    screens::Session session;
    TFrmRun screen;
};

// A race from the start, with strides worked out apart from the game's code: the positions after each
// tick and the winner.
struct ExpectedRace {
    std::vector<rules::PerHorse> positions;
    int winner = 0;
};

ExpectedRace expectedRace(const rules::PerHorse& handicaps, rules::TimeOfDay at, int maxTicks)
{
    const auto ms = static_cast<std::uint32_t>(((at.hour * 60 + at.minute) * 60 + at.second) * 1000 + at.millisecond);
    rules::PerHorse p;
    p.fill(rules::kStartPosition);
    ExpectedRace race;
    while (race.winner == 0 && static_cast<int>(race.positions.size()) < maxTicks) {
        p = rules::advance(p, reference::strides(handicaps, ms));
        race.positions.push_back(p);
        race.winner = rules::judgeFinish(rules::rightEdges(p));
    }
    return race;
}

bool anyPixel(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y) & RGB_MASK))
                return true;
    return false;
}

}  // namespace

class RaceScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::installScreenFonts(); }

    // Every control stands where the layout puts it.
    void layout_data();
    void layout();
    // A shown screen is Ready: only Go, the timer off, the layout's captions, every text fitting its place.
    void readyState();
    // ShowRace stores the race's values, the race runs tick by tick as the rule core moves it, and the
    // finish plays victory, stops the timer, announces the horse, then shows Back, hides Pause, sets Winner.
    void raceRunsToItsFinish();
    // Pause and resume each play "move.wav", keep the horses where they are and switch timer and caption.
    void pauseAndResume();
    // Enter on a fresh screen presses Go; a second Enter presses nothing (the focus does not move on to
    // Pause), and Enter on the finished screen does not close it.
    void enterStartsTheRace();
    // A second race screen starts from the layout: horses at 24, "&Pause", timer off.
    void secondRaceStartsAfresh();
    // A tie at the front is no win: the tied horses run on past the post and out of the track.
    void tiedLeadersRunOn();
    // Cues that cannot be opened are reported once each and the race still runs to its finish.
    void failingCuesDoNotStopTheRace();
    // Closed before its finish, a race stops ticking at once and is settled with no winner.
    void abandonedRace_data();
    void abandonedRace();
    // The Ready and Finished screens, probed at places the layout fixes (pictures saved for looking at).
    void screenshots();
};

void RaceScreenTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Panel1") << "Panel1" << QRect(8, 8, 411, 273);
    QTest::newRow("Bevel1") << "Bevel1" << QRect(3, 64, 381, 9);
    QTest::newRow("Bevel2") << "Bevel2" << QRect(3, 154, 381, 9);
    QTest::newRow("Bevel3") << "Bevel3" << QRect(3, 109, 381, 9);
    QTest::newRow("Bevel4") << "Bevel4" << QRect(3, 199, 381, 9);
    QTest::newRow("Bevel5") << "Bevel5" << QRect(3, 18, 381, 9);
    QTest::newRow("Bevel6") << "Bevel6" << QRect(3, 246, 381, 9);
    QTest::newRow("Bevel7") << "Bevel7" << QRect(3, 18, 14, 230);
    QTest::newRow("Image1") << "Image1" << QRect(24, 25, 31, 33);
    QTest::newRow("Image2") << "Image2" << QRect(24, 71, 33, 33);
    QTest::newRow("Image3") << "Image3" << QRect(24, 116, 33, 33);
    QTest::newRow("Image4") << "Image4" << QRect(24, 160, 33, 33);
    QTest::newRow("Image5") << "Image5" << QRect(24, 207, 33, 33);
    QTest::newRow("Shape1") << "Shape1" << QRect(384, 2, 9, 271);
    QTest::newRow("BTRun") << "BTRun" << QRect(176, 284, 75, 25);
    QTest::newRow("Btpush") << "Btpush" << QRect(176, 284, 75, 25);
    QTest::newRow("BTClose") << "BTClose" << QRect(176, 285, 75, 25);
}

void RaceScreenTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    Race race;
    auto* control = race.screen.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->geometry(), geometry);
}

void RaceScreenTest::readyState()
{
    Race race;
    race.showReady();
    TFrmRun& screen = race.screen;

    QCOMPARE(screen.size(), QSize(427, 321));
    QVERIFY(screen.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Gallopix"));
    QCOMPARE(race.visibleButtons(), QStringLiteral("BTRun"));
    QVERIFY(!race.timer()->isEnabled());
    QCOMPARE(race.timer()->interval(), 800);
    QCOMPARE(screen.defaultButton(), race.button("BTRun"));
    QCOMPARE(race.positions(), (rules::PerHorse{24, 24, 24, 24, 24}));

    const std::pair<const char*, const char*> captions[] = {{"BTRun", "&Go"}, {"Btpush", "&Pause"}, {"BTClose", "&Back"}};
    for (const auto& [name, caption] : captions) {
        QPushButton* button = race.button(name);
        QCOMPARE(button->text(), QLatin1String(caption));
        QVERIFY2(!button->icon().isNull(), name);
        const int needed = button->iconSize().width() + button->fontMetrics().horizontalAdvance(
                                                               QString(QLatin1String(caption)).remove(QLatin1Char('&')));
        QVERIFY2(needed + 12 <= button->width(), name);
    }
    for (int h = 1; h <= rules::kHorses; ++h) {
        auto* label = screen.findChild<QLabel*>(QStringLiteral("Label%1").arg(h));
        QCOMPARE(label->text(), QStringLiteral("Horse %1").arg(h));
        QCOMPARE(label->pos(), QPoint(164, QList<int>{33, 81, 129, 169, 217}[h - 1]));
        QVERIFY(label->font().bold());
        QVERIFY(label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height());
        QVERIFY(label->geometry().bottom() < 246);  // inside the track's lanes
    }
}

void RaceScreenTest::raceRunsToItsFinish()
{
    const ExpectedRace expected = expectedRace(kHandicaps, kRaceTime, 200);
    QVERIFY2(expected.winner != 0, "the fixed clock must give a race that finishes");
    const int loser = expected.winner % rules::kHorses + 1;

    Race race;
    rules::GameState& state = race.session.state;
    state.money = {50, 50, 50, 50};
    state.playerCount = 2;
    state.winner = loser;  // an earlier race's winner, which this race must not use

    QList<rules::Settlement> settlements;
    connect(&race.screen, &TFrmRun::settled, &race.screen, [&](const rules::Settlement& s) { settlements << s; });

    QStringList atWinMessage;  // what stands when the win message is up
    race.boxes.whileOpen = [&](const QString&) {
        atWinMessage << race.sound.played().join(QLatin1Char('+'))
                     << (race.timer()->isEnabled() ? QStringLiteral("timer on") : QStringLiteral("timer off"))
                     << race.visibleButtons() << QString::number(state.winner);
    };

    QTimer::singleShot(0, &race.screen, [&] {
        auto closeAtEnd = qScopeGuard([&] { race.screen.Close(); });
        QVERIFY(race.screen.isVisible());
        QCOMPARE(state.handicap, kHandicaps);
        QCOMPARE(state.bet, (rules::PerPlayer{10, 20, 0, 0}));
        QCOMPARE(state.raceChoice, (rules::PerPlayer{expected.winner, loser, 0, 0}));
        QCOMPARE(state.raceRatio, (rules::PerPlayer{7, 3, 0, 0}));
        QCOMPARE(state.winner, loser);
        QCOMPARE(race.visibleButtons(), QStringLiteral("BTRun"));

        race.button("BTRun")->click();
        QCOMPARE(race.sound.played(), QStringList{"happy.wav"});
        QVERIFY(race.timer()->isEnabled());
        for (std::size_t t = 0; t < expected.positions.size(); ++t) {
            race.sound.clear();
            race.tick();
            QCOMPARE(race.positions(), expected.positions[t]);
            if (t + 1 < expected.positions.size()) {
                QCOMPARE(race.sound.played(), QStringList{"move.wav"});
                QCOMPARE(race.visibleButtons(), QStringLiteral("Btpush"));
                QVERIFY(race.timer()->isEnabled());
                QVERIFY(race.boxes.messages.isEmpty());
            }
        }
        const QString message = QStringLiteral("   Horse%1 WIN   ").arg(expected.winner);
        QCOMPARE(race.boxes.messages, QStringList{message});
        QCOMPARE(race.boxes.openers, QStringList{"FrmRun"});  // the win box belongs to the race screen
        QCOMPARE(atWinMessage, (QStringList{"move.wav+victory.wav", "timer off", "Btpush", QString::number(loser)}));
        QCOMPARE(race.visibleButtons(), QStringLiteral("BTClose"));
        QVERIFY(!race.timer()->isEnabled());
        QCOMPARE(state.winner, expected.winner);
        QVERIFY(settlements.isEmpty());

        closeAtEnd.dismiss();
        race.button("BTClose")->click();
    });
    race.screen.ShowRace(kHandicapTexts, {10, 20, 0, 0}, {expected.winner, loser, 0, 0}, {7, 3, 0, 0});

    QVERIFY(!race.screen.isVisible());
    QCOMPARE(settlements.size(), 1);
    QCOMPARE(state.money, (rules::PerPlayer{50 + 10 * 7, 50 - 20, 50, 50}));
    QCOMPARE(state.winner, expected.winner);
}

void RaceScreenTest::pauseAndResume()
{
    const ExpectedRace expected = expectedRace(kHandicaps, kRaceTime, 2);
    Race race;
    race.showReady();
    race.screen.BTRunClick();
    race.tick();
    const rules::PerHorse afterOneTick = race.positions();
    QCOMPARE(afterOneTick, expected.positions[0]);

    race.sound.clear();
    race.button("Btpush")->click();
    QCOMPARE(race.sound.played(), QStringList{"move.wav"});
    QVERIFY(!race.timer()->isEnabled());
    QCOMPARE(race.button("Btpush")->text(), QStringLiteral("Un Pause"));
    QCOMPARE(race.visibleButtons(), QStringLiteral("Btpush"));
    QCOMPARE(race.positions(), afterOneTick);

    race.button("Btpush")->click();
    QCOMPARE(race.sound.played(), (QStringList{"move.wav", "move.wav"}));
    QVERIFY(race.timer()->isEnabled());
    QCOMPARE(race.button("Btpush")->text(), QStringLiteral("Pause"));
    QCOMPARE(race.visibleButtons(), QStringLiteral("Btpush"));
    QCOMPARE(race.positions(), afterOneTick);

    race.tick();  // the race goes on from where it was paused
    QCOMPARE(race.positions(), expected.positions[1]);

    race.button("Btpush")->click();
    QCOMPARE(race.button("Btpush")->text(), QStringLiteral("Un Pause"));
    QVERIFY(!race.timer()->isEnabled());
}

void RaceScreenTest::enterStartsTheRace()
{
    Race race;
    race.showReady();
    race.screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&race.screen));
    race.button("BTRun")->setFocus();  // where the focus starts: the first visible button in tab order
    auto enter = [&race] {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &race.screen, Qt::Key_Return);
    };
    enter();
    QVERIFY(race.timer()->isEnabled());
    QCOMPARE(race.visibleButtons(), QStringLiteral("Btpush"));
    QCOMPARE(race.sound.played(), QStringList{"happy.wav"});

    enter();
    QVERIFY(race.timer()->isEnabled());
    QCOMPARE(race.button("Btpush")->text(), QStringLiteral("&Pause"));
    QCOMPARE(race.sound.played(), QStringList{"happy.wav"});

    for (int t = 0; t < 200 && race.timer()->isEnabled(); ++t)
        race.screen.Timer1Timer();
    QCOMPARE(race.visibleButtons(), QStringLiteral("BTClose"));
    enter();
    QVERIFY(race.screen.isVisible());
}

void RaceScreenTest::secondRaceStartsAfresh()
{
    fakes::RecordingSound sound;
    fakes::RecordingDialogs boxes;
    screens::Session session(sound, rules::fixedClock(kRaceTime));
    session.state.handicap = kHandicaps;
    {
        TFrmRun first(session);
        first.show();
        first.BTRunClick();
        first.BtpushClick();
        first.BtpushClick();
        for (int t = 0; t < 200 && session.state.winner == 0; ++t)
            first.Timer1Timer();
        QVERIFY(session.state.winner != 0);
        first.Close();
    }
    TFrmRun second(session);
    second.show();
    for (int h = 1; h <= rules::kHorses; ++h)
        QCOMPARE(second.findChild<QWidget*>(QStringLiteral("Image%1").arg(h))->x(), 24);
    QCOMPARE(second.findChild<QPushButton*>(QStringLiteral("Btpush"))->text(), QStringLiteral("&Pause"));
    QVERIFY(!second.findChild<platform::RaceTimer*>(QStringLiteral("Timer1"))->isEnabled());
}

void RaceScreenTest::tiedLeadersRunOn()
{
    // A moment at which horses 2 and 3 draw the same long stride and the others shorter ones (horse 1,
    // 2 pixels narrower, may draw the same): with the clock fixed, 2 and 3 lead side by side for ever.
    const rules::PerHorse handicaps{20, 20, 20, 20, 20};
    rules::TimeOfDay tied;
    bool found = false;
    for (int ms = 0; ms < 100000 && !found; ++ms) {
        tied = rules::TimeOfDay{0, 0, ms / 1000, ms % 1000};
        rules::GameState probe;
        probe.handicap = handicaps;
        const rules::PerHorse s = rules::drawStrides(probe, rules::fixedClock(tied));
        found = s[1] == s[2] && s[1] >= 50 && s[0] <= s[1] && s[3] < s[1] && s[4] < s[1];
    }
    QVERIFY(found);

    Race race(tied);
    race.showReady(handicaps);
    race.screen.BTRunClick();
    const int panelWidth = race.screen.findChild<QWidget*>(QStringLiteral("Panel1"))->width();
    for (int t = 0; t < 100 && race.image(2)->x() <= panelWidth; ++t) {
        race.tick();
        QVERIFY(race.timer()->isEnabled());
    }
    QCOMPARE(race.image(2)->x(), race.image(3)->x());
    QVERIFY(race.image(2)->x() > panelWidth);
    QVERIFY(race.image(2)->visibleRegion().isEmpty());  // out of the track, out of sight
    QVERIFY(race.boxes.messages.isEmpty());
    QCOMPARE(race.visibleButtons(), QStringLiteral("Btpush"));
    QCOMPARE(race.session.state.winner, 0);
}

void RaceScreenTest::failingCuesDoNotStopTheRace()
{
    const ExpectedRace expected = expectedRace(kHandicaps, kRaceTime, 200);
    Race race;
    race.sound.failing = {QStringLiteral("move.wav"), QStringLiteral("victory.wav")};
    race.showReady();
    race.screen.BTRunClick();
    for (std::size_t t = 0; t < expected.positions.size(); ++t)
        race.tick();
    QCoreApplication::processEvents();

    QCOMPARE(race.positions(), expected.positions.back());
    QCOMPARE(race.session.state.winner, expected.winner);
    QCOMPARE(race.visibleButtons(), QStringLiteral("BTClose"));
    QVERIFY(!race.timer()->isEnabled());
    QCOMPARE(race.boxes.errors, (QStringList{"move.wav: cannot open", "victory.wav: cannot open"}));
}

void RaceScreenTest::abandonedRace_data()
{
    QTest::addColumn<int>("ticks");    // ticks run before the close
    QTest::addColumn<bool>("started");  // Go pressed
    QTest::addColumn<bool>("paused");   // Pause pressed after the ticks
    QTest::newRow("Ready") << 0 << false << false;
    QTest::newRow("Running") << 2 << true << false;
    QTest::newRow("Paused") << 2 << true << true;
}

void RaceScreenTest::abandonedRace()
{
    QFETCH(int, ticks);
    QFETCH(bool, started);
    QFETCH(bool, paused);

    Race race;
    rules::GameState& state = race.session.state;
    state.money = {50, 50, 50, 50};
    state.playerCount = 2;
    state.winner = 3;  // an earlier race's winner

    rules::PerHorse atClose{};
    QStringList duringSettlement;
    connect(&race.screen, &TFrmRun::settled, &race.screen, [&](const rules::Settlement&) {
        // The settlement's message boxes run a loop in which a tick or a click could arrive.
        duringSettlement << (race.timer()->isEnabled() ? QStringLiteral("timer on") : QStringLiteral("timer off"));
        race.sound.clear();
        race.tick();
        race.screen.Timer1Timer();
        race.screen.BtpushClick();
        race.screen.BTRunClick();
        duringSettlement << (race.timer()->isEnabled() ? QStringLiteral("timer on") : QStringLiteral("timer off"))
                         << race.sound.played().join(QLatin1Char('+'));
        QCOMPARE(race.positions(), atClose);
    });

    QTimer::singleShot(0, &race.screen, [&] {
        if (started)
            race.screen.BTRunClick();
        for (int t = 0; t < ticks; ++t)
            race.tick();
        if (paused)
            race.screen.BtpushClick();
        atClose = race.positions();
        race.screen.close();  // the window system's close command
    });
    race.screen.ShowRace(kHandicapTexts, {10, 5, 0, 0}, {3, 2, 0, 0}, {7, 4, 0, 0});

    QCOMPARE(duringSettlement, (QStringList{"timer off", "timer off", ""}));
    QVERIFY(!race.timer()->isEnabled());
    QCOMPARE(race.positions(), atClose);
    QCOMPARE(state.money, (rules::PerPlayer{40, 45, 50, 50}));  // both picks lose: no horse won this race
    QCOMPARE(state.bet, (rules::PerPlayer{-10, -5, 0, 0}));
    QCOMPARE(state.winner, 3);
    QVERIFY(race.boxes.messages.isEmpty());
}

void RaceScreenTest::screenshots()
{
    Race race;
    race.showReady();
    const QColor face = race.screen.palette().color(QPalette::Button);
    const QColor shadow = race.screen.palette().color(QPalette::Dark);
    const QColor highlight = race.screen.palette().color(QPalette::Light);

    QImage ready = race.screen.grab().toImage();
    QVERIFY(ready.save(testPicturePath(QStringLiteral("race_ready"))));
    QCOMPARE(ready.size(), QSize(427, 321));
    QCOMPARE(ready.pixel(308, 53) & RGB_MASK, kMaroon);               // the track, inside lane 1
    QCOMPARE(ready.pixel(4, 300) & RGB_MASK, face.rgb() & RGB_MASK);  // the window, left of the buttons
    QCOMPARE(ready.pixel(420, 315) & RGB_MASK, face.rgb() & RGB_MASK);
    QCOMPARE(ready.pixel(8, 100) & RGB_MASK, highlight.rgb() & RGB_MASK);  // the track's raised bevel
    QCOMPARE(ready.pixel(418, 100) & RGB_MASK, shadow.rgb() & RGB_MASK);
    QCOMPARE(ready.pixel(108, 8 + 64) & RGB_MASK, shadow.rgb() & RGB_MASK);  // lane line 1-2, lowered
    QCOMPARE(ready.pixel(108, 8 + 65) & RGB_MASK, highlight.rgb() & RGB_MASK);
    for (int y : {10, 150, 280}) {  // the finish post, from 2 below the track's top down over its bottom edge
        for (int x = 392; x <= 400; ++x)
            QCOMPARE(ready.pixel(x, y) & RGB_MASK, kBlack);
    }
    QCOMPARE(ready.pixel(396, 9) & RGB_MASK, kMaroon);
    QCOMPARE(ready.pixel(391, 150) & RGB_MASK, kMaroon);
    QCOMPARE(ready.pixel(401, 150) & RGB_MASK, kMaroon);
    for (int h = 1; h <= rules::kHorses; ++h) {
        const QRect picture = race.image(h)->geometry().translated(8, 8);
        QVERIFY(anyPixel(ready, picture, [](QRgb c) { return c != kMaroon; }));  // a horse, not bare track
    }
    QVERIFY(anyPixel(ready, QRect(172, 41, 55, 16), [](QRgb c) { return c == kLime; }));  // "Horse 1"
    QVERIFY(anyPixel(ready, QRect(176, 284, 75, 25), [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80; }));

    const ExpectedRace expected = expectedRace(kHandicaps, kRaceTime, 200);
    race.screen.BTRunClick();
    for (std::size_t t = 0; t < expected.positions.size(); ++t)
        race.tick();
    QCOMPARE(race.visibleButtons(), QStringLiteral("BTClose"));
    QImage finished = race.screen.grab().toImage();
    QVERIFY(finished.save(testPicturePath(QStringLiteral("race_finished"))));
    const QRect winner = race.image(expected.winner)->geometry().translated(8, 8);
    QVERIFY(winner.right() >= 392);  // the winner has reached the post ...
    for (int x = 392; x <= 400; ++x)
        QCOMPARE(finished.pixel(x, winner.center().y()) & RGB_MASK, kBlack);  // ... and runs under it
    const QRect besidePost = winner.intersected(QRect(0, 0, 392, 321)).united(winner.intersected(QRect(401, 0, 17, 321)));
    QVERIFY(anyPixel(finished, besidePost, [](QRgb c) { return c != kMaroon && c != kBlack; }));
    QVERIFY(finished.pixel(4, 300) == ready.pixel(4, 300));
}

QTEST_MAIN(RaceScreenTest)
#include "test_race_screen.moc"
