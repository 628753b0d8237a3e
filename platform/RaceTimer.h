// The race timer: an interval in milliseconds and an enabled switch.
#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

class RaceTimer : public QObject {
    Q_OBJECT
public:
    explicit RaceTimer(int intervalMs, QObject* parent = nullptr);

    // Enabling starts a fresh interval; disabling stops the ticks at once; setting the present value does nothing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // A new interval; restarts the count only while enabled.
    void setInterval(int intervalMs);
    int interval() const;

    // Milliseconds until the next tick, -1 while disabled.
    int remainingTime() const { return m_enabled ? m_timer.remainingTime() : -1; }

signals:
    // One tick; connect the handler with platform::on so it runs guarded.
    void timeout();

private:
    QTimer m_timer;  // precise: the race is timed, not merely throttled
    bool m_enabled = false;
};

}  // namespace platform
