// Cues through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service): one stream a
// cue, fed whole from the client library's own thread, so no handler and no event loop keeps it waiting.
#include "platform/SoundOutput.h"

#ifdef GALLOPIX_PULSE

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

// How far ahead of the sink a cue is kept. The server plays a new stream within about this time, and
// runs its sink at least this often while a cue sounds, whatever latency the sink had before.
constexpr pa_usec_t kLeadTime = 20 * PA_USEC_PER_MSEC;
// How much of the cue is handed over at a time, at least: a busy machine may leave the client
// thread waiting far longer than the lead time, and the server plays on from what it holds.
constexpr pa_usec_t kHandOver = PA_USEC_PER_SEC;

class MainLoopLock {
public:
    explicit MainLoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~MainLoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    MainLoopLock(const MainLoopLock&) = delete;
    MainLoopLock& operator=(const MainLoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

pa_proplist* cueProperties()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Gallopix");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "gallopix");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    return properties;
}

// Every member below is used only with the main loop's lock held: by the GUI thread through
// MainLoopLock, or by the client thread, which holds it while it runs a callback.
class PulseOutput final : public CueOutput {
public:
    PulseOutput()
    {
        m_loop = pa_threaded_mainloop_new();
        if (m_loop) {
            // Named before it starts: naming it later would rename the calling thread instead.
            pa_threaded_mainloop_set_name(m_loop, "gallopix-sound");
            if (pa_threaded_mainloop_start(m_loop) >= 0)
                return;
        }
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        reportSoundLost("the sound client cannot start");
    }

    ~PulseOutput() override
    {
        if (!m_loop)
            return;
        {
            MainLoopLock lock(m_loop);
            dropStream();
            dropContext();
        }
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void start(std::shared_ptr<const DecodedSound> sound) override
    {
        if (!m_loop)
            return;
        MainLoopLock lock(m_loop);
        dropStream();
        m_cue.reset();
        if (!sound || sound->samples.empty())
            return;
        if (sound->sampleRate > static_cast<int>(PA_RATE_MAX) || sound->channels > static_cast<int>(PA_CHANNELS_MAX))
            sound = std::make_shared<const DecodedSound>(fitToOutput(*sound, static_cast<int>(PA_RATE_MAX), static_cast<int>(PA_CHANNELS_MAX)));
        m_cue = std::move(sound);
        // A server that went away, or never answered, is asked again at every cue: it may be back.
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            connect();
        if (!m_context) {
            m_cue.reset();
            return;
        }
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
            openStream();
        // Otherwise the cue starts as soon as the connection is ready.
    }

    void stop() override
    {
        if (!m_loop)
            return;
        MainLoopLock lock(m_loop);
        dropStream();
        m_cue.reset();
    }

private:
    void connect()
    {
        dropContext();
        pa_proplist* properties = cueProperties();
        m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Gallopix", properties);
        pa_proplist_free(properties);
        if (!m_context) {
            reportSoundLost("the sound client cannot start");
            return;
        }
        pa_context_set_state_callback(m_context, &PulseOutput::contextChanged, this);
        // Never starts a server of its own: a desktop without one stays silent.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            reportSoundLost(pa_strerror(pa_context_errno(m_context)));
            dropContext();
        }
    }

    void dropContext()
    {
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    void openStream()
    {
        const DecodedSound& sound = *m_cue;
        const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(sound.sampleRate),
                                  static_cast<std::uint8_t>(sound.channels)};
        pa_channel_map channels;
        pa_channel_map_init_extend(&channels, spec.channels, PA_CHANNEL_MAP_WAVEEX);
        pa_proplist* properties = cueProperties();
        m_stream = pa_stream_new_with_proplist(m_context, "cue", &spec, &channels, properties);
        pa_proplist_free(properties);
        if (!m_stream) {
            m_cue.reset();
            return;
        }
        m_frameBytes = pa_frame_size(&spec);
        m_handOverBytes = pa_usec_to_bytes(kHandOver, &spec);
        m_written = 0;
        pa_stream_set_write_callback(m_stream, &PulseOutput::wantsData, this);
        pa_buffer_attr buffer;
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kLeadTime, &spec));
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
            dropStream();
            m_cue.reset();
        }
    }

    void dropStream()
    {
        if (!m_stream)
            return;
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        // Disconnecting drops what the server still holds of the cue: the sound stops at once.
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    // The server asks for `bytes` more: hand it the next part of the cue, a second of it at least; after
    // the last part, let the stream play out and then close it, so no idle stream keeps the device awake.
    void feed(std::size_t bytes)
    {
        if (!m_stream || !m_cue)
            return;
        const auto* data = reinterpret_cast<const char*>(m_cue->samples.data());
        const std::size_t total = m_cue->samples.size() * sizeof(std::int16_t);
        if (m_written >= total)
            return;
        std::size_t part = std::min(std::max(bytes, m_handOverBytes), total - m_written);
        part -= part % m_frameBytes;
        if (part > 0 && pa_stream_write(m_stream, data + m_written, part, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            m_written += part;
        if (m_written >= total) {
            if (pa_operation* drain = pa_stream_drain(m_stream, &PulseOutput::playedOut, this))
                pa_operation_unref(drain);
        }
    }

    static void wantsData(pa_stream* stream, std::size_t bytes, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream == output->m_stream)
            output->feed(bytes);
    }

    static void playedOut(pa_stream* stream, int, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        if (stream != output->m_stream)
            return;  // a cue cut off before its end
        output->dropStream();
        output->m_cue.reset();
    }

    static void contextChanged(pa_context* context, void* self)
    {
        auto* output = static_cast<PulseOutput*>(self);
        if (context != output->m_context)
            return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            reportSoundBack();
            if (output->m_cue && !output->m_stream)
                output->openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The server is gone: the cue is lost; the next cue asks for a new connection.
            reportSoundLost(pa_strerror(pa_context_errno(context)));
            output->dropStream();
            output->m_cue.reset();
            break;
        default:
            break;
        }
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;          // the connection to the server, or none
    pa_stream* m_stream = nullptr;            // the cue now sounding, or none
    std::shared_ptr<const DecodedSound> m_cue; // the cue sounding or waiting for the connection
    std::size_t m_written = 0;                // bytes of m_cue handed to m_stream
    std::size_t m_frameBytes = 1;             // bytes of one frame of m_cue
    std::size_t m_handOverBytes = 0;          // bytes of kHandOver of m_cue
};

}  // namespace

std::unique_ptr<CueOutput> makeCueOutput()
{
    return std::make_unique<PulseOutput>();
}

}  // namespace platform

#endif  // GALLOPIX_PULSE
