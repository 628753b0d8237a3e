// A private sound server with a null sink for the sound tests and the cue benchmark (PulseAudio, or
// PipeWire with its PulseAudio service), a recorder on its monitor, and what the server lists of the game.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace soundtest {

// Which server: GALLOPIX_SOUND_SERVER=pipewire for PipeWire with its PulseAudio service, else PulseAudio.
enum class ServerKind { PulseAudio, PipeWire };
ServerKind serverKind();
const char* serverName(ServerKind kind);

// The name of the first program the tests need for that server that is not installed, or an empty text.
QString missingTool(ServerKind kind = serverKind());

// One server of our own: its own runtime, home, configuration and state folders (and, for PipeWire, its
// own session bus), a null sink "rec", nothing system-wide. This process's XDG_RUNTIME_DIR points at it,
// so the game's sound device plays into it. Every process is stopped by its id.
class PrivateServer {
public:
    static constexpr int kRate = 48000;  // of the sink and of the recordings

    explicit PrivateServer(ServerKind kind = serverKind());
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Starts the server and waits until it answers; false with the reason in `why` if it does not.
    bool start(QString* why);
    // Ends the server the game talks to at once, as a crash would (SIGKILL to its id).
    void kill();
    // Freezes the server the game talks to (SIGSTOP to its id), or lets it go on (SIGCONT).
    void stall(bool stalled);
    // Stops the server (SIGTERM to its id, then SIGKILL if it lingers).
    void stop();

    // Records the sink's monitor into `file` (mono, 16-bit) and returns once sound data is arriving.
    bool startRecording(const QString& file, QString* why);
    // Stops the recorder (SIGINT to its id) so that it closes the file properly.
    bool stopRecording();

    // Stops reading the monitor in small pieces (PulseAudio), so that the sink may go idle.
    void stopKeeper();

    // The game's streams the server lists now; -1 if it did not answer.
    int gameStreams() const;
    // The state of the sink "rec" as pactl gives it: "RUNNING", "IDLE", "SUSPENDED"; empty if unknown.
    QString sinkState() const;
    // Runs pactl with these arguments against this server; its output, or an empty text on failure.
    QByteArray pactl(const QStringList& arguments) const;

    ServerKind kind() const { return m_kind; }
    QString folder() const { return m_dir.path(); }
    // The ids of the server's processes, for measuring their CPU time.
    QList<qint64> processIds() const;

private:
    QProcessEnvironment environment() const;
    bool startProcess(QProcess& process, const QString& program, const QStringList& arguments, QString* why);
    bool waitForServer(QString* why);
    bool startPipeWire(QString* why);
    bool keepSinkSteady(QString* why);

    ServerKind m_kind;
    QTemporaryDir m_dir;
    QProcess m_bus;       // PipeWire: the session bus of its own
    QProcess m_pipewire;  // PipeWire: the graph
    QProcess m_session;   // PipeWire: the session manager
    QProcess m_server;    // the server the game talks to: pulseaudio, or pipewire-pulse
    QProcess m_recorder;
    QProcess m_keeper;  // PulseAudio: reads the monitor in small pieces for as long as the server runs
};

}  // namespace soundtest
