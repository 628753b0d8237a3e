// The cues through a real sound server: a private PulseAudio, or PipeWire with its PulseAudio service
// (GALLOPIX_SOUND_SERVER=pipewire), with a null sink, recorded from its monitor. A race's cues sound
// whole, in order and on time, also while two busy loops hold both cores; every kind of WAV plays at its
// own speed; the server may die and come back in mid-race; a failing cue's report leaves the race
// running; no stream of the game stays on the server after its cue, and the idle sink suspends; a
// stalled or killed server never holds up the sound device's teardown; the mixer sees the game's role
// and icon on its stream.
#include "fakes/RecordingDialogs.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/Guard.h"
#include "platform/RaceTimer.h"
#include "platform/Sound.h"
#include "rules/Clock.h"
#include "screens/Session.h"
#include "screens/Urun.h"
#include "sound/Measures.h"
#include "sound/PrivateServer.h"
#include "sound/Processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <signal.h>

using soundtest::Audio;
using soundtest::PrivateServer;

namespace {

const QStringList kCues = {"happy.wav", "move.wav", "victory.wav"};
// How far an onset may stray from its call's place, and how much of a cut-off cue's end may go unheard:
// PulseAudio's sink here runs in 10 ms steps; PipeWire starts and stops a stream at its own steps,
// which the game's lead makes about 43 ms long, once its session manager has linked the new stream,
// which on this loaded test machine took up to about 100 ms.
bool onPipeWire()
{
    return soundtest::serverKind() == soundtest::ServerKind::PipeWire;
}
double onTimeMs()
{
    return onPipeWire() ? 110.0 : 50.0;
}
double stepMs()
{
    return onPipeWire() ? 45.0 : 10.0;
}
// How much later than the others the first cue of a race may start on PipeWire, where it also waits for
// the sound client's connection to the server.
constexpr double kConnectMs = 100.0;
// How soon after a cue's end, counted from its call with onTimeMs() for its onset, the server lists no
// stream of it, on either server.
constexpr double kGoneMs = 100.0;

// The real sound device, noting when each cue was played, and which, and when a Close stopped it.
class TimedDevice : public platform::SoundDevice {
public:
    struct Call {
        QString name;
        double ms;  // since the device was made
    };
    std::unique_ptr<platform::SoundDevice> real = platform::makeSystemSoundDevice();
    std::vector<Call> calls;
    std::vector<double> closes;  // ms since the device was made

    void open(const QString& fileName) override
    {
        real->open(fileName);
        m_open = fileName;
    }
    void play() override
    {
        calls.push_back({m_open, now()});
        real->play();
    }
    double now() const { return std::chrono::duration<double, std::milli>(Clock::now() - m_made).count(); }
    void close() override
    {
        closes.push_back(now());
        real->close();
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_made = Clock::now();
    QString m_open;
};

// A race screen on the real device in a folder of the default cues, its timer at a test's pace.
// The game's media player on a device that keeps the time of each call, working in the default cues'
// folder, where the game opens its cues by name; the folder is put back when it ends.
struct CuePlayer {
    QString previous = QDir::currentPath();
    bool inCueFolder = QDir::setCurrent(qEnvironmentVariable("GALLOPIX_CUES"));
    TimedDevice device;
    platform::MediaPlayer player{device};
    ~CuePlayer() { QDir::setCurrent(previous); }
};

struct Race {
    QTemporaryDir folder;
    QString previous = QDir::currentPath();
    TimedDevice sound;
    screens::Session session{sound, rules::fixedClock({12, 34, 56, 789})};
    std::unique_ptr<screens::TFrmRun> screen;

    explicit Race(const QStringList& cues = kCues)
    {
        for (const QString& cue : cues)
            QFile::copy(qEnvironmentVariable("GALLOPIX_CUES") + u'/' + cue, folder.filePath(cue));
        QDir::setCurrent(folder.path());
        screen = std::make_unique<screens::TFrmRun>(session);
        session.state.handicap = {20, 20, 20, 20, 20};
        screen->show();
    }
    ~Race()
    {
        screen.reset();
        QDir::setCurrent(previous);
    }

