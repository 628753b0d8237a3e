// The one value strictly ahead of all others: the winning horse, the richest player.
#pragma once

#include <cstdint>
#include <span>

namespace rules {

// The number (1-based) of the value that is at least atLeast and strictly greater than every other
// value; 0 when there is none (nobody there yet, or the top is shared).
int strictLeader(std::span<const std::int32_t> values, std::int32_t atLeast);

}  // namespace rules
