// How a cue reaches the server: one stream a cue, the whole cue handed over at the stream's first request,
// the stream taken off the server once the sink has sounded its end or the next cue cuts it off.
#include "platform/CueStreams.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdint>
#include <utility>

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

}  // namespace

CueStreams::~CueStreams()
{
    cutOff();
    for (pa_stream* stream : m_leaving) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);  // still being created: closing the connection takes it off the server
    }
    dropContext();
}

void CueStreams::play(std::shared_ptr<const DecodedSound> cue)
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

void CueStreams::connect()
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

void CueStreams::dropContext()
{
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void CueStreams::openStream()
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

void CueStreams::cutOff()
{
    if (m_soundingOut) {
        m_api->time_free(m_soundingOut);
        m_soundingOut = nullptr;
    }
    leave(m_stream);
    m_stream = nullptr;
    m_cue.reset();
}

void CueStreams::leave(pa_stream* stream)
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

void CueStreams::feed(std::size_t bytes)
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

void CueStreams::wantsData(pa_stream* stream, std::size_t bytes, void* self)
{
    auto* streams = static_cast<CueStreams*>(self);
    if (stream == streams->m_stream && streams->m_cue)
        streams->feed(bytes);
}

void CueStreams::playedOut(pa_stream* stream, int, void* self)
{
    auto* streams = static_cast<CueStreams*>(self);
    if (stream != streams->m_stream)
        return;  // a cue already cut off
    if (pa_operation* asked = pa_stream_update_timing_info(stream, &CueStreams::sinkHolds, self))
        pa_operation_unref(asked);
    else
        streams->cutOff();
}

void CueStreams::sinkHolds(pa_stream* stream, int known, void* self)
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

void CueStreams::soundedOut(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
{
    auto* streams = static_cast<CueStreams*>(self);
    api->time_free(event);
    streams->m_soundingOut = nullptr;
    streams->cutOff();
}

void CueStreams::streamChanged(pa_stream* stream, void* self)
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

void CueStreams::contextChanged(pa_context* context, void* self)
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

}  // namespace platform
