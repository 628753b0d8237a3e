// Cues in a browser, through the Web Audio API. Open fetches the file of that bare name from the page's own
// folder on the server (the game's current folder there) and decodes it whole, as on Linux; Play starts it
// at once and returns; Close stops it. A new cue cuts off the one still sounding. The browser lets sound
// start only after the player's first key or click, and the game's first cue comes after that.
#include "platform/Sound.h"
#include "platform/WebPage.h"

#include <QDir>

#include <emscripten.h>

namespace platform {

namespace {

// The open cue is one buffer on the page; the one sounding is one source, stopped by the next.
// clang-format off
EM_JS(void, cue_load, (const std::int16_t* samples, int frames, int channels, int rate), {
    if (!Module.gallopixAudio)
        Module.gallopixAudio = new AudioContext();
    const context = Module.gallopixAudio;
    const buffer = context.createBuffer(channels, frames, rate);
    const first = samples >> 1;
    for (let channel = 0; channel < channels; ++channel) {
        const data = buffer.getChannelData(channel);
        for (let i = 0; i < frames; ++i)
            data[i] = HEAP16[first + i * channels + channel] / 32768;
    }
    Module.gallopixCue = buffer;
});

EM_JS(void, cue_play, (), {
    const context = Module.gallopixAudio;
    if (!context || !Module.gallopixCue)
        return;
    if (context.state === 'suspended')
        context.resume();
    if (Module.gallopixSounding) {
        try { Module.gallopixSounding.stop(); } catch (error) {}
    }
    const source = context.createBufferSource();
    source.buffer = Module.gallopixCue;
    source.connect(context.destination);
    source.start();
    Module.gallopixSounding = source;
});

EM_JS(void, cue_close, (), {
    if (Module.gallopixSounding) {
        try { Module.gallopixSounding.stop(); } catch (error) {}
        Module.gallopixSounding = null;
    }
    Module.gallopixCue = null;
});
// clang-format on

// Web Audio takes any rate from 8000 to 96000 frames a second, and up to 32 channels.
constexpr int kHighestRate = 96000;
constexpr int kMostChannels = 32;

class WebAudioSound final : public SoundDevice {
public:
    WebAudioSound() = default;
    WebAudioSound(const WebAudioSound&) = delete;
    WebAudioSound& operator=(const WebAudioSound&) = delete;
    ~WebAudioSound() override { close(); }

    void open(const QString& fileName) override
    {
        close();
        const QString why = web::fetchBesidePage(fileName, QDir::current().absoluteFilePath(fileName));
        if (!why.isEmpty())
            cannotOpen(fileName, why);
        const DecodedSound sound = fitToOutput(decodeWav(fileName), kHighestRate, kMostChannels);
        const int frames = sound.channels > 0 ? int(sound.samples.size() / std::size_t(sound.channels)) : 0;
        if (frames == 0)
            cannotOpen(fileName, {});
        cue_load(sound.samples.data(), frames, sound.channels, sound.sampleRate);
        m_open = true;
    }

    void play() override
    {
        if (m_open)
            cue_play();
    }

    void close() override
    {
        if (m_open)
            cue_close();
        m_open = false;
    }

private:
    bool m_open = false;
};

}  // namespace

std::unique_ptr<SoundDevice> makeSystemSoundDevice()
{
    return std::make_unique<WebAudioSound>();
}

}  // namespace platform
