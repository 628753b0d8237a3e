// The fit of a window's texts: each visible text measured in its control's own font against the room the
// control gives it. A label against its own width, its parent's inner edge and the next control to its right
// in the same parent (from the screen's layout table, so a label sized to its caption still may not run
// into a field); a push button or radio button against the part of it its style keeps for the caption (less
// the icon and the gap beside it); a group box title against the width between its margins; a text field
// against the room inside its frame; and every text against its control's height.
#pragma once

#include "platform/GroupBox.h"
#include "screens/Layout.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <climits>
#include <string_view>

namespace fit {

// One text against its room, in pixels.
struct Measure {
    QString screen;   // the screen's name in the layout table ("betting"), else the window's name
    QString control;  // the control's name, else its class
    QString text;     // as shown: an access key's "&" is left out
    QString along;    // "width" (against its room), "clip" (against its own width) or "height"
    int size = 0;
    int room = 0;
    bool fits() const { return size <= room; }
};

// The gap QStyle leaves between a push button's icon and its caption (QCommonStyle's CE_PushButtonLabel).
inline constexpr int kIconSpacing = 4;
// The room a text field leaves between its frame and its text on either side (QLineEdit's own margin).
inline constexpr int kLineEditMargin = 2;
// The blank either side of a group box title, from the box's edge (platform::GroupBox).
inline constexpr int kTitleMargin = 8;
// The etched frame of a group box takes its two rightmost pixels.
inline constexpr int kGroupFrame = 2;

// A row of a layout table as the toolkit's rectangle.
struct Place {
    QString name;
    QString parent;
    QRect rect;  // a width or height of 0 stands for the control's own
};

template <std::size_t N>
QList<Place> places(const screens::layout::Screen<N>& table)
{
    const auto text = [](const screens::layout::Name& name) {
        return QString::fromLatin1(name.view().data(), static_cast<qsizetype>(name.view().size()));
    };
    QList<Place> rows;
    for (const screens::layout::Control& control : table.controls)
        rows << Place{text(control.name), text(control.parent), control.template rect<QRect>()};
    return rows;
}

// The layout table a window was built from, with the table's name for the screen; none for a message box.
inline QList<Place> tableOf(const QWidget* window, QString* screen)
{
    namespace layout = screens::layout;
    const QString name = window->objectName();
    const auto key = [](std::string_view view) { return QString::fromLatin1(view.data(), qsizetype(view.size())); };
    if (name == QLatin1String("FrmMenu")) {
        *screen = key(layout::kMenu.key);
        return places(layout::kMenu);
    }
    if (name == QLatin1String("FrmUser")) {
        *screen = key(layout::kUser.key);
        return places(layout::kUser);
    }
    if (name == QLatin1String("FrmBet")) {
        *screen = key(layout::kBet.key);
        return places(layout::kBet);
    }
    if (name == QLatin1String("FrmRun")) {
        *screen = key(layout::kRun.key);
        return places(layout::kRun);
    }
    if (name == QLatin1String("FrmIntro")) {
        *screen = key(layout::kIntro.key);
        return places(layout::kIntro);
    }
    *screen = name;
    return {};
}

inline QString nameOf(const QObject* object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// Where a control's parent stops giving room on the right, in the parent's coordinates.
inline int innerRight(const QWidget* parent)
{
    if (qobject_cast<const platform::GroupBox*>(parent))
        return parent->width() - kGroupFrame;
    return parent->contentsRect().right() + 1;
}

// The room to the right of a control: up to the nearest control of its table that stands in the same
// parent, to its right, beside it (their rows overlap).
inline int roomBeside(const QWidget* control, const QList<Place>& table, const QWidget* window)
{
    const auto self = std::find_if(table.begin(), table.end(), [&](const Place& p) { return p.name == control->objectName(); });
    if (self == table.end())
        return INT_MAX;
    const QRect at = control->geometry();
    int room = INT_MAX;
    for (const Place& other : table) {
        if (other.name == self->name || other.parent != self->parent)
            continue;
        QRect rect = other.rect;
        if (rect.width() == 0 || rect.height() == 0) {  // its own size: as it stands now
            const QWidget* widget = window->findChild<QWidget*>(other.name);
            if (!widget)
                continue;
            rect.setSize(QSize(rect.width() ? rect.width() : widget->width(), rect.height() ? rect.height() : widget->height()));
        }
        const bool beside = rect.top() < at.top() + at.height() && at.top() < rect.top() + rect.height();
        if (beside && rect.left() > at.left())
            room = std::min(room, rect.left() - at.left());
    }
    return room;
}

class Measurer {
public:
    explicit Measurer(QWidget* window) : m_window(window) { m_table = tableOf(window, &m_screen); }

    // Every visible text of the window against its room.
    QList<Measure> measures()
    {
        m_found.clear();
        for (QWidget* control : m_window->findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(control))
                measureLabel(label);
            else if (auto* button = qobject_cast<QPushButton*>(control))
                measurePushButton(button);
            else if (auto* radio = qobject_cast<QRadioButton*>(control))
                measureRadio(radio);
            else if (auto* box = qobject_cast<platform::GroupBox*>(control))
                measureGroupBox(box);
            else if (auto* field = qobject_cast<QLineEdit*>(control))
                measureField(field);
        }
        return m_found;
    }

private:
    void add(const QWidget* control, const QString& text, const char* along, int size, int room)
    {
        m_found << Measure{m_screen, nameOf(control), text, QString::fromLatin1(along), size, room};
    }

    static QString shown(const QString& text)
    {
        QString plain = text;
        plain.replace(QLatin1String("&&"), QStringLiteral("\x01"));
        plain.remove(QLatin1Char('&'));
        return plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    }

    void measureLabel(QLabel* label)
    {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const QFontMetrics metrics(label->font());
        const QRect inside = label->contentsRect();
        QSize size;
        if (label->wordWrap())
            size = metrics.boundingRect(inside, int(label->alignment()) | Qt::TextWordWrap, label->text()).size();
        else
            size = metrics.size(0, label->text());
        // A label that sizes itself to its caption is never narrower than it: its room is what lies between
        // it and the next control, or its parent's edge. Its own width still clips a label of fixed size.
        const int room = std::min(innerRight(label->parentWidget()) - label->x() - inside.left(),
                                  roomBeside(label, m_table, m_window));
        add(label, label->text(), "width", size.width(), room);
        add(label, label->text(), "clip", size.width(), inside.width());
        add(label, label->text(), "height", size.height(), inside.height());
    }

    void measurePushButton(QPushButton* button)
    {
        if (button->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int room = contents.width();
        if (!option.icon.isNull())
            room -= option.icon.actualSize(option.iconSize).width() + kIconSpacing;
        const QFontMetrics metrics(button->font());
        const QSize size = metrics.size(Qt::TextShowMnemonic, button->text());
        add(button, shown(button->text()), "width", size.width(), room);
        add(button, shown(button->text()), "height", size.height(), contents.height());
    }

    void measureRadio(QRadioButton* radio)
    {
        if (radio->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        option.icon = radio->icon();
        option.iconSize = radio->iconSize();
        const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        const int room = std::min(contents.width(), innerRight(radio->parentWidget()) - radio->x() - contents.left());
        const QFontMetrics metrics(radio->font());
        const QSize size = metrics.size(Qt::TextShowMnemonic, radio->text());
        add(radio, shown(radio->text()), "width", size.width(), room);
        add(radio, shown(radio->text()), "height", size.height(), contents.height());
    }

    void measureGroupBox(platform::GroupBox* box)
    {
        if (box->title().isEmpty())
            return;
        const QFontMetrics metrics(box->font());
        const QSize size = metrics.size(Qt::TextShowMnemonic, box->title());
        add(box, shown(box->title()), "width", size.width(), box->width() - 2 * kTitleMargin);
    }

    void measureField(QLineEdit* field)
    {
        if (field->text().isEmpty())
            return;
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        const int room = contents.width() - 2 * kLineEditMargin - margins.left() - margins.right();
        const QFontMetrics metrics(field->font());
        add(field, field->text(), "width", metrics.horizontalAdvance(field->text()), room);
        add(field, field->text(), "height", metrics.height(), contents.height() - margins.top() - margins.bottom());
    }

    QWidget* m_window;
    QString m_screen;
    QList<Place> m_table;
    QList<Measure> m_found;
};

}  // namespace fit
