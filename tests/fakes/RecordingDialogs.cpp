// The recording message boxes.
#include "fakes/RecordingDialogs.h"

namespace fakes {

// Each text is stored before whileOpen runs, so the callback already finds its own message or
// error recorded.
void RecordingDialogs::message(const QString& text)
{
    messages << text;
    if (whileOpen)
        whileOpen(text);
}

void RecordingDialogs::errorBox(const QString& text)
{
    errors << text;
    if (whileOpen)
        whileOpen(text);
}

}  // namespace fakes
