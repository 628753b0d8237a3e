// The measures of a recording: reading it, finding a cue in it, how long and how whole it sounds.
#include "sound/Measures.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace soundtest {

namespace {

constexpr float kAudible = 0.01f;  // about -40 dB of full scale: above the recorder's floor, below any cue

}  // namespace

Audio readMono(const QString& path)
{
    Audio audio;
    SF_INFO info{};
    // libsndfile wants the format field at zero when it opens a file for reading, hence the zeroed
    // info.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return audio;
    // Frames are interleaved: channel c of frame f lies at f * channels + c.
    std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    audio.rate = info.samplerate;
    // Sized by the frames really read, which may be fewer than the header promises, so no unread
    // zeros pass for silence at the end.
    audio.samples.resize(static_cast<size_t>(read));
    for (sf_count_t f = 0; f < read; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c)
            sum += frames[static_cast<size_t>(f * info.channels + c)];
        audio.samples[static_cast<size_t>(f)] = sum / static_cast<float>(info.channels);
    }
    return audio;
}

Audio resampled(const Audio& audio, int rate)
{
    // The empty case must leave here: an unread Audio has rate 0, which is divided by below, and
    // size() - 1 would wrap round. It comes back with its own rate, not the one asked for.
    if (audio.rate == rate || audio.samples.empty())
        return audio;
    Audio out;
    out.rate = rate;
    const auto count = static_cast<long long>(static_cast<double>(audio.samples.size()) * rate / audio.rate);
    out.samples.resize(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        // From 44100 to 48000, output sample 1 lies at 0.91875 of the input: 0.08125 of sample 0
        // plus 0.91875 of sample 1.
        const double position = static_cast<double>(i) * audio.rate / rate;
        const auto left = static_cast<size_t>(position);
        // The last outputs can lie beyond the last input sample, where there is no right
        // neighbour; the last sample then serves as both.
        const size_t right = std::min(left + 1, audio.samples.size() - 1);
        const double part = position - static_cast<double>(left);
        out.samples[static_cast<size_t>(i)] =
            static_cast<float>((1.0 - part) * audio.samples[left] + part * audio.samples[right]);
    }
    return out;
}

namespace {

// Dividing by both energies makes the score independent of loudness: a cue recorded at half volume
// still scores 1. The caller keeps at + length within the recording. Silence on either side gives
// 0 instead of a division by zero.
double correlation(const Audio& recording, const Audio& cue, long long at, long long length)
{
    double both = 0.0, rec = 0.0, own = 0.0;
    for (long long i = 0; i < length; ++i) {
        const double r = recording.samples[static_cast<size_t>(at + i)];
        const double c = cue.samples[static_cast<size_t>(i)];
        both += r * c;
        rec += r * r;
        own += c * c;
    }
    return rec > 0.0 && own > 0.0 ? both / std::sqrt(rec * own) : 0.0;
}

}  // namespace

Match findCue(const Audio& recording, const Audio& cue, long long from, long long to, long long openingSamples)
{
    const long long length = std::min<long long>(openingSamples, static_cast<long long>(cue.samples.size()));
    // A start beyond this would read past the recording's end. When the recording is shorter than
    // the opening this is negative, no start is tried, and the match keeps its -1.
    const long long last = static_cast<long long>(recording.samples.size()) - length;
    from = std::max(0LL, from);
    to = std::min(to, last);
    Match best;
    // A coarse pass, then the best place refined sample by sample.
    constexpr long long kStep = 8;
    for (long long at = from; at < to; at += kStep) {
        const double score = correlation(recording, cue, at, length);
        // Scores start from 0, so only a positive correlation counts as a match, and the earliest
        // of equal ones stays.
        if (score > best.score)
            best = {at, score};
    }
    if (best.at < 0)
        return best;
    // Kept apart because best.at moves during the refinement. A coarse hit at 800 is refined over
    // 792 to 808, cut to the range asked for.
    const long long centre = best.at;
    for (long long at = std::max(from, centre - kStep); at <= std::min(to - 1, centre + kStep); ++at) {
        const double score = correlation(recording, cue, at, length);
        if (score > best.score)
            best = {at, score};
    }
    return best;
}

