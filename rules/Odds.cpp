// Odds, a new game, picks, stakes and handicaps.
#include "rules/Odds.h"

#include "rules/Handicaps.h"
#include "rules/Numbers.h"

#include <stdexcept>

namespace rules {

namespace {

// Turns a 1-based player number into an array index, so player 4 gives 3. Throwing here keeps 0 or
// 5 from reaching the arrays.
std::size_t playerIndex(int player)
{
    if (player < 1 || player > kPlayers)
        throw std::out_of_range("player must be 1 to 4");
    return static_cast<std::size_t>(player - 1);
}

std::size_t horseIndex(int horse)
{
    if (horse < 1 || horse > kHorses)
        throw std::out_of_range("horse must be 1 to 5");
    return static_cast<std::size_t>(horse - 1);
}

}  // namespace

void DrawOdds(GameState& state, const Clock& clock)
{
    state.random.reseed(clock);
    // The seed is set once, before the loop, because reseeding within one millisecond would repeat
    // the same draw for several horses. Adding 1 turns 0..99 into 1..100, the range the handicap
    // arithmetic accepts.
    for (auto& ratio : state.ratio)
        ratio = static_cast<std::int32_t>(state.random.below(100)) + 1;
}

void StartGame(GameState& state, const Clock& clock)
{
    state.choice.fill(0);
    DrawOdds(state, clock);
    state.money.fill(kStartingMoney);
}

void PickHorse(GameState& state, int player, int horse)
{
    // Both numbers are checked before anything is written, so a bad horse leaves the earlier pick
    // intact.
    const std::size_t p = playerIndex(player);
    const std::size_t h = horseIndex(horse);
    state.choice[p] = horse;
    state.choiceRatio[p] = state.ratio[h];
}

std::int32_t TextToBet(std::string_view text)
{
    try {
        // A negative number such as "-5" passes through unchanged, and CheckStakes refuses it
        // later.
        return strToInt(text);
    } catch (const EConvertError&) {
        return 0;
    }
}

const char* StakeCheck::message() const
{
    switch (refusal) {
    case StakeRefusal::AboveMoney:
        return kMoreMoneyMessage;
    case StakeRefusal::Negative:
        return kNegativeStakeMessage;
    case StakeRefusal::None:
        break;
    }
    return "";
}

StakeCheck CheckStakes(const GameState& state, const PerPlayer& stakes)
{
    for (std::size_t i = 0; i < stakes.size(); ++i) {
        const int player = static_cast<int>(i) + 1;
        if (stakes[i] < 0)
            return {player, StakeRefusal::Negative};
        // Staking everything is allowed: with 50 available, 50 passes and 51 is refused.
        if (stakes[i] > state.money[i])
            return {player, StakeRefusal::AboveMoney};
    }
    return {};
}

HandicapTexts ComputeHandicaps(const GameState& state)
{
    // Throws std::invalid_argument while any ratio is still 0, so the odds must be drawn first.
    const PerHorse whole = handicaps(state.ratio);
    HandicapTexts texts;
    for (std::size_t h = 0; h < texts.size(); ++h)
        texts[h] = intToStr(whole[h]);
    return texts;
}

PerHorse readHandicaps(const HandicapTexts& texts)
{
    PerHorse whole{};
    for (std::size_t h = 0; h < whole.size(); ++h)
        whole[h] = strToInt(texts[h]);
    return whole;
}

}  // namespace rules
