// Synthesises the game's default sound cues, happy.wav, move.wav and victory.wav, as 16-bit PCM WAV files.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// Note frequencies (equal temperament, A4 = 440 Hz).
constexpr double G4 = 392.00, C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50;

Samples silence(double seconds)
{
    return Samples(static_cast<size_t>(seconds * kRate), 0.0);
}

size_t at(double seconds)
{
    return static_cast<size_t>(seconds * kRate);
}

// A plucked, bell-bright note: a few harmonics, quick attack, exponential decay.
void addChime(Samples& out, double start, double freq, double decay, double gain)
{
    const double harmonics[] = {1.0, 0.45, 0.25, 0.12};
    for (size_t i = at(start); i < out.size(); ++i) {
        const double t = static_cast<double>(i - at(start)) / kRate;
        const double env = std::min(t / 0.004, 1.0) * std::exp(-t / decay);
        if (env < 1e-4 && t > 0.01)
            break;
        double v = 0.0;
        for (int h = 0; h < 4; ++h)
            v += harmonics[h] * std::sin(2.0 * kPi * freq * (h + 1) * t);
        out[i] += gain * env * v;
    }
}

// A hoof on hard ground: a short woody knock (two damped partials falling slightly in pitch),
// a faint click of noise at the strike and a soft low thump beneath.
void addHoof(Samples& out, double start, double pitch, double gain, std::uint32_t& noise)
{
    double phase1 = 0.0, phase2 = 0.0, previousNoise = 0.0;
    for (size_t i = at(start); i < out.size() && i < at(start + 0.09); ++i) {
        const double t = static_cast<double>(i - at(start)) / kRate;
        const double glide = 1.0 + 0.25 * std::exp(-t / 0.006);
        phase1 += 2.0 * kPi * pitch * glide / kRate;
        phase2 += 2.0 * kPi * pitch * 2.63 * glide / kRate;
        const double knock = std::sin(phase1) * std::exp(-t / 0.018) + 0.4 * std::sin(phase2) * std::exp(-t / 0.008);
        const double thump = 0.8 * std::sin(2.0 * kPi * 140.0 * t) * std::exp(-t / 0.022);
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        const double click = (white - previousNoise) * 0.5 * std::exp(-t / 0.0025);  // high-passed
        previousNoise = white;
        const double attack = std::min(t / 0.0008, 1.0);
        out[i] += gain * attack * (knock + thump + 0.6 * click);
    }
}

// A brass-like note: a sawtooth-rich tone that opens up from dull to bright at the attack, with a
// gentle vibrato on long notes.
void addBrass(Samples& out, double start, double length, double freq, double gain)
{
    const double release = 0.07;
    double phase = 0.0;
    for (size_t i = at(start); i < out.size() && i < at(start + length + release); ++i) {
        const double t = static_cast<double>(i - at(start)) / kRate;
        double env = std::min(t / 0.025, 1.0) * (1.0 - 0.2 * std::min(t / 0.15, 1.0));
        if (t > length)
            env *= std::max(0.0, 1.0 - (t - length) / release);
        const double vibrato = t > 0.18 ? 0.004 * std::sin(2.0 * kPi * 5.5 * t) * std::min((t - 0.18) / 0.2, 1.0) : 0.0;
        phase += 2.0 * kPi * freq * (1.0 + vibrato) / kRate;
        const double brightness = 0.9 * std::exp(-t / 0.04) + 0.28;  // damping per harmonic
        double v = 0.0;
        for (int h = 1; h <= 12; ++h)
            v += std::exp(-brightness * (h - 1)) / h * std::sin(phase * h);
        out[i] += gain * env * v;
    }
}

// Scales to the given peak and fades the last milliseconds so the cue ends without a click.
std::vector<short> finish(Samples samples, double peak)
{
    const size_t fade = std::min(samples.size(), at(0.015));
    for (size_t k = 0; k < fade; ++k)
        samples[samples.size() - 1 - k] *= static_cast<double>(k) / static_cast<double>(fade);
    double top = 0.0;
    for (double v : samples)
        top = std::max(top, std::abs(v));
    const double scale = top > 0.0 ? peak * 32767.0 / top : 0.0;
    std::vector<short> pcm(samples.size());
    for (size_t k = 0; k < samples.size(); ++k)
        pcm[k] = static_cast<short>(std::lround(std::clamp(samples[k] * scale, -32767.0, 32767.0)));
    return pcm;
}

Samples happy()
{
    Samples out = silence(0.55);
    const double notes[] = {C5, E5, G5, C6};
    for (int n = 0; n < 4; ++n)
        addChime(out, 0.085 * n, notes[n], n == 3 ? 0.16 : 0.09, n == 3 ? 1.0 : 0.8);
    addChime(out, 0.255, G5, 0.14, 0.35);  // the last note rings over a fifth below
    return out;
}

Samples move()
{
    Samples out = silence(0.20);
    std::uint32_t noise = 12345u;
    addHoof(out, 0.000, 820.0, 1.0, noise);   // clip
    addHoof(out, 0.095, 640.0, 0.85, noise);  // clop
    return out;
}

Samples victory()
{
    Samples out = silence(1.65);
    struct Note { double start, length, freq, gain; };
    const Note notes[] = {
        {0.00, 0.11, G4, 0.8}, {0.13, 0.11, C5, 0.8}, {0.26, 0.11, E5, 0.8}, {0.39, 0.26, G5, 0.9},
        {0.68, 0.11, E5, 0.8}, {0.81, 0.72, G5, 1.0},
        {0.81, 0.72, E5, 0.55}, {0.81, 0.72, C5, 0.5},  // the closing chord under the top note
    };
    for (const Note& n : notes)
        addBrass(out, n.start, n.length, n.freq, n.gain);
    return out;
}

bool write(const std::string& path, const std::vector<short>& pcm)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cuegen: %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    const bool ok = written == static_cast<sf_count_t>(pcm.size());
    if (!ok)
        std::fprintf(stderr, "cuegen: %s: %s\n", path.c_str(), sf_strerror(file));
    return sf_close(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cuegen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = write(folder + "/happy.wav", finish(happy(), 0.70)) &&
                    write(folder + "/move.wav", finish(move(), 0.45)) &&
                    write(folder + "/victory.wav", finish(victory(), 0.70));
    return ok ? 0 : 1;
}
