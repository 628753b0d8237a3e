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
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cmath>

namespace soundtest {

namespace {

// audibleLength(), soundedLength(), soundStretches() and both silent-run measures compare against
// this one level, and longestSilentRun() takes a twentieth of it as the floor, so a change here
// moves them all together.
constexpr float kAudible = 0.01f;  // about -40 dB of full scale: above the recorder's floor, below any cue
constexpr int kWaitMs = 30000;     // the longest a start may take on a loaded machine

// Sends a signal to a process we started, by its id, and waits for it to end.
bool endProcess(QProcess& process, int signal, int waitMs)
{
    // A process that is not running has the id 0, and kill() with 0 would signal this program's
    // own process group.
    if (process.state() == QProcess::NotRunning)
        return true;
    ::kill(static_cast<pid_t>(process.processId()), signal);
    // False means the process outlived the wait. stopProcess() and stopRecording() take that as
    // the cue for SIGKILL.
    return process.waitForFinished(waitMs);
}

// Ends a process we started: SIGTERM to its id, then SIGKILL if it lingers.
void stopProcess(QProcess& process)
{
    // A server frozen by stall(true) cannot act on SIGTERM, so it ends only at the second step,
    // after the full 5 s.
    if (!endProcess(process, SIGTERM, 5000))
        endProcess(process, SIGKILL, kWaitMs);
}

bool waitForFile(const QString& path, const QProcess& owner)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs && owner.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(path))
            return true;
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

ServerKind serverKind()
{
    // The match is exact and case-sensitive: "PipeWire" or an unset variable gives PulseAudio.
    return qEnvironmentVariable("GALLOPIX_SOUND_SERVER") == QStringLiteral("pipewire") ? ServerKind::PipeWire
                                                                                       : ServerKind::PulseAudio;
}

const char* serverName(ServerKind kind)
{
    return kind == ServerKind::PipeWire ? "PipeWire" : "PulseAudio";
}

QString missingTool(ServerKind kind)
{
    // These names must stay in step with the programs that the start functions, startRecording()
    // and pactl() run.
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

// Changes this process's own environment as well as making the folder, so the object must exist
// before a sound client in this process looks for its server. The destructor does not put the
// variables back.
PrivateServer::PrivateServer(ServerKind kind)
    : m_kind(kind), m_dir(QDir::tempPath() + QStringLiteral("/gallopix-sound-XXXXXX"))
{
    // The runtime folder must be private to its owner, or the server refuses it.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The two folders that environment() names as XDG_CONFIG_HOME and XDG_STATE_HOME.
    for (const char* folder : {"config", "state"})
        QDir(m_dir.path()).mkdir(QString::fromLatin1(folder));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    // PULSE_SERVER takes precedence over the socket in the runtime folder, so a value left from
    // the desktop would lead the game to another server.
    qunsetenv("PULSE_SERVER");
}

// The recorder goes first, while the server still runs, so that it can finish its file. The rest
// end in the reverse of startPipeWire()'s order; those never started are passed over by
// endProcess(). m_dir is declared before the processes, so the folder is removed only after they
// are gone.
PrivateServer::~PrivateServer()
{
    stopRecording();
    stop();
    stopProcess(m_session);
    stopProcess(m_pipewire);
    stopProcess(m_bus);
}

// Used for the servers, the recorder and pactl() alike, so that they meet at the same sockets.
// HOME moves too, which keeps the user's own configuration files out of it.
QProcessEnvironment PrivateServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path() + QStringLiteral("/state"));
    // Must be the same path that startPipeWire() gives dbus-daemon as its address.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/bus").arg(m_dir.path()));
    env.remove(QStringLiteral("PULSE_SERVER"));
    return env;
}

// The environment, the death signal and the output channels take effect only at start(), so they
// are set before it. `why` is written only on failure.
bool PrivateServer::startProcess(QProcess& process, const QString& program, const QStringList& arguments, QString* why)
{
    process.setProcessEnvironment(environment());
    endWithThisProgram(process);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // parec writes its samples to standard output. Nothing reads them here, so through a pipe they
    // would pile up for as long as it runs.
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
    // A pactl that cannot start, takes over 30 s, crashes or exits with an error gives the empty
    // text by which callers know a failure.
    if (!run.waitForFinished(kWaitMs) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return {};
    // set-default-sink prints nothing when it succeeds. With the added space, untilDone() can
    // still tell that from a failure, and gameStreams() can tell "no streams" from "no answer".
    return run.readAllStandardOutput() + ' ';  // never empty on success
}

// The limit is looked at only between queries, and one query may itself take up to kWaitMs. One
// begun at 29 s can therefore stretch the wait to nearly a minute.
bool PrivateServer::waitForServer(QString* why)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        if (m_server.state() == QProcess::NotRunning) {
            *why = m_server.program() + QStringLiteral(" ended at once (exit code %1)").arg(m_server.exitCode());
            return false;
        }
        if (!pactl({QStringLiteral("info")}).isEmpty())
            return true;
        QThread::msleep(50);
    }
    *why = m_server.program() + QStringLiteral(" did not answer within %1 s").arg(kWaitMs / 1000);
    return false;
}

