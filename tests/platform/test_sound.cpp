// Sound cues: the four steps in order, a cue that cannot be opened reported once per file after its
// handler while the handler goes on, clear texts for every bad file, and the default cues.
#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "platform/Errors.h"
#include "platform/Guard.h"
#include "platform/RaceTimer.h"
#include "platform/Sound.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>
#if defined(__unix__)
#include <unistd.h>
#endif

#include <cmath>
#include <vector>

namespace {

// Writes a one-channel 16-bit file of the given major format with a rising ramp of samples.
bool writeSound(const QString& path, int major, int frames)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = major | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<short> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<short>(i % 1000);
    const bool ok = sf_write_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A WAV header with its format chunk and no data chunk.
QByteArray headerOnly()
{
    return "RIFF" + le32(4 + 24) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) +
           le16(2) + le16(16);
}

// A temporary folder made current; the previous folder is current again before this one goes, for Windows
// removes no folder that is a program's current one.
struct CurrentTemporaryFolder {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    bool made = dir.isValid() && QDir::setCurrent(dir.path());
    ~CurrentTemporaryFolder() { QDir::setCurrent(previous); }
};

// Runs a guarded handler that ticks like the race: counts how deep ticks nest.
struct Ticker {
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
};

}  // namespace

class SoundTest : public QObject {
    Q_OBJECT

    QString m_startFolder;

private slots:
    void initTestCase() { m_startFolder = QDir::currentPath(); }
    void init() { platform::resetCueReports(); }
    void cleanup() { QDir::setCurrent(m_startFolder); }

    void cueStepsInOrder();
    void failedCueIsReportedOnceAfterItsHandler();
    void badFilesGiveClearErrors_data();
    void badFilesGiveClearErrors();
    void bareNameIsFoundInTheCurrentFolderAfresh();
    void defaultCuesReadBack_data();
    void defaultCuesReadBack();
    void everyEncodingDecodesToFullScale_data();
    void everyEncodingDecodesToFullScale();
    void fitToOutputKeepsLengthAndPitch_data();
    void fitToOutputKeepsLengthAndPitch();
};

// Rule: each cue is Close, FileName, Open, Play on the player; Close does nothing with none open, and
// freeing the player closes the open cue.
void SoundTest::cueStepsInOrder()
{
    fakes::RecordingSound sound;
    {
        platform::MediaPlayer player(sound);
        player.Play();  // nothing open: nothing to play
        player.Close();
        platform::playCue(player, "happy.wav");
        platform::playCue(player, "move.wav");
        QCOMPARE(player.fileName(), QStringLiteral("move.wav"));
        QVERIFY(player.isOpen());
    }
    QCOMPARE(sound.events, (QStringList{"open happy.wav", "play", "close", "open move.wav", "play", "close"}));
}

