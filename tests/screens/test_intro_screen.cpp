// The start screen: the menu comes first, alone; once it closes, the thank-you screen comes up and Close ends it.
#include "events/Waits.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "screens/Session.h"
#include "screens/UIntro.h"
#include "screens/UMenu.h"

#ifdef Q_OS_WASM
#include "platform/WebPage.h"
#endif

#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using screens::TFrmIntro;

namespace {

QPushButton* button(TFrmIntro& intro, const char* name)
{
    return intro.findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

class IntroScreenTest : public QObject {
    Q_OBJECT

    fakes::RecordingSound m_sound;
    fakes::RecordingDialogs m_dialogs;
    screens::Session m_session{m_sound, rules::fixedClock({12, 0, 0, 0})};

    // What was on the screen while the menu was up.
    struct WhileMenu {
        bool menuUp = false;
        bool menuFullScreen = false;
        bool introOnScreen = true;
        QStringList visibleWindows;
    };

    // Shows the start screen; once the menu is up, records the scene and leaves the menu with Exit.
    WhileMenu showAndLeaveMenu(TFrmIntro& intro)
    {
        WhileMenu seen;
        QTimer::singleShot(0, [&] {
            screens::TFrmMenu* menu = m_session.FrmMenu;
            if (!menu)
                return;
            seen.menuUp = menu->isVisible();
            seen.menuFullScreen = menu->isFullScreen();
            seen.introOnScreen = intro.windowHandle() && intro.windowHandle()->isExposed();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    seen.visibleWindows << w->objectName();
            QTest::mouseClick(menu->findChild<QToolButton*>(QStringLiteral("BtClose")), Qt::LeftButton);
        });
        intro.show();
        return seen;
    }

private slots:
#ifdef Q_OS_WASM
    // The page's windows kept in the desktop's order and places, as the game's application keeps them there.
    void initTestCase() { platform::web::keepNewestModalOnTop(); }
#endif
    void init() { m_dialogs.clear(); }

    // The menu runs in the start screen's show event, alone and full screen; then the start screen is
    // the thank-you screen: centred, 272 x 128, Go hidden, Close focused, the menu freed.
    void menuFirstThenThankYou()
    {
        TFrmIntro intro(m_session);
        const WhileMenu seen = showAndLeaveMenu(intro);

        QVERIFY(seen.menuUp);
        QVERIFY(seen.menuFullScreen);
        QVERIFY(!seen.introOnScreen);
        // The start screen counts as visible while its show event runs; it is not on the screen yet.
        QStringList others = seen.visibleWindows;
        others.removeAll(QStringLiteral("FrmIntro"));
        QCOMPARE(others, QStringList{QStringLiteral("FrmMenu")});

        QVERIFY(m_session.FrmMenu == nullptr);
        QVERIFY(intro.isVisible());
        QCOMPARE(intro.size(), QSize(272, 128));
        QCOMPARE(intro.windowTitle(), QStringLiteral("Thank"));
        QVERIFY(!button(intro, "Button1")->isVisible());
        QVERIFY(button(intro, "Button2")->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&intro));
        QCOMPARE(QApplication::focusWidget(), button(intro, "Button2"));
        const QPoint screen = intro.screen()->availableGeometry().center();
        // In a browser the page measures the window's frame once drawn, and the screen is centred by it then.
        events::waitUntil([&] { return (intro.frameGeometry().center() - screen).manhattanLength() <= 2; }, 2000);
        const QPoint middle = intro.frameGeometry().center();
        QVERIFY2((middle - screen).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("the thank-you screen is centred: its frame %1,%2 %3x%4 (window %5,%6), "
                                           "its middle %7,%8, the screen's %9,%10")
                                .arg(intro.frameGeometry().x()).arg(intro.frameGeometry().y())
                                .arg(intro.frameGeometry().width()).arg(intro.frameGeometry().height())
                                .arg(intro.x()).arg(intro.y()).arg(middle.x()).arg(middle.y())
                                .arg(screen.x()).arg(screen.y())));
        QVERIFY(m_dialogs.errors.isEmpty());
    }

    // On the thank-you screen Close is the only control that takes the focus: Go is hidden and the horse
    // takes none, so Tab and Shift+Tab leave the focus on Close.
    void thankYouTabOrder()
    {
        TFrmIntro intro(m_session);
        showAndLeaveMenu(intro);
        QVERIFY(QTest::qWaitForWindowActive(&intro));
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                QCOMPARE(QApplication::focusWidget(), button(intro, "Button2"));
            }
        }
        QVERIFY(intro.isVisible());
    }

    // Alt+C, the access key of "&Close", closes the thank-you screen from wherever the focus is.
    void altCCloses()
    {
        TFrmIntro intro(m_session);
        showAndLeaveMenu(intro);
        QVERIFY(QTest::qWaitForWindowActive(&intro));
        button(intro, "Button2")->clearFocus();  // no focused button: only the access key can press it
        QTest::keyClick(&intro, Qt::Key_C, Qt::AltModifier);
        // An access key presses its button as a short animated click.
        QVERIFY(events::waitUntil([&] { return !intro.isVisible(); }));
        QVERIFY(m_dialogs.messages.isEmpty() && m_dialogs.errors.isEmpty());
    }

    // Enter, the space bar and the close box close the thank-you screen; a click on the horse does not.
    void closingTheThankYouScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("space bar") << "space";
        QTest::newRow("close box") << "close box";
    }
    void closingTheThankYouScreen()
    {
        QFETCH(QString, how);
        TFrmIntro intro(m_session);
        showAndLeaveMenu(intro);
        QVERIFY(QTest::qWaitForWindowActive(&intro));
        QCOMPARE(QApplication::focusWidget(), button(intro, "Button2"));

        QTest::mouseClick(intro.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        QVERIFY(intro.isVisible());

        if (how == "enter")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (how == "space")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        else
            intro.close();
        QVERIFY(!intro.isVisible());
        QVERIFY(m_dialogs.messages.isEmpty() && m_dialogs.errors.isEmpty());
    }
};

QTEST_MAIN(IntroScreenTest)
#include "test_intro_screen.moc"
