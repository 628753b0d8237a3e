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

// A notice is read as a notification: screen readers speak one as it appears.
QAccessibleInterface* noticeAccessible(const QString&, QObject* object)
{
    if (auto* notice = dynamic_cast<SpokenNotice*>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    if (auto* field = qobject_cast<QLineEdit*>(object))
        return new FieldAccessible(field);
    return nullptr;
}

// Ours are asked before the toolkit's own, which the application object installs: so once, after it, and
// before the first screen has made a text field.
void installReadings()
{
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(noticeAccessible), true);
}

}  // namespace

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
