// A betting screen on a recording sound device and answered message boxes, with a clock the test sets,
// and helpers that show it, find its controls and run a race on a real race screen.
#pragma once

#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "reference/Strides.h"
#include "rules/Numbers.h"
#include "rules/Odds.h"
#include "rules/Race.h"
#include "screens/Session.h"
#include "screens/Ubet.h"
#include "screens/Urun.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <cstdint>
#include <functional>
#include <memory>

namespace bettest {

inline constexpr std::int64_t kDayMs = 86'400'000;
inline constexpr std::int64_t kTickStepMs = 37;  // the clock moves on this much before each race tick

inline rules::TimeOfDay timeOf(std::int64_t ms)
{
    ms = ((ms % kDayMs) + kDayMs) % kDayMs;
    const int t = static_cast<int>(ms);
    return {t / 3'600'000, t / 60'000 % 60, t / 1000 % 60, t % 1000};
}

// The money labels' object names, player 1 first.
inline const QStringList kMoneyLabels = {"Lamoney1", "LaMoney2", "LaMoney3", "Lamoney4"};

// The ratio label of a horse (1..5) in a box (1..4): Label9.. box by box.
inline QString ratioLabelName(int box, int horse)
{
    return QStringLiteral("Label%1").arg(9 + (box - 1) * 5 + horse - 1);
}

// Types text into a widget key by key, each key carrying its character (any character, not only ASCII).
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

struct Game {
    fakes::RecordingSound sound;
    fakes::RecordingDialogs boxes;
    std::int64_t now = 12 * 3'600'000;  // what the clock answers, in milliseconds since midnight
    screens::Session session{sound, [this] { return timeOf(now); }};
    std::unique_ptr<screens::TFrmBet> bet = std::make_unique<screens::TFrmBet>(session);

    Game() { session.FrmBet = bet.get(); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    rules::GameState& state() { return session.state; }

    template <class T>
    T* find(const QString& name) const
    {
        T* widget = bet->findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QGroupBox* box(int n) const { return find<QGroupBox>(QStringLiteral("BoxBet%1").arg(n)); }
    QRadioButton* horse(int k) const { return find<QRadioButton>(QStringLiteral("RadioButton%1").arg(k)); }
    QLineEdit* stake(int n) const { return find<QLineEdit>(QStringLiteral("Edit%1").arg(n)); }
    QLabel* label(const QString& name) const { return find<QLabel>(name); }
    QString money(int n) const { return label(kMoneyLabels[n - 1])->text(); }
    QPushButton* back() const { return find<QPushButton>(QStringLiteral("BTClose")); }

    // Shows the screen through ShowForPlayers and runs body while it is up; Back closes it afterwards.
    void play(const QStringList& names, int count, const std::function<void()>& body)
    {
        QTimer::singleShot(0, bet.get(), [this, body] {
            body();
            bet->BTCloseClick();
        });
        bet->ShowForPlayers(names.value(0), names.value(1), names.value(2), names.value(3), count);
    }

    // Clicks the picks (player N's horse, 0 for none) and puts the stake texts in as if pasted.
    void pickAndStake(const QList<int>& picks, const QStringList& stakes)
    {
        for (int p = 1; p <= picks.size(); ++p)
            if (picks[p - 1] != 0)
                QTest::mouseClick(horse((p - 1) * 5 + picks[p - 1]), Qt::LeftButton);
        for (int p = 1; p <= stakes.size(); ++p)
            stake(p)->setText(stakes[p - 1]);
    }

    struct RaceRun {
        bool started = false;  // a race screen was opened
        bool finished = false; // a horse won before the race screen closed
    };

    // What a test does on the race screen: after each tick (its number, from 1), and once more (0) when
    // the race has ended, before the screen closes.
    using RaceWatch = std::function<void(screens::TFrmRun& race, int tick)>;

    // Clicks Go; on the race screen Go starts the race, the ticks run (the clock moving on before each)
    // until a horse wins or abandonAfter ticks have passed, and the screen closes.
    RaceRun runRace(int abandonAfter = 5000, RaceWatch watch = {})
    {
        auto run = std::make_shared<RaceRun>();  // outlives a refused Go, whose single-shot fires later
        QTimer::singleShot(0, bet.get(), [this, run, abandonAfter, watch] {
            screens::TFrmRun* race = session.FrmRun;
            if (!race)
                return;
            run->started = true;
            race->BTRunClick();
            auto* raceBack = race->findChild<QPushButton*>(QStringLiteral("BTClose"));
            for (int tick = 0; tick < abandonAfter && !raceBack->isVisible(); ++tick) {
                now += kTickStepMs;
                race->Timer1Timer();
                if (watch)
                    watch(*race, tick + 1);
            }
            if (watch)
                watch(*race, 0);
            run->finished = raceBack->isVisible();
            if (run->finished)
                race->BtCloseClick();
            else
                race->Close();  // the window system's close command in mid-race
        });
        find<QPushButton>(QStringLiteral("BtGo"))->click();
        return *run;
    }

    // The horse that will win the race Go starts now: the handicaps from the rules, the strides worked
    // out apart from the game's code, so a handicap that reaches the wrong horse shows.
    int predictWinner() const
    {
        const rules::PerHorse handicaps = rules::readHandicaps(rules::ComputeHandicaps(session.state));
        rules::PerHorse positions;
        positions.fill(rules::kStartPosition);
        std::int64_t at = now;
        for (int tick = 0; tick < 5000; ++tick) {
            at += kTickStepMs;
            const auto ms = static_cast<std::uint32_t>(((at % kDayMs) + kDayMs) % kDayMs);
            positions = rules::advance(positions, reference::strides(handicaps, ms));
            if (const int winner = rules::judgeFinish(rules::rightEdges(positions)))
                return winner;
        }
        return 0;
    }

    // Sets the clock so that the next race is won by the given horse.
    void fixWinner(int horse)
    {
        for (int i = 0; i < 1000; ++i, now += 1009)
            if (predictWinner() == horse)
                return;
        qFatal("no clock found for a win by horse %d", horse);
    }
};

}  // namespace bettest
