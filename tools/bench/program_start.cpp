// Benchmark of the program's start: from the process's and the loop's start to the main menu painted, peak memory,
// and what the menu costs while nobody touches it. "bare" measures a plain Qt window of the same size.
//   program_start game|bare [idle-seconds]
// Prints one line of key=value figures; scripts/bench-start.sh runs both and compares them.
#include "assets/Pictures.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/Sound.h"
#include "platform/Translations.h"
#include "rules/Clock.h"
#include "screens/Session.h"
#include "screens/UIntro.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_main;  // main() entered
Clock::time_point g_loop;  // the message loop starts (the start screen's show, or exec)
int g_idleSeconds = 10;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Usage {
    double cpuMs;
    long wakeups;  // voluntary context switches: each is a sleep the process woke from
};

Usage usage(int who)
{
    rusage r{};
    getrusage(who, &r);
    const double cpu = (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
    return {cpu, r.ru_nvcsw};
}

// Waits for the first exposure of the window whose widget has this name (any, when empty), then idles
// and prints the figures and ends the process.
class Watch : public QObject {
public:
    explicit Watch(QString name) : m_name(std::move(name)) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(object);
            if (window && window->isExposed() && (m_name.isEmpty() || window->objectName().startsWith(m_name))) {
                m_seen = true;
                // The window paints itself while it handles this event: the clock stops once it has.
                QTimer::singleShot(0, this, [this] {
                    m_exposed = Clock::now();
                    CALLGRIND_DUMP_STATS_AT("painted");  // under callgrind: the count from the loop's start ends here
                    QTimer::singleShot(500, this, [this] { startIdle(); });  // let the first paint settle
                });
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    void startIdle()
    {
        m_process = usage(RUSAGE_SELF);
        m_thread = usage(RUSAGE_THREAD);
        QTimer::singleShot(g_idleSeconds * 1000, this, [this] { report(); });
    }

    void report()
    {
        const Usage process = usage(RUSAGE_SELF);
        const Usage thread = usage(RUSAGE_THREAD);
        std::printf("start_ms=%.2f loop_to_exposed_ms=%.2f peak_kib=%ld idle_s=%d idle_cpu_ms=%.2f "
                    "idle_wakeups_process=%ld idle_wakeups_gui=%ld\n",
                    msBetween(g_main, m_exposed), msBetween(g_loop, m_exposed), peakKiB(), g_idleSeconds,
                    process.cpuMs - m_process.cpuMs, process.wakeups - m_process.wakeups,
                    thread.wakeups - m_thread.wakeups);
        std::fflush(stdout);
        std::_Exit(0);  // the figures are out; tearing down the screens is not part of the measure
    }

    QString m_name;
    bool m_seen = false;
    Clock::time_point m_exposed;
    Usage m_process{};
    Usage m_thread{};
};

int game(char** argv)
{
    // As the program's main routine does, with the window watch added.
    platform::Application app(argv[0]);
    platform::loadTranslations(app, {QStringLiteral(GALLOPIX_QM_DIR)},
                               [](const char* name) { return qEnvironmentVariable(name); });
    platform::installScreenFonts();
    QGuiApplication::setDesktopFileName(QStringLiteral("gallopix"));
    QApplication::setWindowIcon(assets::programIcon());
    const auto sound = platform::makeSystemSoundDevice();
    screens::Session session(*sound, rules::systemClock);
    Watch watch(QStringLiteral("FrmMenu"));
    app.installEventFilter(&watch);
    g_loop = Clock::now();
    CALLGRIND_DUMP_STATS_AT("loop");  // under callgrind: the count from the process's start ends here
    return screens::RunProgram(session);
}

int bare(int argc, char** argv)
{
    QApplication app(argc, argv);
    g_loop = Clock::now();  // from here on, as the game's figure counts the making of its windows
    CALLGRIND_DUMP_STATS_AT("loop");
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->geometry());
    window.setWindowState(Qt::WindowFullScreen);
    Watch watch{QString()};
    app.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    g_main = Clock::now();
    if (argc < 2 || (std::strcmp(argv[1], "game") != 0 && std::strcmp(argv[1], "bare") != 0)) {
        std::fprintf(stderr, "usage: program_start game|bare [idle-seconds]\n");
        return 2;
    }
    if (argc > 2)
        g_idleSeconds = static_cast<int>(std::clamp(std::strtol(argv[2], nullptr, 10), 0L, 3600L));
    return std::strcmp(argv[1], "game") == 0 ? game(argv) : bare(argc, argv);
}
