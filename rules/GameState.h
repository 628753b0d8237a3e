// The state a game shares between its screens: money, odds, picks, and what a race carries.
#pragma once

#include "rules/Random.h"

#include <array>
#include <cstdint>

namespace rules {

inline constexpr int kPlayers = 4;  // players are numbered 1..4
inline constexpr int kHorses = 5;   // horses are numbered 1..5

using PerPlayer = std::array<std::int32_t, kPlayers>;  // index N-1 holds player N
using PerHorse = std::array<std::int32_t, kHorses>;    // index H-1 holds horse H

struct GameState {
    // Betting half.
    PerPlayer money{};        // Money1..Money4: money available to each player
    PerHorse ratio{};         // Ratio1..Ratio5: payout ratio of each horse, 1..100
    PerPlayer choice{};       // Choice1..Choice4: horse picked, 0 = no pick
    PerPlayer choiceRatio{};  // ChoiceRatio1..ChoiceRatio4: ratio of the picked horse at the moment of the pick

    // Race half: a copy of what a race needs, taken when the race is set up.
    PerHorse handicap{};      // Handicap1..Handicap5: share of the ratio sum in whole percent, 0..96
    PerPlayer bet{};          // Bet1..Bet4: the stake, then the signed result after settlement
    std::int32_t winner = 0;  // Winner: horse that won the latest finished race, 0 before any
    PerPlayer raceChoice{};   // RaceChoice1..RaceChoice4
    PerPlayer raceRatio{};    // RaceRatio1..RaceRatio4

    // Player half.
    std::int32_t playerCount = 0;  // PlayerCount: 0 until chosen, then 1..4

    Random random;  // the generator shared by odds and strides
};

}  // namespace rules
