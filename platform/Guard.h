// Guarded handlers: no exception ever leaves a handler into the Qt event loop.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <utility>

namespace platform {

// Reports an error that escaped a handler in the standard error box (EAbort is not reported). Never throws.
void reportEscapedError(std::exception_ptr error) noexcept;

// Shows text in the standard error box from the event loop, after the guarded handler now running has
// finished and returned to it: the box's nested loop never interrupts the handler, and the timer that
// ran the handler fires again under the box (a race runs on while a failing cue is reported).
void reportAfterHandler(const QString& text);

namespace detail {

// One guarded handler in progress. Frames nest like the handlers; reports deferred inside a frame
// are queued for the event loop when it finishes.
class HandlerFrame {
public:
    HandlerFrame() noexcept;
    ~HandlerFrame();
    HandlerFrame(const HandlerFrame&) = delete;
    HandlerFrame& operator=(const HandlerFrame&) = delete;

    // Leaves the frame and queues what was deferred inside it for the event loop.
    void finish() noexcept;

    static HandlerFrame* innermost() noexcept;
    void defer(const QString& text) { m_deferred << text; }

private:
    void leave() noexcept;

    HandlerFrame* m_outer;    // the handler this one runs inside, if any
    QStringList m_deferred;   // error texts waiting for the handler to finish
    bool m_left = false;
};

}  // namespace detail

// Runs handler; the silent stop ends it quietly, any other error is shown in the standard error box.
// Reports deferred by the handler (a cue that could not be opened) follow from the event loop.
template <class Handler>
void guarded(Handler&& handler) noexcept
{
    detail::HandlerFrame frame;
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportEscapedError(std::current_exception());
    }
    frame.finish();
}

// Connects a signal to a handler that runs guarded, e.g. on(button, &QPushButton::clicked, this, [this] { BtGoClick(); }).
template <class Sender, class Signal, class Handler>
QMetaObject::Connection on(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&...) {
        guarded(handler);
    });
}

}  // namespace platform