    QPushButton* button(const char* name) { return screen->findChild<QPushButton*>(QString::fromLatin1(name)); }
    platform::RaceTimer* timer() { return screen->findChild<platform::RaceTimer*>(QStringLiteral("Timer1")); }
    // How far the five horses have come, together.
    int field()
    {
        int sum = 0;
        for (int h = 1; h <= 5; ++h)
            sum += screen->findChild<QWidget*>(QStringLiteral("Image%1").arg(h))->x();
        return sum;
    }
    bool finished() { return button("BTClose")->isVisible(); }
};

Audio cueAudio(const QString& name)
{
    return soundtest::resampled(soundtest::readMono(QDir(qEnvironmentVariable("GALLOPIX_CUES")).filePath(name)),
                                PrivateServer::kRate);
}

long long samplesOf(double ms)
{
    return std::llround(ms * PrivateServer::kRate / 1000.0);
}

double cueMs(const QString& name)
{
    const Audio cue = cueAudio(name);
    return cue.seconds(static_cast<long long>(cue.samples.size())) * 1000.0;
}

// Whether the server listed no stream of the game in a query sent within `ms` from now.
bool gameStreamsGoneWithin(const PrivateServer& server, double ms)
{
    QElapsedTimer waited;
    waited.start();
    do {
        if (server.gameStreams() == 0)
            return true;
    } while (static_cast<double>(waited.elapsed()) <= ms);
    return false;
}

// Sleeps this thread until `ms` after `from` on the test device's clock (the client thread plays on).
void waitUntil(const TimedDevice& device, double ms)
{
    while (device.now() < ms)
        QTest::qWait(1);
}


// Checks a recording against the calls that made it: every cue there, in order, its onset where its
// call puts it within onTimeMs() of where the other cues' onsets put theirs, sounding at least 90% of
// its own length or until the next cue stops it. A cue stopped within 30 ms is never heard and is skipped.
void checkCues(const Audio& recording, const std::vector<TimedDevice::Call>& calls, const std::vector<double>& closes)
{
    QVERIFY(!calls.empty());
    const auto stretches = soundtest::soundStretches(recording, 50);
    QVERIFY2(!stretches.empty(), "the recording is silent");
    long long origin = -1, previousAt = -1;
    double previousMs = 0.0;
    std::vector<std::pair<QString, double>> offsets;  // of each onset from its call's place, in ms
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto stop = std::upper_bound(closes.begin(), closes.end(), calls[i].ms);
        const double nextMs = stop != closes.end() ? *stop - calls[i].ms : 1e9;
        if (nextMs < 30.0)
            continue;
        const Audio cue = cueAudio(calls[i].name);
        const long long opening = samplesOf(std::min(150.0, nextMs - 10.0 - (onPipeWire() ? stepMs() : 0.0)));
        const long long expected = origin < 0 ? stretches.front().first : origin + samplesOf(calls[i].ms - calls[0].ms);
        // Looked for from the cue before it rather than from the first: on PipeWire the first cue also
        // waits for its connection, and onsets stray by tens of ms, which add up over a race.
        const long long near = previousAt < 0 ? expected : previousAt + samplesOf(calls[i].ms - previousMs);
        const soundtest::Match match = soundtest::findCue(recording, cue, near - samplesOf(150), near + samplesOf(150), opening);
        const QString where = QStringLiteral("cue %1 (%2, called at %3 ms)").arg(i).arg(calls[i].name).arg(calls[i].ms - calls[0].ms);
        QVERIFY2(match.score > 0.6, qPrintable(where + QStringLiteral(" is not in the recording (best match %1)").arg(match.score)));
        if (origin < 0) {
            QVERIFY2(i == 0, "the first cue of the recording must be heard");
            origin = match.at;
        }
        previousAt = match.at;
        previousMs = calls[i].ms;
        offsets.push_back({where, recording.seconds(match.at - expected) * 1000.0});

        const long long own = soundtest::audibleLength(cue);
        const long long until = std::min(own, samplesOf(nextMs) - (match.at - expected));
        const long long sounded = soundtest::soundedLength(recording, cue, match.at, until);
        // The window is whole 10 ms steps: the last part step is not counted, and one more sink step is
        // allowed for the start, whose first few ms the monitor can miss while the sink makes room for
        // a new stream, or for the next cue's cut, which comes at a sink step.
        // A cue cut off starts late by as much as its onset strays, and is cut on time.
        const double slackMs = onPipeWire() && nextMs < cueMs(calls[i].name) ? onTimeMs() : stepMs();
        QVERIFY2(sounded >= (until - until % samplesOf(10)) * 9 / 10 - samplesOf(slackMs),
                 qPrintable(where + QStringLiteral(" sounds %1 ms of %2 ms").arg(recording.seconds(sounded) * 1000.0)
                                        .arg(recording.seconds(until) * 1000.0)));
    }
    // The places are taken from the first cue, which also waits for the connection: each onset is
    // checked against the onsets' median instead.
    std::vector<double> sorted;
    for (const auto& offset : offsets)
        sorted.push_back(offset.second);
    std::sort(sorted.begin(), sorted.end());
    const double middle = sorted[sorted.size() / 2];
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const auto& [where, offMs] = offsets[k];
        // The first cue also waits for the sound client's connection, which PipeWire's service (1.4) gives
        // as much as 120 ms late: that cue alone is allowed kConnectMs more there.
        const double allowedMs = onTimeMs() + (k == 0 && onPipeWire() ? kConnectMs : 0.0);
        QVERIFY2(std::abs(offMs - middle) <= allowedMs,
                 qPrintable(where + QStringLiteral(" starts %1 ms off its place").arg(offMs - middle)));
    }
}

