// Sound cues: a media player with Close, FileName, Open and Play, over a device that tests replace.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Where the cues sound. Open decodes or fails; Play returns at once; Close stops what is sounding.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Opens the file (a bare name is found in the current folder); throws EMCIDeviceError with a clear text.
    virtual void open(const QString& fileName) = 0;
    // Starts the open sound from its beginning and returns at once.
    virtual void play() = 0;
    // Stops and forgets the open sound; never throws.
    virtual void close() = 0;
};

// A cue decoded whole: interleaved 16-bit samples.
struct DecodedSound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;  // frames × channels
};

// Decodes a WAV file with libsndfile (a bare name is found in the current folder). A missing,
// unreadable, empty, non-WAV, header-only or truncated file, or a folder, throws EMCIDeviceError
// with libsndfile's description where it has one, else "Unknown error code".
DecodedSound decodeWav(const QString& fileName);

// The same sound in a form an output can take: at most highestRate frames a second (above it, 48000 or
// highestRate, whichever is lower) and at most mostChannels channels (above it, stereo or mono). The
// length in seconds, and so the speed and pitch, stay as they were.
DecodedSound fitToOutput(const DecodedSound& sound, int highestRate, int mostChannels);

// The real device. On Linux: WAV files decoded whole with libsndfile, played through the desktop's sound
// server (PulseAudio, or PipeWire's PulseAudio service); nothing of the audio system runs before the first
// Play. On Windows: the multimedia command interface opens, plays and closes each file itself. Either way
// Play returns at once and cuts off the cue still sounding. Without a server or device the cues play
// silently, with one line (tellLine); a server or device that comes back is used again from the next cue.
std::unique_ptr<SoundDevice> makeSystemSoundDevice();

// What an Open that fails throws: EMCIDeviceError naming the file and the system's reason, or "Unknown
// error code" where the system gives none.
[[noreturn]] void cannotOpen(const QString& fileName, const QString& why);

// For the real device: tells, once per loss, that the cues play silently; and that they sound again.
void reportSoundLost(const char* why);
void reportSoundBack();

// MediaPlayer1 of the race screen: never visible, plays one cue at a time.
class MediaPlayer {
public:
    explicit MediaPlayer(SoundDevice& device) : m_device(device) {}
    ~MediaPlayer();  // closes a cue still open, which stops it

    void Close();                                        // nothing when no cue is open; never throws
    void setFileName(const QString& name) { m_fileName = name; }
    QString fileName() const { return m_fileName; }
    void Open();                                         // closes an open cue first; throws EMCIDeviceError
    void Play();                                         // starts from the beginning, returns at once
    bool isOpen() const { return m_open; }

private:
    SoundDevice& m_device;
    QString m_fileName;
    bool m_open = false;
};

// Plays one cue: Close, FileName := name, Open, Play. A cue that cannot be opened does not stop the
// caller: its error is shown in the standard error box once per file name per run, after the current
// handler has finished.
void playCue(MediaPlayer& player, const QString& name);

// Forgets which failed cues were reported (for tests).
void resetCueReports();

}  // namespace platform
