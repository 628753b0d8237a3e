// The system clock and fixed clocks.
#include "rules/Clock.h"

#include <chrono>

namespace rules {

TimeOfDay systemClock()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto msOfDay = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
    TimeOfDay t;
    t.millisecond = static_cast<int>(msOfDay % 1000);
    t.second = static_cast<int>(msOfDay / 1000 % 60);
    t.minute = static_cast<int>(msOfDay / 60000 % 60);
    t.hour = static_cast<int>(msOfDay / 3600000);
    return t;
}

Clock fixedClock(TimeOfDay at)
{
    return [at] { return at; };
}

std::uint32_t millisecondsSinceMidnight(const TimeOfDay& t)
{
    // Done in unsigned arithmetic: a clock out of range wraps instead of overflowing.
    const auto h = static_cast<std::uint32_t>(t.hour);
    const auto m = static_cast<std::uint32_t>(t.minute);
    const auto s = static_cast<std::uint32_t>(t.second);
    const auto ms = static_cast<std::uint32_t>(t.millisecond);
    return ((h * 60u + m) * 60u + s) * 1000u + ms;
}

}  // namespace rules