// One test tone of the encodings table, written with libsndfile.
struct Encoding {
    const char* name;
    int subtype;
    int rate;
    int channels;
};

constexpr double kToneSeconds = 0.4;

bool writeTone(const QString& path, const Encoding& encoding, double frequency)
{
    SF_INFO info{};
    info.samplerate = encoding.rate;
    info.channels = encoding.channels;
    info.format = SF_FORMAT_WAV | encoding.subtype;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(std::llround(kToneSeconds * encoding.rate));
    std::vector<double> samples(static_cast<size_t>(frames * encoding.channels));
    const double fade = 0.003 * encoding.rate;
    for (sf_count_t f = 0; f < frames; ++f) {
        const double edge = std::min({1.0, static_cast<double>(f) / fade, static_cast<double>(frames - 1 - f) / fade});
        const double value = 0.5 * edge * std::sin(2.0 * M_PI * frequency * static_cast<double>(f) / encoding.rate);
        for (int c = 0; c < encoding.channels; ++c)
            samples[static_cast<size_t>(f * encoding.channels + c)] = value;
    }
    const bool whole = sf_writef_double(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && whole;
}

}  // namespace

class RealServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateServer> m_server;
    QString m_recording;
    QString m_keep = QDir::current().absoluteFilePath(QStringLiteral("sound-recordings/") + QString::fromLatin1(soundtest::serverName(soundtest::serverKind())));

    void startServer()
    {
        QString why;
        QVERIFY2(m_server->start(&why), qPrintable(why));
    }
    void record()
    {
        QString why;
        QVERIFY2(m_server->startRecording(m_recording, &why), qPrintable(why));
    }
    // The recording, kept as <build>/sound-recordings/<test>.wav to listen to.
    Audio recorded()
    {
        m_server->stopRecording();
        const QString kept = QStringLiteral("%1/%2.wav").arg(m_keep, QString::fromLatin1(QTest::currentTestFunction()));
        QFile::remove(kept);
        QFile::copy(m_recording, kept);
        return soundtest::readMono(m_recording);
    }

