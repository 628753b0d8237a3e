// Names for screen readers: run only while the accessibility bus has a listener.
#include "platform/Accessible.h"

#include "platform/FieldAccessible.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace platform {

namespace {

std::function<void(const QString&)> g_noticeWatch;

constexpr char kDecoration[] = "gallopixDecoration";  // set on what no reader is given
constexpr char kGroup[] = "gallopixReaderGroup";      // set on a panel read as a group

bool isDecoration(const QWidget* widget)
{
    return widget->property(kDecoration).toBool();
}

// A plain widget as the toolkit reads it, but with its decorations left out of its children: a reader
// walking the screen, or asking what stands at a point, never meets them.
class PlainWidgetAccessible : public QAccessibleWidget {
public:
    explicit PlainWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    // Read when asked: a reading may be made as the widget is (before the screen marks its panels).
    QAccessible::Role role() const override
    {
        return widget()->property(kGroup).toBool() ? QAccessible::Grouping : QAccessible::Client;
    }

    int childCount() const override { return static_cast<int>(readChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = readChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return static_cast<int>(readChildren().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    // The child widgets the toolkit gives a reader (windows of their own are read on their own), in the
    // same order, but for the decorations.
    QList<QWidget*> readChildren() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !isDecoration(child))
                children << child;
        }
        return children;
    }
};

// A notice is read as a notification: screen readers speak one as it appears.
QAccessibleInterface* noticeAccessible(const QString& className, QObject* object)
{
    if (auto* notice = dynamic_cast<SpokenNotice*>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    if (auto* field = qobject_cast<QLineEdit*>(object))
        return new FieldAccessible(field);
    // Asked for a widget's plain class only where no class of it has a reading of its own: the screens,
    // their panels and their shapes.
    if (className == QLatin1String("QWidget") && object && object->isWidgetType()) {
        return new PlainWidgetAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

}  // namespace

// Ours are asked before the toolkit's own, which the application object installs: so once, after it, and
// before the first screen is made (a toolkit may make a window's reading as the window is made).
void installReadings()
{
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(noticeAccessible), true);
}

bool screenReaderListening()
{
    return QAccessible::isActive() || g_noticeWatch;
}

ScreenReaderNames::ScreenReaderNames(QObject* owner, std::function<void()> name)
    : QObject(owner), m_name(std::move(name))
{
    installReadings();
    QAccessible::installActivationObserver(this);
    refresh();
}

ScreenReaderNames::~ScreenReaderNames()
{
    QAccessible::removeActivationObserver(this);
}

void ScreenReaderNames::refresh()
{
    if (screenReaderListening())
        m_name();
}

void ScreenReaderNames::accessibilityActiveChanged(bool active)
{
    if (active)
        m_name();
}

SpokenNotice::SpokenNotice(QWidget* screen) : QWidget(screen)
{
    setObjectName(QStringLiteral("SpokenNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);  // draws nothing: the screen beneath shows through
    setVisible(false);
}

void watchSpokenNotices(std::function<void(const QString&)> watch)
{
    g_noticeWatch = std::move(watch);
}

void SpokenNotice::say(const QString& text)
{
    if (!screenReaderListening())
        return;
    if (g_noticeWatch)
        g_noticeWatch(text);
    if (!window()->isActiveWindow()) {
        if (m_waiting.isEmpty())
            window()->installEventFilter(this);
        m_waiting = text;
        return;
    }
    sayNow(text);
}

bool SpokenNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched == window() && !m_waiting.isEmpty()) {
        window()->removeEventFilter(this);
        // After the reader has heard the window and its focused control.
        QTimer::singleShot(0, this, [this] {
            const QString text = std::exchange(m_waiting, QString());
            if (!text.isEmpty())
                sayNow(text);
        });
    }
    return false;
}

void SpokenNotice::sayNow(const QString& text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // An announcement: the reader says the text once, as it comes, and leaves the focus as it was.
    QAccessibleAnnouncementEvent announcement(this, text);
    QAccessible::updateAccessibility(&announcement);
#else
    setAccessibleName(text);
    hide();
    lower();
    show();  // appearing is what a screen reader speaks
#endif
}

void hideFromReaders(QWidget* decoration)
{
    installReadings();
    decoration->setProperty(kDecoration, true);
}

void readAsGroup(QWidget* panel)
{
    installReadings();
    panel->setProperty(kGroup, true);
}

void noPrivateSessionBus()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The desktop's bus at its usual place is found without an address; only where there is none would the
    // bus library launch a bus of the program's own, which nothing stops when the program ends.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus"))))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
}

}  // namespace platform
