// The race tick: strides, moves and the finish judge.
#include "rules/Race.h"

#include "rules/Leader.h"
#include "rules/Numbers.h"

namespace rules {

PerHorse drawStrides(GameState& state, const Clock& clock)
{
    state.random.reseed(clock);
    PerHorse strides{};
    for (std::size_t h = 0; h < strides.size(); ++h) {
        // Handicaps are 0..96, so the bound is 4..100; anything else draws 0 rather than misbehave.
        const std::int64_t bound = 100 - static_cast<std::int64_t>(state.handicap[h]);
        // A handicap of 96 gives a bound of 4 and strides 0..3. A bound of 0 still advances the
        // seed, so the later horses' draws stay the same.
        const auto n = bound > 0 && bound <= 100 ? static_cast<std::uint32_t>(bound) : 0u;
        strides[h] = static_cast<std::int32_t>(state.random.below(n));
    }
    return strides;
}

PerHorse advance(const PerHorse& positions, const PerHorse& strides)
{
    // Adding in 64 bits before clamping avoids signed 32-bit overflow, which would be undefined.
    PerHorse moved{};
    for (std::size_t h = 0; h < moved.size(); ++h)
        moved[h] = saturate(static_cast<std::int64_t>(positions[h]) + strides[h]);
    return moved;
}

PerHorse rightEdges(const PerHorse& positions)
{
    // Horse 1 is 31 wide and the others 33, so it reaches 384 from position 353, they from 351.
    PerHorse edges{};
    for (std::size_t h = 0; h < edges.size(); ++h)
        edges[h] = saturate(static_cast<std::int64_t>(positions[h]) + kHorseWidths[h]);
    return edges;
}

int judgeFinish(const PerHorse& edges)
{
    // Two horses level in front at 390 give 0, so the race runs on until one leads alone.
    return strictLeader(edges, kFinishLine);
}

Tick raceTick(GameState& state, const PerHorse& positions, const Clock& clock)
{
    Tick tick;
    tick.positions = advance(positions, drawStrides(state, clock));
    tick.winner = judgeFinish(rightEdges(tick.positions));
    return tick;
}

std::string winMessage(int horse)
{
    std::string text = kWinMessage;
    // The template must contain "%1", otherwise find gives npos and replace throws.
    text.replace(text.find("%1"), 2, std::to_string(horse));
    return text;
}

}  // namespace rules
