// The page the game runs in, in a browser. The files beside the page are fetched synchronously: the game
// reads them where it would read them beside the program on the desktop, and nothing else runs meanwhile.
#include "platform/WebPage.h"

#include "platform/Translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <emscripten.h>

namespace platform::web {

namespace {

// Fetches url into path; returns 0, or the server's status (>0), or -1 where the request itself failed.
// The answer's bytes come as one character each (x-user-defined), the only binary answer a synchronous
// request may have.
// clang-format off
EM_JS(int, fetch_into_file, (const char* url, const char* path), {
    try {
        const request = new XMLHttpRequest();
        request.open('GET', UTF8ToString(url), false);
        request.overrideMimeType('text/plain; charset=x-user-defined');
        request.send(null);
        if (request.status !== 200)
            return request.status || -1;
        const text = request.responseText;
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i)
            bytes[i] = text.charCodeAt(i) & 0xff;
        FS.writeFile(UTF8ToString(path), bytes);
        return 0;
    } catch (error) {
        return -1;
    }
});

EM_JS(void, show_ended_line, (const char* line), {
    const text = UTF8ToString(line);
    const page = document.body;
    while (page.firstChild)
        page.removeChild(page.firstChild);
    const paragraph = document.createElement('p');
    paragraph.id = 'ended';
    paragraph.textContent = text;
    paragraph.style.font = '16px "Liberation Sans", Arial, sans-serif';
    paragraph.style.margin = '2em';
    page.appendChild(paragraph);
});
// clang-format on

// Whenever a window is shown, blocked or activated, the newest modal window (Qt keeps them newest first) is
// raised over the others and given the keys once the event is done. The page's window stack otherwise keeps
// a box that was raised later (by a click or a focus change under a modal loop) over a newer one, which
// then stands under a blocked window with nothing taking the keys.
class ModalOrder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* window = qobject_cast<QWindow*>(watched)) {
                const QPointer<QWindow> shown(window);
                QTimer::singleShot(0, this, [shown] { keepLayoutSize(shown); });
                if (placedWithoutFrame(*window))
                    m_placedWithoutFrame.append(shown);
            }
            [[fallthrough]];
        case QEvent::WindowBlocked:
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
            if (watched->isWindowType() && !m_pending) {
                m_pending = true;
                QTimer::singleShot(0, this, [this] { putNewestModalOnTop(); });
            }
            break;
        case QEvent::Expose:
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed())
                centreFrameWhereItWasPlaced(*window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void putNewestModalOnTop()
    {
        m_pending = false;
        giveActivationFocus();
        QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || !modal->isVisible())
            return;
        modal->raise();
        if (QGuiApplication::focusWindow() != modal)
            modal->requestActivate();
    }

    // The page makes a window active as it is shown, before its widgets are visible, so the toolkit finds
    // nothing there to take the focus then, and a window that holds the focus itself (the main menu, whose
    // buttons take none) is left with no focus at all, and a screen reader never hears its name: the focus
    // goes where activation gives it on the desktop, to the window's last focused control, else the first
    // its tab order reaches, else the window itself.
    static void giveActivationFocus()
    {
        QWidget* active = QApplication::activeWindow();
        if (!active || !active->isVisible() || QApplication::focusWidget())
            return;
        if (QWidget* last = active->focusWidget(); last && last->isVisible() && last->isEnabled()) {
            last->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
        for (QWidget* w = active->nextInFocusChain(); w && w != active; w = w->nextInFocusChain())
            if (w->window() == active && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::ActiveWindowFocusReason);
                return;
            }
        if (active->focusPolicy() != Qt::NoFocus)
            active->setFocus(Qt::ActiveWindowFocusReason);
    }

    // A screen of a fixed size that does not ask to fill the page keeps its size, centred: a window with no
    // owner comes up filling the page from its top left, without its frame (the page's first window too,
    // shown only after the whole game ran inside its showing).
    static void keepLayoutSize(const QPointer<QWindow>& shown)
    {
        if (!shown || !shown->isVisible())
            return;
        const QWidget* widget = widgetOf(*shown);
        if (!widget)
            return;
        const QSize fixed = widget->minimumSize();
        if (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen) || fixed != widget->maximumSize() ||
            shown->geometry().size() == fixed)
            return;
        shown->setWindowStates(Qt::WindowNoState);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            centreByItsFrame(*shown, fixed, screen->availableGeometry().center());
    }

    // Gives a shown window this size, its whole frame (as the page has it now) centred on this point, through
    // the window itself. Its frame is back with the plain state, but its widget still holds
    // the frame it was told of with its last move or resize (none, from while it filled the page), and a
    // geometry of its own that the page may since have changed: a move by the widget would centre it as if
    // it had no title bar, or be taken for no move at all. The window's move and resize tell the widget.
    static void centreByItsFrame(QWindow& window, const QSize& size, const QPoint& centre)
    {
        const QMargins frame = window.frameMargins();
        QRect whole = QRect(QPoint(), size).marginsAdded(frame);
        whole.moveCenter(centre);
        window.setGeometry(whole.marginsRemoved(frame));
    }

    static QWidget* widgetOf(const QWindow& window)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == &window)
                return widget;
        return nullptr;
    }

    // A box is placed as it is shown, before the page has its frame: as if it had none. The game's own box
    // centres itself on the screen, so its client area stands centred and its title bar above that; Qt's
    // standard box (the error box) centres itself over its opener by a frame it guesses, far larger than the
    // page's. Such a box is remembered until the page shows it.
    static bool placedWithoutFrame(const QWindow& window)
    {
        const QWidget* widget = widgetOf(window);
        return widget && qobject_cast<const QDialog*>(widget) &&
               !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
               widget->frameGeometry() == widget->geometry();
    }

    // The first time a remembered box is exposed (its frame in the page, before it is first drawn), it is
    // moved, once, so that its whole frame stands centred where it was meant to: where its client area was
    // centred, or for Qt's standard box over the whole window of its opener, as Qt centres it on the desktop.
    void centreFrameWhereItWasPlaced(QWindow& window)
    {
        const bool remembered = m_placedWithoutFrame.contains(&window);
        m_placedWithoutFrame.removeIf([&window](const QPointer<QWindow>& box) { return !box || box == &window; });
        if (!remembered || !window.isVisible())
            return;
        const QMargins frame = window.frameMargins();
        if (frame.isNull() || window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        const QRect client = window.geometry();
        QPoint centre = client.center();
        if (const QWidget* box = widgetOf(window); qobject_cast<const QMessageBox*>(box)) {
            const QWidget* opener = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            if (opener && opener->windowHandle())
                centre = opener->windowHandle()->frameGeometry().center();
            else if (const QScreen* screen = window.screen())
                centre = screen->availableGeometry().center();
        }
        centreByItsFrame(window, client.size(), centre);
    }

    bool m_pending = false;
    QList<QPointer<QWindow>> m_placedWithoutFrame;
};

}  // namespace

