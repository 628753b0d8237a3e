// The private sound server, its recorder, and the measures of a recording.
#include "sound/PrivateServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sndfile.h>

#include <signal.h>

#include <algorithm>
#include <cmath>

namespace soundtest {

namespace {

constexpr float kAudible = 0.01f;  // about -40 dB of full scale: above the recorder's floor, below any cue
constexpr int kWaitMs = 30000;     // the longest a start may take on a loaded machine

// Sends a signal to a process we started, by its id, and waits for it to end.
bool endProcess(QProcess& process, int signal, int waitMs)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    ::kill(static_cast<pid_t>(process.processId()), signal);
    return process.waitForFinished(waitMs);
}

}  // namespace

QString missingTool()
{
    for (const char* tool : {"pulseaudio", "pactl", "parecord", "parec"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    return {};
}

PrivateServer::PrivateServer() : m_dir(QDir::tempPath() + QStringLiteral("/gallopix-sound-XXXXXX"))
{
    // The runtime folder must be private to its owner, or the server refuses it.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    qunsetenv("PULSE_SERVER");
}

PrivateServer::~PrivateServer()
{
    stopRecording();
    stop();
}

QProcessEnvironment PrivateServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.remove(QStringLiteral("PULSE_SERVER"));
    return env;
}

bool PrivateServer::start(QString* why)
{
    m_server.setProcessEnvironment(environment());
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                    QStringLiteral("--load=module-null-sink sink_name=rec rate=%1 channels=1").arg(kRate),
                    QStringLiteral("--load=module-native-protocol-unix")});
    if (!m_server.waitForStarted(kWaitMs)) {
        *why = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        if (m_server.state() == QProcess::NotRunning) {
            *why = QStringLiteral("pulseaudio ended at once (exit code %1)").arg(m_server.exitCode());
            return false;
        }
        QProcess info;
        info.setProcessEnvironment(environment());
        info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        if (info.waitForFinished(kWaitMs) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0)
            return keepSinkSteady(why);
        QThread::msleep(50);
    }
    *why = QStringLiteral("pulseaudio did not answer within %1 s").arg(kWaitMs / 1000);
    return false;
}

bool PrivateServer::keepSinkSteady(QString* why)
{
    // A reader that asks for 10 ms pieces keeps the null sink running in 10 ms steps, as a sound card's
    // clock does. Without one the sink renders two seconds ahead and places a new stream after them;
    // the sink takes up a new step only when its current one ends.
    m_keeper.setProcessEnvironment(environment());
    m_keeper.setStandardOutputFile(QProcess::nullDevice());
    m_keeper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keeper.start(QStringLiteral("parec"), {QStringLiteral("--device=rec.monitor"), QStringLiteral("--latency-msec=10")});
    if (!m_keeper.waitForStarted(kWaitMs)) {
        *why = QStringLiteral("parec did not start: ") + m_keeper.errorString();
        return false;
    }
    QThread::msleep(2200);
    if (m_keeper.state() == QProcess::NotRunning) {
        *why = QStringLiteral("parec ended at once (exit code %1)").arg(m_keeper.exitCode());
        return false;
    }
    return true;
}

void PrivateServer::kill()
{
    endProcess(m_server, SIGKILL, kWaitMs);
    endProcess(m_keeper, SIGKILL, kWaitMs);
}

void PrivateServer::stop()
{
    endProcess(m_keeper, SIGTERM, kWaitMs);
    if (!endProcess(m_server, SIGTERM, 5000))
        endProcess(m_server, SIGKILL, kWaitMs);
}

