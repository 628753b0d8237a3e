// The recording message boxes.
#include "fakes/RecordingDialogs.h"

#include <QWidget>

namespace fakes {

void RecordingDialogs::message(const QString& text)
{
    messageOver(text, nullptr);
}

void RecordingDialogs::messageOver(const QString& text, QWidget* opener)
{
    // An empty entry stands in for a null opener, keeping openers and messages index-aligned.
    openers << (opener ? opener->window()->objectName() : QString());
    messages << text;
    // Called after recording, so the callback already finds this text in messages.
    if (whileOpen)
        whileOpen(text);
}

void RecordingDialogs::errorBox(const QString& text)
{
    // Leaves openers alone, since it pairs only with messages.
    errors << text;
    if (whileOpen)
        whileOpen(text);
}

}  // namespace fakes
