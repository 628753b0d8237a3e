// Settling a race: results, money, new odds, and the game winner.
#include "rules/Settlement.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const rules::Clock kNoon = rules::fixedClock({12, 34, 56, 789});  // odds 49, 28, 36, 3, 70
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Three players; horse 3 wins: a winner gains stake * ratio, a loser loses the stake, no pick changes nothing.
TEST(Settlement, WorkedExample)
{
    rules::GameState state;
    state.money = {50, 50, 50, 50};
    state.ratio = {12, 30, 7, 55, 20};
    state.choice = {3, 1, 0, 0};
    state.raceChoice = {3, 1, 0, 0};
    state.raceRatio = {7, 12, 0, 0};
    state.bet = {10, 20, 30, 0};
    const rules::Settlement result = rules::settleRace(state, 3, kNoon);
    EXPECT_EQ(state.bet, (rules::PerPlayer{70, -20, -30, 0}));
    EXPECT_EQ(state.money, (rules::PerPlayer{120, 30, 50, 50}));
    EXPECT_EQ(state.choice, (rules::PerPlayer{0, 0, 0, 0}));
    EXPECT_EQ(state.ratio, (rules::PerHorse{49, 28, 36, 3, 70}));
    EXPECT_EQ(result.gameWinner, 0);
}

// A race without a winner (0) takes every picked stake; stake 0 and no pick leave the money alone.
TEST(Settlement, NoWinnerTakesEveryPickedStake)
{
    rules::GameState state;
    state.winner = 2;  // an earlier race's winner plays no part
    state.money = {50, 50, 50, 50};
    state.raceChoice = {2, 2, 0, 5};
    state.raceRatio = {9, 9, 0, 4};
    state.bet = {10, 0, 40, 50};
    rules::settleRace(state, 0, kNoon);
    EXPECT_EQ(state.money, (rules::PerPlayer{40, 50, 50, 0}));
    EXPECT_EQ(state.winner, 2);
}

// The game winner is the first player above 100000 and strictly the richest.
TEST(Settlement, GameWinner)
{
    struct Case {
        rules::PerPlayer money;
        int winner;
    };
    const Case cases[] = {
        {{100000, 50, 50, 50}, 0},
        {{100001, 50, 50, 50}, 1},
        {{200000, 10, 200000, 50}, 0},     // the top is shared
        {{150000, 160000, 50, 50}, 2},     // player 1 is above but not the richest
        {{50, 50, 50, 100001}, 4},
        {{-5, 50, 50, 50}, 0},
        {{kMax, kMax - 1, 50, 50}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::gameWinner(c.money), c.winner);
}

// After a game winner every player, the winner included, has 50 again.
TEST(Settlement, GameWinnerResetsEveryonesMoney)
{
    rules::GameState state;
    state.money = {99000, 60, 50, 50};
    state.raceChoice = {4, 0, 0, 0};
    state.raceRatio = {100, 0, 0, 0};
    state.bet = {1000, 0, 0, 0};
    const rules::Settlement result = rules::settleRace(state, 4, kNoon);
    EXPECT_EQ(result.gameWinner, 1);
    EXPECT_EQ(state.bet[0], 100000);
    EXPECT_EQ(state.money, (rules::PerPlayer{50, 50, 50, 50}));
}

// Stake * ratio and money sums stay within 32 bits instead of overflowing.
TEST(Settlement, SaturatesAtTheIntegerLimits)
{
    rules::GameState state;
    state.money = {kMax, kMax, 50, 50};
    state.raceChoice = {1, 1, 2, 0};
    state.raceRatio = {100, 100, 100, 0};
    state.bet = {kMax, kMax, std::numeric_limits<std::int32_t>::min(), 0};
    const rules::Settlement result = rules::settleRace(state, 1, kNoon);
    EXPECT_EQ(state.bet, (rules::PerPlayer{kMax, kMax, kMax, 0}));
    EXPECT_EQ(state.money[0], kMax);
    EXPECT_EQ(state.money[1], kMax);
    EXPECT_EQ(state.money[2], kMax);  // 50 + (2^31) saturates
    EXPECT_EQ(result.gameWinner, 0);  // the top is shared

    state.money = {std::numeric_limits<std::int32_t>::min() + 5, 50, 50, 50};
    state.raceChoice = {1, 0, 0, 0};
    state.bet = {100, 0, 0, 0};
    rules::settleRace(state, 2, kNoon);
    EXPECT_EQ(state.money[0], std::numeric_limits<std::int32_t>::min());
}

}  // namespace
