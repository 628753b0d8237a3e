// Guarded handlers: no exception ever leaves a handler into the Qt event loop.
#pragma once

#include <QApplication>
#include <QObject>

#include <utility>

namespace platform {

// Reports an error that escaped a handler in the standard error box (EAbort is not reported).
void reportEscapedError(std::exception_ptr error);

// Runs handler; the silent stop ends it quietly, any other error is shown in the standard error box.
template <class Handler>
void guarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportEscapedError(std::current_exception());
    }
}

// Connects a signal to a handler that runs guarded, e.g. on(button, &QPushButton::clicked, this, [this] { BtGoClick(); }).
template <class Sender, class Signal, class Handler>
QMetaObject::Connection on(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&...) {
        guarded(handler);
    });
}

// The application object: a safety net that reports any exception escaping an event handler.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace platform
