// The cues' shape on the way to the output: each converted sample against the mean the test works out from
// the frames and channels it covers, a tone at the top of the source's band that must not fold back into
// the lower rate, and the longest cue the decoder takes, with one frame more refused in words.
#include "platform/Errors.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channel c of frame f: a wave of its own per channel (its own period and phase), so that a sample taken
// from a neighbouring frame or another channel differs from the one that belongs there.
std::int16_t marked(std::int64_t f, int c)
{
    return static_cast<std::int16_t>(std::lround(9000.0 * std::sin(2.0 * kPi * double(f) / (37.0 + 11.0 * c) + c)) +
                                     2000 * (c - 2));
}

platform::DecodedSound makeSound(int rate, int channels, std::int64_t frames,
                                 const std::function<std::int16_t(std::int64_t, int)>& sample)
{
    platform::DecodedSound sound;
    sound.sampleRate = rate;
    sound.channels = channels;
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            sound.samples.push_back(sample(f, c));
    return sound;
}

double rms(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

// A WAV file of 8-bit samples (one byte each, the fewest a file can hold) with a data chunk of the given
// number of frames, which the file holds whole: its data are zeros, made by growing the file.
bool writeLongFile(const QString& path, int channels, std::int64_t frames)
{
    const auto le32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto le16 = [](quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto data = static_cast<quint32>(frames * channels);
    const QByteArray header = "RIFF" + le32(36 + data) + "WAVE" + "fmt " + le32(16) + le16(1) +
                              le16(static_cast<quint16>(channels)) + le32(8000) + le32(8000u * channels) +
                              le16(static_cast<quint16>(channels)) + le16(8) + "data" + le32(data);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() && file.resize(header.size() + data);
}

}  // namespace

class CueShapeTest : public QObject {
    Q_OBJECT

private slots:
    void everySampleIsTheMeanOfWhatItCovers_data();
    void everySampleIsTheMeanOfWhatItCovers();
    void topOfTheBandDoesNotFoldBack_data();
    void topOfTheBandDoesNotFoldBack();
    void lengthLimitAtItsEdge_data();
    void lengthLimitAtItsEdge();
};

// Rule: an output frame at a rate an integer ratio lower holds, in each of its channels, the mean of the
// ratio's input frames from the same place on, over every input channel of its side (channels 0, 2, 4...
// left, 1, 3, 5... right; all of them for mono); a sound the output takes is left sample for sample.
void CueShapeTest::everySampleIsTheMeanOfWhatItCovers_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("highestRate");
    QTest::addColumn<int>("mostChannels");
    QTest::addColumn<int>("ratio");        // input frames per output frame
    QTest::addColumn<int>("outChannels");
    QTest::newRow("taken as it is, five channels") << 44100 << 5 << 48000 << 8 << 1 << 5;
    QTest::newRow("stereo, half the rate") << 96000 << 2 << 48000 << 2 << 2 << 2;
    QTest::newRow("four channels to stereo") << 22050 << 4 << 48000 << 2 << 1 << 2;
    QTest::newRow("six channels to stereo, a sixteenth of the rate") << 768000 << 6 << 384000 << 2 << 16 << 2;
    QTest::newRow("three channels to mono, a quarter of the rate") << 176400 << 3 << 44100 << 1 << 4 << 1;
    QTest::newRow("stereo to mono") << 8000 << 2 << 48000 << 1 << 1 << 1;
}

void CueShapeTest::everySampleIsTheMeanOfWhatItCovers()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, highestRate);
    QFETCH(int, mostChannels);
    QFETCH(int, ratio);
    QFETCH(int, outChannels);
    constexpr std::int64_t kOutFrames = 300;
    const platform::DecodedSound sound = makeSound(rate, channels, kOutFrames * ratio, marked);

    const platform::DecodedSound fitted = platform::fitToOutput(sound, highestRate, mostChannels);
    QCOMPARE(fitted.sampleRate, rate / ratio);
    QCOMPARE(fitted.channels, outChannels);
    QCOMPARE(static_cast<std::int64_t>(fitted.samples.size()), kOutFrames * outChannels);
    for (std::int64_t f = 0; f < kOutFrames; ++f) {
        for (int c = 0; c < outChannels; ++c) {
            double sum = 0;
            int count = 0;
            for (std::int64_t in = f * ratio; in < (f + 1) * ratio; ++in)
                for (int from = c; from < channels; from += outChannels, ++count)
                    sum += marked(in, from);
            const double expected = sum / count;
            const int got = fitted.samples[static_cast<size_t>(f * outChannels + c)];
            if (std::abs(got - expected) >= 1.0)
                QFAIL(qPrintable(QStringLiteral("frame %1, channel %2: %3, where the mean is %4")
                                     .arg(f).arg(c).arg(got).arg(expected)));
        }
    }
}

