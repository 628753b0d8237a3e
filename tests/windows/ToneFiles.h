// Small WAV files for the Windows sound device's tests: a steady tone of a given pitch and length, and a
// folder of the test's own made the current folder, as the game plays its cues from there.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <numbers>

namespace tones {

constexpr int kRate = 44100;

// 16-bit mono PCM: a sine of the given pitch at half of full scale, for the given length.
inline QByteArray wav(double hertz, double seconds)
{
    const auto frames = static_cast<quint32>(seconds * kRate);
    QByteArray data(static_cast<qsizetype>(frames) * 2, '\0');
    for (quint32 i = 0; i < frames; ++i)
        qToLittleEndian(static_cast<qint16>(16000.0 * std::sin(2.0 * std::numbers::pi * hertz * i / kRate)),
                        data.data() + 2 * i);
    QByteArray header(44, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(36 + frames * 2, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);  // PCM
    qToLittleEndian<quint16>(1, h + 22);  // mono
    qToLittleEndian<quint32>(kRate, h + 24);
    qToLittleEndian<quint32>(kRate * 2, h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(frames * 2, h + 40);
    return header + data;
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A temporary folder made current for the life of the object; the previous one is current again before the
// folder goes (Windows removes no folder that is a program's current one).
struct CurrentFolder {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    CurrentFolder() { QDir::setCurrent(dir.path()); }
    ~CurrentFolder() { QDir::setCurrent(previous); }
};

}  // namespace tones
