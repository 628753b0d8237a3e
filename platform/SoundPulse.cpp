// Cues through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service): one stream a
// cue, fed whole from the client library's own thread, so no handler and no event loop keeps it waiting.
#include "platform/SoundOutput.h"

#ifdef GALLOPIX_PULSE

#include <pulse/pulseaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// How far ahead of the sink a cue is kept. The server plays a new stream within about this time, and
// runs its sink at least this often while a cue sounds, whatever latency the sink had before.
constexpr pa_usec_t kLeadTime = 20 * PA_USEC_PER_MSEC;
// How much of the cue is handed over at a time, at least: a busy machine may leave the client
// thread waiting far longer than the lead time, and the server plays on from what it holds.
constexpr pa_usec_t kHandOver = PA_USEC_PER_SEC;

pa_proplist* cueProperties()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Gallopix");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "gallopix");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    return properties;
}

// The GUI thread never takes the client library's lock, which its thread may hold for as long as it
// likes (a dying connection can keep it busy): it leaves the wanted cue in a mailbox of its own, under
// a lock held only to copy a pointer, and wakes the client thread through a pipe. Every member from
// m_loop on is used by the client thread alone, once it runs.
class PulseClient {
public:
    PulseClient()
    {
        m_loop = pa_threaded_mainloop_new();
        if (m_loop && ::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) == 0) {
            // Set up before the thread starts, so no lock is needed; named before it starts, as naming
            // it later would rename the calling thread instead.
            pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
            m_wakeEvent = api->io_new(api, m_wake[0], PA_IO_EVENT_INPUT, &PulseClient::woken, this);
            pa_threaded_mainloop_set_name(m_loop, "gallopix-sound");
            if (m_wakeEvent && pa_threaded_mainloop_start(m_loop) >= 0)
                return;
        }
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        closePipe();
        reportSoundLost("the sound client cannot start");
    }

    ~PulseClient()
    {
        if (m_loop) {
            pa_threaded_mainloop_stop(m_loop);
            pa_threaded_mainloop_free(m_loop);
        }
        closePipe();
    }

    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Asks the client thread to close its stream and connection; false if it has not done so within
    // two seconds (a broken connection can hold it up), and then this object must be left alive.
    bool close()
    {
        if (!m_loop)
            return true;
        std::unique_lock lock(m_mailLock);
        m_quit = true;
        wake();
        return m_closed.wait_for(lock, std::chrono::seconds(2), [this] { return m_quitDone; });
    }

    // Leaves a cue (or none, for silence) for the client thread, replacing what it has not taken yet.
    void post(std::shared_ptr<const DecodedSound> sound)
    {
        if (!m_loop)
            return;
        const std::lock_guard lock(m_mailLock);
        m_mail = std::move(sound);
        ++m_mailNumber;
        wake();
    }

private:
    void closePipe()
    {
        for (int& end : m_wake) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }

    void wake() const
    {
        const char byte = 1;
        // A full pipe already holds a wake-up: nothing is lost when the write is refused.
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
    }

    static void woken(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self)
    {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        static_cast<PulseClient*>(self)->takeMail();
    }

    void takeMail()
    {
        std::shared_ptr<const DecodedSound> sound;
        {
            const std::lock_guard lock(m_mailLock);
            if (m_quit) {
                dropStream();
                dropContext();
                m_quitDone = true;
                m_closed.notify_all();
                return;
            }
            if (m_mailNumber == m_taken)
                return;
            m_taken = m_mailNumber;
            sound = std::move(m_mail);
        }
        play(std::move(sound));
    }

    void play(std::shared_ptr<const DecodedSound> sound)
    {
        dropStream();
        m_cue.reset();
        if (!sound || sound->samples.empty())
            return;
        if (sound->sampleRate > static_cast<int>(PA_RATE_MAX) || sound->channels > static_cast<int>(PA_CHANNELS_MAX))
            sound = std::make_shared<const DecodedSound>(
                fitToOutput(*sound, static_cast<int>(PA_RATE_MAX), static_cast<int>(PA_CHANNELS_MAX)));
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
        pa_context_set_state_callback(m_context, &PulseClient::contextChanged, this);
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
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(sound.sampleRate),
                                          static_cast<std::uint8_t>(sound.channels)};
        pa_channel_map channels;
        pa_channel_map_init_extend(&channels, sampleFormat.channels, PA_CHANNEL_MAP_WAVEEX);
        pa_proplist* properties = cueProperties();
        m_stream = pa_stream_new_with_proplist(m_context, "cue", &sampleFormat, &channels, properties);
        pa_proplist_free(properties);
        if (!m_stream) {
            m_cue.reset();
            return;
        }
        m_frameBytes = pa_frame_size(&sampleFormat);
        m_handOverBytes = pa_usec_to_bytes(kHandOver, &sampleFormat);
        m_written = 0;
        pa_stream_set_write_callback(m_stream, &PulseClient::wantsData, this);
        pa_buffer_attr buffer;
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kLeadTime, &sampleFormat));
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
            if (pa_operation* drain = pa_stream_drain(m_stream, &PulseClient::playedOut, this))
                pa_operation_unref(drain);
        }
    }

    static void wantsData(pa_stream* stream, std::size_t bytes, void* self)
    {
        auto* output = static_cast<PulseClient*>(self);
        if (stream == output->m_stream)
            output->feed(bytes);
    }

    static void playedOut(pa_stream* stream, int, void* self)
    {
        auto* output = static_cast<PulseClient*>(self);
        if (stream != output->m_stream)
            return;  // a cue cut off before its end
        output->dropStream();
        output->m_cue.reset();
    }

    static void contextChanged(pa_context* context, void* self)
    {
        auto* output = static_cast<PulseClient*>(self);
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

    std::mutex m_mailLock;                    // guards the mailbox, m_quit and m_quitDone
    std::condition_variable m_closed;         // m_quitDone was set
    std::shared_ptr<const DecodedSound> m_mail; // the cue wanted now; none for silence
    std::uint64_t m_mailNumber = 0;           // counts the posts
    bool m_quit = false;                      // the output is being destroyed
    bool m_quitDone = false;                  // the client thread has closed everything
    int m_wake[2] = {-1, -1};                 // a pipe: a byte written wakes the client thread

    pa_threaded_mainloop* m_loop = nullptr;
    pa_io_event* m_wakeEvent = nullptr;
    std::uint64_t m_taken = 0;                // the last post taken
    pa_context* m_context = nullptr;          // the connection to the server, or none
    pa_stream* m_stream = nullptr;            // the cue now sounding, or none
    std::shared_ptr<const DecodedSound> m_cue; // the cue sounding or waiting for the connection
    std::size_t m_written = 0;                // bytes of m_cue handed to m_stream
    std::size_t m_frameBytes = 1;             // bytes of one frame of m_cue
    std::size_t m_handOverBytes = 0;          // bytes of kHandOver of m_cue
};

// The cue output over one client; a client that cannot be closed is left to its thread, not freed.
class PulseOutput final : public CueOutput {
public:
    PulseOutput() : m_client(new PulseClient) {}
    ~PulseOutput() override
    {
        if (m_client->close())
            delete m_client;
    }
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    void start(std::shared_ptr<const DecodedSound> sound) override { m_client->post(std::move(sound)); }
    void stop() override { m_client->post(nullptr); }

private:
    PulseClient* m_client;
};

}  // namespace

std::unique_ptr<CueOutput> makeCueOutput()
{
    return std::make_unique<PulseOutput>();
}

}  // namespace platform

#endif  // GALLOPIX_PULSE
