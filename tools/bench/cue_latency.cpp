// Benchmark of the cues through a real sound server of its own, PulseAudio and then PipeWire with its
// PulseAudio service, each with a null sink whose monitor this program records. For each server it
// prints the delay from playCue to the cue's first recorded sample (median and worst of 50), the CPU a
// cue costs in the game and in the server, the gaps in a race's cues while two busy loops hold both
// cores, and the server's CPU per minute while the game idles after five races, against no game.
// Arguments: [pulseaudio|pipewire|both] [cue folder].
#include "platform/Application.h"
#include "platform/Guard.h"
#include "platform/Sound.h"
#include "sound/Measures.h"
#include "sound/PrivateServer.h"
#include "sound/Processes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using soundtest::PrivateServer;
using soundtest::ServerKind;
constexpr int kCues = 50;
constexpr int kRate = PrivateServer::kRate;
constexpr int kChunk = kRate / 100;  // samples read at a time: 10 ms, which PipeWire takes as this reader's step
constexpr int kIdleSeconds = 15;

// Reads the sink's monitor on its own thread, noting when the first loud sample after `armed` was set
// arrived (the arrival of its piece, less the samples behind it in the piece).
class Recorder {
public:
    bool start()
    {
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, kRate, 1};
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.fragsize = kChunk * 2;
        int error = 0;
        m_stream = pa_simple_new(nullptr, "gallopix-bench", PA_STREAM_RECORD, "rec.monitor", "monitor", &sampleFormat,
                                 nullptr, &buffer, &error);
        if (!m_stream) {
            std::fprintf(stderr, "cannot record the monitor: %s\n", pa_strerror(error));
            return false;
        }
        m_thread = std::thread([this] { run(); });
        return true;
    }
    ~Recorder()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    void arm() { m_armed = true; }
    bool heard(Clock::time_point* at) const
    {
        if (m_armed)
            return false;
        *at = Clock::time_point(Clock::duration(m_heard.load()));
        return true;
    }

private:
    void run()
    {
        std::int16_t piece[kChunk];
        while (m_running) {
            if (pa_simple_read(m_stream, piece, sizeof piece, nullptr) < 0)
                return;
            const Clock::time_point arrived = Clock::now();
            if (!m_armed)
                continue;
            for (int i = 0; i < kChunk; ++i) {
                if (std::abs(int{piece[i]}) > 300) {
                    const auto at = arrived - std::chrono::microseconds(1000000LL * (kChunk - i) / kRate);
                    m_heard = at.time_since_epoch().count();
                    m_armed = false;
                    break;
                }
            }
        }
    }

    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_armed{false};
    std::atomic<Clock::rep> m_heard{0};
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// CPU milliseconds (user and system) of a /proc stat file.
double statCpuMs(const QString& path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    // Fields 14 and 15 (utime, stime) follow the command name in parentheses.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return fields.size() > 12
               ? (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK))
               : 0.0;
}

// CPU milliseconds of this process's threads whose name contains `name`.
double namedThreadsCpuMs(const char* name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    double ms = 0.0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().contains(name))
            ms += statCpuMs(tasks.filePath(task + QStringLiteral("/stat")));
    }
    return ms;
}

double serverCpuMs(const PrivateServer& server)
{
    double ms = 0.0;
    for (qint64 id : server.processIds())
        ms += statCpuMs(QStringLiteral("/proc/%1/stat").arg(id));
    return ms;
}

bool hasThread(const char* name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().contains(name))
            return true;
    }
    return false;
}

