// Reads Qt's start-up messages for the reason no display opened, and says it in one line.
#include "platform/DisplayError.h"

namespace platform {

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The platform plugins Qt found, from its "Available platform plugins are: a, b, c." (empty when it did
// not say).
std::vector<std::string> availablePlugins(const std::vector<std::string>& said)
{
    // Each message is searched for this lead, trailing blank included, and one without it adds
    // nothing. The names of several such messages end up in one list.
    const std::string lead = "Available platform plugins are: ";
    std::vector<std::string> found;
    for (const std::string& line : said) {
        const std::size_t at = line.find(lead);
        if (at == std::string::npos)
            continue;
        std::string list = line.substr(at + lead.size());
        std::size_t start = 0;
        // Commas and the full stop both end a name. In "wayland, xcb." the cuts fall at 7 and 12,
        // giving "wayland" and " xcb"; after the stop, start equals the size and the loop ends.
        while (start < list.size()) {
            std::size_t end = list.find_first_of(",.", start);
            // A list with no closing stop still gives its last name, which then runs to the end of
            // the message.
            if (end == std::string::npos)
                end = list.size();
            std::string name = list.substr(start, end - start);
            const std::size_t first = name.find_first_not_of(' ');
            // A piece of blanks alone has no first character and is skipped; substr would throw on
            // npos as its start.
            if (first != std::string::npos)
                found.push_back(name.substr(first, name.find_last_not_of(' ') - first + 1));
            start = end + 1;
        }
    }
    return found;
}

// The plugin named in Qt's 'Could not find the Qt platform plugin "NAME"' (asked for but not installed).
std::string pluginNotFound(const std::vector<std::string>& said)
{
    const std::string lead = "Could not find the Qt platform plugin \"";
    for (const std::string& line : said) {
        const std::size_t at = line.find(lead);
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + lead.size();
        const std::size_t end = line.find('"', start);
        // A message without the closing quote names no plugin, so the search goes on to the next
        // one.
        if (end != std::string::npos)
            return line.substr(start, end - start);
    }
    return {};
}

bool anySays(const std::vector<std::string>& said, const std::string& part)
{
    for (const std::string& line : said)
        if (contains(line, part))
            return true;
    return false;
}

}  // namespace

// The tests run from the most exact reason to the vaguest, and the first that holds decides the
// line. Moving one changes what is reported when several hold.
std::string displayFailureLine(const DisplayAttempt& attempt)
{
    // Added only to the later answers, about displays; the lines about a missing plugin go without
    // it.
    const std::string hint = "; start it from a desktop session";
    const std::vector<std::string> available = availablePlugins(attempt.qtSaid);
    // Compares whole names, so a list holding only "wayland-egl" does not count as having
    // "wayland".
    auto installed = [&available](const std::string& name) {
        for (const std::string& plugin : available)
            if (plugin == name)
                return true;
        return false;
    };
    // Part of the name is enough here: a platform of "wayland-egl" also asks for Wayland.
    const bool wantsWayland = !attempt.waylandDisplay.empty() || contains(attempt.platform, "wayland");
    // An empty list means Qt did not say what it has, which proves nothing missing, so both tests
    // against the list need it filled.
    if (wantsWayland && !available.empty() && !installed("wayland"))
        return "gallopix: cannot open the Wayland display: Qt's Wayland platform plugin is not installed "
               "(Debian package qt6-wayland)";
    const std::string notFound = pluginNotFound(attempt.qtSaid);
    if (!notFound.empty())
        return "gallopix: cannot open a display: Qt has no platform plugin \"" + notFound + "\" (QT_QPA_PLATFORM)";
    if (!attempt.display.empty() && !available.empty() && !installed("xcb"))
        return "gallopix: cannot open the X display: Qt's X11 platform plugin (xcb) is not installed";

    // Both servers may have refused in one start, so the reasons are gathered first and joined
    // with "and" in one line.
    std::vector<std::string> refused;
    if (anySays(attempt.qtSaid, "Failed to create wl_display"))
        refused.push_back("no Wayland compositor answers at WAYLAND_DISPLAY \"" + attempt.waylandDisplay + "\"");
    if (anySays(attempt.qtSaid, "could not connect to display"))
        refused.push_back(attempt.display.empty() ? std::string("DISPLAY is unset")
                                                  : "no X server answers at DISPLAY \"" + attempt.display + "\"");
    if (!refused.empty()) {
        std::string line = "gallopix: cannot open a display: " + refused.front();
        for (std::size_t i = 1; i < refused.size(); ++i)
            line += " and " + refused[i];
        return line + hint;
    }
    // Reached when no known message matched. All three must be empty, since a platform chosen by
    // hand may need neither display variable.
    if (attempt.display.empty() && attempt.waylandDisplay.empty() && attempt.platform.empty())
        return "gallopix: no display found (DISPLAY and WAYLAND_DISPLAY are unset)" + hint;
    return "gallopix: cannot open a display" + hint;
}

}  // namespace platform
