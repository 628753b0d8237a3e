// Where the keyboard focus is when each screen and box opens, and the whole round Tab takes from there,
// with nothing in the test moving the focus first.
#include "screens/test_bet_fixture.h"

#include "events/Waits.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "screens/UIntro.h"
#include "screens/UMenu.h"
#include "screens/UUser.h"

#ifdef Q_OS_WASM
#include "platform/WebPage.h"
#endif

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

QString focusName()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("(none)");
    return focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                           : focused->objectName();
}

// The control that has the focus, then each one Tab gives it to, until the focus is back where it began
// (at most 40 steps: a round that never closes shows as a long list).
QStringList tabRound(QWidget* window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList round = {focusName()};
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab, modifiers);
        if (QApplication::focusWidget() == first)
            break;
        round << focusName();
    }
    return round;
}

struct Seen {
    QString first;
    QStringList round;
    QStringList back;  // Shift+Tab's round
};

// Once the window is active, as the window system makes it on opening: the toolkit gives the focus then.
Seen look(QWidget* window)
{
    Seen seen;
    if (!QTest::qWaitForWindowActive(window))
        return seen;
#ifdef Q_OS_WASM
    // The page gives the focus once the window it made active is on the page.
    events::waitUntil([] { return QApplication::focusWidget() != nullptr; }, 1000);
#endif
    seen.first = focusName();
    seen.round = tabRound(window);
    seen.back = tabRound(window, Qt::ShiftModifier);
    return seen;
}

// Opens the screen or box called what as the game opens it, and looks at it once it is up.
Seen open(const QString& what)
{
    Seen seen;
    fakes::RecordingSound sound;
    fakes::RecordingDialogs boxes;
    screens::Session session{sound, rules::fixedClock({12, 0, 0, 0})};
    if (what == QLatin1String("main menu") || what == QLatin1String("thank-you")) {
        screens::TFrmIntro intro(session);
        QTimer::singleShot(0, [&] {
            if (what == QLatin1String("main menu"))
                seen = look(session.FrmMenu);
            session.FrmMenu->BtCloseClick();
        });
        intro.show();
        if (what == QLatin1String("thank-you"))
            seen = look(&intro);
        intro.close();
    } else if (what == QLatin1String("set-up")) {
        screens::TFrmUser user(session);
        QTimer::singleShot(0, [&] {
            seen = look(&user);
            user.BTCloseClick();
        });
        user.ShowModal();
    } else if (what.startsWith(QLatin1String("betting"))) {
        bettest::Game game;
        const int count = what.section(QLatin1Char(' '), 1, 1).toInt();
        game.play({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cleo"), QStringLiteral("Dirk")}, count,
                  [&] { seen = look(game.bet.get()); });
    } else if (what == QLatin1String("race")) {
        bettest::Game game;
        game.play({QStringLiteral("Ann")}, 1, [&] {
            QTimer::singleShot(0, [&] {
                seen = look(game.session.FrmRun);
                game.session.FrmRun->BtCloseClick();
            });
            game.find<QPushButton>(QStringLiteral("BtGo"))->click();
        });
    } else if (what == QLatin1String("message box") || what == QLatin1String("error box")) {
        platform::installDialogs(nullptr);
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = look(box);
            box->accept();
        });
        if (what == QLatin1String("message box"))
            platform::ShowMessage(QStringLiteral("Horse3 WIN"));
        else
            platform::dialogs().errorBox(QStringLiteral("Cannot open the sound"));
    }
    return seen;
}

}  // namespace

class FocusOrderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        platform::installScreenFonts();
#ifdef Q_OS_WASM
        // The page's windows kept in the desktop's order and given the focus, as the game's application
        // keeps them there.
        platform::web::keepNewestModalOnTop();
#endif
    }
    void firstFocusAndTabRound_data();
    void firstFocusAndTabRound();
};

// Rule: each screen and box opens with the focus on the control its tab order puts first among those
// that can take it (the menu, whose buttons take none, holds it itself), and Tab goes round every
// control that can take it in the tab order, Shift+Tab the same round backwards. A player box's horses
// are one stop: Tab reaches the checked one, or the first while none is checked, and the arrow keys
// move between them.
void FocusOrderTest::firstFocusAndTabRound_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("round");
    const auto box = [](int n) {
        return QStringList{QStringLiteral("RadioButton%1").arg((n - 1) * 5 + 1), QStringLiteral("Edit%1").arg(n)};
    };
    const auto betting = [&](int count) {
        QStringList round = {QStringLiteral("BtGo"), QStringLiteral("BTClose")};
        for (int n = 1; n <= count; ++n)
            round << box(n);
        return round;
    };
    QTest::newRow("main menu") << "FrmMenu" << QStringList{"FrmMenu"};
    QTest::newRow("thank-you") << "Button2" << QStringList{"Button2"};
    QTest::newRow("set-up") << "RadioGroup1Item1"
                            << QStringList{"RadioGroup1Item1", "BTClose"};
    for (int count = 1; count <= 4; ++count)
        QTest::newRow(qPrintable(QStringLiteral("betting %1 players").arg(count))) << "BtGo" << betting(count);
    QTest::newRow("race") << "BTRun" << QStringList{"BTRun"};
    QTest::newRow("message box") << "QPushButton" << QStringList{"QPushButton"};
    QTest::newRow("error box") << "QPushButton" << QStringList{"QPushButton"};
}

void FocusOrderTest::firstFocusAndTabRound()
{
    QFETCH(QString, first);
    QFETCH(QStringList, round);
    const Seen seen = open(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(seen.first, first);
    QCOMPARE(seen.round, round);
    QStringList back = round.mid(1);
    std::reverse(back.begin(), back.end());
    back.prepend(round.first());
    QCOMPARE(seen.back, back);
}

QTEST_MAIN(FocusOrderTest)
#include "test_focus_order.moc"
