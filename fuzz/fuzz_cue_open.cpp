// Fuzzes opening a sound cue with arbitrary bytes written as a WAV file.
#include "platform/Errors.h"
#include "platform/Sound.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/gallopix-fuzz-%1.wav").arg(getpid());
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        const platform::DecodedSound sound = platform::decodeWav(path);
        (void)sound;
    } catch (const platform::EMCIDeviceError&) {
        // A file that cannot be opened is refused with a text: that is the expected answer.
    }
    return 0;
}
