// The race's strides worked out apart from the game's code, for tests to hold the game against.
#pragma once

#include "rules/GameState.h"

#include <cstdint>

namespace reference {

// The strides of one tick at a moment of the day (milliseconds since midnight): the seed is that count;
// for horse 1 to 5 in turn it steps to seed * 134775813 + 1 modulo 2^32, and the horse's stride is
// floor(seed * (100 - its handicap) / 2^32).
inline rules::PerHorse strides(const rules::PerHorse& handicaps, std::uint32_t millisecondsOfDay)
{
    std::uint64_t seed = millisecondsOfDay;
    rules::PerHorse out{};
    for (std::size_t h = 0; h < out.size(); ++h) {
        seed = (seed * 134775813u + 1u) % (std::uint64_t{1} << 32);
        const auto bound = static_cast<std::uint64_t>(100 - handicaps[h]);
        out[h] = static_cast<std::int32_t>(seed * bound / (std::uint64_t{1} << 32));
    }
    return out;
}

}  // namespace reference
