// The race timer over a precise QTimer.
#include "platform/RaceTimer.h"

#include <algorithm>

namespace platform {

RaceTimer::RaceTimer(int intervalMs, QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(std::max(intervalMs, 0));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_enabled)
            emit timeout();
    });
}

void RaceTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // An interval of 0 never ticks, as with any disabled timer.
    if (m_enabled && m_timer.interval() > 0)
        m_timer.start();
    else
        m_timer.stop();
}

void RaceTimer::setInterval(int intervalMs)
{
    m_timer.setInterval(std::max(intervalMs, 0));
    if (m_enabled && m_timer.interval() > 0)
        m_timer.start();  // a fresh interval
    else
        m_timer.stop();
}

int RaceTimer::interval() const
{
    return m_timer.interval();
}

}  // namespace platform
