// The screens' group box: an etched frame drawn by hand, broken at the top for the title.
#include "platform/GroupBox.h"

#include <QPainter>
#include <QPaintEvent>

namespace platform {

namespace {

const QColor kShadow(128, 128, 128);
const QColor kHighlight(255, 255, 255);
constexpr int kTitleLeft = 8;  // where the title's text begins
constexpr int kTitleGap = 2;   // blank frame line either side of the title

}  // namespace

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

GroupBox::GroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

int GroupBox::frameTop() const
{
    return fontMetrics().height() / 2;
}

void GroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int top = frameTop();
    const int lineHeight = fontMetrics().height();
    const int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect textPlace(kTitleLeft, 0, qMax(0, w - 2 * kTitleLeft), lineHeight);

    // The frame, broken where the title stands.
    QRegion frameArea(rect());
    if (!title().isEmpty()) {
        const int textWidth = qMin(fontMetrics().size(textFlags, title()).width(), textPlace.width());
        frameArea -= QRect(kTitleLeft - kTitleGap, 0, textWidth + 2 * kTitleGap, lineHeight);
    }
    painter.setClipRegion(frameArea);
    // Etched: a shadow line with a highlight line one pixel below and right of it.
    painter.setPen(kShadow);
    painter.drawRect(0, top, w - 2, h - top - 2);
    painter.setPen(kHighlight);
    painter.drawLine(1, top + 1, w - 3, top + 1);
    painter.drawLine(1, top + 1, 1, h - 3);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, top, w - 1, h - 1);
    painter.setClipping(false);

    if (!title().isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textPlace, textFlags, title());
    }
}

}  // namespace platform
