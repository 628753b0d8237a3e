// Cues through Qt Multimedia, where the desktop has no PulseAudio client library: Open decodes the cue,
// Play gives it to a new audio sink, which reads it from memory.
#include "platform/Sound.h"

#ifndef GALLOPIX_PULSE

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>

#include <cstdint>

namespace platform {

namespace {

// Qt reads the cue from a buffer as the device asks for it, from the event loop, which the game
// keeps turning: a handler never waits on the sound and a message box's loop feeds it too.
class QtSound final : public SoundDevice {
public:
    ~QtSound() override { stop(); }

    void open(const QString& fileName) override
    {
        close();
        m_open = std::make_shared<const DecodedSound>(decodeWav(fileName));
    }

    void play() override
    {
        stop();
        std::shared_ptr<const DecodedSound> sound = m_open;
        if (!sound || sound->samples.empty() || !QCoreApplication::instance())
            return;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            reportSoundLost("no audio output device");
            return;
        }
        if (sound->sampleRate > device.maximumSampleRate() || sound->channels > device.maximumChannelCount())
            sound = std::make_shared<const DecodedSound>(
                fitToOutput(*sound, device.maximumSampleRate(), device.maximumChannelCount()));
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Int16);
        format.setChannelCount(sound->channels);
        format.setSampleRate(sound->sampleRate);
        m_cue = std::move(sound);
        m_buffer = new QBuffer(QCoreApplication::instance());
        m_buffer->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(m_cue->samples.data()),
                                                  static_cast<qsizetype>(m_cue->samples.size() * sizeof(std::int16_t))));
        m_buffer->open(QIODevice::ReadOnly);
        // Children of the application, so that whichever of it and this output goes first takes them along.
        m_sink = new QAudioSink(device, format, QCoreApplication::instance());
        m_sink->start(m_buffer);
        if (m_sink->error() == QAudio::OpenError)
            reportSoundLost("the audio output cannot be opened");
        else
            reportSoundBack();
    }

    void close() override
    {
        stop();
        m_open.reset();
    }

private:
    void stop()
    {
        if (m_sink)
            m_sink->stop();
        delete m_sink.data();
        delete m_buffer.data();
        m_cue.reset();
    }

    std::shared_ptr<const DecodedSound> m_open; // the open cue
    std::shared_ptr<const DecodedSound> m_cue;  // what m_buffer reads, not copied
    QPointer<QBuffer> m_buffer;
    QPointer<QAudioSink> m_sink;
};

}  // namespace

std::unique_ptr<SoundDevice> makeSystemSoundDevice()
{
    return std::make_unique<QtSound>();
}

}  // namespace platform

#endif  // GALLOPIX_PULSE
