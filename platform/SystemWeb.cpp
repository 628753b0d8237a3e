// What differs between systems, in a browser: lines go to the browser's console (standard error), the
// languages are the browser's own (navigator.languages, as Qt reads them).
#include "platform/System.h"

#include <QLocale>

#include <cstdio>

namespace platform {

void tellLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QStringList playerLanguages()
{
    QStringList tags;
    for (QString language : QLocale::system().uiLanguages())
        tags << language.replace(QLatin1Char('-'), QLatin1Char('_'));
    return tags;
}

}  // namespace platform
