// Preparing a race: odds, a new game, picks, reading and checking stakes.
#include "rules/Odds.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

const rules::Clock kNoon = rules::fixedClock({12, 34, 56, 789});  // seed 45296789: draws 48, 27, 35, 2, 69

// The odds are five consecutive draws below 100, plus 1, from a generator freshly seeded by the clock.
TEST(Odds, DrawOddsReseedsAndDrawsHorseOneFirst)
{
    rules::GameState state;
    state.random.setSeed(999);
    state.choice = {1, 2, 3, 4};
    rules::DrawOdds(state, kNoon);
    EXPECT_EQ(state.ratio, (rules::PerHorse{49, 28, 36, 3, 70}));
    EXPECT_EQ(state.choice, (rules::PerPlayer{1, 2, 3, 4}));  // picks are the callers' business
}

// A new game clears the picks, draws odds and gives all four players 50; picked ratios and the race half stay.
TEST(Odds, StartGameResetsTheBettingHalfOnly)
{
    rules::GameState state;
    state.money = {0, 7, 100001, -3};
    state.choice = {5, 4, 3, 2};
    state.choiceRatio = {11, 12, 13, 14};
    state.winner = 3;
    state.bet = {1, 2, 3, 4};
    rules::StartGame(state, kNoon);
    EXPECT_EQ(state.money, (rules::PerPlayer{50, 50, 50, 50}));
    EXPECT_EQ(state.choice, (rules::PerPlayer{0, 0, 0, 0}));
    EXPECT_EQ(state.ratio, (rules::PerHorse{49, 28, 36, 3, 70}));
    EXPECT_EQ(state.choiceRatio, (rules::PerPlayer{11, 12, 13, 14}));
    EXPECT_EQ(state.winner, 3);
    EXPECT_EQ(state.bet, (rules::PerPlayer{1, 2, 3, 4}));
}

// A pick copies the horse's ratio at that moment; a later pick by the same player replaces both.
TEST(Odds, PickHorseRecordsTheRatioAtThePick)
{
    rules::GameState state;
    state.ratio = {10, 20, 30, 40, 50};
    rules::PickHorse(state, 1, 2);
    state.ratio[3] = 44;
    rules::PickHorse(state, 1, 4);
    rules::PickHorse(state, 4, 5);
    state.ratio[4] = 1;  // a later change of the odds does not reach a recorded pick
    EXPECT_EQ(state.choice, (rules::PerPlayer{4, 0, 0, 5}));
    EXPECT_EQ(state.choiceRatio, (rules::PerPlayer{44, 0, 0, 50}));
    EXPECT_THROW(rules::PickHorse(state, 5, 1), std::out_of_range);
    EXPECT_THROW(rules::PickHorse(state, 1, 0), std::out_of_range);
}

// Any text at all reads as its number or as 0; nothing escapes.
TEST(Odds, TextToBetReadsAnyTextWithoutThrowing)
{
    struct Case {
        std::string text;
        std::int32_t stake;
    };
    const Case cases[] = {
        {"", 0},      {"   ", 0},  {"abc", 0},        {"9999999999", 0}, {"$FFFFFFFF", -1},
        {"0x", 0},    {"-", 0},    {"+5", 5},         {"٣", 0},          {std::string(10000, '1'), 0},
        {"-5", -5},   {"7 ", 0},   {" 7", 7},         {"$10", 16},       {std::string("1\0", 2), 0}, {std::string("9999\0\n9999", 10), 0},
        {"50", 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::TextToBet(c.text), c.stake) << '"' << c.text.substr(0, 20) << '"';
}

// The first player whose stake is negative or above their money is refused; later players are not looked at.
TEST(Odds, CheckStakesRefusesTheFirstFailingPlayer)
{
    using rules::StakeRefusal;
    struct Case {
        rules::PerPlayer money;
        rules::PerPlayer stakes;
        int player;
        StakeRefusal refusal;
    };
    const Case cases[] = {
        {{50, 50, 50, 50}, {50, 0, 0, 0}, 0, StakeRefusal::None},
        {{50, 50, 50, 50}, {51, 0, 0, 0}, 1, StakeRefusal::AboveMoney},
        {{50, 50, 50, 50}, {0, 60, 70, 0}, 2, StakeRefusal::AboveMoney},
        {{50, 50, 50, 50}, {0, 60, 0, 70}, 2, StakeRefusal::AboveMoney},
        {{50, 50, 50, 50}, {0, 0, 0, 51}, 4, StakeRefusal::AboveMoney},
        {{50, 50, 50, 50}, {-5, 0, 0, 0}, 1, StakeRefusal::Negative},
        {{50, 50, 50, 50}, {10, -1, 99, 0}, 2, StakeRefusal::Negative},
        {{50, 50, 50, 50}, {99, -1, 0, 0}, 1, StakeRefusal::AboveMoney},
        {{0, 50, 50, 50}, {0, 0, 0, 0}, 0, StakeRefusal::None},
        {{0, 50, 50, 50}, {1, 0, 0, 0}, 1, StakeRefusal::AboveMoney},
        {{50, 50, 50, 50}, {std::numeric_limits<std::int32_t>::min(), 0, 0, 0}, 1, StakeRefusal::Negative},
    };
    for (const Case& c : cases) {
        rules::GameState state;
        state.money = c.money;
        const rules::StakeCheck check = rules::CheckStakes(state, c.stakes);
        EXPECT_EQ(check.player, c.player);
        EXPECT_EQ(check.refusal, c.refusal);
    }
    rules::StakeCheck above{1, StakeRefusal::AboveMoney};
    rules::StakeCheck negative{1, StakeRefusal::Negative};
    EXPECT_STREQ(above.message(), "%1   More Money to use");
    EXPECT_STREQ(negative.message(), "%1   Stake cannot be negative");
}

}  // namespace
