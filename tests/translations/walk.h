// A walk through every state of every screen, as a game goes: the main menu with its help and credits, the
// thank-you screen, the player set-up with each count, the betting screen with one to four players, the race
// ready, running, paused, resumed and won, the betting screen after the race, every message box the game
// shows (refused stakes, out of money, the race's and the game's winner, help, credits, a cue that cannot
// be opened), each once with the recording boxes and once as the real box. At each state the walk hands
// the window on the screen to a visitor, which reads or measures what it shows.
#pragma once

#include "screens/test_bet_fixture.h"

#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "screens/UIntro.h"
#include "screens/UMenu.h"
#include "screens/UUser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace walk {

// The players' names the walk types: names are never translated.
inline const QStringList kNames = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cleo"),
                                   QStringLiteral("Dirk")};
// The cue the walk's sound device cannot open: a folder of that name, a fault the game explains in words
// of its own (libsndfile's own words would stay English).
inline const QString kBrokenCue = QStringLiteral("happy.wav");

// Every state the walk visits, in its order.
inline QStringList allStates()
{
    QStringList states = {QStringLiteral("main menu"), QStringLiteral("thank-you"), QStringLiteral("set-up")};
    for (int n = 1; n <= 4; ++n)
        states << QStringLiteral("set-up, %1 players").arg(n) << QStringLiteral("betting, %1 players").arg(n);
    states << QStringLiteral("race, ready") << QStringLiteral("race, running")
           << QStringLiteral("race, running, own horses asked") << QStringLiteral("race, paused")
           << QStringLiteral("race, resumed") << QStringLiteral("race, won") << QStringLiteral("betting, after a race")
           << QStringLiteral("race, a cue that cannot be opened");
    return states;
}

// What the walk hands on: the state's name and the window on the screen in it.
using Visit = std::function<void(const QString& state, QWidget* window)>;

// A sound device whose one cue is a folder: opening it fails as the real device fails, in the game's words.
class BrokenCueSound : public fakes::RecordingSound {
public:
    void open(const QString& fileName) override
    {
        if (fileName == kBrokenCue)
            platform::decodeWav(fileName);  // throws: a folder is no sound file
        fakes::RecordingSound::open(fileName);
    }
};

class Walk {
public:
    explicit Walk(Visit visit) : m_visit(std::move(visit)) {}

    QStringList visited;   // the states visited, in order
    QStringList messages;  // every plain box's text, in order
    QStringList errors;    // every error box's text, in order

    void run()
    {
        menuAndThankYou();
        setUp();
        betAndRace();
        brokenCue();
        realBoxes();
    }

private:
    void visit(const QString& state, QWidget* window)
    {
        visited << state;
        m_visit(state, window);
    }

    // The menu runs in the start screen's show event; Help shows the help and credits boxes; Exit leaves
    // it for the thank-you screen.
    void menuAndThankYou()
    {
        fakes::RecordingSound sound;
        fakes::RecordingDialogs boxes;
        screens::Session session{sound, rules::fixedClock({12, 0, 0, 0})};
        screens::TFrmIntro intro(session);
        QTimer::singleShot(0, [&] {
            screens::TFrmMenu* menu = session.FrmMenu;
            if (!menu)
                return;
            visit(QStringLiteral("main menu"), menu);
            menu->BtAboutClick();
            menu->BtCloseClick();
        });
        intro.show();
        visit(QStringLiteral("thank-you"), &intro);
        intro.close();
        messages << boxes.messages;
        errors << boxes.errors;
    }

