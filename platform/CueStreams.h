// The client thread's side of the cues: the connection to the desktop's sound server (PulseAudio, or
// PipeWire's PulseAudio service) and the one stream of the cue sounding. Only SoundPulse.cpp uses it.
#pragma once

#include "platform/Sound.h"

#include <pulse/pulseaudio.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

// The connection to the server and the stream of the cue now sounding. Used by the client thread alone
// while it runs, and by the destroying thread once it has stopped.
class CueStreams {
public:
    explicit CueStreams(pa_mainloop_api* api) : m_api(api) {}
    ~CueStreams();
    CueStreams(const CueStreams&) = delete;
    CueStreams& operator=(const CueStreams&) = delete;

    // Cuts off the cue sounding and starts `cue` (none: silence).
    void play(std::shared_ptr<const DecodedSound> cue);

private:
    void connect();
    void dropContext();
    void openStream();

    // Takes the cue's stream off the server, which silences it at once, and forgets the cue.
    void cutOff();

    // Takes a stream off the server, which silences it at once. The library refuses to disconnect a
    // stream the server is still creating; such a stream waits in m_leaving and goes as soon as the
    // server has made it (or has failed to).
    void leave(pa_stream* stream);

    // The server asks for `bytes` more: hand it the rest of the cue, or kMostAtOnce of it; after the last
    // part, let the stream play out and then take it off the server, so that the sink can go idle.
    void feed(std::size_t bytes);
    static void wantsData(pa_stream* stream, std::size_t bytes, void* self);

    // The server has taken the last of the cue into the sink, which has yet to sound what it holds: a
    // stream taken off now would lose that much of its end. Asks how long that is and waits for it.
    static void playedOut(pa_stream* stream, int, void* self);
    static void sinkHolds(pa_stream* stream, int known, void* self);
    static void soundedOut(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void contextChanged(pa_context* context, void* self);

    pa_mainloop_api* m_api;
    pa_context* m_context = nullptr;            // the connection to the server, or none
    pa_stream* m_stream = nullptr;              // the cue now sounding, or none
    std::vector<pa_stream*> m_leaving;          // cut off while the server was still creating them
    std::shared_ptr<const DecodedSound> m_cue;  // the cue of m_stream, or waiting for the connection
    std::size_t m_written = 0;                  // bytes of m_cue handed to m_stream
    std::size_t m_frameBytes = 1;               // bytes of one frame of m_cue
    pa_time_event* m_soundingOut = nullptr;     // set while the sink sounds the end of m_cue
};


}  // namespace platform
