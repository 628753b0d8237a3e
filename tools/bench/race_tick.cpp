// Benchmark of the race tick: strides, five moves and the repaint they cause, offscreen, as a ratio
// to moving five bare 33 x 33 labels by the same distances in the same run.
#include "assets/Pictures.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/RaceTimer.h"
#include "platform/Sound.h"
#include "rules/Race.h"
#include "screens/Urun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

class SilentSound : public platform::SoundDevice {
public:
    void open(const QString&) override {}
    void play() override {}
    void close() override {}
};

class SilentDialogs : public platform::Dialogs {
public:
    void message(const QString&) override {}
    void errorBox(const QString&) override {}
};

// A clock that moves on one millisecond at every reading, so every tick draws new strides.
rules::Clock steppingClock()
{
    // The count sits behind a shared_ptr so that copies of the returned clock advance one common
    // count instead of starting their own. Readings begin at noon: 43,200,000 gives 12:00:00.000,
    // the next 12:00:00.001, and the remainder wraps midnight back to zero.
    auto ms = std::make_shared<int>(12 * 3600 * 1000);
    return [ms] {
        const int t = (*ms)++ % (24 * 3600 * 1000);
        return rules::TimeOfDay{t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000};
    };
}

// The same window size with a maroon area and five plain picture labels: the floor a tick is held to.
struct BareLabels {
    // Owns the whole tree: the track is its child and the labels are the track's, so the raw
    // pointers below stay valid as long as this window does.
    QWidget window;
    std::array<QLabel*, rules::kHorses> labels{};

    BareLabels()
    {
        window.setFixedSize(427, 321);
        auto* track = new QWidget(&window);
        track->setGeometry(8, 8, 411, 273);
        track->setAutoFillBackground(true);
        QPalette p = track->palette();
        p.setColor(QPalette::Window, QColor(128, 0, 0));
        track->setPalette(p);
        const QPixmap horse = assets::picture(QStringLiteral("horse_track"));
        for (int h = 0; h < rules::kHorses; ++h) {
            auto* label = new QLabel(track);
            label->setGeometry(rules::kStartPosition, 25 + 46 * h, 33, 33);
            label->setPixmap(horse);
            label->setScaledContents(true);
            labels[static_cast<std::size_t>(h)] = label;
        }
        window.show();
        // Lets the first show and paint happen here, so that their cost does not fall into the
        // first timed move.
        QCoreApplication::processEvents();
    }

    void restart()
    {
        // The moves in main add up over a race, so the labels must return to the start before the
        // next one.
        for (QLabel* label : labels)
            label->move(rules::kStartPosition, label->y());
    }
};

double median(std::vector<double> v)
{
    // Sorts its own copy, leaving the caller's samples in order. An even count yields the upper of
    // the two middle values: 1, 2, 3, 4 gives 3.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Paints what the last moves left dirty, as the event loop would before the next tick.
void flushPaint(QWidget& window)
{
    // Delivers just this window's pending update requests, and does so before returning, so the
    // painting falls inside the caller's timed span.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

}  // namespace

int main(int argc, char** argv)
{
#ifndef Q_OS_WASM  // in a browser the page is the only platform there is, and the tick draws there
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication app(argc, argv);
    platform::installScreenFonts();
    SilentSound sound;
    SilentDialogs boxes;
    platform::installDialogs(&boxes);
    screens::Session session(sound, steppingClock());
    session.state.handicap = {12, 30, 8, 40, 10};

    constexpr int kRaces = 400;
    std::vector<double> tickNs, handlerNs, bareNs;
    double tickTotalNs = 0, bareTotalNs = 0;
    BareLabels bare;
    int timerLeftOn = 0;
    for (int race = 0; race < kRaces; ++race) {
        screens::TFrmRun screen(session);
        screen.show();
        QCoreApplication::processEvents();
        screen.BTRunClick();
        bare.restart();
        flushPaint(bare.window);
        std::array<QWidget*, rules::kHorses> images{};
        for (int h = 0; h < rules::kHorses; ++h)
            images[static_cast<std::size_t>(h)] = screen.findChild<QWidget*>(QStringLiteral("Image%1").arg(h + 1));
        auto* timer = screen.findChild<platform::RaceTimer*>(QStringLiteral("Timer1"));

        // The race's ticks are timed one by one (their median) and all together (their mean): a browser's
        // clock may step by a tenth of a millisecond, longer than one tick takes, but not than a race.
        std::vector<std::array<int, rules::kHorses>> moves;
        QElapsedTimer whole;
        whole.start();
        while (timer->isEnabled()) {
            std::array<int, rules::kHorses> before{};
            for (std::size_t h = 0; h < images.size(); ++h)
                before[h] = images[h]->x();

            QElapsedTimer clock;
            clock.start();
            screen.Timer1Timer();
            handlerNs.push_back(static_cast<double>(clock.nsecsElapsed()));
            flushPaint(screen);
            tickNs.push_back(static_cast<double>(clock.nsecsElapsed()));

            std::array<int, rules::kHorses>& moved = moves.emplace_back();
            for (std::size_t h = 0; h < images.size(); ++h)
                moved[h] = images[h]->x() - before[h];
        }
        tickTotalNs += static_cast<double>(whole.nsecsElapsed());

        // The bare labels moved by the same distances, tick by tick.
        whole.restart();
        for (const std::array<int, rules::kHorses>& moved : moves) {
            QElapsedTimer clock;
            clock.start();
            for (std::size_t h = 0; h < moved.size(); ++h)
                bare.labels[h]->move(bare.labels[h]->x() + moved[h], bare.labels[h]->y());
            flushPaint(bare.window);
            bareNs.push_back(static_cast<double>(clock.nsecsElapsed()));
        }
        bareTotalNs += static_cast<double>(whole.nsecsElapsed());
        screen.Close();
        timerLeftOn += timer->isEnabled() ? 1 : 0;
    }
    platform::installDialogs(nullptr);

    const double tick = median(tickNs);
    const double floor = median(bareNs);
    std::printf("race tick, offscreen, median of %zu ticks over %d races:\n", tickNs.size(), kRaces);
    std::printf("  one tick (strides, five moves, repaint): %8.1f us\n", tick / 1000.0);
    std::printf("    of which the handler (cue, strides, moves): %8.1f us\n", median(handlerNs) / 1000.0);
    std::printf("  five bare 33x33 labels moved, repaint:   %8.1f us\n", floor / 1000.0);
    std::printf("  ratio: %.2fx (target 2x or less)\n", floor > 0 ? tick / floor : 0.0);
    const double ticks = tickNs.empty() ? 1.0 : static_cast<double>(tickNs.size());
    std::printf("mean of the same ticks, timed race by race (where the clock is too coarse for one tick):\n");
    std::printf("  one tick, mean: %8.1f us\n", tickTotalNs / ticks / 1000.0);
    std::printf("  five bare 33x33 labels moved, mean: %8.1f us\n", bareTotalNs / ticks / 1000.0);
    std::printf("  ratio of the means: %.2fx\n", bareTotalNs > 0 ? tickTotalNs / bareTotalNs : 0.0);
    std::printf("  timers left running after a race closed: %d\n", timerLeftOn);
    return 0;
}