long long audibleLength(const Audio& audio)
{
    // Searched from the end, so quiet gaps inside the sound count towards the length. The result
    // is one past the last audible sample, and 0 for silence throughout.
    for (auto i = static_cast<long long>(audio.samples.size()); i > 0; --i)
        if (std::abs(audio.samples[static_cast<size_t>(i - 1)]) > kAudible)
            return i;
    return 0;
}

namespace {

double rms(const std::vector<float>& samples, long long from, long long length)
{
    double sum = 0.0;
    for (long long i = from; i < from + length; ++i)
        sum += static_cast<double>(samples[static_cast<size_t>(i)]) * samples[static_cast<size_t>(i)];
    return std::sqrt(sum / static_cast<double>(length));
}

}  // namespace

// Both sounds must have the same rate, since one window length serves both, and `at` must not be
// negative.
long long soundedLength(const Audio& recording, const Audio& cue, long long at, long long limit)
{
    const long long window = cue.rate / 100;
    limit = std::min({limit, static_cast<long long>(cue.samples.size()),
                      static_cast<long long>(recording.samples.size()) - at});
    long long sounded = 0;
    // Only whole windows count: at 48000 a window is 480 samples, so a limit of 1000 can give 960
    // at most.
    for (long long done = 0; done + window <= limit; done += window) {
        const double own = rms(cue.samples, done, window);
        if (own <= kAudible || rms(recording.samples, at + done, window) >= own / 2)
            sounded += window;
    }
    return sounded;
}

namespace {

// The longest run of samples at the recording's floor where the cue, at `gain`, has sound within half a
// millisecond either side: a waveform crosses zero in a sample or two, a drop-out stays there.
long long longestSilentRun(const Audio& recording, const Audio& cue, long long at, long long length, double gain,
                           long long* where)
{
    constexpr float kFloor = kAudible / 20;
    // 24 samples at 48000.
    const long long half = cue.rate / 2000;
    long long runFrom = -1, longest = 0;
    for (long long i = 0; i < length; ++i) {
        bool silent = std::abs(recording.samples[static_cast<size_t>(at + i)]) <= kFloor;
        if (silent) {
            float near = 0.0f;
            // Bounded by the cue's end rather than by `length`, so sound just after the measured
            // part still counts as near.
            const long long last = std::min(static_cast<long long>(cue.samples.size()) - 1, i + half);
            for (long long j = std::max(0LL, i - half); j <= last; ++j)
                near = std::max(near, std::abs(cue.samples[static_cast<size_t>(j)]));
            // The cue is scaled to the recording's loudness first: a peak of 0.05 at a gain of 0.1
            // is 0.005, too soft to be missed.
            silent = gain * near > kAudible;
        }
        if (!silent) {
            runFrom = -1;
            continue;
        }
        if (runFrom < 0)
            runFrom = i;
        if (i - runFrom + 1 > longest) {
            longest = i - runFrom + 1;
            if (where)
                *where = runFrom;
        }
    }
    return longest;
}

// The longest run of 2 ms windows (0.5 ms apart) in which the recording is under a quarter as loud as
// the cue at `gain`: a drop-out that leaves a faint remnant, or a stretch played too softly.
long long longestFaintRun(const Audio& recording, const Audio& cue, long long at, long long length, double gain,
                          long long* where)
{
    // At 48000 a window is 96 samples and a step 24, so neighbouring windows overlap by three
    // quarters.
    const long long window = cue.rate / 500, step = cue.rate / 2000;
    long long lostFrom = -1, longest = 0;
    for (long long done = 0; done + window <= length; done += step) {
        const double own = gain * rms(cue.samples, done, window);
        const bool lost = own > kAudible && rms(recording.samples, at + done, window) < own / 4;
        if (lost && lostFrom < 0)
            lostFrom = done;
        if (!lost)
            lostFrom = -1;
        // A run of lost windows from lostFrom covers at least from its last window's start to its first's end.
        const long long silent = lostFrom < 0 ? 0 : std::max(window, done - lostFrom + step);
        // With windows of 96 every 24, one lost window counts 96; six in a row, starting at 0 to
        // 120, count 144 of the 216 they span. `where` has to be set before `longest` is raised
        // below, or the comparison would fail.
        if (silent > longest && where)
            *where = lostFrom;
        longest = std::max(longest, silent);
    }
    return longest;
}

}  // namespace

