// Where the real sound device sends a cue's samples: the desktop's sound server, or Qt Multimedia.
#pragma once

#include "platform/Sound.h"

#include <memory>

namespace platform {

// One cue at a time: start() cuts off the cue still sounding. Neither call waits for the sound, for
// the sound server, or for the event loop, and neither throws. Without a server or device the cues
// play silently, with one line on standard error when the sound goes away.
class CueOutput {
public:
    virtual ~CueOutput() = default;
    virtual void start(std::shared_ptr<const DecodedSound> sound) = 0;
    virtual void stop() = 0;
};

// The output for this platform, created at the first cue so that nothing of the audio system runs
// before a cue is played.
std::unique_ptr<CueOutput> makeCueOutput();

// Tells, once per loss, that the cues play silently (for the outputs).
void reportSoundLost(const char* why);
void reportSoundBack();

}  // namespace platform