private slots:
    void initTestCase()
    {
        platform::installScreenFonts();
        QDir().mkpath(m_keep);
        m_server = std::make_unique<PrivateServer>();
        m_recording = m_server->folder() + QStringLiteral("/recording.wav");
        startServer();
    }
    void init() { platform::resetCueReports(); }
    void cleanupTestCase() { m_server.reset(); }

    void raceCuesSoundWholeInOrderAndOnTime();
    void everyEncodingPlaysAtItsOwnSpeed();
    void raceRunsOnUnderAFailingMoveReport();
    void serverGoneAndBackInMidRace();
    void raceUnderFullLoadSoundsEveryCueWhole();
    void noStreamOutlivesItsCue_data();
    void noStreamOutlivesItsCue();
    void teardownNeverWaitsOnTheServer_data();
    void teardownNeverWaitsOnTheServer();
    void streamCarriesTheGamesRoleAndIcon();
    void idleSinkSuspends();
};

// Rule: Go, the ticks and the win play happy, move ... move, victory through the server: each is
// heard, in order, where its call puts it, and sounds whole or until the next cue cuts it off.
void RealServerTest::raceCuesSoundWholeInOrderAndOnTime()
{
    fakes::RecordingDialogs boxes;
    Race race;
    race.timer()->setInterval(400);  // happy.wav is cut off by the first tick, move.wav sounds whole
    record();
    race.button("BTRun")->click();
    QTRY_VERIFY_WITH_TIMEOUT(race.finished(), 60000);
    // victory.wav plays out (its onset may stray from its call), and its stream leaves.
    waitUntil(race.sound, race.sound.calls.back().ms + cueMs(QStringLiteral("victory.wav")) + onTimeMs());
    QVERIFY2(gameStreamsGoneWithin(*m_server, kGoneMs), "a stream of the game stayed on the server after the race");
    QTest::qWait(500);
    const Audio recording = recorded();

    QVERIFY(boxes.errors.isEmpty());
    QVERIFY(race.sound.calls.size() >= 5);
    QCOMPARE(race.sound.calls.front().name, QStringLiteral("happy.wav"));
    QCOMPARE(race.sound.calls.back().name, QStringLiteral("victory.wav"));
    checkCues(recording, race.sound.calls, race.sound.closes);
}

