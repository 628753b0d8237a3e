// Cues through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service): Open decodes
// the cue, Play leaves it in a mailbox for the client library's thread, which hands the whole cue to the
// server in one stream and takes the stream off the server once the cue has played out or is cut off.
#include "platform/Sound.h"

#ifdef GALLOPIX_PULSE

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

// How far ahead of the sink a cue asks to be kept. The server wakes about this often while a cue
// sounds and starts a new cue within a few of its steps. 20 ms made PipeWire run its sink in 5 ms
// steps, which a loaded machine missed (gaps of 5 to 26 ms); 100 ms holds under two busy cores on
// both servers and still starts a cue within about 30 ms (see tools/bench/cue_latency.cpp).
constexpr pa_usec_t kLeadTime = 100 * PA_USEC_PER_MSEC;
// The most of a cue handed to the server at once. Every cue of the game is far smaller, so each is
// handed over whole at the stream's first request and never waits on a refill; a longer file goes in
// parts of this size, well under the server's buffer of 4 MiB a stream.
constexpr std::size_t kMostAtOnce = std::size_t{2} << 20;

// What the desktop's mixer shows of the game and keeps its volume under. The role "game" gives the
// game a volume of its own: the server keeps volumes by role, and desktops set the one of role "event"
// as their system sounds' volume, so a game of role "event" would be muted with the system's beeps.
// The icon is the one the package installs in the icon theme.
pa_proplist* cueProperties()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Gallopix");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "gallopix");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "gallopix");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    return properties;
}

// The hand-over from the GUI thread to the client thread: the cue wanted now (none for silence), and
// a pipe whose byte wakes the client thread. The lock guards the cue alone and is never held while
// anything else runs, so the GUI thread never waits on the client library or the server.
class Mailbox {
public:
    Mailbox() { m_ok = ::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) == 0; }
    ~Mailbox()
    {
        for (int end : m_pipe)
            if (end >= 0)
                ::close(end);
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    bool ok() const { return m_ok; }
    int wakeUpEnd() const { return m_pipe[0]; }

    // GUI thread: replaces whatever the client thread has not taken yet.
    void post(std::shared_ptr<const DecodedSound> cue)
    {
        {
            const std::lock_guard lock(m_lock);
            m_cue = std::move(cue);
            m_posted = true;
        }
        const char byte = 1;
        // A full pipe already holds a wake-up: nothing is lost when the write is refused.
        [[maybe_unused]] const auto written = ::write(m_pipe[1], &byte, 1);
    }

    // Client thread: empties the pipe; true, with the cue, when something was posted since the last take.
    bool take(std::shared_ptr<const DecodedSound>* cue)
    {
        char bytes[64];
        while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
        }
        const std::lock_guard lock(m_lock);
        if (!m_posted)
            return false;
        m_posted = false;
        *cue = std::move(m_cue);
        return true;
    }

private:
    std::mutex m_lock;
    std::shared_ptr<const DecodedSound> m_cue;  // guarded by m_lock
    bool m_posted = false;                      // guarded by m_lock
    int m_pipe[2] = {-1, -1};
    bool m_ok = false;
};

// The connection to the server and the stream of the cue now sounding. Used by the client thread alone
// while it runs, and by the destroying thread once it has stopped.
class CueStreams {
public:
    explicit CueStreams(pa_mainloop_api* api) : m_api(api) {}
    ~CueStreams()
    {
        cutOff();
        for (pa_stream* stream : m_leaving) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);  // still being created: closing the connection takes it off the server
        }
        dropContext();
    }
    CueStreams(const CueStreams&) = delete;
    CueStreams& operator=(const CueStreams&) = delete;

    // Cuts off the cue sounding and starts `cue` (none: silence).
    void play(std::shared_ptr<const DecodedSound> cue)
    {
        cutOff();
        if (!cue || cue->samples.empty())
            return;
        if (cue->sampleRate > static_cast<int>(PA_RATE_MAX) || cue->channels > static_cast<int>(PA_CHANNELS_MAX))
            cue = std::make_shared<const DecodedSound>(
                fitToOutput(*cue, static_cast<int>(PA_RATE_MAX), static_cast<int>(PA_CHANNELS_MAX)));
        m_cue = std::move(cue);
        // A server that went away, or never answered, is asked again at every cue: it may be back.
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            connect();
        if (!m_context)
            m_cue.reset();
        else if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
            openStream();
        // Otherwise the cue starts as soon as the connection is ready.
    }

