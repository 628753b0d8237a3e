// Cues through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service): Open decodes
// the cue, Play leaves it in a mailbox for the client library's thread, which hands the whole cue to the
// server in one stream and takes the stream off the server once the cue has played out or is cut off.
#include "platform/CueStreams.h"
#include "platform/Sound.h"

#include <pulse/pulseaudio.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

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
