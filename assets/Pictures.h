// The game's pictures, glyphs and icon, drawn in assets/pictures and assets/icons and built in.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace assets {

// The picture pictures/<name>.xpm as drawn, e.g. picture("horse_track"); null when there is none.
QPixmap picture(const QString& name);

// The picture with every pixel of its bottom-left pixel's colour made transparent.
QPixmap transparentByBottomLeft(const QPixmap& pixmap);

// A glyph pair (twice as wide as high): the left half for the normal look, the right half for the
// disabled look, each with the bottom-left colour transparent.
QIcon glyphPair(const QString& name);

// The program's icon at every size the package puts in the desktop's icon theme (16 to 256 px), each
// size drawn for itself (pictures/icon.xpm at 32 px, icons/icon_<size>.xpm at the others): the window
// system gets them all and shows the one it needs without scaling.
QIcon programIcon();

}  // namespace assets
