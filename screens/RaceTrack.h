// The race track's painted parts: the track, its bevelled lines, the horses a screen reader can read, the post.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cstdint>

class QAccessibleInterface;

namespace screens {

inline const QColor kTrackGround(128, 0, 0);  // maroon

// Panel1: the maroon track with a raised outer bevel. Its children are clipped to it, so a horse
// that runs on past the post disappears at the right edge.
class TrackPanel : public QWidget {
public:
    explicit TrackPanel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A lowered bevel line along the top (lane lines) or the left edge (the start line): a shadow line
// with a highlight line just below it, or just right of it.
class BevelLine : public QWidget {
public:
    enum class Edge { Top, Left };
    BevelLine(Edge edge, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    Edge m_edge;
};

// Image1..Image5: the horse picture stretched to the control. Its position is the horse's position
// in the race, a 32-bit value kept exactly even when the horse has left the track far behind.
class HorseImage : public QWidget {
public:
    HorseImage(int number, const QPixmap& picture, const QRect& geometry, QWidget* parent);

    int number() const { return m_number; }
    std::int32_t left() const { return m_left; }
    void setLeft(std::int32_t left);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_number;  // 1..5
    QPixmap m_picture;
    std::int32_t m_left = 0;
};

// What a screen reader reads for a horse on the track, for QAccessible::installFactory: a picture named
// "Horse 1" .. "Horse 5", described by how far it still has to run to the post. Both are read from the
// horse when asked; a race tick sends no event for them (a reader speaks changes only of the focused
// control): the race is heard through the progress the tick says aloud.
QAccessibleInterface* horseAccessible(const QString& className, QObject* object);

// Shape1: the finish post, a solid black bar; made after the horses, so they run under it.
class FinishPost : public QWidget {
public:
    explicit FinishPost(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace screens
