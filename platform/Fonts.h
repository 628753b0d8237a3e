// The game's fonts: the classic small sans serif of the screens, at pixel sizes.
#pragma once

#include <QFont>

namespace platform {

// "MS Sans Serif" at a character height in pixels, falling back to a metric-alike sans serif.
QFont screenFont(int pixelSize = 11, bool bold = false);

// Installs the fallbacks and sets the application's default font to screenFont(11).
void installScreenFonts();

}  // namespace platform
