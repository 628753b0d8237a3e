// Benchmark of the platform layer: opening and starting each default cue, and the start-up cost the
// layer adds before the first window, as a ratio to a bare Qt window measured in the same run.
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/Form.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so the sort leaves the caller's order alone. An even count averages the two middle
// values: 1, 2, 3, 10 has mid 2 and gives (2 + 3) / 2 = 2.5. An empty list gives 0, which keeps
// `mid - 1` from going below zero.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// Whether the audio system was started: a PulseAudio client thread running (the game's own, or Qt's).
// (libpulse itself is always mapped.)
bool audioBackendLoaded()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread can end between the listing and this open; its name is then empty and matches
        // nothing. The kernel cuts thread names to 15 characters, so a longer search text would
        // never be found.
        const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
        if (name.contains("threaded-ml") || name.contains("gallopix-sound"))
            return true;
    }
    return false;
}

// A window like a small screen of the game: a few controls on a 427 x 321 client area.
void addControls(QWidget& window)
{
    window.resize(427, 321);
    auto* label = new QLabel(QStringLiteral("Horse 1"), &window);
    label->move(164, 33);
    auto* go = new QPushButton(QStringLiteral("&Go"), &window);
    go->setGeometry(176, 284, 75, 25);
}

// Quits when the window is first on the screen, noting the time.
class FirstExpose : public QObject {
public:
    FirstExpose(Clock::time_point start, std::function<void()> done) : m_start(start), m_done(std::move(done)) {}
    // Stays -1 until the first exposure, which makes it both the result and the mark that the time
    // was already taken.
    double ms = -1.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Expose events also come when a window is hidden or covered, hence the isExposed check
        // below. The filter runs before the window handles the event, so the time does not include
        // the painting that event causes.
        if (event->type() == QEvent::Expose && ms < 0.0) {
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
                ms = msSince(m_start);
                // Queued, so that closing or quitting waits until this event has been delivered in
                // full, not while the window is still handling it.
                QMetaObject::invokeMethod(this, m_done, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    Clock::time_point m_start;
    std::function<void()> m_done;
};

int childBare(Clock::time_point start, int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    addControls(window);
    // Forces the native window into being; before that windowHandle() is null and the filter below
    // would have nothing to attach to. The filter has to be in place before the window is shown,
    // or the first exposure could be missed.
    window.winId();
    FirstExpose probe(start, [&app] { app.quit(); });
    window.windowHandle()->installEventFilter(&probe);
    window.show();
    app.exec();
    std::printf("%.3f\n", probe.ms);
    return 0;
}

class BenchForm : public platform::Form {};

// Prints two fields, the time and the audio flag, where childBare prints only the time. Running it
// with and without `fonts` shows what installing the screen fonts adds.
int childPlatform(Clock::time_point start, char** argv, bool fonts)
{
    platform::Application app(argv[0]);
    if (fonts)
        platform::installScreenFonts();
    auto sound = platform::makeSystemSoundDevice();  // as the program holds it: nothing is opened yet
    BenchForm window;
    addControls(window);
    window.winId();
    FirstExpose probe(start, [&window] { window.Close(); });
    window.windowHandle()->installEventFilter(&probe);
    window.ShowModal();
    // Read while `sound` still exists, so a thread started by making the device or by running the
    // window would be counted.
    std::printf("%.3f %d\n", probe.ms, audioBackendLoaded() ? 1 : 0);
    return 0;
}

// Runs this same program as a child and reads its line of output. Gives -1 when the child cannot
// be started or prints no number. pclose waits for the child to end, so successive runs never
// overlap.
double runChild(const std::string& self, const char* mode, bool* audioLoaded = nullptr)
{
    const std::string command = "'" + self + "' " + mode;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1.0;
    double ms = -1.0;
    int loaded = 0;
    const int fields = std::fscanf(pipe, "%lf %d", &ms, &loaded);
    pclose(pipe);
    // A bare child fills one field and leaves the flag alone. The flag is only ever raised: one
    // run that reports 1 keeps it true through all later runs.
    if (audioLoaded && fields == 2)
        *audioLoaded = *audioLoaded || loaded != 0;
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    // Taken first, so a child's figure counts everything from entry to main, but not the loading
    // of the process before it. The child modes must branch off before the QCoreApplication below,
    // since each makes its own application object and Qt allows one at a time.
    const auto start = Clock::now();
    if (argc > 1 && std::strcmp(argv[1], "--child-bare") == 0)
        return childBare(start, argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--child-platform") == 0)
        return childPlatform(start, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "--child-platform-no-fonts") == 0)
        return childPlatform(start, argv, false);

    QCoreApplication app(argc, argv);
    const QString cues = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : qEnvironmentVariable("GALLOPIX_CUES", QStringLiteral(GALLOPIX_CUE_DIR));
    // An absolute path, so the children start whatever name or folder this program was called
    // from.
    const std::string self = QCoreApplication::applicationFilePath().toStdString();

    // Start-up, alternating the two kinds of child so that both see the same machine load.
    constexpr int kRuns = 15;
    std::vector<double> bare, layered, noFonts;
    bool audioLoaded = false;
    for (int run = 0; run < kRuns; ++run) {
        bare.push_back(runChild(self, "--child-bare"));
        layered.push_back(runChild(self, "--child-platform", &audioLoaded));
        noFonts.push_back(runChild(self, "--child-platform-no-fonts", &audioLoaded));
    }
    const double bareMs = median(bare), layeredMs = median(layered);
    std::printf("start-up to first window (median of %d, platform=%s):\n", kRuns, qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", "default")));
    std::printf("  bare Qt window        %8.2f ms\n", bareMs);
    std::printf("  with the platform     %8.2f ms\n", layeredMs);
    // A failed run enters the list as -1 and sorts to the front. With 15 runs the median is the
    // eighth value, so eight failed bare runs make bareMs -1 and the ratio prints as 0.
    std::printf("  ratio                 %8.3f\n", bareMs > 0.0 ? layeredMs / bareMs : 0.0);
    std::printf("  (without the screen font: %.2f ms, ratio %.3f)\n", median(noFonts),
                bareMs > 0.0 ? median(noFonts) / bareMs : 0.0);
    std::printf("  audio initialised before the first cue: %s\n", audioLoaded ? "YES" : "no");

    // Cues: open (decode whole) and start, through the device the program uses.
    QDir::setCurrent(cues);
    // One device serves all three cues, so any set-up it keeps after close is paid by the first
    // cue alone.
    auto device = platform::makeSystemSoundDevice();
    std::printf("cues in %s (median of 200 opens; first play includes the lazy audio set-up):\n", qPrintable(cues));
    for (const char* name : {"happy.wav", "move.wav", "victory.wav"}) {
        std::vector<double> opens, plays;
        double firstPlay = -1.0;
        // A cue that throws ends its own 200 rounds, and its figures are dropped; the loop goes on
        // with the next name.
        try {
            for (int k = 0; k < 200; ++k) {
                auto t = Clock::now();
                device->open(QString::fromLatin1(name));
                opens.push_back(msSince(t));
                t = Clock::now();
                // The first round's time goes to firstPlay and the other 199 to `plays`, so the
                // slow first start does not weigh on the median. The right side of the assignment
                // is evaluated first, so growing the vector is not timed.
                device->play();
                (firstPlay < 0.0 ? firstPlay : plays.emplace_back()) = msSince(t);
                device->close();
            }
        } catch (const std::exception& e) {
            std::printf("  %-12s cannot be opened: %s\n", name, e.what());
            continue;
        }
        std::printf("  %-12s open %7.3f ms   play %7.3f ms (first %7.3f ms)\n", name, median(opens), median(plays), firstPlay);
    }
    return 0;
}
