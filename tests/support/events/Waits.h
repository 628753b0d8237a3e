// Waits in which the event loop's timers fire, on every platform. In a browser Qt Test's own waits
// (QTest::qWait and the QTRY_ macros) only take the events already there: the page's timers fire once the
// browser has run its own loop, which a test's waits must give back to it, as an event loop of their own
// does. An animated click, a hint that shows after the pointer rests, a deferred report: each is a timer.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

namespace events {

// Lets the events and timers of ms milliseconds happen.
inline void wait(int ms)
{
#ifdef Q_OS_WASM
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
#else
    QTest::qWait(ms);
#endif
}

// Waits until done() holds, at most timeoutMs; gives what done() says last.
template <class Done>
bool waitUntil(Done done, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        wait(10);
    }
    return true;
}

}  // namespace events
