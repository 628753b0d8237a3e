// Races run from the betting screen and settled back onto it: results, the game winner, players who
// lose everything, abandoned races, pasted stakes, and a long game with random picks and stakes.
#include "test_bet_fixture.h"

#include "TestPictures.h"
#include "platform/Fonts.h"

#include <random>

using bettest::Game;

namespace {

// What follows the player's name in each message.
const QString kOutOfMoney = QString::fromLatin1(rules::kOutOfMoneyMessage).arg(QString());
const QString kGameWin = QString::fromLatin1(rules::kGameWinMessage).arg(QString());

QString winText(int horse)
{
    return QString::fromStdString(rules::winMessage(horse));
}

rules::PerPlayer perPlayer(const QList<int>& values)
{
    rules::PerPlayer result{};
    for (int i = 0; i < values.size() && i < rules::kPlayers; ++i)
        result[static_cast<std::size_t>(i)] = values[i];
    return result;
}

// Between races the screen shows the state: the ratios in every box, the money, no pick, stakes "0",
// "Close" on Back; and the state has no picks and ratios of 1 to 100.
void expectBetweenRaces(const Game& game, const rules::GameState& s)
{
    for (int b = 1; b <= 4; ++b) {
        for (int h = 1; h <= 5; ++h) {
            QVERIFY(s.ratio[h - 1] >= 1 && s.ratio[h - 1] <= 100);
            QCOMPARE(game.label(bettest::ratioLabelName(b, h))->text(), QString::number(s.ratio[h - 1]));
            QVERIFY(!game.horse((b - 1) * 5 + h)->isChecked());
        }
        QCOMPARE(game.money(b), QString::number(s.money[b - 1]));
        QCOMPARE(game.stake(b)->text(), QStringLiteral("0"));
        QCOMPARE(s.choice[b - 1], 0);
    }
    QCOMPARE(game.back()->text(), QStringLiteral("Close"));
}

}  // namespace

