// The application object: the program's title, and the last safety net for errors from event handlers.
#pragma once

#include <QApplication>

namespace platform {

// The application object: sets the application title, and is a safety net that reports any
// exception escaping an event handler. The game takes no command-line options, and Qt is given none
// of its own (-reverse, -style, -stylesheet and the like): it sees the program's name alone, so every
// run looks the same; the display is still found through the environment.
class Application : public QApplication {
public:
    static constexpr int kPixmapCacheKiB = 256;  // the style's cache of drawn control pieces

    explicit Application(const char* programName);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace platform