// Turns the event loop until `ms` have passed.
void pause(int ms)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A race's cues as the race screen plays them: happy, a move every tick, and the win, which replaces
// the last move `victoryAfterMs` after it. Gives the cues played and when, in ms from the first.
std::vector<std::pair<QString, double>> playRace(platform::MediaPlayer& player, int tickMs, int ticks, int victoryAfterMs)
{
    std::vector<std::pair<QString, double>> played;
    const Clock::time_point start = Clock::now();
    auto play = [&](const QString& name) {
        played.emplace_back(name, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        platform::guarded([&] { platform::playCue(player, name); });
    };
    play(QStringLiteral("happy.wav"));
    for (int t = 0; t < ticks; ++t) {
        pause(tickMs);
        play(QStringLiteral("move.wav"));
    }
    pause(victoryAfterMs);
    play(QStringLiteral("victory.wav"));
    return played;
}

soundtest::Audio cueAudio(const QString& name)
{
    return soundtest::resampled(soundtest::readMono(name), kRate);
}

constexpr int kLoadTicks = 6;  // the race under load: its cues are happy, six moves and the win

// Plays a race at its own pace under full load, recorded, and counts the cues with a silence over 2 ms
// where their files sound, or not found at all; the longest gap goes to `longestMs`.
int gapsUnderLoad(PrivateServer& server, platform::MediaPlayer& player, int* cues, double* longestMs)
{
    const QString file = server.folder() + QStringLiteral("/load.wav");
    QString why;
    if (!server.startRecording(file, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return -1;
    }
    std::vector<std::pair<QString, double>> played;
    {
        const soundtest::FullLoad load;
        played = playRace(player, 800, kLoadTicks, 800);
        pause(2000);
    }
    server.stopRecording();
    const soundtest::Audio recording = soundtest::readMono(file);
    const auto stretches = soundtest::soundStretches(recording, 50);
    int gaps = 0;
    *longestMs = 0.0;
    *cues = 0;
    // PulseAudio's monitor may miss one 10 ms step at either end of a stream (see the sound tests).
    const long long edge = server.kind() == ServerKind::PulseAudio ? kRate / 100 : 0;
    auto samplesOf = [](double ms) { return std::llround(ms * kRate / 1000.0); };
    // Each cue is looked for within 300 ms of where its call puts it, counted from the first cue's onset,
    // which is looked for at the recording's first sound: the moves all sound alike.
    long long origin = -1;
    for (const auto& [name, calledMs] : played) {
        soundtest::Audio cue = cueAudio(name);
        const long long expected = origin < 0 ? (stretches.empty() ? 0 : stretches.front().first)
                                              : origin + samplesOf(calledMs - played.front().second);
        const soundtest::Match match =
            soundtest::findCue(recording, cue, expected - samplesOf(300), expected + samplesOf(300), kRate / 10);
        if (match.score < 0.6) {
            ++gaps;  // not found at all
            continue;
        }
        if (origin < 0)
            origin = match.at;
        ++*cues;
        const long long span = samplesOf(700);  // what sounds before the next tick
        const long long whole = soundtest::audibleLength(cue) - edge;
        const long long length = (name == QStringLiteral("victory.wav") ? whole : std::min(whole, span)) - edge;
        cue.samples.erase(cue.samples.begin(), cue.samples.begin() + edge);
        const long long gap = soundtest::longestSilence(recording, cue, match.at + edge, length);
        *longestMs = std::max(*longestMs, recording.seconds(gap) * 1000.0);
        gaps += gap > kRate * 2 / 1000;
    }
    return gaps;
}

// The delay from playCue to the first recorded sample, for the first cue and 50 more, and the CPU
// each costs in the caller, the game's sound thread and the server; printed. False if nothing records.
bool printOnsetsAndCost(PrivateServer& server, platform::MediaPlayer& player)
{
    std::vector<double> delays, callCpu;
    double firstDelay = -1.0;
    int missed = 0;
    const double serverBefore = serverCpuMs(server);
    {
        Recorder recorder;
        if (!recorder.start())
            return false;
        pause(300);
        for (int k = 0; k <= kCues; ++k) {
            recorder.arm();
            const double cpuBefore = threadCpuMs();
            const Clock::time_point called = Clock::now();
            platform::guarded([&] { platform::playCue(player, QStringLiteral("move.wav")); });
            const double cpu = threadCpuMs() - cpuBefore;
            Clock::time_point heard;
            while (!recorder.heard(&heard) && Clock::now() - called < std::chrono::seconds(2))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!recorder.heard(&heard)) {
                ++missed;
            } else {
                const double ms = std::chrono::duration<double, std::milli>(heard - called).count();
                if (k == 0)
                    firstDelay = ms;  // includes connecting to the server
                else
                    delays.push_back(ms);
            }
            if (k > 0)
                callCpu.push_back(cpu);
            pause(350);  // the cue plays out, so that each starts from silence
        }
    }
    const double serverPerCue = (serverCpuMs(server) - serverBefore) / (kCues + 1);
    const double soundThreadMs = namedThreadsCpuMs("gallopix-sound");

    std::printf("cue delay (playCue of move.wav to its first recorded sample):\n");
    std::printf("  first cue (connects to the server)   %7.1f ms\n", firstDelay);
    if (!delays.empty()) {
        std::printf("  median of %zu                         %7.1f ms   (target <= 40)\n", delays.size(), median(delays));
        std::printf("  worst of %zu                          %7.1f ms   (target <= 80)\n", delays.size(),
                    *std::max_element(delays.begin(), delays.end()));
    }
    std::printf("  cues not heard within 2 s            %7d\n", missed);
    std::printf("CPU per cue:\n");
    std::printf("  playCue in the caller (decode + start), median %7.3f ms\n", median(callCpu));
    std::printf("  the game's sound thread, mean                  %7.3f ms\n", soundThreadMs / (kCues + 1));
    std::printf("  the server (and the recorder's share), mean    %7.3f ms\n", serverPerCue);
    return true;
}

// Five quick races, each ending as a race does: the win replaces the last move while the server may
// still be creating its stream. Then the game idles, holding its last cue, as on the betting screen:
// the server's CPU per minute then, against the same once the game has gone; printed.
void printIdleCost(PrivateServer& server, platform::MediaPlayer& player, std::unique_ptr<platform::SoundDevice> device)
{
    for (int race = 0; race < 5; ++race) {
        playRace(player, 150, 6, 5 + 10 * race);
        pause(2000);
    }
    server.stopKeeper();
    pause(3000);
    auto idleCpuPerMinute = [&] {
        const double before = serverCpuMs(server);
        pause(kIdleSeconds * 1000);
        return (serverCpuMs(server) - before) * 60.0 / kIdleSeconds;
    };
    const double gameIdle = idleCpuPerMinute();
    const int streamsLeft = server.gameStreams();
    const QString stateWithGame = server.sinkState();
    player.Close();
    device.reset();
    pause(3000);
    const double noGame = idleCpuPerMinute();
    std::printf("idle server CPU per minute (%d s measured), after five races:\n", kIdleSeconds);
    std::printf("  game idle     %7.1f ms   (%d stream(s) of the game listed, sink %s)\n", gameIdle, streamsLeft,
                qPrintable(stateWithGame));
    std::printf("  no game       %7.1f ms   (sink %s)\n", noGame, qPrintable(server.sinkState()));
}

int bench(ServerKind kind, const QString& cues)
{
    PrivateServer server(kind);
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QDir::setCurrent(cues);
    std::printf("== %s\n", soundtest::serverName(kind));

    auto device = platform::makeSystemSoundDevice();
    platform::MediaPlayer player(*device);
    player.setFileName(QStringLiteral("move.wav"));
    player.Open();  // decoded, not played
    const bool threadBefore = hasThread("gallopix-sound");
    const bool clientBefore = server.pactl({QStringLiteral("list"), QStringLiteral("clients")}).contains("\"Gallopix\"");
    player.Close();

    if (!printOnsetsAndCost(server, player))
        return 1;
    std::printf("audio work before the first cue: %s (sound thread %s, server client %s)\n",
                threadBefore || clientBefore ? "YES" : "none", threadBefore ? "running" : "absent",
                clientBefore ? "connected" : "absent");

    int heard = 0;
    double longest = 0.0;
    const int gaps = gapsUnderLoad(server, player, &heard, &longest);
    std::printf("under full load (two busy loops), a race's %d cues: %d found, %d with a gap over 2 ms or not found, "
                "longest gap %.1f ms   (target: none)\n",
                kLoadTicks + 2, heard, gaps, longest);

    printIdleCost(server, player, std::move(device));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("both");
    const QString cues = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : qEnvironmentVariable("GALLOPIX_CUES", QStringLiteral(GALLOPIX_CUE_DIR));
    std::vector<ServerKind> kinds;
    if (which != QStringLiteral("pipewire"))
        kinds.push_back(ServerKind::PulseAudio);
    if (which != QStringLiteral("pulseaudio"))
        kinds.push_back(ServerKind::PipeWire);
    for (ServerKind kind : kinds) {
        if (!soundtest::missingTool(kind).isEmpty()) {
            std::fprintf(stderr, "%s is not installed (scripts/setup.sh installs it)\n", qPrintable(soundtest::missingTool(kind)));
            return 1;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argv[0]);
    int status = 0;
    for (ServerKind kind : kinds) {
        status |= bench(kind, cues);
        std::fflush(stdout);
    }
    return status;
}