// Rule: a cue that cannot be opened is reported once per file name, from the event loop after the
// handler that played it, which goes on as if it had sounded; the timer keeps ticking under the report;
// ticks never nest; a file put in place later plays.
void SoundTest::failedCueIsReportedOnceAfterItsHandler()
{
    fakes::RecordingDialogs boxes;
    fakes::RecordingSound sound;
    sound.failing = {"move.wav", "victory.wav"};
    platform::MediaPlayer player(sound);
    platform::RaceTimer timer(5);
    Ticker ticker;
    QStringList log;
    platform::on(&timer, &platform::RaceTimer::timeout, &timer, [&] {
        ticker.deepest = std::max(ticker.deepest, ++ticker.depth);
        platform::playCue(player, "move.wav");
        ++ticker.ticks;
        if (ticker.ticks == 2)
            platform::playCue(player, "victory.wav");
        log << QStringLiteral("tick %1 done").arg(ticker.ticks);
        --ticker.depth;
    });
    QList<int> ticksUnderBox;
    boxes.whileOpen = [&](const QString& text) {
        log << "box: " + text;
        // The box stays up until three more ticks have run under it, or a second at most.
        const int before = ticker.ticks;
        QElapsedTimer up;
        up.start();
        while (ticker.ticks < before + 3 && up.elapsed() < 1000)
            QTest::qWait(5);
        ticksUnderBox << ticker.ticks - before;
    };
    timer.setEnabled(true);
    QTRY_VERIFY(ticker.ticks >= 10);
    timer.setEnabled(false);

    QCOMPARE(boxes.errors, (QStringList{"move.wav: cannot open", "victory.wav: cannot open"}));
    QCOMPARE(log.mid(0, 2), (QStringList{"tick 1 done", "box: move.wav: cannot open"}));
    QVERIFY(log.indexOf("box: victory.wav: cannot open") > log.indexOf("tick 2 done"));
    QCOMPARE(ticksUnderBox.size(), 2);
    for (int ticks : ticksUnderBox)
        QVERIFY2(ticks >= 3, "the timer stood still while the report was up");
    QCOMPARE(ticker.deepest, 1);
    QVERIFY(sound.played().isEmpty());

    sound.failing.clear();  // the file is there now
    timer.setEnabled(true);
    QTRY_VERIFY(sound.played().contains("move.wav"));
    timer.setEnabled(false);
    QCOMPARE(boxes.errors.size(), 2);
}

// Rule: every file that cannot be a cue fails Open with EMCIDeviceError naming the file and saying why: the
// decoder (the real device's on Linux, the fakes' everywhere) in libsndfile's words or ours, the real device
// on Windows in the system's own words. Windows' multimedia interface plays a file cut short as far as it
// goes (its expected text is empty: no error).
void SoundTest::badFilesGiveClearErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("windowsWhy");
    const QString notPlayable = QStringLiteral("cannot be played on the specified MCI device");
#if defined(_WIN32)
    const QString noSuchFile = QStringLiteral("File not found");
#else
    const QString noSuchFile = QStringLiteral("No such file or directory");
#endif
    QTest::newRow("missing") << "missing.wav" << noSuchFile << "Cannot find the specified file";
    QTest::newRow("empty") << "empty.wav" << "Format not recognised" << notPlayable;
    QTest::newRow("text") << "text.wav" << "Format not recognised" << notPlayable;
    QTest::newRow("header only") << "header.wav" << "No 'data' chunk" << notPlayable;
    QTest::newRow("truncated") << "truncated.wav" << "cut short" << QString();
    QTest::newRow("another format") << "aiff.wav" << "not a WAV" << notPlayable;
    QTest::newRow("folder") << "folder.wav" << "folder" << "folder";
#if defined(__unix__)
    if (geteuid() != 0)  // the superuser reads every file
        QTest::newRow("unreadable") << "locked.wav" << "Permission denied" << QString();
#endif
}

void SoundTest::badFilesGiveClearErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    QFETCH(QString, windowsWhy);
    const CurrentTemporaryFolder folder;
    QVERIFY(folder.made);
    QVERIFY(writeBytes("empty.wav", {}));
    QVERIFY(writeBytes("text.wav", "move.wav is a horse's step\n"));
    QVERIFY(writeBytes("header.wav", headerOnly()));
    QVERIFY(writeSound("whole.wav", SF_FORMAT_WAV, 1000));
    QFile whole("whole.wav");
    QVERIFY(whole.copy("truncated.wav"));
    QVERIFY(QFile("truncated.wav").resize(whole.size() - 600));
    QVERIFY(writeSound("aiff.wav", SF_FORMAT_AIFF, 100));
    QVERIFY(QDir().mkdir("folder.wav"));
#if defined(__unix__)
    QVERIFY(writeSound("locked.wav", SF_FORMAT_WAV, 100));
    QVERIFY(QFile::setPermissions("locked.wav", {}));
