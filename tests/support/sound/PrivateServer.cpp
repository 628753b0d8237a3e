// The private sound server (PulseAudio, or the PulseAudio service of PipeWire), what it lists, and its recorder.
#include "sound/PrivateServer.h"
#include "sound/Processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>

namespace soundtest {

ServerKind serverKind()
{
    return qEnvironmentVariable("GALLOPIX_SOUND_SERVER") == QStringLiteral("pipewire") ? ServerKind::PipeWire
                                                                                       : ServerKind::PulseAudio;
}

const char* serverName(ServerKind kind)
{
    return kind == ServerKind::PipeWire ? "PipeWire" : "PulseAudio";
}

QString missingTool(ServerKind kind)
{
    QStringList tools = {"pactl", "parecord", "parec"};
    if (kind == ServerKind::PipeWire)
        tools << "pipewire" << "wireplumber" << "pipewire-pulse" << "dbus-daemon";
    else
        tools << "pulseaudio";
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    return {};
}

PrivateServer::PrivateServer(ServerKind kind)
    : m_kind(kind), m_dir(QDir::tempPath() + QStringLiteral("/gallopix-sound-XXXXXX"))
{
    // The runtime folder must be private to its owner, or the server refuses it.
    // Its "pulse" folder is made here, private too: every PulseAudio client makes it when it finds none, and
    // PipeWire's service gives up when a client asking for it at start-up makes it between its look and its mkdir.
    const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(m_dir.path(), privateMode);
    for (const char* folder : {"config", "state", "pulse"})
        QDir(m_dir.path()).mkdir(QString::fromLatin1(folder), privateMode);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    qunsetenv("PULSE_SERVER");
}

PrivateServer::~PrivateServer()
{
    stopRecording();
    stop();
    stopProcess(m_session);
    stopProcess(m_pipewire);
    stopProcess(m_bus);
}

QProcessEnvironment PrivateServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path() + QStringLiteral("/state"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/bus").arg(m_dir.path()));
    env.remove(QStringLiteral("PULSE_SERVER"));
    return env;
}

bool PrivateServer::startProcess(QProcess& process, const QString& program, const QStringList& arguments, QString* why)
{
    process.setProcessEnvironment(environment());
    endWithThisProgram(process);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (process.waitForStarted(kWaitMs))
        return true;
    *why = program + QStringLiteral(" did not start: ") + process.errorString();
    return false;
}

QByteArray PrivateServer::pactl(const QStringList& arguments) const
{
    QProcess run;
    run.setProcessEnvironment(environment());
    run.start(QStringLiteral("pactl"), arguments);
    if (!run.waitForFinished(kWaitMs) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return {};
    return run.readAllStandardOutput() + ' ';  // never empty on success
}

bool PrivateServer::waitForServer(QString* why)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        if (!pactl({QStringLiteral("info")}).isEmpty())
            return true;
        // Waiting on the process itself is what tells that it has ended.
        if (m_server.state() == QProcess::NotRunning || m_server.waitForFinished(50)) {
            *why = m_server.program() + QStringLiteral(" ended at once (exit code %1)").arg(m_server.exitCode());
            return false;
        }
    }
    *why = m_server.program() + QStringLiteral(" did not answer within %1 s").arg(kWaitMs / 1000);
    return false;
}

bool PrivateServer::start(QString* why)
{
    if (m_kind == ServerKind::PipeWire)
        return startPipeWire(why);
    // The sink suspends after a second without a stream, as on a desktop.
    return startProcess(m_server, QStringLiteral("pulseaudio"),
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                         QStringLiteral("--load=module-null-sink sink_name=rec rate=%1 channels=1").arg(kRate),
                         QStringLiteral("--load=module-suspend-on-idle timeout=1"),
                         QStringLiteral("--load=module-native-protocol-unix")},
                        why) &&
           waitForServer(why) && keepSinkSteady(why);
}


bool PrivateServer::keepSinkSteady(QString* why)
{
    // A reader that asks for 10 ms pieces keeps PulseAudio's null sink running in 10 ms steps, as a
    // sound card's clock does. Without one the sink renders two seconds ahead and places a new stream
    // after them; the sink takes up a new step only when its current one ends.
    if (!startProcess(m_keeper, QStringLiteral("parec"),
                      {QStringLiteral("--device=rec.monitor"), QStringLiteral("--latency-msec=10")}, why))
        return false;
    QThread::msleep(2200);
    if (m_keeper.state() == QProcess::NotRunning) {
        *why = QStringLiteral("parec ended at once (exit code %1)").arg(m_keeper.exitCode());
        return false;
    }
    return true;
}

void PrivateServer::stopKeeper()
{
    stopProcess(m_keeper);
}

void PrivateServer::kill()
{
    endProcess(m_server, SIGKILL, kWaitMs);
    endProcess(m_keeper, SIGKILL, kWaitMs);
}

void PrivateServer::stall(bool stalled)
{
    if (m_server.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_server.processId()), stalled ? SIGSTOP : SIGCONT);
}

void PrivateServer::stop()
{
    stopProcess(m_keeper);
    stopProcess(m_server);
}

int PrivateServer::gameStreams() const
{
    const QByteArray list = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (list.isEmpty())
        return -1;
    return static_cast<int>(list.count("application.name = \"Gallopix\""));
}

QString PrivateServer::sinkState() const
{
    for (const QByteArray& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 4 && fields[1] == "rec")
            return QString::fromLatin1(fields.last().trimmed());
    }
    return {};
}

QList<qint64> PrivateServer::processIds() const
{
    QList<qint64> ids;
    for (const QProcess* process : {&m_server, &m_pipewire, &m_session})
        if (process->state() != QProcess::NotRunning)
            ids << process->processId();
    return ids;
}

bool PrivateServer::startRecording(const QString& file, QString* why)
{
    QFile::remove(file);
    // Under PipeWire a reader's own lead sets the sink's steps too: this one asks for no less than the game.
    const int latencyMs = m_kind == ServerKind::PipeWire ? 200 : 10;
    if (!startProcess(m_recorder, QStringLiteral("parecord"),
                      {QStringLiteral("--device=rec.monitor"), QStringLiteral("--latency-msec=%1").arg(latencyMs),
                       QStringLiteral("--file-format=wav"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1"), file},
                      why))
        return false;
    // Sound data is arriving once the file holds a tenth of a second beyond its header.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        if (m_recorder.state() == QProcess::NotRunning) {
            *why = QStringLiteral("parecord ended at once (exit code %1)").arg(m_recorder.exitCode());
            return false;
        }
        if (QFileInfo(file).size() > 44 + kRate * 2 / 10)
            return true;
        QThread::msleep(10);
    }
    *why = QStringLiteral("parecord recorded nothing within %1 s").arg(kWaitMs / 1000);
    return false;
}

bool PrivateServer::stopRecording()
{
    return endProcess(m_recorder, SIGINT, kWaitMs) || endProcess(m_recorder, SIGKILL, kWaitMs);
}

}  // namespace soundtest
