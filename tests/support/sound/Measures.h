// The measures taken of a recording of the cues: where a cue starts, how long and how whole it sounds,
// a tone's pitch.
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace soundtest {

// Mono samples in -1..1 at a given rate.
struct Audio {
    int rate = 0;
    std::vector<float> samples;

    double seconds(long long count) const { return static_cast<double>(count) / rate; }
};

// A sound file read with libsndfile and mixed down to mono; empty when it cannot be read.
Audio readMono(const QString& path);
// The same sound at another rate (linear interpolation, enough for measuring).
Audio resampled(const Audio& audio, int rate);

struct Match {
    long long at = -1;    // where the cue starts in the recording
    double score = 0.0;   // normalised correlation of the cue's opening with the recording there, 0..1
};
// Where the opening of `cue` (at most `openingSamples`) best matches `recording`, starting in [from, to).
Match findCue(const Audio& recording, const Audio& cue, long long from, long long to, long long openingSamples);

// Samples up to the end of the last stretch of `audio` louder than the threshold.
long long audibleLength(const Audio& audio);
// How much of the first `limit` samples of `cue`, placed at `at`, the recording holds: the 10 ms
// windows where the recording is at least half as loud as the cue, or the cue itself is silent.
long long soundedLength(const Audio& recording, const Audio& cue, long long at, long long limit);

// The longest silence, in samples, where the first `length` samples of `cue` placed at `at` should
// sound, at the common gain of the two: the longer of the longest run of samples at the recording's
// floor where the cue sounds within half a millisecond, taken sample by sample, and the longest run of
// 2 ms windows (0.5 ms apart) in which the recording is under a quarter as loud as the cue. It takes no
// note of where the waveform lies, only of whether it sounds.
long long longestSilence(const Audio& recording, const Audio& cue, long long at, long long length, long long* where = nullptr);

// Stretches of sound (start, end) louder than the threshold, gaps shorter than `gapMs` bridged.
std::vector<std::pair<long long, long long>> soundStretches(const Audio& audio, int gapMs);

// The frequency of a steady tone between two positions, from its rising zero crossings.
double toneFrequency(const Audio& audio, long long from, long long to);

}  // namespace soundtest
