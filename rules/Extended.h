// The handicap arithmetic in 64-bit-significand precision, exact on every compiler and processor.
#pragma once

#include <array>
#include <cstdint>

namespace rules {

// ratio / 5 rounded to a double, as a whole number of 2^-55 units (every such double is one).
// The ratio must be in 1..100.
std::uint64_t quotientUnits(std::int32_t ratio);

// (quotient / sum) and then (* 100) each rounded to a 64-bit significand, ties to even, the product
// then rounded to a double; both in 2^-55 units, 0 < quotient <= sum < 2^63.
double sharePercentage(std::uint64_t quotient, std::uint64_t sum);

// The five percentages of Odds: quotient_h = ratio_h / 5 rounded to a double; sum of quotients exact;
// each horse's sharePercentage of that sum. Every ratio must be in 1..100.
std::array<double, 5> handicapPercentages(const std::array<std::int32_t, 5>& ratios);

}  // namespace rules