// Rule: any WAV that libsndfile reads (8-bit unsigned, 16- and 24-bit, float, IMA ADPCM, mu-law; 8000 to
// 48000 Hz and beyond what the output takes; mono, stereo and more) sounds for its own length, within
// 5%, at its own pitch, within 2%.
void RealServerTest::everyEncodingPlaysAtItsOwnSpeed()
{
    const Encoding table[] = {
        {"8-bit unsigned, 8000 Hz, mono", SF_FORMAT_PCM_U8, 8000, 1},
        {"16-bit, 11025 Hz, stereo", SF_FORMAT_PCM_16, 11025, 2},
        {"24-bit, 22050 Hz, mono", SF_FORMAT_PCM_24, 22050, 1},
        {"32-bit float, 44100 Hz, stereo", SF_FORMAT_FLOAT, 44100, 2},
        {"IMA ADPCM, 48000 Hz, mono", SF_FORMAT_IMA_ADPCM, 48000, 1},
        {"mu-law, 8000 Hz, stereo", SF_FORMAT_ULAW, 8000, 2},
        {"IMA ADPCM, 11025 Hz, stereo", SF_FORMAT_IMA_ADPCM, 11025, 2},
        {"8-bit unsigned, 44100 Hz, stereo", SF_FORMAT_PCM_U8, 44100, 2},
        {"32-bit float, 22050 Hz, mono", SF_FORMAT_FLOAT, 22050, 1},
        {"24-bit, 48000 Hz, stereo", SF_FORMAT_PCM_24, 48000, 2},
        {"mu-law, 22050 Hz, mono", SF_FORMAT_ULAW, 22050, 1},
        {"16-bit, 8000 Hz, mono", SF_FORMAT_PCM_16, 8000, 1},
        {"16-bit, 768000 Hz, mono (above the server's highest rate)", SF_FORMAT_PCM_16, 768000, 1},
        {"16-bit, 44100 Hz, 8 channels", SF_FORMAT_PCM_16, 44100, 8},
    };
    const int count = static_cast<int>(std::size(table));
    auto frequency = [](int row) { return 500.0 + 97.0 * row; };  // below every file's highest, one per row

    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    for (int row = 0; row < count; ++row)
        QVERIFY2(writeTone(QStringLiteral("tone%1.wav").arg(row), table[row], frequency(row)), table[row].name);

    auto device = platform::makeSystemSoundDevice();
    platform::MediaPlayer player(*device);
    record();
    for (int row = 0; row < count; ++row) {
        platform::guarded([&] { platform::playCue(player, QStringLiteral("tone%1.wav").arg(row)); });
        QTest::qWait(700);
    }
    const Audio recording = recorded();

    const auto tones = soundtest::soundStretches(recording, 50);
    QCOMPARE(static_cast<int>(tones.size()), count);
    for (int row = 0; row < count; ++row) {
        const auto [from, to] = tones[static_cast<size_t>(row)];
        const double seconds = recording.seconds(to - from);
        const long long margin = (to - from) / 10;
        const double heard = soundtest::toneFrequency(recording, from + margin, to - margin);
        QVERIFY2(std::abs(seconds - kToneSeconds) <= 0.05 * kToneSeconds,
                 qPrintable(QStringLiteral("%1: sounds %2 s").arg(table[row].name).arg(seconds)));
        // Whole, against its file: a drop-out inside a tone would otherwise pass below for a lower pitch.
        const Audio tone = soundtest::resampled(soundtest::readMono(QStringLiteral("tone%1.wav").arg(row)), PrivateServer::kRate);
        long long gapAt = 0;
        const long long gap = soundtest::longestSilence(recording, tone, from, to - from, &gapAt);
        QVERIFY2(gap <= samplesOf(2.0), qPrintable(QStringLiteral("%1: a gap of %2 ms at %3 ms")
                                                       .arg(table[row].name)
                                                       .arg(recording.seconds(gap) * 1000.0)
                                                       .arg(recording.seconds(gapAt) * 1000.0)));
        QVERIFY2(std::abs(heard - frequency(row)) <= 0.02 * frequency(row),
                 qPrintable(QStringLiteral("%1: a %2 Hz tone sounds at %3 Hz").arg(table[row].name).arg(frequency(row)).arg(heard)));
    }
}

// Rule: when move.wav cannot be opened, its report shows after the tick that found it, and the race
// runs on under the report to its finish; happy.wav and victory.wav still sound.
void RealServerTest::raceRunsOnUnderAFailingMoveReport()
{
    fakes::RecordingDialogs boxes;
    Race race({"happy.wav", "victory.wav"});
    race.timer()->setInterval(100);
    int startedUnderBox = -1;
    bool finishedUnderBox = false;
    boxes.whileOpen = [&](const QString& text) {
        if (!text.contains(QStringLiteral("move.wav")))
            return;
        startedUnderBox = race.field();
        QElapsedTimer up;
        up.start();
        while (!race.finished() && up.elapsed() < 30000)
            QTest::qWait(10);
        finishedUnderBox = race.finished();
    };
    record();
    race.button("BTRun")->click();
    QTRY_VERIFY_WITH_TIMEOUT(race.finished(), 60000);
    QTest::qWait(2200);
    const Audio recording = recorded();

    QCOMPARE(boxes.errors.size(), 1);
    QVERIFY2(boxes.errors.front().contains(QStringLiteral("move.wav")), qPrintable(boxes.errors.front()));
    QVERIFY2(startedUnderBox >= 0, "the report was not shown");
    QVERIFY2(finishedUnderBox, "the race stood still under the report");
    QVERIFY(race.field() > startedUnderBox);
    QCOMPARE(race.sound.calls.front().name, QStringLiteral("happy.wav"));
    QCOMPARE(race.sound.calls.back().name, QStringLiteral("victory.wav"));
    checkCues(recording, race.sound.calls, race.sound.closes);
}

