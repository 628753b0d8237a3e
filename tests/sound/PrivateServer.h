// A private PulseAudio server with a null sink for the sound tests, a recorder on its monitor, and the
// measures the tests take of a recording: where a cue starts, how long it sounds, a tone's pitch.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace soundtest {

// The name of the first program the tests need that is not installed, or an empty text.
QString missingTool();

// One server of our own: its own runtime and home folder, a null sink "rec", nothing system-wide. This
// process's XDG_RUNTIME_DIR points at it, so the game's sound device plays into it. Stopped by its id.
class PrivateServer {
public:
    static constexpr int kRate = 48000;  // of the sink and of the recordings

    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Starts the server and waits until it answers; false with the reason in `why` if it does not.
    bool start(QString* why);
    // Ends the server at once, as a crash would (SIGKILL to its id).
    void kill();
    // Stops the server (SIGTERM to its id, then SIGKILL if it lingers).
    void stop();

    // Records the sink's monitor into `file` (mono, 16-bit) and returns once sound data is arriving.
    bool startRecording(const QString& file, QString* why);
    // Stops the recorder (SIGINT to its id) so that it closes the file properly.
    bool stopRecording();

    QString folder() const { return m_dir.path(); }

private:
    QProcessEnvironment environment() const;
    bool keepSinkSteady(QString* why);

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_recorder;
    QProcess m_keeper;  // reads the monitor in small pieces for as long as the server runs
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

// Stretches of sound (start, end) louder than the threshold, gaps shorter than `gapMs` bridged.
std::vector<std::pair<long long, long long>> soundStretches(const Audio& audio, int gapMs);

// The frequency of a steady tone between two positions, from its rising zero crossings.
double toneFrequency(const Audio& audio, long long from, long long to);

}  // namespace soundtest
