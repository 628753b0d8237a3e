// The real Windows sound device (the multimedia command interface) with an output to play into: errors in
// the system's own words, Play that returns while the cue sounds, Close that stops it, and a new cue that
// cuts off the one still sounding. What it plays is recorded from the output's monitor (Windows' default
// recording device here) and told apart by pitch.
#include "ToneFiles.h"
#include "platform/Errors.h"
#include "platform/Sound.h"

#include <QElapsedTimer>
#include <QtTest>

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Records from the default recording device into memory, from start() until it is destroyed.
class Recorder {
public:
    static constexpr int kBufferFrames = tones::kRate / 50;  // 20 ms a buffer

    Recorder()
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = tones::kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = tones::kRate * 2;
        m_opened = waveInOpen(&m_in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
        if (m_opened != MMSYSERR_NOERROR)
            return;
        for (std::size_t i = 0; i < m_headers.size(); ++i) {
            m_buffers[i].resize(kBufferFrames);
            m_headers[i].lpData = reinterpret_cast<LPSTR>(m_buffers[i].data());
            m_headers[i].dwBufferLength = kBufferFrames * 2;
            waveInPrepareHeader(m_in, &m_headers[i], sizeof(WAVEHDR));
            waveInAddBuffer(m_in, &m_headers[i], sizeof(WAVEHDR));
        }
        waveInStart(m_in);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder()
    {
        if (m_opened != MMSYSERR_NOERROR)
            return;
        waveInReset(m_in);
        for (WAVEHDR& header : m_headers)
            waveInUnprepareHeader(m_in, &header, sizeof(WAVEHDR));
        waveInClose(m_in);
    }

    MMRESULT opened() const { return m_opened; }
    std::size_t recorded() const { return m_samples.size(); }

    // Takes what has been recorded so far and gives the buffers back to the device.
    void collect()
    {
        for (std::size_t i = 0; i < m_headers.size(); ++i) {
            WAVEHDR& header = m_headers[(m_next + i) % m_headers.size()];
            if (!(header.dwFlags & WHDR_DONE))
                break;
            const auto* samples = reinterpret_cast<const qint16*>(header.lpData);
            m_samples.insert(m_samples.end(), samples, samples + header.dwBytesRecorded / 2);
            header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            waveInAddBuffer(m_in, &header, sizeof(WAVEHDR));
            ++m_done;
        }
        m_next = m_done % m_headers.size();
    }

    // The strength of a pitch in the last 100 ms recorded, as the amplitude of its sine.
    double strength(double hertz) const
    {
        constexpr std::size_t kWindow = tones::kRate / 10;
        if (m_samples.size() < kWindow)
            return 0;
        double re = 0, im = 0;
        const std::size_t from = m_samples.size() - kWindow;
        for (std::size_t i = 0; i < kWindow; ++i) {
            const double angle = 2.0 * std::numbers::pi * hertz * static_cast<double>(i) / tones::kRate;
            re += m_samples[from + i] * std::cos(angle);
            im += m_samples[from + i] * std::sin(angle);
        }
        return 2.0 * std::hypot(re, im) / kWindow;
    }

private:
    HWAVEIN m_in = nullptr;
    MMRESULT m_opened = MMSYSERR_ERROR;
    std::array<WAVEHDR, 50> m_headers{};  // a second of buffers
    std::array<std::vector<qint16>, 50> m_buffers;
    std::size_t m_next = 0, m_done = 0;
    std::vector<qint16> m_samples;
};

constexpr double kLow = 440.0, kHigh = 1000.0;
constexpr double kHeard = 2000.0;  // the tones are written at 16000; the output may scale them
constexpr double kQuiet = 300.0;

// Records until the last 100 ms recorded hold the one pitch and not the other, for at most three seconds.
bool hears(Recorder& recorder, double pitch, double other)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        QTest::qWait(20);
        recorder.collect();
        if (recorder.strength(pitch) > kHeard && recorder.strength(other) < kQuiet) {
            qInfo("heard %g Hz at %.0f, %g Hz at %.0f", pitch, recorder.strength(pitch), other, recorder.strength(other));
            return true;
        }
    }
    qWarning("last heard: %g Hz at %.0f, %g Hz at %.0f", pitch, recorder.strength(pitch), other, recorder.strength(other));
    return false;
}

// Records until the last 100 ms recorded hold neither tone, for at most three seconds.
bool silent(Recorder& recorder)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        QTest::qWait(20);
        recorder.collect();
        if (recorder.recorded() >= tones::kRate / 10 && recorder.strength(kLow) < kQuiet &&
            recorder.strength(kHigh) < kQuiet)
            return true;
    }
    qWarning("last heard: %g Hz at %.0f, %g Hz at %.0f", kLow, recorder.strength(kLow), kHigh, recorder.strength(kHigh));
    return false;
}

