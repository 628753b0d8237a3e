// What differs between systems, on Linux: lines go to standard error, the languages come from the desktop.
#include "platform/System.h"

#include "platform/Translations.h"

#include <cstdio>

namespace platform {

void tellLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QStringList playerLanguages()
{
    return desktopLanguages([](const char* name) { return qEnvironmentVariable(name); });
}

}  // namespace platform