// May be called again after kill() or stop() on the same object. For PulseAudio the three steps
// run in order and the first failure leaves its reason in `why`: the keeper reads the sink's
// monitor, so it has to come after the server answers. The option -n leaves out the default
// script, so only the three modules named here are loaded.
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

// Starts bus, graph, session manager and PulseAudio service in that order, each relying on those
// before it. The first three are skipped when they still run, so a start after kill() brings back
// only pipewire-pulse and then makes the sink again.
bool PrivateServer::startPipeWire(QString* why)
{
    // The bus, the graph and the session manager stay up when the server the game talks to is killed.
    const QString bus = m_dir.path() + QStringLiteral("/bus");
    if (m_bus.state() == QProcess::NotRunning) {
        // A socket file left by an earlier bus would satisfy waitForFile() at once, before the new
        // bus listens.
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
        // pipewire-0 is PipeWire's default socket name in the runtime folder. The session manager
        // and the service connect through it, so they wait for it.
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
        // Stops at the first success, so load-module is not repeated once it has worked. The time
        // is checked after a failed try, so the command runs at least once.
        while (pactl(arguments).isEmpty()) {
            if (waited.elapsed() > kWaitMs)
                return false;
            QThread::msleep(100);
        }
        return true;
    };
    // The name "rec" is also what the readers open as rec.monitor and what sinkState() looks for.
    if (!untilDone({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=rec"),
                    QStringLiteral("rate=%1").arg(kRate), QStringLiteral("channels=1")})) {
        *why = QStringLiteral("pipewire-pulse did not make the null sink");
        return false;
    }
    // A client that names no device plays into the default sink. Under PulseAudio "rec" needs no
    // such step, being the only sink loaded.
    if (!untilDone({QStringLiteral("set-default-sink"), QStringLiteral("rec")})) {
        *why = QStringLiteral("pipewire-pulse did not take the null sink as its default");
        return false;
    }
    // The session manager takes a moment to link a new sink's monitor.
    QThread::msleep(500);
    return true;
}

bool PrivateServer::keepSinkSteady(QString* why)
{
    // A reader that asks for 10 ms pieces keeps PulseAudio's null sink running in 10 ms steps, as a
    // sound card's clock does. Without one the sink renders two seconds ahead and places a new stream
    // after them; the sink takes up a new step only when its current one ends.
    if (!startProcess(m_keeper, QStringLiteral("parec"),
                      {QStringLiteral("--device=rec.monitor"), QStringLiteral("--latency-msec=10")}, why))
        return false;
    // Outlasts a two-second step the sink may have begun before the reader came, with 200 ms to
    // spare. Recording sooner could still meet the long step.
    QThread::msleep(2200);
    if (m_keeper.state() == QProcess::NotRunning) {
        *why = QStringLiteral("parec ended at once (exit code %1)").arg(m_keeper.exitCode());
        return false;
    }
    return true;
}

void PrivateServer::stopKeeper()
{
    // While the keeper reads the monitor, the sink is in use and cannot suspend. Under PipeWire no
    // keeper was started, so this does nothing.
    stopProcess(m_keeper);
}

// Waits for both ends, because start() reuses the same two QProcess objects and they must no
// longer be running by then. Under PipeWire the bus, the graph and the session manager stay up.
void PrivateServer::kill()
{
    endProcess(m_server, SIGKILL, kWaitMs);
    endProcess(m_keeper, SIGKILL, kWaitMs);
}

// While the server is frozen, pactl() gets no answer and blocks for its whole time limit, so let
// it go on before asking it anything. Letting go a server that is not frozen has no effect.
void PrivateServer::stall(bool stalled)
{
    if (m_server.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_server.processId()), stalled ? SIGSTOP : SIGCONT);
}

// The keeper ends first, as it is a client of the server. The recorder and PipeWire's other
// processes are left alone.
void PrivateServer::stop()
{
    stopProcess(m_keeper);
    stopProcess(m_server);
}

