// Message boxes: the plain one-button box and the standard error box, replaceable by tests.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal, centred on the screen, captioned with the application title, no icon, one "OK";
    // plain text (never markup), word-wrapped at blanks to at most half the screen width, blanks kept.
    virtual void message(const QString& text) = 0;
    // The same box, owned by the screen that opens it: the desktop keeps it above that screen and, where
    // the game cannot place its windows, places it over it. Boxes that show no window take the text alone.
    virtual void messageOver(const QString& text, QWidget* opener)
    {
        static_cast<void>(opener);
        message(text);
    }
    // The standard error box: the error's text, the application title, a stop icon, one "OK".
    virtual void errorBox(const QString& text) = 0;
};

// The boxes the program shows; the real Qt boxes until a test installs its own.
Dialogs& dialogs();
// Installs boxes (nullptr puts the real ones back). The caller keeps ownership.
void installDialogs(Dialogs* boxes);

// The plain message box of the program: dialogs().message(text).
void ShowMessage(const QString& text);
// The plain message box opened by a screen: dialogs().messageOver(text, opener).
void ShowMessage(const QString& text, QWidget* opener);

// Breaks text into lines no wider than maxWidth (as measured by width), only at blanks; a word
// wider than a whole line is cut where it overflows. Runs of blanks inside a line are kept; the
// blanks of a run that do not fit on its line are dropped, so the next line starts with the next
// word. Line feeds in the text are kept as breaks.
QString wrapAtBlanks(const QString& text, int maxWidth, const std::function<int(const QString&)>& width);

}  // namespace platform
