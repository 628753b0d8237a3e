// Each horse's handicap, its whole-percent share of the ratio sum: a fast integer path and the exact one.
#pragma once

#include "rules/GameState.h"

#include <cstdint>

namespace rules {

// The sum of the five quotients ratio / 5, each rounded to a double, in 2^-55 units (exact).
// Every ratio must be in 1..100.
std::uint64_t quotientSum(const PerHorse& ratios);

// The handicap of a horse of this ratio in a field whose quotients add up to quotientSum, as the
// exact path gives it: the extended-precision percentage formatted with "0" and read back.
std::int32_t exactHandicap(std::int32_t ratio, std::uint64_t quotientSum);

// The same handicap, decided with whole numbers: the exact share 100 * ratio / ratio sum rounds to
// its nearest whole percent unless it lies exactly on a half, and only then is the extended-precision
// percentage worked out to see on which side of the half it fell. Equal to exactHandicap for every
// sum that five ratios can make.
std::int32_t fastHandicap(std::int32_t ratio, std::uint64_t quotientSum);

// The five handicaps, horse 1 first, by the fast path. Every ratio must be in 1..100.
PerHorse handicaps(const PerHorse& ratios);

}  // namespace rules
