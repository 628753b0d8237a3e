// Benchmark of the cues through a real sound server: a private PulseAudio with a null sink, whose monitor
// this program records itself. Prints the delay from playCue to the first recorded sample of the cue
// (median and worst of 50), the CPU time a cue costs, and whether any audio work ran before the first cue.
#include "platform/Application.h"
#include "platform/Guard.h"
#include "platform/Sound.h"
#include "sound/PrivateServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <pulse/error.h>
#include <pulse/simple.h>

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
constexpr int kCues = 50;
constexpr int kRate = soundtest::PrivateServer::kRate;
constexpr int kChunk = 96;  // samples read at a time: 2 ms

// Reads the sink's monitor in 2 ms pieces on its own thread, noting when the first loud sample after
// `armed` was set arrived (the arrival of its piece, less the samples behind it in the piece).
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
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    void arm() { m_heard = Clock::time_point{}; m_armed = true; }
    bool heard(Clock::time_point* at) const
    {
        if (m_armed)
            return false;
        *at = m_heard;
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
                    m_heard = arrived - std::chrono::microseconds(1000000LL * (kChunk - i) / kRate);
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
    Clock::time_point m_heard;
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

// CPU milliseconds of this process's threads whose name contains `name`.
double namedThreadsCpuMs(const char* name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    double ms = 0.0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().contains(name) || !stat.open(QIODevice::ReadOnly))
            continue;
        // Fields 14 and 15 (utime, stime) follow the command name in parentheses.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        if (fields.size() > 12)
            ms += (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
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

// Whether the server has a client that calls itself Gallopix (the game's sound device).
bool serverKnowsTheGame(const QString& runtime)
{
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), runtime);
    list.setProcessEnvironment(env);
    list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("clients")});
    list.waitForFinished(30000);
    return list.readAllStandardOutput().contains("\"Gallopix\"");
}

}  // namespace

int main(int argc, char** argv)
{
    if (!soundtest::missingTool().isEmpty()) {
        std::fprintf(stderr, "%s is not installed (scripts/setup.sh installs it)\n", qPrintable(soundtest::missingTool()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    soundtest::PrivateServer server;
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    platform::Application app(argv[0]);
    const QString cues = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : qEnvironmentVariable("GALLOPIX_CUES", QStringLiteral(GALLOPIX_CUE_DIR));
    QDir::setCurrent(cues);

    auto device = platform::makeSystemSoundDevice();
    platform::MediaPlayer player(*device);
    player.setFileName(QStringLiteral("move.wav"));
    player.Open();  // decoded, not played
    const bool threadBefore = hasThread("gallopix-sound");
    const bool clientBefore = serverKnowsTheGame(server.folder());
    player.Close();

    Recorder recorder;
    if (!recorder.start())
        return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<double> delays, callCpu;
    double firstDelay = -1.0;
    int missed = 0;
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
        // Let the cue play out, so that each starts from silence.
        const Clock::time_point rest = Clock::now() + std::chrono::milliseconds(350);
        while (Clock::now() < rest)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double soundThreadMs = namedThreadsCpuMs("gallopix-sound");
    recorder.stop();
    player.Close();
    device.reset();
    server.stop();

    std::printf("cue delay through a private PulseAudio (playCue of move.wav to its first recorded sample):\n");
    std::printf("  first cue (connects to the server)   %7.1f ms\n", firstDelay);
    if (!delays.empty()) {
        std::printf("  median of %zu                         %7.1f ms   (target <= 30)\n", delays.size(), median(delays));
        std::printf("  worst of %zu                          %7.1f ms   (target <= 60)\n", delays.size(),
                    *std::max_element(delays.begin(), delays.end()));
    }
    std::printf("  cues not heard within 2 s            %7d\n", missed);
    std::printf("CPU per cue:\n");
    std::printf("  playCue in the caller (decode + start), median %6.3f ms\n", median(callCpu));
    std::printf("  the sound thread, mean                         %6.3f ms\n", soundThreadMs / (kCues + 1));
    std::printf("audio work before the first cue: %s (sound thread %s, server client %s)\n",
                threadBefore || clientBefore ? "YES" : "none", threadBefore ? "running" : "absent",
                clientBefore ? "connected" : "absent");
    return 0;
}
