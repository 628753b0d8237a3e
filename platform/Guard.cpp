// The standard error box for errors that leave a handler, and the deferred reports.
#include "platform/Guard.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace platform {

namespace {

detail::HandlerFrame* g_innermost = nullptr;  // the guarded handler running deepest (one GUI thread)

void showErrorBox(const QString& text) noexcept
{
    try {
        dialogs().errorBox(text);
    } catch (...) {
        // The box itself failed (out of memory, no application): the text still goes somewhere.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

// Shows the box from the event loop's next turn, once the handler running now has returned to it: the
// box's nested loop then runs the timers as usual, and the handler that raised it is never held up.
void showFromEventLoop(const QString& text) noexcept
{
    try {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, [text] { showErrorBox(text); }, Qt::QueuedConnection);
            return;
        }
    } catch (...) {
        // Could not queue it: show it now rather than lose it.
    }
    showErrorBox(text);
}

}  // namespace

void reportEscapedError(std::exception_ptr error) noexcept
{
    if (!error)
        return;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        try {
            text = QString::fromUtf8(e.what());
        } catch (...) {
            std::fprintf(stderr, "%s\n", e.what());
            return;
        }
    } catch (...) {
        text = QCoreApplication::translate("Guard", "Unknown error");
    }
    showErrorBox(text);
}

void reportAfterHandler(const QString& text)
{
    if (detail::HandlerFrame* frame = detail::HandlerFrame::innermost()) {
        frame->defer(text);
        return;
    }
    showFromEventLoop(text);
}

namespace detail {

HandlerFrame::HandlerFrame() noexcept : m_outer(g_innermost)
{
    g_innermost = this;
}

HandlerFrame::~HandlerFrame()
{
    leave();
}

void HandlerFrame::leave() noexcept
{
    if (m_left)
        return;
    m_left = true;
    // Frames end in the reverse order of their start: this one is the innermost.
    g_innermost = m_outer;
}

void HandlerFrame::finish() noexcept
{
    leave();
    const QStringList deferred = std::move(m_deferred);
    m_deferred.clear();
    for (const QString& text : deferred)
        showFromEventLoop(text);
}

HandlerFrame* HandlerFrame::innermost() noexcept
{
    return g_innermost;
}

}  // namespace detail

}  // namespace platform