// Rule: a server killed in mid-race leaves the game silent, with no box and no wait; once a server is
// back, the next cues sound again and the race finishes.
void RealServerTest::serverGoneAndBackInMidRace()
{
    fakes::RecordingDialogs boxes;
    Race race;  // a race of six ticks
    race.button("BTRun")->click();
    race.timer()->setInterval(24 * 3600 * 1000);  // still running, but the test ticks by hand, at its own pace

    auto tick = [&] {
        QElapsedTimer took;
        took.start();
        platform::guarded([&] { race.screen->Timer1Timer(); });
        return took.elapsed();
    };
    tick();
    m_server->kill();
    const int before = race.field();
    for (int i = 0; i < 2; ++i) {
        QTest::qWait(200);
        QVERIFY2(tick() < 500, "a cue waited for the missing server");
    }
    QVERIFY2(race.field() > before, "the race stopped with the server");
    QVERIFY(!race.finished());

    startServer();
    record();
    const size_t afterRestart = race.sound.calls.size();
    for (int i = 0; i < 100 && !race.finished(); ++i) {
        tick();
        QTest::qWait(300);
    }
    QTest::qWait(2200);
    const Audio recording = recorded();

    QVERIFY(race.finished());
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join(u'\n')));
    const std::vector<TimedDevice::Call> calls(race.sound.calls.begin() + static_cast<long>(afterRestart),
                                               race.sound.calls.end());
    checkCues(recording, calls, race.sound.closes);
}

// Rule: with two busy loops holding both cores, a race at its own pace still sounds every cue whole,
// until its end or the next cue: every 2 ms of it as loud as in its file, so no gap longer than 2 ms.
void RealServerTest::raceUnderFullLoadSoundsEveryCueWhole()
{
    fakes::RecordingDialogs boxes;
    Race race;
    record();
    {
        const soundtest::FullLoad load;
        race.button("BTRun")->click();
        QTRY_VERIFY_WITH_TIMEOUT(race.finished(), 60000);
        waitUntil(race.sound, race.sound.calls.back().ms + cueMs(QStringLiteral("victory.wav")) + 300.0);
    }
    QTest::qWait(700);  // the recorder gets the last of it
    const Audio recording = recorded();

    const auto& calls = race.sound.calls;
    QVERIFY(calls.size() >= 5);
    QVERIFY(boxes.errors.isEmpty());
    // The first cue is looked for where the recording's first sound is, not anywhere: the fanfare climbs
    // through the jingle's notes, and its opening matched the jingle better than the jingle's own place.
    const auto stretches = soundtest::soundStretches(recording, 50);
    QVERIFY2(!stretches.empty(), "the recording is silent");
    long long origin = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
        const Audio cue = cueAudio(calls[i].name);
        const double untilNextMs = i + 1 < calls.size() ? calls[i + 1].ms - calls[i].ms : 1e9;
        if (untilNextMs < 150.0)
            continue;  // the win replaced the last move at once: too little of it sounds to measure
        const long long expected = origin < 0 ? stretches.front().first : origin + samplesOf(calls[i].ms - calls[0].ms);
        const soundtest::Match match =
            soundtest::findCue(recording, cue, expected - samplesOf(300), expected + samplesOf(300), samplesOf(100));
        const QString where = QStringLiteral("cue %1 (%2, called at %3 ms)").arg(i).arg(calls[i].name).arg(calls[i].ms - calls[0].ms);
        QVERIFY2(match.score > 0.6, qPrintable(where + QStringLiteral(" is not in the recording (best match %1)").arg(match.score)));
        if (origin < 0)
            origin = match.at;
        // Whole: its audible length, or up to 50 ms before the next cue may cut it off. PulseAudio's
        // sink rewrites a step it has already rendered when a stream starts or runs out, and its monitor,
        // which cannot take back what it gave, may miss that step (10 ms) at either end: left out there.
        const long long skip = m_server->kind() == soundtest::ServerKind::PulseAudio ? samplesOf(10.0) : 0;
        const long long length =
            std::min(soundtest::audibleLength(cue) - skip, samplesOf(untilNextMs - 50.0)) - skip;
        Audio rest = cue;
        rest.samples.erase(rest.samples.begin(), rest.samples.begin() + skip);
        long long gapAt = 0;
        const long long gap = soundtest::longestSilence(recording, rest, match.at + skip, length, &gapAt);
        gapAt += skip;
        QVERIFY2(gap <= samplesOf(2.0), qPrintable(where + QStringLiteral(" (at %4 s) has a gap of %1 ms at %2 ms of %3 ms")
                                                               .arg(recording.seconds(gap) * 1000.0)
                                                               .arg(recording.seconds(gapAt) * 1000.0)
                                                               .arg(recording.seconds(length) * 1000.0)
                                                               .arg(recording.seconds(match.at))));
    }
}

