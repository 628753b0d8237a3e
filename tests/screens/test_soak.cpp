// A long soak through the real betting and race screens: many games and races with random players,
// picks and stakes (valid, too high, negative, pasted junk) and the odd abandoned race. After every race
// the state must obey the rules and the screens must show the state; at the end no window may be left
// and memory must have stopped growing. GALLOPIX_SOAK_RACES sets the number of races (500 by default).
#include "test_bet_fixture.h"

#include "platform/Fonts.h"
#include "platform/Application.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <random>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define GALLOPIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GALLOPIX_ASAN 1
#endif
#endif

using bettest::Game;

namespace {

// Peak resident memory of the process in KiB, or -1 where the system does not say.
long peakMemoryKiB()
{
#if defined(__unix__) || defined(__APPLE__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
#if defined(__APPLE__)
    return usage.ru_maxrss / 1024;
#else
    return usage.ru_maxrss;
#endif
#else
    return -1;
#endif
}

// Heap memory in use in KiB (what the game holds, not what the allocator keeps), or -1 where unknown.
long heapInUseKiB()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return static_cast<long>(mallinfo2().uordblks / 1024);
#else
    return -1;
#endif
}

int racesWanted()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("GALLOPIX_SOAK_RACES", &ok);
    return ok && wanted > 0 ? wanted : 500;
}

// A stake text of one of the kinds players type or paste.
QString randomStakeText(std::mt19937& random, std::int32_t money)
{
    const std::int64_t room = money > 0 ? money : 0;
    switch (random() % 10) {
    case 0:
        return QString::number(room + 1 + static_cast<std::int64_t>(random() % 1000));  // too high
    case 1:
        return QString::number(-1 - static_cast<int>(random() % 50));  // negative
    case 2: {
        static const QStringList junk = {"",    "  ",   "abc", "$10", "0x1F", "7 ",  " 7",       "+5",
                                         "--1", "1e3",  "٣",   "$",   "9999999999", "\t3", QString(10000, '9')};
        return junk[static_cast<int>(random() % static_cast<unsigned>(junk.size()))];
    }
    default:
        return QString::number(room == 0 ? 0 : static_cast<std::int64_t>(random() % static_cast<unsigned>(room + 1)));
    }
}

