// Pixel probes of a group box in a picture of its window: the frame's top line, the title on it, the ground.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace probe {

// What is wrong with the group box drawn at box within shot, or an empty text when nothing is:
// - its frame's top line must lie about half a line of text below the box's top and clear above the first
//   row of controls, firstRow pixels below the top;
// - its title must stand on that line, with pixels both above and below it;
// - every rectangle of clear (in the box's coordinates, where no control stands) must show ground, the
//   window's own colour.
inline QString groupBoxFaults(const QImage& shot, const QRect& box, const QColor& ground, int firstRow,
                              const QList<QRect>& clear)
{
    const auto isGround = [&](int x, int y) { return shot.pixel(x, y) == ground.rgb(); };
    int line = box.top();
    while (line < box.bottom() && isGround(box.right() - 3, line))  // right of the title
        ++line;
    const int depth = line - box.top();
    if (depth < 4 || depth > 8 || depth >= firstRow - 2)
        return QStringLiteral("the frame's top line lies %1 pixels below the box's top").arg(depth);

    int above = 0, below = 0;
    for (int x = box.left() + 8; x < box.left() + 48; ++x) {
        for (int y = box.top(); y < line; ++y)
            above += isGround(x, y) ? 0 : 1;
        for (int y = line + 2; y < line + depth; ++y)
            below += isGround(x, y) ? 0 : 1;
    }
    if (above == 0 || below == 0)
        return QStringLiteral("the title is not on the frame's line (%1 pixels above it, %2 below)")
            .arg(above)
            .arg(below);

    for (const QRect& area : clear)
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!isGround(box.left() + x, box.top() + y))
                    return QStringLiteral("pixel (%1, %2) of the box is %3, not the ground %4")
                        .arg(x)
                        .arg(y)
                        .arg(QColor(shot.pixel(box.left() + x, box.top() + y)).name(), ground.name());
    return {};
}

}  // namespace probe
