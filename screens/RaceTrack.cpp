// The race track's painted parts: the track, its bevelled lines, the horses a screen reader can read, the post.
#include "screens/RaceTrack.h"

#include "rules/Race.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace screens {

namespace {

// A horse far past the track is parked here on screen (its position runs on): Qt's geometry must
// stay well inside the int range, and the track clips it from sight anyway.
constexpr std::int32_t kFarestShownLeft = 1 << 20;

class HorseAccessible : public QAccessibleWidget {
public:
    explicit HorseAccessible(HorseImage* horse) : QAccessibleWidget(horse, QAccessible::Graphic) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* horse = static_cast<const HorseImage*>(widget());
        if (kind == QAccessible::Name)
            return QCoreApplication::translate("RaceTrack", "Horse %1").arg(horse->number());
        if (kind == QAccessible::Description) {
            const std::int64_t rightEdge =
                std::int64_t{horse->left()} + rules::kHorseWidths[static_cast<std::size_t>(horse->number() - 1)];
            const std::int64_t toGo = rules::kFinishLine - rightEdge;
            if (toGo > 0)
                return QCoreApplication::translate("RaceTrack", "%1 to the post").arg(toGo);
            return toGo == 0 ? QCoreApplication::translate("RaceTrack", "at the post")
                             : QCoreApplication::translate("RaceTrack", "past the post");
        }
        return QAccessibleWidget::text(kind);
    }
};

}  // namespace

TrackPanel::TrackPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrackPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, kTrackGround);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

BevelLine::BevelLine(Edge edge, QWidget* parent) : QWidget(parent), m_edge(edge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BevelLine::resizeEvent(QResizeEvent*)
{
    // Only the two lines belong to the bevel: horses passing through the rest of its box
    // repaint the track, not the bevel.
    setMask(m_edge == Edge::Top ? QRegion(0, 0, width(), 2) : QRegion(0, 0, 2, height()));
}

void BevelLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    if (m_edge == Edge::Top) {
        p.fillRect(0, 0, width(), 1, shadow);
        p.fillRect(0, 1, width(), 1, highlight);
    } else {
        p.fillRect(0, 0, 1, height(), shadow);
        p.fillRect(1, 0, 1, height(), highlight);
    }
}

HorseImage::HorseImage(int number, const QPixmap& picture, const QRect& geometry, QWidget* parent)
    : QWidget(parent), m_number(number)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers the whole control
    setGeometry(geometry);
    m_left = geometry.x();
    m_picture = picture.scaled(geometry.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void HorseImage::setLeft(std::int32_t left)
{
    m_left = left;
    move(std::clamp(left, -kFarestShownLeft, kFarestShownLeft), y());
}

void HorseImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

QAccessibleInterface* horseAccessible(const QString&, QObject* object)
{
    if (auto* horse = dynamic_cast<HorseImage*>(object))
        return new HorseAccessible(horse);
    return nullptr;
}

FinishPost::FinishPost(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FinishPost::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

}  // namespace screens
