// The whole program: from the menu through set-up, a betting screen and a finished race, out to the
// thank-you screen and the end of the program with status 0.
#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "screens/Session.h"
#include "screens/UIntro.h"
#include "screens/UMenu.h"
#include "screens/UUser.h"
#include "screens/Ubet.h"
#include "screens/Urun.h"
#include "test_program_script.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

namespace {

// A null window gives null rather than a crash, so a step may ask for a control on a screen that
// has already gone. Without a named type the lookup takes any kind of button, which lets one
// helper serve push, tool and radio buttons.
template <class Button = QAbstractButton>
Button* find(QWidget* window, const QString& name)
{
    return window ? window->findChild<Button*>(name) : nullptr;
}

// QVERIFY2 returns from this helper alone: a missing button records a failure, and the calling
// step carries on with its next line.
void click(QWidget* window, const QString& name)
{
    QAbstractButton* button = find(window, name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

void type(QWidget* window, const QString& field, const QString& text)
{
    auto* edit = find<QLineEdit>(window, field);
    QVERIFY2(edit, qPrintable(field));
    // Key clicks insert at the cursor, so the preset text, such as "NoName1", has to be cleared
    // first.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Being visible is not enough, since a screen can stay visible beneath the modal one it opened;
// only the topmost modal screen takes the clicks.
bool up(QWidget* window)
{
    return window && window->isVisible() && QApplication::activeModalWidget() == window;
}

}  // namespace

class ProgramRunTest : public QObject {
    Q_OBJECT

private slots:
    // Two players each pick a horse and stake; the race runs to a winner; the money settles by the
    // winner; Back, Back, Back, Exit and Close lead out of the program, which returns 0.
    void wholeRun()
    {
        // Sound and dialogs are declared before the session, so they are destroyed after it.
        fakes::RecordingSound sound;
        fakes::RecordingDialogs dialogs;
        screens::Session s(sound, rules::fixedClock({9, 30, 15, 250}));

        // The steps fill these by reference while the program runs, because the screens they read
        // from are freed before the checks below.
        rules::PerPlayer pickedRatio{};
        int ticks = 0;
        QString caption;
        QString money1;
        QString money2;
        bool betScreenFreedAfterRace = false;

        scripted::ScreenScript script;
        script
            .step("main menu", [&] { return up(s.FrmMenu); }, [&] { click(s.FrmMenu, "BTGo"); })
            .step("player set-up",
                  [&] { return up(s.FrmUser); },
                  [&] {
                      click(s.FrmUser, "RadioGroup1Item2");
                      type(s.FrmUser, "Edit1", "Ann");
                      type(s.FrmUser, "Edit2", "Bob");
                      click(s.FrmUser, "BtGo");
                  })
            .step("betting screen",
                  [&] { return up(s.FrmBet); },
                  [&] {
                      click(s.FrmBet, "RadioButton1");  // player 1, horse 1
                      click(s.FrmBet, "RadioButton7");  // player 2, horse 2
                      type(s.FrmBet, "Edit1", "10");
                      type(s.FrmBet, "Edit2", "5");
                      // Copied before Go, so the expected money rests on the ratios as they stood
                      // when the bets were placed.
                      pickedRatio = s.state.choiceRatio;
                      click(s.FrmBet, "BtGo");
                  })
            .step("race",
                  [&] { return up(s.FrmRun); },
                  [&] {
                      click(s.FrmRun, "BTRun");
                      auto* back = find(s.FrmRun, "BTClose");
                      // Back stays hidden until the finish, so its appearance ends the loop.
                      // Calling the handler directly avoids waiting out the timer's interval, and
                      // the bound of 1000 stops a race that never finishes.
                      while (back && !back->isVisible() && ticks < 1000) {
                          s.FrmRun->Timer1Timer();
                          ++ticks;
                      }
                      click(s.FrmRun, "BTClose");
                  })
            .step("betting screen after the race",
                  [&] { return s.FrmRun == nullptr && up(s.FrmBet); },
                  [&] {
                      caption = find(s.FrmBet, "BTClose")->text();
                      money1 = find<QLabel>(s.FrmBet, "Lamoney1")->text();
                      money2 = find<QLabel>(s.FrmBet, "LaMoney2")->text();
                      click(s.FrmBet, "BTClose");
                  })
            .step("player set-up again",
                  [&] { return s.FrmBet == nullptr && up(s.FrmUser); },
                  [&] {
                      // Reached only once the ready test has seen FrmBet null, which is what the
                      // flag records.
                      betScreenFreedAfterRace = true;
                      click(s.FrmUser, "BTClose");
                  })
            .step("main menu again",
                  [&] { return s.FrmUser == nullptr && up(s.FrmMenu); },
                  [&] { click(s.FrmMenu, "BtClose"); })
            .step("thank-you screen",
                  [&] {
                      // Exposure is tested instead of up(), so this step does not require the
                      // screen to be modal. The window handle is null until a native window
                      // exists, hence the check before it.
                      return s.FrmMenu == nullptr && s.FrmIntro && s.FrmIntro->windowHandle() &&
                             s.FrmIntro->windowHandle()->isExposed();
                  },
                  [&] { click(s.FrmIntro, "Button2"); });
        // Started first because RunProgram returns only when the program ends; the polling timer
        // fires inside its event loops.
        script.start();

        const int status = screens::RunProgram(s);

        // Checked before the results, so a stalled run names the step it waited for.
        QVERIFY2(!script.timedOut(), qPrintable("stuck waiting for: " + script.stuckAt()));
        QVERIFY(script.finished());
        QCOMPARE(status, 0);
        QVERIFY(s.FrmIntro == nullptr);
        QVERIFY(betScreenFreedAfterRace);

        // The race finished and was announced.
        const int winner = s.state.winner;
        QVERIFY2(winner >= 1 && winner <= 5, "a horse won");
        QVERIFY(ticks > 0 && ticks < 1000);
        QCOMPARE(sound.played().first(), QStringLiteral("happy.wav"));
        QCOMPARE(sound.played().last(), QStringLiteral("victory.wav"));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.errors, QStringList());

        // The stakes went to the race with the picks, and the race settled against its winner.
        QCOMPARE(caption, QStringLiteral("Close"));
        // Each player starts with 50. With a ratio of 7, a win for horse 1 gives player 1 50 + 10
        // * 7 = 120; if horse 3, 4 or 5 wins, both lose their stakes and hold 40 and 45.
        const int expected1 = winner == 1 ? 50 + 10 * pickedRatio[0] : 40;
        const int expected2 = winner == 2 ? 50 + 5 * pickedRatio[1] : 45;
        QCOMPARE(money1, QString::number(expected1));
        QCOMPARE(money2, QString::number(expected2));
        QCOMPARE(s.state.playerCount, 2);
    }
};

QTEST_MAIN(ProgramRunTest)
#include "test_program_run.moc"