// Rule: a cue that plays out, one closed in mid-cue, and one replaced within 10 ms of its start all
// leave the server within 100 ms of their end; a replaced stream that the server is still creating too.
void RealServerTest::noStreamOutlivesItsCue_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("played out") << "played out";
    QTest::newRow("closed in mid-cue") << "closed";
    QTest::newRow("replaced within 10 ms") << "replaced";
}

void RealServerTest::noStreamOutlivesItsCue()
{
    QFETCH(QString, how);
    CuePlayer cues;
    QVERIFY(cues.inCueFolder);
    TimedDevice& device = cues.device;
    platform::MediaPlayer& player = cues.player;
    const double victoryMs = cueMs(QStringLiteral("victory.wav"));

    for (int round = 0; round < 3; ++round) {
        QVERIFY2(gameStreamsGoneWithin(*m_server, 5000.0), "streams of the game were on the server before the cue");
        if (how == QStringLiteral("played out")) {
            platform::playCue(player, QStringLiteral("move.wav"));
            waitUntil(device, device.calls.back().ms + cueMs(QStringLiteral("move.wav")) + onTimeMs());
        } else if (how == QStringLiteral("closed")) {
            platform::playCue(player, QStringLiteral("victory.wav"));
            waitUntil(device, device.calls.back().ms + 400.0);
            QVERIFY2(m_server->gameStreams() == 1, "the cue was not on the server in mid-cue");
            player.Close();
        } else {
            platform::playCue(player, QStringLiteral("move.wav"));
            waitUntil(device, device.calls.back().ms + 2.0 + 3.0 * round);  // while the server creates it
            platform::playCue(player, QStringLiteral("victory.wav"));
            QElapsedTimer replaced;
            replaced.start();
            while (m_server->gameStreams() > 1 && replaced.elapsed() < 50 + kGoneMs)
                QTest::qWait(5);
            QVERIFY2(m_server->gameStreams() <= 1, "the replaced stream stayed on the server");
            waitUntil(device, device.calls.back().ms + victoryMs + onTimeMs());
        }
        QVERIFY2(gameStreamsGoneWithin(*m_server, kGoneMs),
                 qPrintable(QStringLiteral("round %1: a stream of the game stayed on the server").arg(round)));
    }
}

// Rule: freeing the sound device, as the game does when it exits, takes under 0.5 s even while the
// server is stalled in mid-cue or was killed, and leaves nothing running.
void RealServerTest::teardownNeverWaitsOnTheServer_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("stalled") << false;
    QTest::newRow("killed") << true;
}