private:
    void connect()
    {
        dropContext();
        pa_proplist* properties = cueProperties();
        m_context = pa_context_new_with_proplist(m_api, "Gallopix", properties);
        pa_proplist_free(properties);
        if (!m_context) {
            reportSoundLost("the sound client cannot start");
            return;
        }
        pa_context_set_state_callback(m_context, &CueStreams::contextChanged, this);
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
        const DecodedSound& cue = *m_cue;
        const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(cue.sampleRate),
                                    static_cast<std::uint8_t>(cue.channels)};
        pa_channel_map channels;
        pa_channel_map_init_extend(&channels, format.channels, PA_CHANNEL_MAP_WAVEEX);
        pa_proplist* properties = cueProperties();
        pa_stream* stream = pa_stream_new_with_proplist(m_context, "cue", &format, &channels, properties);
        pa_proplist_free(properties);
        if (!stream) {
            m_cue.reset();
            return;
        }
        m_frameBytes = pa_frame_size(&format);
        m_written = 0;
        pa_stream_set_state_callback(stream, &CueStreams::streamChanged, this);
        pa_stream_set_write_callback(stream, &CueStreams::wantsData, this);
        const auto lead = static_cast<std::uint32_t>(pa_usec_to_bytes(kLeadTime, &format));
        const std::size_t total = cue.samples.size() * sizeof(std::int16_t);
        pa_buffer_attr buffer;
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = lead;
        // A cue shorter than the lead starts once it is all there, not when the lead is filled.
        buffer.prebuf = static_cast<std::uint32_t>(std::min<std::size_t>(lead, total - total % m_frameBytes));
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
            m_cue.reset();
            return;
        }
        m_stream = stream;
    }

    // Takes the cue's stream off the server, which silences it at once, and forgets the cue.
    void cutOff()
    {
        if (m_soundingOut) {
            m_api->time_free(m_soundingOut);
            m_soundingOut = nullptr;
        }
        leave(m_stream);
        m_stream = nullptr;
        m_cue.reset();
    }

    // Takes a stream off the server, which silences it at once. The library refuses to disconnect a
    // stream the server is still creating; such a stream waits in m_leaving and goes as soon as the
    // server has made it (or has failed to).
    void leave(pa_stream* stream)
    {
        if (!stream)
            return;
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
            m_leaving.push_back(stream);
            return;
        }
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    // The server asks for `bytes` more: hand it the rest of the cue, or kMostAtOnce of it; after the last
    // part, let the stream play out and then take it off the server, so that the sink can go idle.
    void feed(std::size_t bytes)
    {
        const auto* data = reinterpret_cast<const char*>(m_cue->samples.data());
        const std::size_t total = m_cue->samples.size() * sizeof(std::int16_t);
        if (m_written >= total)
            return;
        std::size_t part = std::min(std::max(bytes, kMostAtOnce), total - m_written);
        part -= part % m_frameBytes;
        if (part > 0 && pa_stream_write(m_stream, data + m_written, part, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            m_written += part;
        if (m_written + m_frameBytes > total) {
            m_written = total;
            if (pa_operation* drain = pa_stream_drain(m_stream, &CueStreams::playedOut, this))
                pa_operation_unref(drain);
        }
    }

    static void wantsData(pa_stream* stream, std::size_t bytes, void* self)
    {
        auto* streams = static_cast<CueStreams*>(self);
        if (stream == streams->m_stream && streams->m_cue)
            streams->feed(bytes);
    }

    // The server has taken the last of the cue into the sink, which has yet to sound what it holds: a
    // stream taken off now would lose that much of its end. Asks how long that is and waits for it.
    static void playedOut(pa_stream* stream, int, void* self)
    {
        auto* streams = static_cast<CueStreams*>(self);
        if (stream != streams->m_stream)
            return;  // a cue already cut off
        if (pa_operation* asked = pa_stream_update_timing_info(stream, &CueStreams::sinkHolds, self))
            pa_operation_unref(asked);
        else
            streams->cutOff();
    }

    static void sinkHolds(pa_stream* stream, int known, void* self)
    {
        auto* streams = static_cast<CueStreams*>(self);
        if (stream != streams->m_stream)
            return;
        pa_usec_t still = 0;
        int negative = 0;
        if (!known || pa_stream_get_latency(stream, &still, &negative) < 0 || negative)
            still = 0;
        still = std::min(still, 2 * kLeadTime) + 30 * PA_USEC_PER_MSEC;  // and a margin for a late sink
        streams->m_soundingOut =
            pa_context_rttime_new(streams->m_context, pa_rtclock_now() + still, &CueStreams::soundedOut, self);
        if (!streams->m_soundingOut)
            streams->cutOff();
    }

    static void soundedOut(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
    {
        auto* streams = static_cast<CueStreams*>(self);
        api->time_free(event);
        streams->m_soundingOut = nullptr;
        streams->cutOff();
    }

    static void streamChanged(pa_stream* stream, void* self)
    {
        auto* streams = static_cast<CueStreams*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_CREATING || state == PA_STREAM_UNCONNECTED)
            return;
        const auto leaving = std::find(streams->m_leaving.begin(), streams->m_leaving.end(), stream);
        if (leaving != streams->m_leaving.end()) {
            streams->m_leaving.erase(leaving);
            streams->leave(stream);  // now ready (disconnected at once), or already gone
        } else if (stream == streams->m_stream && state != PA_STREAM_READY) {
            streams->cutOff();  // the server dropped the cue
        }
    }

    static void contextChanged(pa_context* context, void* self)
    {
        auto* streams = static_cast<CueStreams*>(self);
        if (context != streams->m_context)
            return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            reportSoundBack();
            if (streams->m_cue && !streams->m_stream)
                streams->openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The server is gone, and its streams with it; the next cue asks for a new connection.
            reportSoundLost(pa_strerror(pa_context_errno(context)));
            streams->cutOff();
            break;
        default:
            break;
        }
    }

    pa_mainloop_api* m_api;
    pa_context* m_context = nullptr;            // the connection to the server, or none
    pa_stream* m_stream = nullptr;              // the cue now sounding, or none
    std::vector<pa_stream*> m_leaving;          // cut off while the server was still creating them
    std::shared_ptr<const DecodedSound> m_cue;  // the cue of m_stream, or waiting for the connection
    std::size_t m_written = 0;                  // bytes of m_cue handed to m_stream
    std::size_t m_frameBytes = 1;               // bytes of one frame of m_cue
    pa_time_event* m_soundingOut = nullptr;     // set while the sink sounds the end of m_cue
};

