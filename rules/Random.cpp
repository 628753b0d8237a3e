// The linear congruential generator behind odds and strides.
#include "rules/Random.h"

namespace rules {

void Random::reseed(const Clock& clock)
{
    m_seed = millisecondsSinceMidnight(clock());
}

std::uint32_t Random::below(std::uint32_t n)
{
    m_seed = m_seed * 134775813u + 1u;  // unsigned: wraps modulo 2^32
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_seed) * n) >> 32);
}

}  // namespace rules