bool PrivateServer::startRecording(const QString& file, QString* why)
{
    QFile::remove(file);
    m_recorder.setProcessEnvironment(environment());
    m_recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_recorder.start(QStringLiteral("parecord"),
                     {QStringLiteral("--device=rec.monitor"), QStringLiteral("--latency-msec=10"),
                      QStringLiteral("--file-format=wav"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1"), file});
    if (!m_recorder.waitForStarted(kWaitMs)) {
        *why = QStringLiteral("parecord did not start: ") + m_recorder.errorString();
        return false;
    }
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

Audio readMono(const QString& path)
{
    Audio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return audio;
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    audio.rate = info.samplerate;
    audio.samples.resize(static_cast<size_t>(read));
    for (sf_count_t f = 0; f < read; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c)
            sum += frames[static_cast<size_t>(f * info.channels + c)];
        audio.samples[static_cast<size_t>(f)] = sum / static_cast<float>(info.channels);
    }
    return audio;
}

Audio resampled(const Audio& audio, int rate)
{
    if (audio.rate == rate || audio.samples.empty())
        return audio;
    Audio out;
    out.rate = rate;
    const auto count = static_cast<long long>(static_cast<double>(audio.samples.size()) * rate / audio.rate);
    out.samples.resize(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        const double position = static_cast<double>(i) * audio.rate / rate;
        const auto left = static_cast<size_t>(position);
        const size_t right = std::min(left + 1, audio.samples.size() - 1);
        const double part = position - static_cast<double>(left);
        out.samples[static_cast<size_t>(i)] =
            static_cast<float>((1.0 - part) * audio.samples[left] + part * audio.samples[right]);
    }
    return out;
}

namespace {

double correlation(const Audio& recording, const Audio& cue, long long at, long long length)
{
    double both = 0.0, rec = 0.0, own = 0.0;
    for (long long i = 0; i < length; ++i) {
        const double r = recording.samples[static_cast<size_t>(at + i)];
        const double c = cue.samples[static_cast<size_t>(i)];
        both += r * c;
        rec += r * r;
        own += c * c;
    }
    return rec > 0.0 && own > 0.0 ? both / std::sqrt(rec * own) : 0.0;
}

}  // namespace

Match findCue(const Audio& recording, const Audio& cue, long long from, long long to, long long openingSamples)
{
    const long long length = std::min<long long>(openingSamples, static_cast<long long>(cue.samples.size()));
    const long long last = static_cast<long long>(recording.samples.size()) - length;
    from = std::max(0LL, from);
    to = std::min(to, last);
    Match best;
    // A coarse pass, then the best place refined sample by sample.
    constexpr long long kStep = 8;
    for (long long at = from; at < to; at += kStep) {
        const double score = correlation(recording, cue, at, length);
        if (score > best.score)
            best = {at, score};
    }
    if (best.at < 0)
        return best;
    const long long centre = best.at;
    for (long long at = std::max(from, centre - kStep); at <= std::min(to - 1, centre + kStep); ++at) {
        const double score = correlation(recording, cue, at, length);
        if (score > best.score)
            best = {at, score};
    }
    return best;
}

long long audibleLength(const Audio& audio)
{
    for (auto i = static_cast<long long>(audio.samples.size()); i > 0; --i)
        if (std::abs(audio.samples[static_cast<size_t>(i - 1)]) > kAudible)
            return i;
    return 0;
}

namespace {

double rms(const std::vector<float>& samples, long long from, long long length)
{
    double sum = 0.0;
    for (long long i = from; i < from + length; ++i)
        sum += static_cast<double>(samples[static_cast<size_t>(i)]) * samples[static_cast<size_t>(i)];
    return std::sqrt(sum / static_cast<double>(length));
}

}  // namespace

long long soundedLength(const Audio& recording, const Audio& cue, long long at, long long limit)
{
    const long long window = cue.rate / 100;
    limit = std::min({limit, static_cast<long long>(cue.samples.size()),
                      static_cast<long long>(recording.samples.size()) - at});
    long long sounded = 0;
    for (long long done = 0; done + window <= limit; done += window) {
        const double own = rms(cue.samples, done, window);
        if (own <= kAudible || rms(recording.samples, at + done, window) >= own / 2)
            sounded += window;
    }
    return sounded;
}

std::vector<std::pair<long long, long long>> soundStretches(const Audio& audio, int gapMs)
{
    std::vector<std::pair<long long, long long>> stretches;
    const long long gap = static_cast<long long>(audio.rate) * gapMs / 1000;
    for (long long i = 0; i < static_cast<long long>(audio.samples.size()); ++i) {
        if (std::abs(audio.samples[static_cast<size_t>(i)]) <= kAudible)
            continue;
        if (stretches.empty() || i - stretches.back().second > gap)
            stretches.emplace_back(i, i + 1);
        stretches.back().second = i + 1;
    }
    return stretches;
}

double toneFrequency(const Audio& audio, long long from, long long to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (long long i = from + 1; i < to; ++i) {
        const float a = audio.samples[static_cast<size_t>(i - 1)], b = audio.samples[static_cast<size_t>(i)];
        if (a < 0.0f && b >= 0.0f) {
            const double at = static_cast<double>(i - 1) + a / (a - b);  // where the line between them crosses
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? crossings * audio.rate / (last - first) : 0.0;
}

}  // namespace soundtest
