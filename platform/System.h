// What differs between the systems the game runs on, beyond the sound device: where a line for whoever
// looks after the machine goes, and which languages the player reads.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Writes one line where the system keeps such lines: standard error on Linux; on Windows the debugger's
// output, and standard error as well where the program has one (started from a console or redirected).
void tellLine(const QString& line);

// The player's languages, the most preferred first, as tags ("de_DE", "fr"): on Linux the desktop's, as
// every Qt program reads them (desktopLanguages); on Windows its display languages, as Qt reads them there.
QStringList playerLanguages();

}  // namespace platform