QString openError(platform::SoundDevice& device, const QString& name)
{
    try {
        device.open(name);
    } catch (const platform::EMCIDeviceError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

}  // namespace

class MciSoundTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(waveOutGetNumDevs() > 0, "Wine has a sound output (the run's own sound server)");
    }
    void init() { platform::resetCueReports(); }

    void openErrorsAreTheSystemsOwn_data();
    void openErrorsAreTheSystemsOwn();
    void bareNameIsFoundInTheCurrentFolderOnly();
    void playReturnsWhileTheCueSoundsAndCloseStopsIt();
    void aNewCueCutsOffTheOld();
};

// Rule: Open of a file that cannot be a cue throws EMCIDeviceError naming it, in the system's own words.
void MciSoundTest::openErrorsAreTheSystemsOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QString notPlayable = QStringLiteral("The specified file cannot be played on the specified MCI device. "
                                               "The file may be corrupt, or not in the correct format.");
    QTest::newRow("missing") << "missing.wav" << QByteArray()
                             << "Cannot find the specified file. Make sure the path and filename are correct.";
    QTest::newRow("text") << "text.wav" << QByteArray("move.wav is a horse's step\n") << notPlayable;
    QTest::newRow("empty") << "empty.wav" << QByteArray("") << notPlayable;
}

void MciSoundTest::openErrorsAreTheSystemsOwn()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    tones::CurrentFolder folder;
    if (!bytes.isNull())
        QVERIFY(tones::write(name, bytes));
    QVERIFY(tones::write(QStringLiteral("tone.wav"), tones::wav(kLow, 0.2)));
    auto device = platform::makeSystemSoundDevice();
    device->open(QStringLiteral("tone.wav"));  // a sound opens: the fault is the file's
    QCOMPARE(openError(*device, name), QStringLiteral("Cannot open the sound \"%1\": %2").arg(name, why));
    device->play();  // nothing open after the failure: nothing sounds, nothing breaks
    device->close();
}

// Rule: a bare name is looked up in the current folder, never beside the program or in the system's folders
// (where Windows' own search for a file to open would look first).
void MciSoundTest::bareNameIsFoundInTheCurrentFolderOnly()
{
    const QString name = QStringLiteral("windows_test_mci_sound_beside.wav");
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    QVERIFY(tones::write(beside, tones::wav(kLow, 0.2)));
    const auto removeBeside = qScopeGuard([&] { QFile::remove(beside); });
    tones::CurrentFolder folder;
    auto device = platform::makeSystemSoundDevice();
    QCOMPARE(openError(*device, name),
             QStringLiteral("Cannot open the sound \"%1\": Cannot find the specified file. Make sure the path and "
                            "filename are correct.").arg(name));
    QVERIFY(tones::write(name, tones::wav(kLow, 0.2)));
    QCOMPARE(openError(*device, name), QString());
    device->close();
}

// Rule: Play returns at once and the cue sounds on after it; Close stops it.
void MciSoundTest::playReturnsWhileTheCueSoundsAndCloseStopsIt()
{
    tones::CurrentFolder folder;
    QVERIFY(tones::write(QStringLiteral("long.wav"), tones::wav(kLow, 4.0)));
    Recorder recorder;
    QCOMPARE(recorder.opened(), MMRESULT{MMSYSERR_NOERROR});
    QVERIFY2(silent(recorder), "silence before the cue");

    auto device = platform::makeSystemSoundDevice();
    device->open(QStringLiteral("long.wav"));
    QElapsedTimer played;
    played.start();
    device->play();
    const qint64 returnedAfter = played.elapsed();
    qInfo("Play of a 4 s cue returned after %lld ms", returnedAfter);
    QVERIFY2(returnedAfter < 2000, "Play returns long before the cue has ended");
    QVERIFY2(hears(recorder, kLow, kHigh), "the cue sounds after Play has returned");
    QVERIFY(played.elapsed() < 3500);  // heard while it still had time to run

    device->close();
    QVERIFY2(silent(recorder), "Close stops the cue");
    QVERIFY(played.elapsed() < 3800);  // before the cue would have ended by itself
}

// Rule: each cue is Close, Open, Play: the new cue cuts off the one still sounding.
void MciSoundTest::aNewCueCutsOffTheOld()
{
    tones::CurrentFolder folder;
    QVERIFY(tones::write(QStringLiteral("low.wav"), tones::wav(kLow, 4.0)));
    QVERIFY(tones::write(QStringLiteral("high.wav"), tones::wav(kHigh, 4.0)));
    Recorder recorder;
    QCOMPARE(recorder.opened(), MMRESULT{MMSYSERR_NOERROR});

    auto device = platform::makeSystemSoundDevice();
    platform::MediaPlayer player(*device);
    QElapsedTimer played;
    played.start();
    platform::playCue(player, QStringLiteral("low.wav"));
    QVERIFY2(hears(recorder, kLow, kHigh), "the first cue sounds");
    platform::playCue(player, QStringLiteral("high.wav"));
    QVERIFY2(hears(recorder, kHigh, kLow), "the second cue sounds alone");
    QVERIFY(played.elapsed() < 3500);  // the first would still be sounding
}

QTEST_MAIN(MciSoundTest)
#include "test_mci_sound.moc"