    // Each count in turn, the names typed for the players who play, and Go to the betting screen, which
    // Back closes again.
    void setUp()
    {
        fakes::RecordingSound sound;
        fakes::RecordingDialogs boxes;
        screens::Session session{sound, rules::fixedClock({12, 0, 0, 0})};
        screens::TFrmUser user(session);
        user.show();
        visit(QStringLiteral("set-up"), &user);
        for (int count = 1; count <= 4; ++count) {
            QTest::mouseClick(user.findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item%1").arg(count)),
                              Qt::LeftButton);
            for (int p = 1; p <= count; ++p)
                user.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(p))->setText(kNames[p - 1]);
            visit(QStringLiteral("set-up, %1 players").arg(count), &user);
            QTimer::singleShot(0, [&, count] {
                if (!session.FrmBet)
                    return;
                visit(QStringLiteral("betting, %1 players").arg(count), session.FrmBet);
                session.FrmBet->BTCloseClick();
            });
            QTest::mouseClick(user.findChild<QPushButton*>(QStringLiteral("BtGo")), Qt::LeftButton);
        }
        user.close();
        messages << boxes.messages;
        errors << boxes.errors;
    }

    // Four players: refused stakes, a player out of money, then a race that the first player wins the game
    // with, paused and resumed on its way.
    void betAndRace()
    {
        bettest::Game game;
        game.play(kNames, 4, [&] {
            rules::GameState& state = game.state();
            auto* go = game.find<QPushButton>(QStringLiteral("BtGo"));
            game.stake(1)->setText(QStringLiteral("999"));  // more than the player has
            go->click();
            game.stake(1)->setText(QStringLiteral("-5"));  // below nothing
            go->click();
            game.stake(1)->setText(QStringLiteral("0"));
            state.money[1] = 0;  // Bob has lost everything and types a stake
            game.stake(2)->setText(QStringLiteral("1"));
            state.money[1] = rules::kStartingMoney;
            game.stake(2)->setText(QStringLiteral("0"));

            state.money[0] = rules::kGameWinThreshold;  // one win more and Ann has won the game
            game.pickAndStake({3, 1, 0, 2}, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"),
                                             QStringLiteral("5")});
            game.fixWinner(3);
            QTimer::singleShot(0, [&] { race(game); });
            go->click();
            visit(QStringLiteral("betting, after a race"), game.bet.get());
        });
        messages << game.boxes.messages;
        errors << game.boxes.errors;
    }

    void race(bettest::Game& game)
    {
        screens::TFrmRun* race = game.session.FrmRun;
        if (!race)
            return;
        const auto tick = [&] {
            game.now += bettest::kTickStepMs;
            race->Timer1Timer();
        };
        auto* back = race->findChild<QPushButton*>(QStringLiteral("BTClose"));
        visit(QStringLiteral("race, ready"), race);
        race->BTRunClick();
        for (int i = 0; i < 3 && !back->isVisible(); ++i)
            tick();
        visit(QStringLiteral("race, running"), race);
        // Each player asks where their horse is: said aloud, nothing drawn.
        for (int key = Qt::Key_1; key <= Qt::Key_4; ++key)
            QTest::keyClick(race, Qt::Key(key));
        visit(QStringLiteral("race, running, own horses asked"), race);
        race->BtpushClick();
        visit(QStringLiteral("race, paused"), race);
        race->BtpushClick();
        visit(QStringLiteral("race, resumed"), race);
        for (int i = 0; i < 5000 && !back->isVisible(); ++i)
            tick();
        if (!back->isVisible())
            return;
        visit(QStringLiteral("race, won"), race);
        race->BtCloseClick();
    }

    // A race whose starting cue cannot be opened: the error box comes once the handler has finished.
    void brokenCue()
    {
        QTemporaryDir folder;
        QDir(folder.path()).mkdir(kBrokenCue);
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        {
            BrokenCueSound sound;
            fakes::RecordingDialogs boxes;
            screens::Session session{sound, rules::fixedClock({12, 0, 0, 0})};
            screens::TFrmRun race(session);
            platform::resetCueReports();
            race.show();
            race.BTRunClick();
            QTRY_VERIFY(!boxes.errors.isEmpty());
            visit(QStringLiteral("race, a cue that cannot be opened"), &race);
            race.close();
            messages << boxes.messages;
            errors << boxes.errors;
        }
        QDir::setCurrent(before);
        platform::resetCueReports();
    }

    // Every box once more, as the real box, which the walk visits and then answers with its button.
    void realBoxes()
    {
        platform::installDialogs(nullptr);
        for (const QString& text : std::as_const(messages))
            realBox(QStringLiteral("message box"), QStringLiteral("messageBox"), [&] { platform::ShowMessage(text); });
        for (const QString& text : std::as_const(errors))
            realBox(QStringLiteral("error box"), QStringLiteral("errorBox"), [&] { platform::dialogs().errorBox(text); });
    }

    void realBox(const QString& state, const QString& name, const std::function<void()>& show)
    {
        auto* answer = new QTimer;
        answer->setInterval(5);
        QObject::connect(answer, &QTimer::timeout, [this, answer, state, name] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QDialog*>(window);
                if (box && box->objectName() == name && box->isVisible()) {
                    answer->stop();
                    visit(state, box);
                    box->accept();
                    return;
                }
            }
        });
        answer->start();
        show();
        delete answer;
    }

    Visit m_visit;
};

}  // namespace walk
