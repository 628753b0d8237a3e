// Sound cues: libsndfile decodes, Qt Multimedia plays, and a cue that cannot be opened is reported once.
#include "platform/Sound.h"

#include "platform/Errors.h"
#include "platform/Guard.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSet>

#include <sndfile.h>

#include <cstdio>
#include <limits>

namespace platform {

namespace {

// Longest cue accepted: enough for any jingle, small enough that sizes never overflow.
constexpr sf_count_t kMaxSamples = sf_count_t{1} << 26;  // 64 Mi samples, 128 MiB decoded
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;

[[noreturn]] void fail(const QString& fileName, const QString& why)
{
    const QString reason = why.trimmed().isEmpty() ? QStringLiteral("Unknown error code") : why;
    throw EMCIDeviceError(QStringLiteral("Cannot open the sound \"%1\": %2").arg(fileName, reason).toStdString());
}

QString libraryError(SNDFILE* file)
{
    const QString text = QString::fromLocal8Bit(sf_strerror(file));
    // libsndfile says "No Error." when it has nothing to tell.
    return text.startsWith(QStringLiteral("No Error"), Qt::CaseInsensitive) ? QString() : text;
}

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

bool isWav(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

// libsndfile quietly shortens a data chunk that the file cannot hold, and only its log tells:
// "data : 17640 (should be 17040)".
bool dataCutShort(SNDFILE* file)
{
    char log[4096] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log - 1);
    for (const QByteArray& line : QByteArray(log).split('\n')) {
        if (line.trimmed().startsWith("data") && line.contains("should be"))
            return true;
    }
    return false;
}

}  // namespace

DecodedSound decodeWav(const QString& fileName)
{
    const QString path = QDir::current().absoluteFilePath(fileName);
    const QFileInfo info(path);
    if (info.isDir())
        fail(fileName, QStringLiteral("it is a folder, not a sound file."));
    // A pipe or a device would make the open wait for a writer or read for ever.
    if (info.exists() && !info.isFile())
        fail(fileName, QStringLiteral("it is not a plain file (a pipe or a device), not a sound file."));

    SF_INFO format{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &format));
    if (!file)
        fail(fileName, libraryError(nullptr));
    if (!isWav(format.format))
        fail(fileName, QStringLiteral("it is not a WAV sound file."));
    if (format.channels < 1 || format.channels > kMaxChannels || format.samplerate < 1 ||
        format.samplerate > kMaxSampleRate || format.frames < 0)
        fail(fileName, QStringLiteral("its sound format is not supported."));
    if (dataCutShort(file.get()))
        fail(fileName, QStringLiteral("the file is cut short: it holds less sound than its header says."));
    if (format.frames > kMaxSamples / format.channels)
        fail(fileName, QStringLiteral("the sound is too long."));

    DecodedSound sound;
    sound.channels = format.channels;
    sound.sampleRate = format.samplerate;
    sound.samples.resize(static_cast<size_t>(format.frames) * static_cast<size_t>(format.channels));
    const sf_count_t read = format.frames > 0 ? sf_readf_short(file.get(), sound.samples.data(), format.frames) : 0;
    if (read != format.frames) {
        const QString why = libraryError(file.get());
        fail(fileName, why.isEmpty() ? QStringLiteral("the file is cut short: %1 of %2 frames.").arg(read).arg(format.frames)
                                     : why);
    }
    return sound;
}

namespace {

// Cues through Qt Multimedia. Nothing of the audio system is touched before the first Play.
class SystemSoundDevice : public SoundDevice {
public:
    ~SystemSoundDevice() override
    {
        close();
        delete m_sink.data();
    }

    void open(const QString& fileName) override
    {
        close();
        m_sound = decodeWav(fileName);
        m_loaded = true;
    }

    void play() override
    {
        if (!m_loaded || !outputAvailable())
            return;
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Int16);
        format.setChannelCount(m_sound.channels);
        format.setSampleRate(m_sound.sampleRate);
        stopSink();
        if (!m_sink || m_sink->format() != format) {
            delete m_sink.data();
            // A child of the application, so that whichever of the two goes first takes the sink with it.
            m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, QCoreApplication::instance());
        }
        m_pcm = QByteArray::fromRawData(reinterpret_cast<const char*>(m_sound.samples.data()),
                                        static_cast<qsizetype>(m_sound.samples.size() * sizeof(std::int16_t)));
        m_buffer.setData(m_pcm);
        m_buffer.open(QIODevice::ReadOnly);
        m_sink->start(&m_buffer);
        if (m_sink->error() == QAudio::OpenError)
            noOutput();
    }

    void close() override
    {
        stopSink();
        m_loaded = false;
        m_sound = DecodedSound{};
    }

private:
    void stopSink()
    {
        if (m_sink)
            m_sink->stop();
        m_buffer.close();
        m_buffer.setData(QByteArray());
        m_pcm.clear();
    }

    static bool& silent()
    {
        static bool noDevice = false;  // one report per run
        return noDevice;
    }

    static void noOutput()
    {
        if (!silent())
            std::fprintf(stderr, "gallopix: no audio output device; the sound cues play silently\n");
        silent() = true;
    }

    bool outputAvailable()
    {
        if (silent() || !QCoreApplication::instance())
            return false;
        if (!m_checked) {
            m_checked = true;
            if (QMediaDevices::defaultAudioOutput().isNull())
                noOutput();
        }
        return !silent();
    }

    DecodedSound m_sound;       // the open cue
    bool m_loaded = false;
    bool m_checked = false;     // whether the output device was looked for
    QPointer<QAudioSink> m_sink;
    QByteArray m_pcm;           // m_sound's samples, not copied
    QBuffer m_buffer;           // what the sink reads
};

QSet<QString>& reportedCues()
{
    static QSet<QString> names;
    return names;
}

}  // namespace

std::unique_ptr<SoundDevice> makeSystemSoundDevice()
{
    return std::make_unique<SystemSoundDevice>();
}

MediaPlayer::~MediaPlayer()
{
    Close();
}

void MediaPlayer::Close()
{
    if (!m_open)
        return;
    m_device.close();
    m_open = false;
}

void MediaPlayer::Open()
{
    Close();
    m_device.open(m_fileName);
    m_open = true;
}

void MediaPlayer::Play()
{
    if (m_open)
        m_device.play();
}

void playCue(MediaPlayer& player, const QString& name)
{
    player.Close();
    player.setFileName(name);
    try {
        player.Open();
    } catch (const EMCIDeviceError& error) {
        // The handler goes on as if the cue had sounded; the file is tried afresh next time.
        if (!reportedCues().contains(name)) {
            reportedCues().insert(name);
            reportAfterHandler(QString::fromStdString(error.what()));
        }
        return;
    }
    player.Play();
}

void resetCueReports()
{
    reportedCues().clear();
}

}  // namespace platform