QString randomName(std::mt19937& random, int player)
{
    static const QStringList names = {"Ann", "<b>Bob</b>", "A & B", "", "Zoë", QString("tab\there"),
                                      QString(300, 'x'), QString("nul") + QChar(0) + "byte"};
    return random() % 3 == 0 ? names[static_cast<int>(random() % static_cast<unsigned>(names.size()))]
                             : QStringLiteral("NoName%1").arg(player);
}

}  // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::installScreenFonts(); }

    void manyRacesThroughTheScreens()
    {
        const int wanted = racesWanted();
        std::mt19937 random(20261215);
        const int windowsBefore = QApplication::topLevelWidgets().size();
        int races = 0, finished = 0, abandoned = 0, refused = 0, gameWinners = 0, checks = 0;
        long peakHeap = -1, peakHeapAfterWarmUp = -1, rssAfterWarmUp = -1;

        while (races < wanted) {
            Game game;
            game.now = static_cast<std::int64_t>(random() % bettest::kDayMs);
            const int count = 1 + static_cast<int>(random() % 4);
            QStringList names;
            for (int p = 1; p <= 4; ++p)
                names << randomName(random, p);
            const int racesThisGame = 1 + static_cast<int>(random() % 40);

            game.play(names, count, [&] {
                rules::GameState& s = game.state();
                for (int r = 0; r < racesThisGame && races < wanted; ++r) {
                    // Picks and stakes for the players in the game; absent players keep "0".
                    QList<int> picks;
                    QStringList stakes;
                    for (int p = 1; p <= count; ++p) {
                        picks << static_cast<int>(random() % 6);
                        stakes << randomStakeText(random, s.money[static_cast<std::size_t>(p - 1)]);
                    }
                    game.pickAndStake(picks, stakes);

                    // A refused Go changes nothing; the players then correct the stake and go again.
                    const rules::GameState before = s;
                    rules::PerPlayer typed{};
                    for (int p = 1; p <= 4; ++p)
                        typed[static_cast<std::size_t>(p - 1)] = screens::TFrmBet::TextToBet(game.stake(p)->text());
                    if (rules::CheckStakes(s, typed).player != 0) {
                        game.find<QPushButton>(QStringLiteral("BtGo"))->click();
                        QVERIFY(!game.session.FrmRun);
                        QCOMPARE(s.money, before.money);
                        QCOMPARE(s.choice, before.choice);
                        QCOMPARE(s.ratio, before.ratio);
                        ++refused;
                        for (int p = 1; p <= count; ++p) {
                            const auto money = s.money[static_cast<std::size_t>(p - 1)];
                            game.stake(p)->setText(QString::number(money > 0 ? random() % static_cast<unsigned>(money + 1) : 0));
                        }
                        for (int p = 1; p <= 4; ++p)
                            typed[static_cast<std::size_t>(p - 1)] = screens::TFrmBet::TextToBet(game.stake(p)->text());
                    }
                    QCOMPARE(rules::CheckStakes(s, typed).player, 0);

                    // Now the race, abandoned now and then by the window system's close command.
                    const rules::GameState set = s;
                    game.now += 1 + static_cast<std::int64_t>(random() % 100000);
                    const bool abandon = random() % 25 == 0;
                    game.boxes.clear();
                    const auto run = game.runRace(abandon ? static_cast<int>(random() % 3) : 5000);
                    QVERIFY(run.started);
                    QVERIFY(!game.session.FrmRun);
                    ++races;
                    (run.finished ? finished : abandoned) += 1;

                    // The state obeys the rules: each player with a pick wins stake * ratio or loses the stake.
                    const int raceWinner = run.finished ? s.winner : 0;
                    QVERIFY(!run.finished || (s.winner >= 1 && s.winner <= 5));
                    rules::PerPlayer expected = set.money;
                    for (std::size_t n = 0; n < 4; ++n) {
                        if (set.choice[n] == 0)
                            continue;
                        const std::int64_t stake = typed[n];
                        const std::int64_t result = set.choice[n] == raceWinner ? stake * set.choiceRatio[n] : -stake;
                        expected[n] = rules::saturate(expected[n] + result);
                    }
                    const bool winnerAnnounced = rules::gameWinner(expected) != 0;
                    if (winnerAnnounced) {
                        expected.fill(rules::kStartingMoney);
                        ++gameWinners;
                    }
                    QCOMPARE(s.money, expected);
                    for (int p = count + 1; p <= 4; ++p)
                        QCOMPARE(s.money[static_cast<std::size_t>(p - 1)], rules::kStartingMoney);

                    // The screens show the state.
                    for (int b = 1; b <= 4; ++b) {
                        QCOMPARE(game.money(b), QString::number(s.money[static_cast<std::size_t>(b - 1)]));
                        QCOMPARE(game.stake(b)->text(), QStringLiteral("0"));
                        QCOMPARE(s.choice[static_cast<std::size_t>(b - 1)], 0);
                        for (int h = 1; h <= 5; ++h) {
                            QCOMPARE(game.label(bettest::ratioLabelName(b, h))->text(),
                                     QString::number(s.ratio[static_cast<std::size_t>(h - 1)]));
                            QVERIFY(!game.horse((b - 1) * 5 + h)->isChecked());
                        }
                    }
                    QCOMPARE(game.back()->text(), QStringLiteral("Close"));
                    ++checks;

                    peakHeap = std::max(peakHeap, heapInUseKiB());
                    if (races == 100) {
                        peakHeapAfterWarmUp = peakHeap;
                        rssAfterWarmUp = peakMemoryKiB();
                    }
                }
            });
            if (QTest::currentTestFailed())
                return;
        }

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
        std::printf("soak: %d races (%d finished, %d abandoned), %d refused Go, %d game winners, %d checked; "
                    "peak heap %ld KiB after 100 races, %ld KiB at the end; peak resident %ld KiB after 100 races, "
                    "%ld KiB at the end\n",
                    races, finished, abandoned, refused, gameWinners, checks, peakHeapAfterWarmUp, peakHeap,
                    rssAfterWarmUp, peakMemoryKiB());
#ifndef GALLOPIX_ASAN
        // Judged on the heap the game holds: resident size also counts library code paged in by paths first
        // taken late (a rare game winner) and what the allocator keeps. The sanitizer's own allocator does
        // not report here, so growth is judged only without it.
        if (peakHeapAfterWarmUp > 0 && races > 100)
            QVERIFY2(peakHeap - peakHeapAfterWarmUp < 1024, "peak heap grew by 1 MiB or more after the first 100 races");
#endif
    }
};

// The soak runs in the program's own application object, with its settings.
int main(int argc, char** argv)
{
    platform::Application app(argv[0]);
    TestSoak soak;
    return QTest::qExec(&soak, argc, argv);
}
#include "test_soak.moc"
