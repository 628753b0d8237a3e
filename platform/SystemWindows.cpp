// What differs between systems, on Windows: lines go to the debugger's output (and to standard error where
// there is one), the languages are Windows' display languages.
#include "platform/System.h"

#include <QLocale>

#include <windows.h>

#include <cstdio>

namespace platform {

void tellLine(const QString& line)
{
    const QString whole = line + QLatin1Char('\n');
    OutputDebugStringW(reinterpret_cast<const wchar_t*>(whole.utf16()));
    // A program of the windows subsystem has no standard error unless its starter gave it one.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "%s", whole.toUtf8().constData());
        std::fflush(stderr);
    }
}

QStringList playerLanguages()
{
    // Qt reads them from the user's preferred display languages, as "de-DE".
    QStringList tags;
    for (QString language : QLocale::system().uiLanguages())
        tags << language.replace(QLatin1Char('-'), QLatin1Char('_'));
    return tags;
}

}  // namespace platform