#endif
    const QString start = "Cannot open the sound \"" + name + "\": ";

    QString decoded;
    try {
        platform::decodeWav(name);
    } catch (const platform::EMCIDeviceError& e) {
        decoded = QString::fromStdString(e.what());
    }
    QVERIFY2(decoded.startsWith(start) && decoded.contains(why), qPrintable(decoded));

    auto device = platform::makeSystemSoundDevice();
    device->open("whole.wav");  // the fixture itself is sound
    QString text;
    try {
        device->open(name);
    } catch (const platform::EMCIDeviceError& e) {
        text = QString::fromStdString(e.what());
    }
#if defined(_WIN32)
    if (windowsWhy.isEmpty())
        QVERIFY2(text.isEmpty(), qPrintable(text));
    else
        QVERIFY2(text.startsWith(start) && text.contains(windowsWhy), qPrintable(text));
#else
    Q_UNUSED(windowsWhy);
    QCOMPARE(text, decoded);  // the device is the decoder here
#endif
    device->play();  // nothing open after the failure: nothing sounds, nothing breaks
    device->close();
}

// Rule: a bare name is looked up in the current folder at every Open, whole; playing without an audio
// output device is silent and returns.
void SoundTest::bareNameIsFoundInTheCurrentFolderAfresh()
{
    const CurrentTemporaryFolder folder;
    QVERIFY(folder.made);
    auto device = platform::makeSystemSoundDevice();
    QVERIFY_THROWS_EXCEPTION(platform::EMCIDeviceError, device->open("late.wav"));
    QVERIFY(writeSound("late.wav", SF_FORMAT_WAV, 1234));
    device->open("late.wav");
    device->play();
    device->play();
    device->close();

    const platform::DecodedSound decoded = platform::decodeWav("late.wav");
    QCOMPARE(decoded.channels, 1);
    QCOMPARE(decoded.sampleRate, 8000);
    QCOMPARE(decoded.samples.size(), size_t{1234});
    QCOMPARE(decoded.samples[999], short{999});
}

// Rule: the build makes the three default cues as 16-bit PCM WAV files of fitting lengths, audible and
// unclipped, ending quietly.
void SoundTest::defaultCuesReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    QTest::newRow("happy") << "happy.wav" << 0.3 << 0.8;
    QTest::newRow("move") << "move.wav" << 0.1 << 0.3;  // well under a tick of 800 ms
    QTest::newRow("victory") << "victory.wav" << 1.0 << 2.0;
}

void SoundTest::defaultCuesReadBack()
{
    QFETCH(QString, name);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    const QString folder = qEnvironmentVariable("GALLOPIX_CUES");
    QVERIFY2(!folder.isEmpty(), "GALLOPIX_CUES names the folder of the generated cues");
    const QString path = QDir(folder).filePath(name);

    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY2(file, sf_strerror(nullptr));
    QCOMPARE(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    QCOMPARE(read, info.frames);

    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));
    int peak = 0;
    for (short s : samples)
        peak = std::max(peak, std::abs(int{s}));
    QVERIFY2(peak > 8000 && peak < 32767, qPrintable(QString::number(peak)));
    QVERIFY(std::abs(int{samples.back()}) < 200);

    // The device the program uses opens it too.
    QVERIFY(QDir::setCurrent(folder));
    auto device = platform::makeSystemSoundDevice();
    device->open(name);
    device->play();
    device->close();
}

// Rule: every sample encoding libsndfile reads decodes to 16-bit samples at the file's own rate and
// loudness: a half-scale tone peaks near 16384 whatever its encoding (floating point included).
void SoundTest::everyEncodingDecodesToFullScale_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("8-bit unsigned") << int{SF_FORMAT_PCM_U8} << 8000 << 1;
    QTest::newRow("24-bit") << int{SF_FORMAT_PCM_24} << 22050 << 2;
    QTest::newRow("32-bit float") << int{SF_FORMAT_FLOAT} << 44100 << 2;
    QTest::newRow("64-bit float") << int{SF_FORMAT_DOUBLE} << 48000 << 1;
    QTest::newRow("IMA ADPCM") << int{SF_FORMAT_IMA_ADPCM} << 11025 << 1;
    QTest::newRow("mu-law") << int{SF_FORMAT_ULAW} << 8000 << 2;
}

