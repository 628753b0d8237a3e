// Settling a race: results against the winner, money, new odds, and the game winner.
#pragma once

#include "rules/Clock.h"
#include "rules/GameState.h"
#include "rules/Texts.h"

namespace rules {

inline constexpr std::int32_t kGameWinThreshold = 100000;
// The betting screen's messages about a player; %1 is the player's name, which the English text puts first.
inline constexpr char kGameWinMessage[] = GALLOPIX_TRANSLATE_NOOP("rules", "%1 WIN!!!  Try Again OR Close");
inline constexpr char kOutOfMoneyMessage[] = GALLOPIX_TRANSLATE_NOOP("rules", "%1!  You loss Money Close To Try Again");

struct Settlement {
    int gameWinner = 0;  // the player announced as the game's winner, 0 when none
};

// Against raceWinner (0: no horse won this race): results into bet, picks cleared, new odds,
// money for every player with a pick, then the game-winner test; after a game winner all money is 50 again.
// Products and sums saturate at the 32-bit range.
Settlement settleRace(GameState& state, int raceWinner, const Clock& clock);

// The first player (1..4) above 100000 and strictly richer than each other player; 0 when none.
int gameWinner(const PerPlayer& money);

}  // namespace rules
