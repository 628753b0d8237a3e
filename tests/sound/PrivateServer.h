// A private sound server with a null sink for the sound tests and the cue benchmark (PulseAudio, or
// PipeWire with its PulseAudio service), a recorder on its monitor, what the server lists of the game,
// and the measures taken of a recording: where a cue starts, how long it sounds, a tone's pitch.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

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

// Mono samples in -1..1 at a given rate.
struct Audio {
    int rate = 0;
    std::vector<float> samples;

    double seconds(long long count) const { return static_cast<double>(count) / rate; }
};

// A sound file read with libsndfile and mixed down to mono; empty when it cannot be read.
Audio readMono(const QString& path);
// The same sound at another rate (linear interpolation, enough for measuring).
Audio resampled(const Audio& audio, int rate);

struct Match {
    long long at = -1;    // where the cue starts in the recording
    double score = 0.0;   // normalised correlation of the cue's opening with the recording there, 0..1
};
// Where the opening of `cue` (at most `openingSamples`) best matches `recording`, starting in [from, to).
Match findCue(const Audio& recording, const Audio& cue, long long from, long long to, long long openingSamples);

// Samples up to the end of the last stretch of `audio` louder than the threshold.
long long audibleLength(const Audio& audio);
// How much of the first `limit` samples of `cue`, placed at `at`, the recording holds: the 10 ms
// windows where the recording is at least half as loud as the cue, or the cue itself is silent.
long long soundedLength(const Audio& recording, const Audio& cue, long long at, long long limit);

// The longest silence, in samples, where the first `length` samples of `cue` placed at `at` should
// sound, at the common gain of the two: the longer of the longest run of samples at the recording's
// floor where the cue sounds within half a millisecond, taken sample by sample, and the longest run of
// 2 ms windows (0.5 ms apart) in which the recording is under a quarter as loud as the cue. It takes no
// note of where the waveform lies, only of whether it sounds.
long long longestSilence(const Audio& recording, const Audio& cue, long long at, long long length, long long* where = nullptr);

// Stretches of sound (start, end) louder than the threshold, gaps shorter than `gapMs` bridged.
std::vector<std::pair<long long, long long>> soundStretches(const Audio& audio, int gapMs);

// The frequency of a steady tone between two positions, from its rising zero crossings.
double toneFrequency(const Audio& audio, long long from, long long to);

// Two busy loops holding both cores while it lives, each a process of its own, ended by its id.
class FullLoad {
public:
    FullLoad();
    ~FullLoad();
    FullLoad(const FullLoad&) = delete;
    FullLoad& operator=(const FullLoad&) = delete;

private:
    QProcess m_loops[2];
};

// Makes a process started from here end when this program ends, even by a crash, so that no server,
// recorder or busy loop outlives a test. Call before starting it.
void endWithThisProgram(QProcess& process);

}  // namespace soundtest
