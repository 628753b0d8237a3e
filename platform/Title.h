// The application title: caption of every message box, derived from the program file's name.
#pragma once

#include <QString>

namespace platform {

// The file name after the last folder separator, cut at its first ".", every character after the first in lower case.
QString titleFromPath(const QString& executablePath);

// Sets the title from the running executable's real path, also as the application name.
void setApplicationTitle();

// The title in use.
QString applicationTitle();

}  // namespace platform
