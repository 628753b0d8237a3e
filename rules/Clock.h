// The time of day that re-seeds the random generator; the clock is always passed in so tests can fix it.
#pragma once

#include <cstdint>
#include <functional>

namespace rules {

// A moment of the UTC day.
struct TimeOfDay {
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int millisecond = 0;  // 0..999
};

// Where the game reads the time; the program passes systemClock, tests a fixed one.
using Clock = std::function<TimeOfDay()>;

// The system's UTC clock.
TimeOfDay systemClock();

// A clock that always answers the same moment.
Clock fixedClock(TimeOfDay at);

// Milliseconds since midnight: ((hour * 60 + minute) * 60 + second) * 1000 + millisecond.
std::uint32_t millisecondsSinceMidnight(const TimeOfDay& t);

}  // namespace rules