struct LoopDeleter {
    void operator()(pa_threaded_mainloop* loop) const { pa_threaded_mainloop_free(loop); }
};

// The real device. The client thread starts at the first Play, so nothing of the sound system runs
// before a cue is played.
class PulseSound final : public SoundDevice {
public:
    PulseSound() = default;
    PulseSound(const PulseSound&) = delete;
    PulseSound& operator=(const PulseSound&) = delete;

    // Stops the client thread, which never blocks on the server, and only then closes the streams and
    // the connection from this thread: a stalled or vanished server cannot hold the game's exit.
    ~PulseSound() override
    {
        if (m_running)
            pa_threaded_mainloop_stop(m_loop.get());
        m_streams.reset();
        // m_loop goes next, taking the wake-up watch with it; m_mailbox last.
    }

    void open(const QString& fileName) override
    {
        close();
        m_cue = std::make_shared<const DecodedSound>(decodeWav(fileName));
    }

    void play() override
    {
        if (!m_cue || !startClient())
            return;
        m_mailbox.post(m_cue);
    }

    void close() override
    {
        if (m_running && m_cue)
            m_mailbox.post(nullptr);
        m_cue.reset();
    }

private:
    bool startClient()
    {
        if (m_running || m_failed)
            return m_running;
        m_loop.reset(pa_threaded_mainloop_new());
        if (m_loop && m_mailbox.ok()) {
            // Set up before the thread runs, so no lock is needed; named before it starts, as naming
            // it later would rename the calling thread instead.
            pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop.get());
            m_streams = std::make_unique<CueStreams>(api);
            pa_threaded_mainloop_set_name(m_loop.get(), "gallopix-sound");
            if (api->io_new(api, m_mailbox.wakeUpEnd(), PA_IO_EVENT_INPUT, &PulseSound::woken, this) &&
                pa_threaded_mainloop_start(m_loop.get()) >= 0) {
                m_running = true;
                return true;
            }
        }
        m_failed = true;
        reportSoundLost("the sound client cannot start");
        return false;
    }

    static void woken(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self)
    {
        auto* sound = static_cast<PulseSound*>(self);
        std::shared_ptr<const DecodedSound> cue;
        if (sound->m_mailbox.take(&cue))
            sound->m_streams->play(std::move(cue));
    }

    Mailbox m_mailbox;                                          // GUI thread to client thread
    std::unique_ptr<pa_threaded_mainloop, LoopDeleter> m_loop;  // the client thread
    std::unique_ptr<CueStreams> m_streams;                      // the client thread's connection
    std::shared_ptr<const DecodedSound> m_cue;                  // the open cue (GUI thread)
    bool m_running = false;                                     // the client thread runs
    bool m_failed = false;                                      // it could not start: the cues are silent
};

}  // namespace

std::unique_ptr<SoundDevice> makeSystemSoundDevice()
{
    return std::make_unique<PulseSound>();
}

}  // namespace platform

#endif  // GALLOPIX_PULSE