void keepNewestModalOnTop()
{
    qApp->installEventFilter(new ModalOrder(qApp));
}

QString fetchBesidePage(const QString& name, const QString& into)
{
    QDir().mkpath(QFileInfo(into).absolutePath());
    QFile::remove(into);
    const int status = fetch_into_file(name.toUtf8().constData(), into.toUtf8().constData());
    if (status == 0)
        return {};
    if (status < 0)
        return QStringLiteral("the page's server could not be reached");
    return QStringLiteral("the page's server answered %1").arg(status);
}

void bringStartFiles()
{
    const QDir program(QCoreApplication::applicationDirPath());
    for (const char* font : {"fonts/LiberationSans-Regular.ttf", "fonts/LiberationSans-Bold.ttf"})
        fetchBesidePage(QLatin1String(font), program.filePath(QLatin1String(font)));
    // The languages in the browser's order, each as it is and as its bare language, up to English.
    QStringList wanted;
    for (QString tag : QLocale::system().uiLanguages()) {
        tag.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString language = tag.section(QLatin1Char('_'), 0, 0);
        if (language == QLatin1String("en") || tag == QLatin1String("C"))
            break;
        for (const QString& candidate : {tag, language})
            if (kShippedLanguages.contains(candidate) && !wanted.contains(candidate))
                wanted << candidate;
    }
    for (const QString& language : wanted)
        for (const QString& file : {QStringLiteral("translations/gallopix_%1.qm"), QStringLiteral("translations/qtbase_%1.qm")})
            fetchBesidePage(file.arg(language), program.filePath(file.arg(language)));
}

void showEnded()
{
    const QString line = QCoreApplication::translate("Page", "Gallopix has ended; reload the page to play again.");
    show_ended_line(line.toUtf8().constData());
}

}  // namespace platform::web