int PrivateServer::gameStreams() const
{
    // The long listing is needed, since the short one leaves out the application's name. With no
    // streams, pactl() still returns its one space, which counts as 0, not -1.
    const QByteArray list = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (list.isEmpty())
        return -1;
    return static_cast<int>(list.count("application.name = \"Gallopix\""));
}

QString PrivateServer::sinkState() const
{
    for (const QByteArray& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A short listing has five tab-separated fields: index, name, driver, sample format and
        // state. The line holding only pactl()'s added space has one field and is passed over.
        if (fields.size() > 4 && fields[1] == "rec")
            return QString::fromLatin1(fields.last().trimmed());
    }
    return {};
}

// Leaves out the bus, the recorder and the keeper, so the cost of the tests' own readers is not
// counted. Under PulseAudio only the server's id is in the list.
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
    // The size check below would take an old recording for new sound.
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
        // 44 bytes of WAV header plus 48000 * 2 / 10 = 9600 bytes, which is 4800 samples of 16
        // bits or 0.1 s: the file must pass 9644 bytes. Silence counts too, so no cue has to be
        // playing.
        if (QFileInfo(file).size() > 44 + kRate * 2 / 10)
            return true;
        QThread::msleep(10);
    }
    *why = QStringLiteral("parecord recorded nothing within %1 s").arg(kWaitMs / 1000);
    return false;
}

// True tells that the recorder has ended, or was not running, not that its file is whole: after
// SIGKILL the header may not have been completed.
bool PrivateServer::stopRecording()
{
    return endProcess(m_recorder, SIGINT, kWaitMs) || endProcess(m_recorder, SIGKILL, kWaitMs);
}

Audio readMono(const QString& path)
{
    Audio audio;
    // libsndfile wants the structure zeroed before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return audio;
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    audio.rate = info.samplerate;
    // Fewer frames may be read than the header promises. Only those read are kept, so no made-up
    // silence follows them.
    audio.samples.resize(static_cast<size_t>(read));
    for (sf_count_t f = 0; f < read; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c)
            sum += frames[static_cast<size_t>(f * info.channels + c)];
        // The mean of the channels rather than their sum keeps the result in range: 0.5 and 0.25
        // give 0.375.
        audio.samples[static_cast<size_t>(f)] = sum / static_cast<float>(info.channels);
    }
    return audio;
}

Audio resampled(const Audio& audio, int rate)
{
    // A file that could not be read has rate 0 and no samples. It is returned here, before the
    // division by its rate.
    if (audio.rate == rate || audio.samples.empty())
        return audio;
    Audio out;
    out.rate = rate;
    // The duration stays the same: 4410 samples at 11025 Hz, 0.4 s, become 19200 at 48000 Hz.
    const auto count = static_cast<long long>(static_cast<double>(audio.samples.size()) * rate / audio.rate);
    out.samples.resize(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        const double position = static_cast<double>(i) * audio.rate / rate;
        const auto left = static_cast<size_t>(position);
        // The last few output samples lie beyond the last input sample, which is then used for
        // both sides.
        const size_t right = std::min(left + 1, audio.samples.size() - 1);
        const double part = position - static_cast<double>(left);
        out.samples[static_cast<size_t>(i)] =
            static_cast<float>((1.0 - part) * audio.samples[left] + part * audio.samples[right]);
    }
    return out;
}

namespace {

// Divided by both energies, the score does not depend on volume: the cue at half loudness still
// scores 1. There is no bounds check, so the caller keeps at + length within the recording and
// length within the cue.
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
    // With either side all zero there is nothing to compare, and the division would be 0 by 0.
    return rec > 0.0 && own > 0.0 ? both / std::sqrt(rec * own) : 0.0;
}

}  // namespace

Match findCue(const Audio& recording, const Audio& cue, long long from, long long to, long long openingSamples)
{
    const long long length = std::min<long long>(openingSamples, static_cast<long long>(cue.samples.size()));
    // The latest place where the whole opening still fits. A recording shorter than the opening
    // makes this negative, so neither pass runs and the match keeps at = -1 and score 0.
    const long long last = static_cast<long long>(recording.samples.size()) - length;
    from = std::max(0LL, from);
    to = std::min(to, last);
    Match best;
    // A coarse pass, then the best place refined sample by sample.
    constexpr long long kStep = 8;
    // Eight samples are a sixth of a millisecond at 48 kHz, a small part of a low tone's period,
    // so the right peak still stands out at an eighth of the work. A place must score above 0 to
    // be taken, and of equal scores the earliest stays.
    for (long long at = from; at < to; at += kStep) {
        const double score = correlation(recording, cue, at, length);
        if (score > best.score)
            best = {at, score};
    }
    if (best.at < 0)
        return best;
    const long long centre = best.at;
    // Covers the places the coarse pass stepped over: a best place of 1608 is tried again from
    // 1600 to 1616, cut to the caller's range.
    for (long long at = std::max(from, centre - kStep); at <= std::min(to - 1, centre + kStep); ++at) {
        const double score = correlation(recording, cue, at, length);
        if (score > best.score)
            best = {at, score};
    }
    return best;
}