class TestBetSettlement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::installScreenFonts(); }

    // Three players with 50; ratios 12, 30, 7, 55, 20; player 1 on horse 3 for 10, player 2 on horse 1
    // for 20, player 3 with no pick typing 30; horse 3 wins: money 120, 30, 50 and 50.
    void workedExample()
    {
        Game game;
        game.play({"Ann", "Bob", "Cid", "NoName4"}, 3, [&] {
            rules::GameState& s = game.state();
            s.ratio = {12, 30, 7, 55, 20};
            game.pickAndStake({3, 1, 0}, {"10", "20", "30"});
            game.fixWinner(3);
            game.boxes.clear();
            const auto run = game.runRace();
            QVERIFY(run.finished);
            QCOMPARE(s.winner, 3);
            QCOMPARE(s.bet, (rules::PerPlayer{70, -20, -30, 0}));
            QCOMPARE(s.money, (rules::PerPlayer{120, 30, 50, 50}));
            expectBetweenRaces(game, s);
            QCOMPARE(game.boxes.messages, QStringList{winText(3)});
            QVERIFY(!game.session.FrmRun);  // the race screen is gone
            QVERIFY(game.bet->grab().save(testPicturePath(QStringLiteral("bet_after_race"))));
        });
    }

    // The game winner: above 100000 and strictly the richest of all four, absent players included.
    // The announcement comes after the new ratios and before the money labels, which then show 50.
    void gameWinner_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<QStringList>("stakes");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QList<int>>("after");
        // Horse 1 wins at ratio 1, so a stake on it adds itself; horse 2 loses.
        QTest::newRow("exactly 100000 is no win")
            << 2 << QList<int>{99990, 50, 50, 50} << QList<int>{1, 0} << QStringList{"10", "0"} << ""
            << QList<int>{100000, 50, 50, 50};
        QTest::newRow("100001 wins") << 2 << QList<int>{99991, 50, 50, 50} << QList<int>{1, 0}
                                     << QStringList{"10", "0"} << "Ann" << QList<int>{50, 50, 50, 50};
        QTest::newRow("one player, the absent at 50")
            << 1 << QList<int>{99991, 50, 50, 50} << QList<int>{1} << QStringList{"10"} << "Ann"
            << QList<int>{50, 50, 50, 50};
        QTest::newRow("shared top is no win")
            << 4 << QList<int>{99991, 500, 100001, 50} << QList<int>{1, 2, 0, 0} << QStringList{"10", "100", "0", "0"}
            << "" << QList<int>{100001, 400, 100001, 50};
        QTest::newRow("the richer of two above")
            << 4 << QList<int>{100490, 100590, 50, 50} << QList<int>{1, 1, 0, 0} << QStringList{"10", "10", "0", "0"}
            << "Bob" << QList<int>{50, 50, 50, 50};
        QTest::newRow("an absent player shares the top")
            << 2 << QList<int>{99991, 50, 100001, 50} << QList<int>{1, 0} << QStringList{"10", "0"} << ""
            << QList<int>{100001, 50, 100001, 50};
    }
    void gameWinner()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, picks);
        QFETCH(QStringList, stakes);
        QFETCH(QString, announced);
        QFETCH(QList<int>, after);
        Game game;
        const QStringList names = {"Ann", "Bob", "Cid", "Dee"};
        game.play(names, count, [&] {
            rules::GameState& s = game.state();
            s.money = perPlayer(before);
            for (int p = 1; p <= 4; ++p)  // as an earlier settlement would have shown it
                game.label(bettest::kMoneyLabels[p - 1])->setText(QString::number(before[p - 1]));
            s.ratio = {1, 40, 40, 40, 40};
            game.pickAndStake(picks, stakes);
            game.fixWinner(1);

            QStringList seenWhileOpen;  // what the screen showed while the announcement was up
            game.boxes.whileOpen = [&](const QString& text) {
                if (!text.endsWith(kGameWin))
                    return;
                seenWhileOpen << game.back()->text() << game.label("Label24")->text()
                              << QString::number(s.ratio[0]) << game.money(1) << game.stake(1)->text();
            };
            game.boxes.clear();
            QVERIFY(game.runRace().finished);
            QCOMPARE(s.winner, 1);

            QStringList expected{winText(1)};
            if (!announced.isEmpty()) {
                expected << announced + kGameWin;
                const QString ratio = QString::number(s.ratio[0]);
                QCOMPARE(seenWhileOpen,
                         (QStringList{"Close", ratio, ratio, QString::number(before[0]), stakes[0]}));
            }
            QCOMPARE(game.boxes.messages, expected);
            QCOMPARE(s.money, perPlayer(after));
            expectBetweenRaces(game, s);
        });
    }

    // Players who staked all their money and lost get the out-of-money message when their stake field
    // is reset, in player order, each after the money labels show 0.
    void lostEverything()
    {
        Game game;
        game.play({"Ann", "Bob", "Cid", "NoName4"}, 3, [&] {
            rules::GameState& s = game.state();
            s.ratio = {5, 40, 40, 40, 40};
            game.pickAndStake({2, 3, 1}, {"50", "50", "10"});
            game.fixWinner(1);
            QStringList seen;
            game.boxes.whileOpen = [&](const QString& text) {
                if (text.endsWith(kOutOfMoney))
                    seen << game.money(1) + "/" + game.money(2) + " " + game.stake(1)->text() + "/" +
                                game.stake(2)->text();
            };
            game.boxes.clear();
            QVERIFY(game.runRace().finished);
            QCOMPARE(game.boxes.messages, (QStringList{winText(1), "Ann" + kOutOfMoney, "Bob" + kOutOfMoney}));
            QCOMPARE(game.boxes.openers, (QStringList{"FrmRun", "FrmBet", "FrmBet"}));  // each over its screen
            QCOMPARE(seen, (QStringList{"0/0 0/50", "0/0 0/0"}));
            QCOMPARE(s.money, (rules::PerPlayer{0, 0, 100, 50}));
            expectBetweenRaces(game, s);
        });
    }

    // A race screen closed before a finish is settled with no winning horse: every player with a pick
    // loses the stake, also one whose horse won the race before.
    void abandonedRace_data()
    {
        QTest::addColumn<bool>("afterAFinish");
        QTest::newRow("first race of the program") << false;
        QTest::newRow("after a finished race") << true;
    }
    void abandonedRace()
    {
        QFETCH(bool, afterAFinish);
        Game game;
        game.play({"Ann", "Bob", "NoName3", "NoName4"}, 2, [&] {
            rules::GameState& s = game.state();
            int earlier = 1;
            if (afterAFinish) {
                QVERIFY(game.runRace().finished);
                earlier = s.winner;
            }
            const rules::PerPlayer before = s.money;
            game.pickAndStake({earlier, earlier % 5 + 1}, {"10", "20"});
            game.boxes.clear();
            const auto run = game.runRace(3);
            QVERIFY(run.started);
            QVERIFY(!run.finished);
            QCOMPARE(s.money, (rules::PerPlayer{before[0] - 10, before[1] - 20, 50, 50}));
            QVERIFY(game.boxes.messages.isEmpty());
            expectBetweenRaces(game, s);
        });
    }

    // Pasted stake texts that are no number go to the race as 0: the player's money stands.
    void pastedStakes()
    {
        Game game;
        game.play({"Ann", "Bob", "Cid", "Dee"}, 4, [&] {
            rules::GameState& s = game.state();
            s.ratio = {3, 40, 40, 40, 40};
            game.pickAndStake({1, 1, 1, 2}, {"abc", QString(10000, QChar(u'9')), "  $A", "5 "});
            game.fixWinner(1);
            QVERIFY(game.runRace().finished);
            QCOMPARE(s.money, (rules::PerPlayer{50, 50, 80, 50}));
            expectBetweenRaces(game, s);
        });
    }

    // A long game played through the screens with random picks and typed stakes: after every race the
    // screen shows the state, each player with a pick gained stake × ratio or lost the stake, the
    // others kept their money, and the game winner and out-of-money messages came as the rules say.
    void manyRaces()
    {
        Game game;
        const QStringList names = {"Ann", "Bob", "Cid", "NoName4"};
        const int count = 3;
        int races = 0;
        int wins = 0;
        int gameWinners = 0;
        game.play(names, count, [&] {
            rules::GameState& s = game.state();
            std::mt19937 random(20240611u);
            for (int race = 1; race <= 24; ++race) {
                game.now = (static_cast<std::int64_t>(race) * 7'777'777 + 123) % bettest::kDayMs;
                rules::PerPlayer stakes{};
                QStringList stakeTexts = {"0", "0", "0", "0"};
                for (int p = 1; p <= count; ++p) {
                    const auto i = static_cast<std::size_t>(p - 1);
                    const int pick = static_cast<int>(random() % 6);  // 0: no pick
                    if (pick != 0)
                        QTest::mouseClick(game.horse((p - 1) * 5 + pick), Qt::LeftButton);
                    QCOMPARE(s.choice[i], pick);
                    if (pick != 0)
                        QCOMPARE(s.choiceRatio[i], s.ratio[static_cast<std::size_t>(pick - 1)]);
                    const std::int32_t money = s.money[i];
                    if (money > 0)
                        stakes[i] = random() % 8 == 0 ? money
                                                      : static_cast<std::int32_t>(random() % (money / 2 + 1));
                    stakeTexts[p - 1] = QString::number(stakes[i]);
                    game.stake(p)->clear();
                    bettest::typeText(game.stake(p), stakeTexts[p - 1]);
                    QCOMPARE(game.stake(p)->text(), stakeTexts[p - 1]);
                }
                const rules::PerPlayer moneyBefore = s.money;
                const rules::PerPlayer picks = s.choice;
                const rules::PerPlayer pickedRatios = s.choiceRatio;

                game.boxes.clear();
                QVERIFY(game.runRace().finished);
                ++races;
                const int winner = s.winner;
                QVERIFY(winner >= 1 && winner <= 5);

                rules::PerPlayer expected = moneyBefore;
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    if (picks[i] == 0)
                        continue;
                    const std::int64_t change = picks[i] == winner
                                                    ? std::int64_t{stakes[i]} * pickedRatios[i]
                                                    : -std::int64_t{stakes[i]};
                    wins += picks[i] == winner ? 1 : 0;
                    expected[i] = rules::saturate(expected[i] + change);
                }
                int top = 0;
                for (int p = 1; p <= 4 && top == 0; ++p) {
                    const std::int32_t m = expected[static_cast<std::size_t>(p - 1)];
                    bool richest = m > rules::kGameWinThreshold;
                    for (int q = 1; q <= 4; ++q)
                        richest = richest && (q == p || m > expected[static_cast<std::size_t>(q - 1)]);
                    top = richest ? p : 0;
                }
                QStringList messages{winText(winner)};
                if (top != 0) {
                    ++gameWinners;
                    messages << names[top - 1] + kGameWin;
                    expected.fill(50);
                }
                for (int p = 1; p <= 4; ++p)
                    if (expected[static_cast<std::size_t>(p - 1)] == 0 && stakeTexts[p - 1] != "0")
                        messages << names[p - 1] + kOutOfMoney;

                QCOMPARE(s.money, expected);
                QCOMPARE(game.boxes.messages, messages);
                expectBetweenRaces(game, s);
            }
        });
        QCOMPARE(races, 24);
        QVERIFY(wins > 0);
        qInfo("%d races, %d winning picks, %d game winners", races, wins, gameWinners);
    }
};

QTEST_MAIN(TestBetSettlement)
#include "test_bet_settlement.moc"