// Rule: a tone the lower rate cannot carry comes out as next to nothing, not folded back as a tone of its
// own; a tone well inside the new band keeps its loudness. Near the top of the source's band this holds;
// the rows marked as folding are a fault the conversion still has.
void CueShapeTest::topOfTheBandDoesNotFoldBack_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("highestRate");
    QTest::addColumn<double>("tone");
    QTest::addColumn<double>("mostKept");   // of the tone's loudness, at most
    QTest::addColumn<double>("leastKept");  // at least
    QTest::addColumn<bool>("folds");        // a known fault of the conversion: the tone folds back
    QTest::newRow("96 kHz to 48, 47 kHz") << 96000 << 48000 << 47000.0 << 0.05 << 0.0 << false;
    QTest::newRow("96 kHz to 48, 46 kHz") << 96000 << 48000 << 46000.0 << 0.1 << 0.0 << false;
    QTest::newRow("768 kHz to 48, 380 kHz") << 768000 << 384000 << 380000.0 << 0.05 << 0.0 << false;
    QTest::newRow("96 kHz to 48, 1 kHz stays") << 96000 << 48000 << 1000.0 << 1.0 << 0.95 << false;
    // Above the new band but away from the top of the old one, the mean of the frames an output frame
    // covers does not take a tone out: 30 kHz comes back as 18 kHz at more than half its loudness, 23 kHz
    // as 21.1 kHz almost whole.
    QTest::newRow("96 kHz to 48, 30 kHz") << 96000 << 48000 << 30000.0 << 0.1 << 0.0 << true;
    QTest::newRow("48 kHz to 44.1, 23 kHz") << 48000 << 44100 << 23000.0 << 0.1 << 0.0 << true;
}

void CueShapeTest::topOfTheBandDoesNotFoldBack()
{
    QFETCH(int, rate);
    QFETCH(int, highestRate);
    QFETCH(double, tone);
    QFETCH(double, mostKept);
    QFETCH(double, leastKept);
    QFETCH(bool, folds);
    const platform::DecodedSound sound = makeSound(rate, 1, rate / 10, [&](std::int64_t f, int) {
        return static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * kPi * tone * double(f) / rate)));
    });

    const platform::DecodedSound fitted = platform::fitToOutput(sound, highestRate, 2);
    QCOMPARE(fitted.sampleRate, std::min(highestRate, 48000));
    const double kept = rms(fitted.samples) / rms(sound.samples);
    if (folds)
        QEXPECT_FAIL("", "averaging the frames an output frame covers is no filter for this tone", Continue);
    QVERIFY2(kept <= mostKept && kept >= leastKept, qPrintable(QStringLiteral("kept %1 of the tone").arg(kept)));
}

// Rule: the decoder takes a cue of up to 64 Mi samples (frames times channels) and refuses one frame
// more in words of its own, before it decodes anything.
void CueShapeTest::lengthLimitAtItsEdge_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("longest");  // frames
    QTest::newRow("mono") << 1 << (qint64{1} << 26);
    QTest::newRow("three channels") << 3 << (qint64{1} << 26) / 3;
}

void CueShapeTest::lengthLimitAtItsEdge()
{
    QFETCH(int, channels);
    QFETCH(qint64, longest);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString accepted = dir.filePath(QStringLiteral("longest.wav"));
    const QString refused = dir.filePath(QStringLiteral("longer.wav"));
    QVERIFY(writeLongFile(accepted, channels, longest));
    QVERIFY(writeLongFile(refused, channels, longest + 1));

    {
        const platform::DecodedSound sound = platform::decodeWav(accepted);
        QCOMPARE(sound.channels, channels);
        QCOMPARE(static_cast<qint64>(sound.samples.size()), longest * channels);
    }
    QString text;
    try {
        platform::decodeWav(refused);
    } catch (const platform::EMCIDeviceError& e) {
        text = QString::fromStdString(e.what());
    }
    QCOMPARE(text, QStringLiteral("Cannot open the sound \"%1\": the sound is too long.").arg(refused));
}

QTEST_GUILESS_MAIN(CueShapeTest)
#include "test_cue_shape.moc"