long long longestSilence(const Audio& recording, const Audio& cue, long long at, long long length, long long* where)
{
    length = std::min({length, static_cast<long long>(cue.samples.size()),
                       static_cast<long long>(recording.samples.size()) - at});
    // A place of -1, findCue's answer for no match, makes the whole clipped length count as
    // silence; `where` is left as it was.
    if (at < 0 || length <= 0)
        return length;
    double recEnergy = 0.0, cueEnergy = 0.0;
    for (long long i = 0; i < length; ++i) {
        recEnergy += static_cast<double>(recording.samples[static_cast<size_t>(at + i)]) * recording.samples[static_cast<size_t>(at + i)];
        cueEnergy += static_cast<double>(cue.samples[static_cast<size_t>(i)]) * cue.samples[static_cast<size_t>(i)];
    }
    // The ratio of the two loudnesses: a recording at half the cue's amplitude has a quarter of
    // its energy, so the gain is 0.5.
    const double gain = cueEnergy > 0.0 ? std::sqrt(recEnergy / cueEnergy) : 0.0;
    long long silentAt = 0, faintAt = 0;
    const long long silent = longestSilentRun(recording, cue, at, length, gain, &silentAt);
    const long long faint = longestFaintRun(recording, cue, at, length, gain, &faintAt);
    if (where)
        *where = silent >= faint ? silentAt : faintAt;
    return std::max(silent, faint);
}

std::vector<std::pair<long long, long long>> soundStretches(const Audio& audio, int gapMs)
{
    std::vector<std::pair<long long, long long>> stretches;
    const long long gap = static_cast<long long>(audio.rate) * gapMs / 1000;
    for (long long i = 0; i < static_cast<long long>(audio.samples.size()); ++i) {
        if (std::abs(audio.samples[static_cast<size_t>(i)]) <= kAudible)
            continue;
        // The stored end is one past the last loud sample, so the difference is the number of
        // quiet samples between. At 48000 and 50 ms, 2400 of them are still bridged and 2401 start
        // a new stretch.
        if (stretches.empty() || i - stretches.back().second > gap)
            stretches.emplace_back(i, i + 1);
        stretches.back().second = i + 1;
    }
    return stretches;
}

double toneFrequency(const Audio& audio, long long from, long long to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (long long i = from + 1; i < to; ++i) {
        const float a = audio.samples[static_cast<size_t>(i - 1)], b = audio.samples[static_cast<size_t>(i)];
        // Zero belongs to the upper side only, so a sample of exactly 0 cannot count one crossing
        // twice.
        if (a < 0.0f && b >= 0.0f) {
            // For a = -0.1 and b = 0.3 the crossing lies 0.25 of a sample after the first.
            const double at = static_cast<double>(i - 1) + a / (a - b);  // where the line between them crosses
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    // The first crossing only opens the span, so the count is of whole periods: 44 of them over
    // 4800 samples at 48000 give 440 Hz. Fewer than two crossings give 0.
    return crossings > 0 ? crossings * audio.rate / (last - first) : 0.0;
}

}  // namespace soundtest
