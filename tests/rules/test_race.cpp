// The race tick's rules: strides and the finish judge.
#include "rules/Race.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// A horse wins when its right edge reaches 384 and is strictly beyond every other horse's.
TEST(Race, JudgeFinish)
{
    struct Case {
        rules::PerHorse edges;
        int winner;
    };
    const Case cases[] = {
        {{390, 384, 300, 390, 200}, 0},  // a tie at the front is no win
        {{390, 389, 300, 100, 200}, 1},
        {{384, 383, 383, 383, 383}, 1},  // 384 counts as reached
        {{383, 380, 379, 300, 250}, 0},
        {{100, 200, 300, 383, 384}, 5},
        {{500, 500, 500, 500, 500}, 0},
        {{400, 400, 401, 57, 57}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::judgeFinish(c.edges), c.winner);
}

// Horse 1 is two pixels narrower, so at equal positions horse 2 is ahead.
TEST(Race, RightEdgesUseEachHorsesWidth)
{
    const rules::PerHorse positions = {353, 353, 24, 24, 24};
    const rules::PerHorse edges = rules::rightEdges(positions);
    EXPECT_EQ(edges, (rules::PerHorse{384, 386, 57, 57, 57}));
    EXPECT_EQ(rules::judgeFinish(edges), 2);
}

// Strides are drawn below 100 - handicap, horse 1 first, from a generator re-seeded by the clock.
TEST(Race, StridesFollowTheHandicapsAndTheClock)
{
    rules::GameState state;
    state.handicap = {0, 0, 0, 0, 0};
    const rules::Clock clock = rules::fixedClock({12, 34, 56, 789});
    EXPECT_EQ(rules::drawStrides(state, clock), (rules::PerHorse{48, 27, 35, 2, 69}));
    EXPECT_EQ(rules::drawStrides(state, clock), (rules::PerHorse{48, 27, 35, 2, 69}));

    state.handicap = {96, 96, 96, 96, 96};
    std::mt19937 times(1);
    for (int i = 0; i < 2000; ++i) {
        const int ms = static_cast<int>(times() % 86400000);
        const auto strides = rules::drawStrides(state, rules::fixedClock({ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000}));
        for (auto s : strides) {
            EXPECT_GE(s, 0);
            EXPECT_LE(s, 3);
        }
    }
}

TEST(Race, AdvanceNeverOverflows)
{
    const int max = std::numeric_limits<std::int32_t>::max();
    const auto moved = rules::advance({24, max - 10, max, 0, 5}, {99, 99, 1, 0, 3});
    EXPECT_EQ(moved, (rules::PerHorse{123, max, max, 0, 8}));
    EXPECT_EQ(rules::rightEdges({max, 0, 0, 0, 0})[0], max);
}

TEST(Race, WinMessageIsSixteenCharacters)
{
    EXPECT_EQ(rules::winMessage(3), "   Horse3 WIN   ");
    EXPECT_EQ(rules::winMessage(1).size(), 16u);
}

}  // namespace
