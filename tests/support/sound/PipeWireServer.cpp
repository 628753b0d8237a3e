// The private server on PipeWire: its own session bus, the graph, the session manager and the PulseAudio
// service the game talks to, with the null sink "rec" made through that service.
#include "sound/PrivateServer.h"
#include "sound/Processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace soundtest {

bool PrivateServer::startPipeWire(QString* why)
{
    // The bus, the graph and the session manager stay up when the server the game talks to is killed.
    const QString bus = m_dir.path() + QStringLiteral("/bus");
    if (m_bus.state() == QProcess::NotRunning) {
        QFile::remove(bus);
        if (!startProcess(m_bus, QStringLiteral("dbus-daemon"),
                          {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                           QStringLiteral("--address=unix:path=") + bus},
                          why))
            return false;
        if (!waitForFile(bus, m_bus)) {
            *why = QStringLiteral("dbus-daemon made no bus");
            return false;
        }
    }
    if (m_pipewire.state() == QProcess::NotRunning) {
        if (!startProcess(m_pipewire, QStringLiteral("pipewire"), {}, why))
            return false;
        if (!waitForFile(m_dir.path() + QStringLiteral("/pipewire-0"), m_pipewire)) {
            *why = QStringLiteral("pipewire made no socket");
            return false;
        }
    }
    if (m_session.state() == QProcess::NotRunning && !startProcess(m_session, QStringLiteral("wireplumber"), {}, why))
        return false;
    if (!startProcess(m_server, QStringLiteral("pipewire-pulse"), {}, why) || !waitForServer(why))
        return false;
    // A null sink of the PulseAudio service goes with it, and comes back with it here. The service may
    // answer before the graph takes new nodes, or before it has the new sink: each asked again for a while.
    auto untilDone = [this](const QStringList& arguments) {
        QElapsedTimer waited;
        waited.start();
        while (pactl(arguments).isEmpty()) {
            if (waited.elapsed() > kWaitMs)
                return false;
            QThread::msleep(100);
        }
        return true;
    };
    if (!untilDone({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=rec"),
                    QStringLiteral("rate=%1").arg(kRate), QStringLiteral("channels=1")})) {
        *why = QStringLiteral("pipewire-pulse did not make the null sink");
        return false;
    }
    if (!untilDone({QStringLiteral("set-default-sink"), QStringLiteral("rec")})) {
        *why = QStringLiteral("pipewire-pulse did not take the null sink as its default");
        return false;
    }
    // The session manager takes a moment to link a new sink's monitor.
    QThread::msleep(500);
    return true;
}

}  // namespace soundtest
