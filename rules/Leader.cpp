// Finding the value strictly ahead of all others.
#include "rules/Leader.h"

namespace rules {

int strictLeader(std::span<const std::int32_t> values, std::int32_t atLeast)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] < atLeast)
            continue;
        bool ahead = true;
        for (std::size_t other = 0; other < values.size() && ahead; ++other)
            ahead = other == i || values[i] > values[other];
        if (ahead)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace rules
