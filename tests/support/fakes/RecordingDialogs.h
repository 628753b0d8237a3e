// Message boxes for tests: every box is answered at once and recorded; a test may act while a box is "open".
#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

#include <functional>

namespace fakes {

class RecordingDialogs : public platform::Dialogs {
public:
    RecordingDialogs() { platform::installDialogs(this); }
    ~RecordingDialogs() override { platform::installDialogs(nullptr); }

    QStringList messages;  // texts of the plain message boxes, in order
    QStringList errors;    // texts of the standard error boxes, in order
    QStringList openers;   // for each plain box, the object name of the window that opened it ("" for none)

    // Runs while a box is up, before it is answered (the text is passed); e.g. to fire a timer meanwhile.
    std::function<void(const QString&)> whileOpen;

    void message(const QString& text) override;
    void messageOver(const QString& text, QWidget* opener) override;
    void errorBox(const QString& text) override;

    void clear() { messages.clear(); errors.clear(); openers.clear(); }
};

}  // namespace fakes
