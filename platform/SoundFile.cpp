// The cues' files: libsndfile decodes a WAV cue whole, and fitToOutput shapes it for an output that takes
// fewer frames a second or fewer channels. Used where the game feeds the sound server itself.
#include "platform/Sound.h"


#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {

// Longest cue accepted: enough for any jingle, small enough that sizes never overflow.
constexpr sf_count_t kMaxSamples = sf_count_t{1} << 26;  // 64 Mi samples, 128 MiB decoded
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;

QString libraryError(SNDFILE* file)
{
    const QString text = QString::fromLocal8Bit(sf_strerror(file));
    // libsndfile says "No Error." when it has nothing to tell.
    return text.startsWith(QStringLiteral("No Error"), Qt::CaseInsensitive) ? QString() : text;
}

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

bool isWav(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

// libsndfile quietly shortens a data chunk that the file cannot hold, and only its log tells:
// "data : 17640 (should be 17040)".
bool dataCutShort(SNDFILE* file)
{
    char log[4096] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log - 1);
    for (const QByteArray& line : QByteArray(log).split('\n')) {
        if (line.trimmed().startsWith("data") && line.contains("should be"))
            return true;
    }
    return false;
}

// Reads every frame as 16-bit samples, through libsndfile's samples from -1 to 1, so that every
// encoding, floating point included, keeps its loudness. Returns the frames read.
sf_count_t readAll(SNDFILE* file, std::vector<std::int16_t>& samples, int channels)
{
    constexpr sf_count_t kPiece = 16384;  // frames read at a time
    std::vector<float> piece(static_cast<size_t>(kPiece) * static_cast<size_t>(channels));
    const auto frames = static_cast<sf_count_t>(samples.size()) / channels;
    sf_count_t done = 0;
    while (done < frames) {
        const sf_count_t got = sf_readf_float(file, piece.data(), std::min(kPiece, frames - done));
        if (got <= 0)
            break;
        const auto count = static_cast<size_t>(got) * static_cast<size_t>(channels);
        std::int16_t* out = samples.data() + static_cast<size_t>(done) * static_cast<size_t>(channels);
        for (size_t i = 0; i < count; ++i) {
            // A float file may hold values beyond full scale, or not numbers at all: clip them, or silence.
            const float value = std::isnan(piece[i]) ? 0.0f : std::clamp(piece[i], -1.0f, 1.0f);
            out[i] = static_cast<std::int16_t>(std::lround(value * 32767.0f));
        }
        done += got;
    }
    return done;
}

}  // namespace

DecodedSound decodeWav(const QString& fileName)
{
    const QString path = QDir::current().absoluteFilePath(fileName);
    const QFileInfo info(path);
    if (info.isDir())
        cannotOpen(fileName, QCoreApplication::translate("Sound", "it is a folder, not a sound file."));
    // A pipe or a device would make the open wait for a writer or read for ever.
    if (info.exists() && !info.isFile())
        cannotOpen(fileName, QCoreApplication::translate("Sound", "it is not a plain file (a pipe or a device), not a sound file."));

    SF_INFO format{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &format));
    if (!file)
        cannotOpen(fileName, libraryError(nullptr));
    if (!isWav(format.format))
        cannotOpen(fileName, QCoreApplication::translate("Sound", "it is not a WAV sound file."));
    if (format.channels < 1 || format.channels > kMaxChannels || format.samplerate < 1 ||
        format.samplerate > kMaxSampleRate || format.frames < 0)
        cannotOpen(fileName, QCoreApplication::translate("Sound", "its sound format is not supported."));
    if (dataCutShort(file.get()))
        cannotOpen(fileName, QCoreApplication::translate("Sound", "the file is cut short: it holds less sound than its header says."));
    if (format.frames > kMaxSamples / format.channels)
        cannotOpen(fileName, QCoreApplication::translate("Sound", "the sound is too long."));

    DecodedSound sound;
    sound.channels = format.channels;
    sound.sampleRate = format.samplerate;
    sound.samples.resize(static_cast<size_t>(format.frames) * static_cast<size_t>(format.channels));
    const sf_count_t read = readAll(file.get(), sound.samples, format.channels);
    if (read != format.frames) {
        const QString why = libraryError(file.get());
        cannotOpen(fileName, why.isEmpty() ? QCoreApplication::translate("Sound", "the file is cut short: %1 of %2 frames.").arg(read).arg(format.frames)
                                     : why);
    }
    return sound;
}

DecodedSound fitToOutput(const DecodedSound& sound, int highestRate, int mostChannels)
{
    const int outChannels = sound.channels <= mostChannels ? sound.channels : (mostChannels >= 2 ? 2 : 1);
    const std::int64_t fromRate = sound.sampleRate;
    const std::int64_t toRate = fromRate <= highestRate ? fromRate : std::min<std::int64_t>(highestRate, 48000);
    if (sound.channels < 1 || fromRate < 1 || toRate < 1)
        return {};
    const std::int64_t frames = static_cast<std::int64_t>(sound.samples.size()) / sound.channels;
    const std::int64_t outFrames = frames * toRate / fromRate;

    DecodedSound out;
    out.channels = outChannels;
    out.sampleRate = static_cast<int>(toRate);
    out.samples.resize(static_cast<size_t>(outFrames) * static_cast<size_t>(outChannels));
    for (std::int64_t frame = 0; frame < outFrames; ++frame) {
        // Each output frame is the mean of the input frames it covers, which damps what lies above the
        // new rate's range but does not remove it all: a tone just above it can still fold back, fainter
        // (only cues recorded above the output's highest rate are converted at all). A channel the
        // output lacks is mixed into its neighbour of the same side (even channels left, odd right).
        const std::int64_t first = frame * fromRate / toRate;
        const std::int64_t last = std::max(first + 1, std::min(frames, (frame + 1) * fromRate / toRate));
        for (int c = 0; c < outChannels; ++c) {
            std::int64_t sum = 0, count = 0;
            for (std::int64_t f = first; f < last; ++f) {
                for (int from = c; from < sound.channels; from += outChannels) {
                    sum += sound.samples[static_cast<size_t>(f * sound.channels + from)];
                    ++count;
                }
            }
            out.samples[static_cast<size_t>(frame * outChannels + c)] = static_cast<std::int16_t>(sum / count);
        }
    }
    return out;
}

}  // namespace platform
