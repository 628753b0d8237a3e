// The handicap arithmetic in 64-bit-significand precision, exact on every compiler and processor.
#pragma once

#include <array>
#include <cstdint>

namespace rules {

// The five percentages of Odds: quotient_h = ratio_h / 5 rounded to a double; sum of quotients exact;
// (quotient_h / sum) and then (* 100) each rounded to a 64-bit significand, ties to even;
// the product then rounded to a double. Every ratio must be in 1..100.
std::array<double, 5> handicapPercentages(const std::array<std::int32_t, 5>& ratios);

}  // namespace rules
