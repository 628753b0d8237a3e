// Message boxes: the plain one-button box and the standard error box, replaceable by tests.
#pragma once

#include <QString>

namespace platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal, centred on the screen, captioned with the application title, no icon, one "OK";
    // plain text (never markup), word-wrapped at blanks to at most half the screen width, blanks kept.
    virtual void message(const QString& text) = 0;
    // The standard error box: the error's text, the application title, a stop icon, one "OK".
    virtual void errorBox(const QString& text) = 0;
};

// The boxes the program shows; the real Qt boxes until a test installs its own.
Dialogs& dialogs();
// Installs boxes (nullptr puts the real ones back). The caller keeps ownership.
void installDialogs(Dialogs* boxes);

// The plain message box of the program: dialogs().message(text).
void ShowMessage(const QString& text);

}  // namespace platform
