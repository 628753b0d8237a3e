// The screens' group box: an etched frame with its title on the frame's top line, on its parent's ground.
#pragma once

#include <QGroupBox>

namespace platform {

// The title sits on the top line at the left, half a line of text below the box's top, so controls placed
// 15 or 16 pixels down stand inside the frame and clear of it. The box fills nothing: the parent's ground
// shows through. The title takes the box's window-text colour.
class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupBox(QWidget* parent = nullptr);
    GroupBox(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The y of the frame's top line, in the box's coordinates: half a line of text.
    int frameTop() const;
};

}  // namespace platform
