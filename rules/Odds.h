// Preparing a race: odds, a new game, picks, reading and checking stakes, handicaps.
#pragma once

#include "rules/Clock.h"
#include "rules/GameState.h"
#include "rules/Texts.h"

#include <array>
#include <string>
#include <string_view>

namespace rules {

inline constexpr std::int32_t kStartingMoney = 50;
// A refused stake's message; %1 is the player's name, which the English text puts first.
inline constexpr char kMoreMoneyMessage[] = GALLOPIX_TRANSLATE_NOOP("rules", "%1   More Money to use");
inline constexpr char kNegativeStakeMessage[] = GALLOPIX_TRANSLATE_NOOP("rules", "%1   Stake cannot be negative");

// Re-seeds from the clock, then Ratio1..Ratio5 := a draw below 100, plus 1, horse 1 first.
void DrawOdds(GameState& state, const Clock& clock);

// Clears the picks, draws the odds and gives every player 50.
void StartGame(GameState& state, const Clock& clock);

// Records player's pick of horse with the horse's current ratio (player 1..4, horse 1..5).
void PickHorse(GameState& state, int player, int horse);

// A stake text as a number; a text that is not a valid integer gives 0.
std::int32_t TextToBet(std::string_view text);

// Why a stake is refused.
enum class StakeRefusal { None, AboveMoney, Negative };

struct StakeCheck {
    int player = 0;                         // 0 when every stake passes, else the first refused player
    StakeRefusal refusal = StakeRefusal::None;
    const char* message() const;            // the message, %1 standing for the player's name
};

// Checks player 1 first; stops at the first stake below 0 or above that player's money.
StakeCheck CheckStakes(const GameState& state, const PerPlayer& stakes);

// The five handicaps as whole-number texts, horse 1 first: the form in which the race receives them.
using HandicapTexts = std::array<std::string, kHorses>;
HandicapTexts ComputeHandicaps(const GameState& state);

// The handicap texts read back as numbers, horse 1 first, by the strict text-to-integer reading
// (which throws EConvertError for a text that is not a whole number).
PerHorse readHandicaps(const HandicapTexts& texts);

}  // namespace rules
