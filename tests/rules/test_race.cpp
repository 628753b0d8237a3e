// The race tick's rules: strides, moves and the finish judge.
#include "rules/Race.h"

#include "reference/Strides.h"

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

// Each horse's stride is bounded by its own handicap: unequal handicaps, against strides worked out
// apart from the game's code (by hand for the first rows), so a handicap given to the wrong horse shows.
TEST(Race, StridesUseEachHorsesOwnHandicap)
{
    struct Case {
        rules::PerHorse handicaps;
        rules::TimeOfDay at;
        rules::PerHorse strides;
    };
    const Case cases[] = {
        {{3, 17, 41, 70, 96}, {12, 34, 56, 789}, {47, 22, 20, 0, 2}},
        {{96, 70, 41, 17, 3}, {12, 34, 56, 789}, {1, 8, 20, 1, 67}},
        {{10, 30, 5, 40, 15}, {0, 0, 0, 0}, {0, 2, 81, 12, 23}},
        {{10, 30, 5, 40, 15}, {23, 59, 59, 999}, {65, 69, 32, 13, 13}},
    };
    for (const Case& c : cases) {
        rules::GameState state;
        state.handicap = c.handicaps;
        EXPECT_EQ(rules::drawStrides(state, rules::fixedClock(c.at)), c.strides);
    }

    std::mt19937 draw(7);
    for (int i = 0; i < 2000; ++i) {
        rules::GameState state;
        for (auto& h : state.handicap)
            h = static_cast<std::int32_t>(draw() % 97);
        const auto ms = static_cast<std::uint32_t>(draw() % 86400000);
        const rules::TimeOfDay at{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                                  static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
        ASSERT_EQ(rules::drawStrides(state, rules::fixedClock(at)), reference::strides(state.handicap, ms));
    }
}

// One tick draws every stride from the state's handicaps and the clock, moves all five horses, and
// judges the new right edges: a horse already past the line can be overtaken, a tie is no win.
TEST(Race, TickMovesEveryHorseThenJudgesTheNewPositions)
{
    struct Case {
        const char* what;
        rules::PerHorse handicaps;
        rules::TimeOfDay at;
        rules::PerHorse before;
        rules::PerHorse after;
        int winner;
    };
    const rules::PerHorse mixed{10, 30, 5, 40, 15};
    const rules::PerHorse slow{96, 96, 96, 96, 96};
    const Case cases[] = {
        {"the first tick", mixed, {12, 34, 56, 789}, {24, 24, 24, 24, 24}, {67, 42, 57, 25, 83}, 0},
        {"horse 3 crosses alone", mixed, {0, 0, 0, 0}, {300, 300, 280, 300, 300}, {300, 302, 361, 312, 323}, 3},
        {"two past the line, tied", mixed, {23, 59, 59, 999}, {332, 326, 300, 200, 200}, {397, 395, 332, 213, 213}, 0},
        {"the leader overtaken", mixed, {8, 0, 0, 0}, {24, 24, 24, 340, 360}, {46, 68, 100, 394, 362}, 4},
        {"horse 1 a nose behind", slow, {12, 34, 56, 789}, {360, 360, 24, 24, 24}, {361, 361, 25, 24, 26}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::GameState state;
        state.handicap = c.handicaps;
        const std::uint32_t ms = rules::millisecondsSinceMidnight(c.at);
        rules::PerHorse moved = c.before;
        const rules::PerHorse strides = reference::strides(c.handicaps, ms);
        for (std::size_t h = 0; h < moved.size(); ++h)
            moved[h] += strides[h];
        ASSERT_EQ(moved, c.after);  // the table agrees with the strides worked out apart from the game

        const rules::Tick tick = rules::raceTick(state, c.before, rules::fixedClock(c.at));
        EXPECT_EQ(tick.positions, c.after);
        EXPECT_EQ(tick.winner, c.winner);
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