// Searches back from the end, so quiet parts inside the sound are counted and only the tail is
// dropped: 0, 0.5, 0, 0 gives 2.
long long audibleLength(const Audio& audio)
{
    for (auto i = static_cast<long long>(audio.samples.size()); i > 0; --i)
        if (std::abs(audio.samples[static_cast<size_t>(i - 1)]) > kAudible)
            return i;
    return 0;
}

namespace {

// Needs length above 0 and the whole range inside the samples; the callers see to both.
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
    // 480 samples at 48 kHz. Positions in the cue and in the recording are counted alike, so both
    // must have the same rate; cues are resampled for that first.
    const long long window = cue.rate / 100;
    limit = std::min({limit, static_cast<long long>(cue.samples.size()),
                      static_cast<long long>(recording.samples.size()) - at});
    long long sounded = 0;
    // Only whole windows count: a limit of 1000 samples gives at most two, 960.
    for (long long done = 0; done + window <= limit; done += window) {
        const double own = rms(cue.samples, done, window);
        // The levels are compared as they are, with no common gain as in longestSilence(): a cue
        // window at 0.2 needs at least 0.1 in the recording.
        if (own <= kAudible || rms(recording.samples, at + done, window) >= own / 2)
            sounded += window;
    }
    return sounded;
}

namespace {

// The longest run of samples at the recording's floor where the cue, at `gain`, has sound within half a
// millisecond either side: a waveform crosses zero in a sample or two, a drop-out stays there.
long long longestSilentRun(const Audio& recording, const Audio& cue, long long at, long long length, double gain,
                           long long* where)
{
    // 0.01 / 20 = 0.0005 of full scale.
    constexpr float kFloor = kAudible / 20;
    // 24 samples at 48 kHz, so the cue is searched over up to 49 samples around each place.
    const long long half = cue.rate / 2000;
    long long runFrom = -1, longest = 0;
    for (long long i = 0; i < length; ++i) {
        bool silent = std::abs(recording.samples[static_cast<size_t>(at + i)]) <= kFloor;
        if (silent) {
            float near = 0.0f;
            const long long last = std::min(static_cast<long long>(cue.samples.size()) - 1, i + half);
            for (long long j = std::max(0LL, i - half); j <= last; ++j)
                near = std::max(near, std::abs(cue.samples[static_cast<size_t>(j)]));
            // A quiet sample counts only if the cue should be heard near it. A pause in the cue
            // therefore ends a run instead of lengthening it.
            silent = gain * near > kAudible;
        }
        if (!silent) {
            runFrom = -1;
            continue;
        }
        if (runFrom < 0)
            runFrom = i;
        // Only a longer run replaces the last one, so `where` tells the earliest of equal runs,
        // counted from the cue's start and not the recording's.
        if (i - runFrom + 1 > longest) {
            longest = i - runFrom + 1;
            if (where)
                *where = runFrom;
        }
    }
    return longest;
}

// The longest run of 2 ms windows (0.5 ms apart) in which the recording is under a quarter as loud as
// the cue at `gain`: a drop-out that leaves a faint remnant, or a stretch played too softly.
long long longestFaintRun(const Audio& recording, const Audio& cue, long long at, long long length, double gain,
                          long long* where)
{
    // At 48 kHz, windows of 96 samples set 24 apart, so neighbours overlap by three quarters.
    const long long window = cue.rate / 500, step = cue.rate / 2000;
    long long lostFrom = -1, longest = 0;
    for (long long done = 0; done + window <= length; done += step) {
        const double own = gain * rms(cue.samples, done, window);
        // With the cue at 0.2 after the gain, a window is lost below 0.05. Windows where the cue
        // itself is inaudible do not count.
        const bool lost = own > kAudible && rms(recording.samples, at + done, window) < own / 4;
        if (lost && lostFrom < 0)
            lostFrom = done;
        if (!lost)
            lostFrom = -1;
        // A run of lost windows from lostFrom covers at least from its last window's start to its first's end.
        const long long silent = lostFrom < 0 ? 0 : std::max(window, done - lostFrom + step);
        // Must come before `longest` is raised, or the place would not be noted. One to four lost
        // windows in a row measure 96 samples, 2 ms, and a fifth makes it 96 + 24 = 120, 2.5 ms.
        if (silent > longest && where)
            *where = lostFrom;
        longest = std::max(longest, silent);
    }
    return longest;
}

}  // namespace

