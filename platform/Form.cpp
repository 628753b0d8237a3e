// A screen of the game: modal showing in a nested loop, one close event per close, Enter and the default button.
#include "platform/Form.h"

#include "platform/Accessible.h"
#include "platform/Guard.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>

namespace platform {

namespace {

// The parent, once the game's readings are installed: a screen's own reading is made with the screen.
QWidget* withReadings(QWidget* parent)
{
    installReadings();
    return parent;
}

}  // namespace

Form::Form(QWidget* parent) : QWidget(withReadings(parent), Qt::Window) {}

Form::~Form()
{
    if (m_loop)
        m_loop->quit();
}

void centreOnPrimaryScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void Form::centreOnScreen()
{
    centreOnPrimaryScreen(*this);
}

void Form::setOpener(QWidget* opener)
{
    if (!opener)
        return;
    // An owned window is a dialog to the window system: X11 window managers read an owner
    // (WM_TRANSIENT_FOR) only from dialogs. A frameless window stays frameless; a framed one keeps every
    // frame hint it had, named outright, so a dialog's fewer default buttons do not replace them.
    const Qt::WindowFlags hints = windowFlags() & ~Qt::WindowType_Mask;
    if (hints & Qt::FramelessWindowHint)
        setParent(opener->window(), Qt::Dialog | Qt::FramelessWindowHint);
    else
        setParent(opener->window(), hints | Qt::Dialog | Qt::CustomizeWindowHint);
}

void Form::ShowModal()
{
    if (m_loop)
        return;  // already showing modally
    setWindowModality(Qt::ApplicationModal);
    m_centreOnShow = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));

    const QPointer<Form> self(this);
    QEventLoop loop;
    m_loop = &loop;
    // However the showing ends (even by an error unwinding through it), the loop is forgotten; a window
    // freed while it was showing is not touched.
    const auto forget = qScopeGuard([this, &self] {
        if (self) {
            m_loop = nullptr;
            m_centreOnShow = false;
        }
    });
    show();  // FormShow runs in here, and may itself run a whole modal showing of another window
    if (self && isVisible())
        loop.exec(QEventLoop::DialogExec);
}

QPushButton* Form::addButton(const QString& name, const QString& caption, const QRect& geometry, const QIcon& icon)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    return button;
}

void Form::setGroundColour(const QColor& colour)
{
    QPalette ground = palette();
    ground.setColor(QPalette::Window, colour);
    setPalette(ground);
    setAutoFillBackground(true);
}

QColor Form::buttonFace() const
{
    return palette().color(QPalette::Button);
}

void Form::Close()
{
    close();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;  // the window system restoring the window is not a new showing
    guarded([this] { FormShow(); });
    if (m_centreOnShow && isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        centreOnScreen();
    m_centreOnShow = false;
}

void Form::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    const QPointer<Form> self(this);
    guarded([this] { FormClose(); });
    if (!self)
        return;
    m_closing = false;
    event->accept();
}

void Form::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_loop)
        m_loop->quit();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded([this] { FormResize(); });
}

void Form::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);  // Escape, among others, closes nothing here
        return;
    }
    auto usable = [](const QAbstractButton* button) {
        return button && button->isVisible() && button->isEnabled();
    };
    // Only a push button takes Enter itself; on a field or a radio button Enter presses the default.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused && focused->window() == this && usable(focused))
        focused->click();
    else if (usable(m_defaultButton))
        m_defaultButton->click();
    event->accept();
}

}  // namespace platform
