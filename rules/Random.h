// The game's random generator: one 32-bit seed, re-seeded from the clock before every batch of draws.
#pragma once

#include "rules/Clock.h"

#include <cstdint>

namespace rules {

class Random {
public:
    Random() = default;
    explicit Random(std::uint32_t seed) : m_seed(seed) {}

    // seed := milliseconds since UTC midnight, read from the clock.
    void reseed(const Clock& clock);

    // Advances the seed, then gives the high 32 bits of seed * n: a value in 0..n-1 (0 when n is 0).
    std::uint32_t below(std::uint32_t n);

    std::uint32_t seed() const { return m_seed; }
    void setSeed(std::uint32_t seed) { m_seed = seed; }

private:
    std::uint32_t m_seed = 0;  // the whole state of the generator
};

}  // namespace rules