long long longestSilence(const Audio& recording, const Audio& cue, long long at, long long length, long long* where)
{
    length = std::min({length, static_cast<long long>(cue.samples.size()),
                       static_cast<long long>(recording.samples.size()) - at});
    // With no match, at is -1: the whole length is given as silence and `where` is left as it was.
    if (at < 0 || length <= 0)
        return length;
    double recEnergy = 0.0, cueEnergy = 0.0;
    for (long long i = 0; i < length; ++i) {
        recEnergy += static_cast<double>(recording.samples[static_cast<size_t>(at + i)]) * recording.samples[static_cast<size_t>(at + i)];
        cueEnergy += static_cast<double>(cue.samples[static_cast<size_t>(i)]) * cue.samples[static_cast<size_t>(i)];
    }
    // A recording at half volume has a quarter of the energy, so the gain is 0.5 and the lower
    // volume is not taken for a loss. This needs the cue to be there, which findCue()'s score
    // tells: an all-zero recording gives gain 0, and then nothing counts as silent.
    const double gain = cueEnergy > 0.0 ? std::sqrt(recEnergy / cueEnergy) : 0.0;
    long long silentAt = 0, faintAt = 0;
    const long long silent = longestSilentRun(recording, cue, at, length, gain, &silentAt);
    const long long faint = longestFaintRun(recording, cue, at, length, gain, &faintAt);
    if (where)
        *where = silent >= faint ? silentAt : faintAt;
    return std::max(silent, faint);
}

std::vector<std::pair<long long, long long>> soundStretches(const Audio& audio, int gapMs)
{
    std::vector<std::pair<long long, long long>> stretches;
    // 50 ms at 48 kHz are 2400 samples.
    const long long gap = static_cast<long long>(audio.rate) * gapMs / 1000;
    for (long long i = 0; i < static_cast<long long>(audio.samples.size()); ++i) {
        if (std::abs(audio.samples[static_cast<size_t>(i)]) <= kAudible)
            continue;
        // The stored end is one past the last loud sample, so the difference is the number of
        // quiet samples between. With an end at 1000 and a gap of 2400, sound at 3400 joins the
        // stretch and sound at 3401 opens a new one.
        if (stretches.empty() || i - stretches.back().second > gap)
            stretches.emplace_back(i, i + 1);
        stretches.back().second = i + 1;
    }
    return stretches;
}

// Both positions must lie within the samples. Noise around zero adds crossings, so the range
// should hold only the steady part of the tone, without its fades.
double toneFrequency(const Audio& audio, long long from, long long to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (long long i = from + 1; i < to; ++i) {
        const float a = audio.samples[static_cast<size_t>(i - 1)], b = audio.samples[static_cast<size_t>(i)];
        if (a < 0.0f && b >= 0.0f) {
            // From -0.1 to 0.3 the crossing lies 0.25 of a sample after the first. As a is below 0
            // and b is not, the divisor cannot be 0.
            const double at = static_cast<double>(i - 1) + a / (a - b);  // where the line between them crosses
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    // The first crossing only opens the count, so `crossings` is the number of whole periods: 10
    // of them over 960 samples at 48 kHz are 500 Hz. Fewer than two crossings give 0.
    return crossings > 0 ? crossings * audio.rate / (last - first) : 0.0;
}

void endWithThisProgram(QProcess& process)
{
#ifdef __linux__
    // Runs in the child between fork and exec, so it must stay limited to calls that are allowed
    // there. Linux sends the signal when the thread that started the child ends, so start such
    // processes from a thread that lives as long as they should.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    (void)process;
#endif
}

FullLoad::FullLoad()
{
    for (QProcess& loop : m_loops) {
        endWithThisProgram(loop);
        // The loop uses only the shell's own commands and starts no children, so ending the
        // shell's id ends all of the load.
        loop.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        // The loops are running by the time the constructor returns, so what is measured next is
        // under load from its beginning.
        loop.waitForStarted();
    }
}

FullLoad::~FullLoad()
{
    for (QProcess& loop : m_loops) {
        if (loop.state() == QProcess::NotRunning)
            continue;
        ::kill(static_cast<pid_t>(loop.processId()), SIGKILL);
        // The load is gone once the destructor returns, and no QProcess is destroyed with its
        // process still running.
        loop.waitForFinished();
    }
}

}  // namespace soundtest
