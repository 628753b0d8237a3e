// The game's pictures and glyphs, drawn in assets/pictures and built in.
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

}  // namespace assets
