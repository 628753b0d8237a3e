// The one line the program says when the windowing system cannot be opened: what is missing.
#pragma once

#include <string>
#include <vector>

namespace platform {

// What the start-up found of the display: the environment and what Qt said while it tried to open it.
struct DisplayAttempt {
    std::string display;         // DISPLAY, the X display ("" when unset)
    std::string waylandDisplay;  // WAYLAND_DISPLAY ("" when unset)
    std::string platform;        // QT_QPA_PLATFORM, a platform chosen by hand ("" when unset)
    std::vector<std::string> qtSaid;  // Qt's messages, in order
};

// The line, starting "gallopix: ", that names what stopped the display from opening: a platform plugin
// that is not installed (Wayland's comes in Debian's qt6-wayland), a display no server answers, or no
// display at all.
std::string displayFailureLine(const DisplayAttempt& attempt);

}  // namespace platform
