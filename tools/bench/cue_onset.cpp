// The cue onset benchmark's player on Windows: opens a cue on the real sound device and plays it, again and
// again, printing the wall-clock time of each Open and Play, so a recorder outside can tell how long the
// system took from Play to the cue's first sound.
// Arguments: CUE-FOLDER [CUE [COUNT [GAP-MS]]]; prints "open SECONDS play SECONDS" (Unix time) a line.
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace {

// Seconds since 1970 from the system's most precise wall clock, which Wine takes from Linux's own.
double unixSeconds()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr unsigned long long kTicksTo1970 = 116444736000000000ULL;  // 100 ns ticks from 1601 to 1970
    return static_cast<double>(ticks - kTicksTo1970) / 1e7;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: cue_onset CUE-FOLDER [CUE [COUNT [GAP-MS]]]\n");
        return 2;
    }
    const QString cue = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("move.wav");
    const int count = argc > 3 ? std::atoi(argv[3]) : 20;
    const int gapMs = argc > 4 ? std::atoi(argv[4]) : 700;
    auto device = platform::makeSystemSoundDevice();
    for (int i = 0; i < count; ++i) {
        const double opened = unixSeconds();
        try {
            device->open(cue);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        const double played = unixSeconds();
        device->play();
        std::printf("open %.6f play %.6f\n", opened, played);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        device->close();
    }
    return 0;
}
