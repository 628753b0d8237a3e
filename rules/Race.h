// The race tick: strides bounded by the handicaps, the moves, and the finish judge.
#pragma once

#include "rules/Clock.h"
#include "rules/GameState.h"
#include "rules/Texts.h"

#include <string>

namespace rules {

inline constexpr std::int32_t kStartPosition = 24;
inline constexpr std::int32_t kFinishLine = 384;
inline constexpr PerHorse kHorseWidths = {31, 33, 33, 33, 33};

// Re-seeds from the clock, then horse 1 first: a stride below 100 - handicap for each horse.
PerHorse drawStrides(GameState& state, const Clock& clock);

// Each position moved on by its stride (never past the 32-bit range).
PerHorse advance(const PerHorse& positions, const PerHorse& strides);

// Position + width for each horse.
PerHorse rightEdges(const PerHorse& positions);

// The horse (1..5) whose right edge is at least 384 and strictly beyond every other; 0 when none.
int judgeFinish(const PerHorse& rightEdges);

// What one tick of a running race gives.
struct Tick {
    PerHorse positions{};  // the horses' positions after this tick's strides
    int winner = 0;        // the horse (1..5) that has won with this tick; 0 while the race goes on
};

// One tick of the race: re-seeds from the clock, draws a stride below 100 - handicap for every horse
// (all five before any moves), moves them all on from positions, and judges the finish on the new
// right edges. The handicaps are the state's; the state's generator advances.
Tick raceTick(GameState& state, const PerHorse& positions, const Clock& clock);

// The race's winner; %1 is the horse's number.
inline constexpr char kWinMessage[] = GALLOPIX_TRANSLATE_NOOP("rules", "   Horse%1 WIN   ");
// "   HorseN WIN   ".
std::string winMessage(int horse);

}  // namespace rules
