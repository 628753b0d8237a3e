// Plays a sequence of steps into modal screens: each step waits until its screen is up, then acts.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace scripted {

// The screens run nested modal loops, and a timer is not fired again while its own handler waits in
// one; so a step's action runs from a single shot of its own, and the polling timer stays free.
class ScreenScript {
public:
    struct Step {
        QString what;                 // for the failure message
        std::function<bool()> ready;  // the screen the step needs is up
        std::function<void()> act;    // may open a modal screen and wait there
    };

    explicit ScreenScript(int deadlineMs = 20000) : m_deadlineMs(deadlineMs)
    {
        m_poll.setInterval(1);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
    }

    ScreenScript& step(const QString& what, std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.append({what, std::move(ready), std::move(act)});
        return *this;
    }

    void start()
    {
        m_clock.start();
        m_poll.start();
    }

    // Every step has been started (the last one may still be running).
    bool finished() const { return m_next == m_steps.size(); }
    bool timedOut() const { return m_timedOut; }
    // The step the script waited for when it ran out of time.
    QString stuckAt() const { return m_next < m_steps.size() ? m_steps[m_next].what : QStringLiteral("(last action)"); }

private:
    void poll()
    {
        if (m_clock.elapsed() > m_deadlineMs) {
            m_timedOut = true;
            m_poll.stop();
            unwind();
            return;
        }
        if (m_busy)
            return;
        if (m_next == m_steps.size()) {
            m_poll.stop();
            return;
        }
        Step& step = m_steps[m_next];
        if (!step.ready())
            return;
        ++m_next;
        m_busy = true;
        QTimer::singleShot(0, [this, act = step.act] {
            m_busy = false;  // before acting: the action may wait in a modal loop where the next step runs
            act();
        });
    }

    // Closes every window, topmost first, so every modal loop returns and the test can report.
    static void unwind()
    {
        for (int round = 0; round < 10; ++round) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            modal->close();
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_busy = false;
    bool m_timedOut = false;
    int m_deadlineMs;
    QElapsedTimer m_clock;
    QTimer m_poll;
};

}  // namespace scripted