void RealServerTest::teardownNeverWaitsOnTheServer()
{
    QFETCH(bool, killed);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(qEnvironmentVariable("GALLOPIX_CUES")));
    auto restore = qScopeGuard([&] {
        QDir::setCurrent(previous);
        m_server->stall(false);
    });
    auto device = platform::makeSystemSoundDevice();
    device->open(QStringLiteral("victory.wav"));
    device->play();
    QTest::qWait(300);
    if (killed)
        m_server->kill();
    else
        m_server->stall(true);
    device->open(QStringLiteral("move.wav"));  // a new stream the server does not answer for
    device->play();
    QTest::qWait(50);
    QElapsedTimer took;
    took.start();
    device.reset();
    const qint64 ms = took.elapsed();
    QVERIFY2(ms < 500, qPrintable(QStringLiteral("the teardown took %1 ms").arg(ms)));
    if (killed)
        startServer();
    else
        m_server->stall(false);
    QVERIFY2(gameStreamsGoneWithin(*m_server, 2000.0), "a stream of the game outlived the device");
}

// Rule: a cue's stream, as the server lists it to the desktop's mixer, carries the media role "game",
// whose volume the server keeps apart from the system sounds' (role "event"), and the icon the package
// installs in the icon theme.
void RealServerTest::streamCarriesTheGamesRoleAndIcon()
{
    CuePlayer cues;
    QVERIFY(cues.inCueFolder);
    TimedDevice& device = cues.device;
    platform::MediaPlayer& player = cues.player;
    const double victoryMs = cueMs(QStringLiteral("victory.wav"));
    platform::playCue(player, QStringLiteral("victory.wav"));
    // The stream is listed only while its cue sounds: asked for until it shows, within the cue's length.
    QByteArray stream;
    while (stream.isEmpty() && device.now() < device.calls.back().ms + victoryMs) {
        for (const QByteArray& entry : m_server->pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).split('#'))
            if (entry.contains("application.name = \"Gallopix\""))
                stream = entry;
    }
    player.Close();
    QVERIFY2(!stream.isEmpty(), "the server listed no stream of the game while its cue sounded");
    QByteArray said;  // the stream's role and icon lines, for the report
    for (const QByteArray& line : stream.split('\n'))
        if (line.contains("media.role") || line.contains("icon"))
            said += line.trimmed() + "; ";
    QVERIFY2(stream.contains("media.role = \"game\""), said.constData());
    QVERIFY2(stream.contains("application.icon_name = \"gallopix\""), said.constData());
}

// Rule: with the game idle after its cues, the server lists none of its streams and the sink suspends,
// as with no game at all. (Last: it stops the reader that keeps the sink running.)
void RealServerTest::idleSinkSuspends()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(qEnvironmentVariable("GALLOPIX_CUES")));
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    TimedDevice device;  // kept, with its last cue open, as on the betting screen
    platform::MediaPlayer player(device);
    // A race's ending: the last move is replaced by the win while its stream is being created.
    for (int round = 0; round < 3; ++round) {
        platform::playCue(player, QStringLiteral("move.wav"));
        waitUntil(device, device.calls.back().ms + 5.0);
        platform::playCue(player, QStringLiteral("victory.wav"));
        QTest::qWait(static_cast<int>(cueMs(QStringLiteral("victory.wav"))) + 200);
    }
    m_server->stopKeeper();
    QVERIFY2(gameStreamsGoneWithin(*m_server, kGoneMs), "a stream of the game stayed on the server");
    QString state;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 12000 && (state = m_server->sinkState()) != QStringLiteral("SUSPENDED"))
        QTest::qWait(200);
    QVERIFY2(state == QStringLiteral("SUSPENDED"), qPrintable(QStringLiteral("the idle sink is %1").arg(state)));
}

int main(int argc, char** argv)
{
    const QString missing = soundtest::missingTool();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s is not installed (scripts/setup.sh installs it)\n", qPrintable(missing));
        return std::getenv("CI") ? 1 : 77;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::fprintf(stderr, "sound server: %s\n", soundtest::serverName(soundtest::serverKind()));
    platform::Application app(argv[0]);
    RealServerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_real_server.moc"