void SoundTest::everyEncodingDecodesToFullScale()
{
    QFETCH(int, encoding);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const CurrentTemporaryFolder folder;
    QVERIFY(folder.made);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | encoding;
    SNDFILE* file = sf_open("tone.wav", SFM_WRITE, &info);
    QVERIFY2(file, sf_strerror(nullptr));
    std::vector<double> samples(static_cast<size_t>(rate / 10 * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i / static_cast<size_t>(channels)) / rate);
    sf_writef_double(file, samples.data(), rate / 10);
    QCOMPARE(sf_close(file), 0);

    const platform::DecodedSound sound = platform::decodeWav("tone.wav");
    QCOMPARE(sound.sampleRate, rate);
    QCOMPARE(sound.channels, channels);
    QVERIFY(sound.samples.size() >= samples.size() * 95 / 100);
    int peak = 0;
    for (std::int16_t s : sound.samples)
        peak = std::max(peak, std::abs(int{s}));
    QVERIFY2(peak > 15000 && peak < 18000, qPrintable(QString::number(peak)));
}

// Rule: a sound whose rate or channel count the output cannot take is converted to one it can, with
// its length in seconds, its pitch and its loudness kept; one it can take is left as it is.
void SoundTest::fitToOutputKeepsLengthAndPitch_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("highestRate");
    QTest::addColumn<int>("mostChannels");
    QTest::addColumn<int>("fittedRate");
    QTest::addColumn<int>("fittedChannels");
    QTest::newRow("taken as it is") << 44100 << 2 << 384000 << 32 << 44100 << 2;
    QTest::newRow("rate too high") << 768000 << 1 << 384000 << 32 << 48000 << 1;
    QTest::newRow("rate above a low highest") << 48000 << 1 << 44100 << 2 << 44100 << 1;
    QTest::newRow("too many channels") << 22050 << 6 << 48000 << 2 << 22050 << 2;
    QTest::newRow("stereo to mono") << 8000 << 2 << 48000 << 1 << 8000 << 1;
}

void SoundTest::fitToOutputKeepsLengthAndPitch()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, highestRate);
    QFETCH(int, mostChannels);
    QFETCH(int, fittedRate);
    QFETCH(int, fittedChannels);
    constexpr double kTone = 440.0;
    platform::DecodedSound sound;
    sound.sampleRate = rate;
    sound.channels = channels;
    const int frames = rate / 2;  // half a second
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            sound.samples.push_back(static_cast<std::int16_t>(16000.0 * std::sin(2.0 * M_PI * kTone * f / rate)));

    const platform::DecodedSound fitted = platform::fitToOutput(sound, highestRate, mostChannels);
    QCOMPARE(fitted.sampleRate, fittedRate);
    QCOMPARE(fitted.channels, fittedChannels);
    const auto fittedFrames = static_cast<int>(fitted.samples.size()) / fitted.channels;
    QVERIFY(std::abs(fittedFrames - fittedRate / 2) <= 1);
    // The pitch: rising zero crossings of the first channel over the half second.
    int crossings = 0, peak = 0;
    for (int f = 1; f < fittedFrames; ++f) {
        const int before = fitted.samples[static_cast<size_t>((f - 1) * fitted.channels)];
        const int now = fitted.samples[static_cast<size_t>(f * fitted.channels)];
        crossings += before < 0 && now >= 0;
        peak = std::max(peak, std::abs(now));
    }
    QVERIFY2(std::abs(crossings - kTone / 2) <= 1, qPrintable(QString::number(crossings)));
    QVERIFY2(peak > 15000, qPrintable(QString::number(peak)));
}

QTEST_MAIN(SoundTest)
#include "test_sound.moc"
