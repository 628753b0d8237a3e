// The main menu: the panel centred by its resize arithmetic, the help and credits boxes, Go and Exit.
#include "events/Waits.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/RecordingSound.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "screens/Session.h"
#include "screens/UMenu.h"
#include "screens/UUser.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

using screens::TFrmMenu;

namespace {

QWidget* child(QWidget& window, const char* name)
{
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

QToolButton* speedButton(TFrmMenu& menu, const char* name)
{
    return menu.findChild<QToolButton*>(QString::fromLatin1(name));
}

}  // namespace

class MenuScreenTest : public QObject {
    Q_OBJECT

    fakes::RecordingSound m_sound;
    fakes::RecordingDialogs m_dialogs;
    screens::Session m_session{m_sound, rules::fixedClock({12, 0, 0, 0})};

private slots:
    void init() { m_dialogs.clear(); }

    // x = W / 2 - 95 and y = H / 2 - 80 go through the "0" format, so a half rounds away from zero;
    // the title spans the width less a pixel each side, 10 pixels from the top.
    void resizePlacesPanelAndTitle_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("panel");
        QTest::addRow("800 x 600") << QSize(800, 600) << QPoint(305, 220);
        QTest::addRow("1024 x 768") << QSize(1024, 768) << QPoint(417, 304);
        QTest::addRow("odd, halves up") << QSize(801, 601) << QPoint(306, 221);
        QTest::addRow("odd, halves below zero") << QSize(101, 99) << QPoint(-45, -31);
    }
    void resizePlacesPanelAndTitle()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, panel);
        TFrmMenu menu(m_session);
        m_session.FrmMenu = &menu;
        menu.setWindowState(Qt::WindowNoState);
        menu.show();
        menu.resize(window);
        QTRY_COMPARE(menu.size(), window);
        QCOMPARE(child(menu, "Panel1")->geometry(), QRect(panel, QSize(190, 160)));
        QCOMPARE(child(menu, "Image1")->geometry(), QRect(1, 10, window.width() - 2, 73));
        m_session.FrmMenu = nullptr;
    }

    // Shown as the program shows it, the menu fills the screen with the panel in the middle.
    void fillsTheScreen()
    {
        TFrmMenu menu(m_session);
        m_session.FrmMenu = &menu;
        bool modal = false;
        bool closedByExit = false;
        QTimer::singleShot(0, [&] {
            modal = QApplication::activeModalWidget() == &menu;
            const QRect screen = menu.screen()->geometry();
            QCOMPARE(menu.geometry(), screen);
            QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
            const QPoint middle = child(menu, "Panel1")->geometry().center();
            QVERIFY(qAbs(middle.x() - screen.width() / 2) <= 1 && qAbs(middle.y() - screen.height() / 2) <= 1);
            QCOMPARE(child(menu, "Image1")->width(), screen.width() - 2);
        });
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(speedButton(menu, "BtClose"), Qt::LeftButton);
            closedByExit = !menu.isVisible();
            if (!closedByExit)
                menu.Close();  // so that the test ends
        });
        menu.ShowModal();
        QVERIFY(modal);         // shown modally, as the program shows it
        QVERIFY(closedByExit);  // and Exit closed it
        m_session.FrmMenu = nullptr;
    }

    // The three buttons take no focus; the mouse resting on one shows its hint in the hint window.
    void buttonsHintsNoFocus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Go") << "BTGo" << "Go! To Gallopix";
        QTest::newRow("Help") << "BtAbout" << "Help,About";
        QTest::newRow("Exit") << "BtClose" << "Exit";
    }
    void buttonsHintsNoFocus()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        TFrmMenu menu(m_session);
        m_session.FrmMenu = &menu;
        menu.show();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QToolButton* button = speedButton(menu, name.toLatin1().constData());

        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

        QToolTip::hideText();
#ifdef Q_OS_WASM
        // A page cannot move the pointer (QCursor::setPos): the moves come to the window as the page's own
        // pointer events bring them.
        QWindow* window = menu.windowHandle();
        QTest::mouseMove(window, QPoint(2, 2));  // away from the panel, then onto the button
        QTest::mouseMove(window, button->mapTo(&menu, button->rect().center()));
#else
        QTest::mouseMove(&menu, QPoint(2, 2));  // away from the panel, then onto the button
        QTest::mouseMove(button, button->rect().center());
#endif
        QVERIFY(events::waitUntil([] { return QToolTip::isVisible(); }));
        QCOMPARE(QToolTip::text(), hint);
        QToolTip::hideText();
        menu.hide();
        m_session.FrmMenu = nullptr;
    }

    // Help shows the 318-character help text, then, only once it is dismissed, the credits.
    void helpThenCredits()
    {
        const QString help = screens::helpText();
        QCOMPARE(help.size(), 318);
        const QList<std::pair<int, QString>> pieces{
            {15, "Choice Horse. Ratio can help you to decide."},
            {38, "Ratio 1-10 mean you bet 1 if you win you receipt 10"},
            {28, "How you win?"},
            {85, "You will WIN when your money more than 100000."}};
        qsizetype at = 0;
        for (const auto& [blanks, text] : pieces) {
            QCOMPARE(help.mid(at, blanks), QString(blanks, u' '));
            QCOMPARE(help.mid(at + blanks, text.size()), text);
            at += blanks + text.size();
        }
        QCOMPARE(at, help.size());

        TFrmMenu menu(m_session);
        QStringList seenWhileOpen;
        m_dialogs.whileOpen = [&](const QString&) { seenWhileOpen << m_dialogs.messages.join(u'|'); };
        QTest::mouseClick(speedButton(menu, "BtAbout"), Qt::LeftButton);
        m_dialogs.whileOpen = nullptr;

        QCOMPARE(m_dialogs.messages, (QStringList{help, screens::creditsText()}));
        QCOMPARE(m_dialogs.openers, (QStringList{"FrmMenu", "FrmMenu"}));  // both boxes belong to the menu
        QCOMPARE(seenWhileOpen.first(), help);  // while the help box is up, no credits yet
        const QString credits = screens::creditsText();
        QVERIFY(credits.startsWith(QString(15, u' ')) && credits.contains(QStringLiteral("Mr. Wendle")));
        QCOMPARE(credits.trimmed().split(QRegularExpression(" {20,}")).size(), 4);  // four pieces
    }

    // The credits box, wrapped at blanks to half the screen's width as the message box wraps it, breaks only
    // between its pieces: each piece starts its own line, whole (the blanks ending a line are not seen).
    void creditsLines_data()
    {
        QTest::addColumn<int>("screenWidth");
        for (int width : {800, 1024, 1920, 2560})
            QTest::addRow("%d pixels wide", width) << width;
    }
    void creditsLines()
    {
        QFETCH(int, screenWidth);
        platform::installScreenFonts();
        const QFontMetrics metrics(QApplication::font());
        const QString credits = screens::creditsText();
        QStringList pieces = credits.trimmed().split(QRegularExpression(QStringLiteral(" {2,}")));
        QCOMPARE(pieces.size(), 4);
        pieces.first().prepend(QString(15, u' '));
        QStringList lines = platform::wrapAtBlanks(credits, screenWidth / 2, [&](const QString& line) {
                                return metrics.horizontalAdvance(line);
                            }).split(u'\n');
        for (QString& line : lines)
            line.remove(QRegularExpression(QStringLiteral(" +$")));
        QCOMPARE(lines, pieces);
    }

    // Each Go opens a fresh set-up screen, whatever was chosen in the one before; it is freed when it closes.
    // Rule: the keyboard works the menu: Enter and the keypad's Enter open the set-up, F1 the help and
    // the credits, Control Q closes the menu; Space and Escape do nothing.
    void keysWorkTheMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("does");  // set-up, help, close, nothing
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "set-up";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "set-up";
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << "help";
        QTest::newRow("Control Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "close";
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << "nothing";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "nothing";
        QTest::newRow("Q alone") << int(Qt::Key_Q) << int(Qt::NoModifier) << "nothing";
    }
    void keysWorkTheMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, does);
        TFrmMenu menu(m_session);
        m_session.FrmMenu = &menu;
        menu.show();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        bool setUp = false;
        QTimer watch;  // the set-up screen runs its own loop: it is seen, and left, from there
        connect(&watch, &QTimer::timeout, this, [&] {
            if (screens::TFrmUser* user = m_session.FrmUser; user && user->isVisible()) {
                setUp = true;
                user->BTCloseClick();
            }
        });
        watch.start(10);
        QTest::keyClick(&menu, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        events::wait(300);  // an animated click presses the button a moment later
        watch.stop();
        QCOMPARE(setUp, does == QLatin1String("set-up"));
        QCOMPARE(m_dialogs.messages.size(), does == QLatin1String("help") ? 2 : 0);
        if (does == QLatin1String("help"))
            QCOMPARE(m_dialogs.messages.first(), screens::helpText());
        QCOMPARE(menu.isVisible(), does != QLatin1String("close"));
        menu.hide();
        m_session.FrmMenu = nullptr;
    }

    void goOpensFreshSetUp()
    {
        TFrmMenu menu(m_session);
        QList<int> itemIndexes;
        QStringList firstNames;
        auto lookAndLeave = [&](bool choose) {
            QTimer::singleShot(0, [&, choose] {
                screens::TFrmUser* user = m_session.FrmUser;
                QVERIFY(user && user->isVisible());
                itemIndexes << user->ItemIndex();
                auto* name = user->findChild<QLineEdit*>(QStringLiteral("Edit1"));
                firstNames << name->text();
                if (choose) {
                    QTest::mouseClick(user->findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item3")), Qt::LeftButton);
                    name->setText(QStringLiteral("Zed"));
                }
                user->BTCloseClick();
            });
            QTest::mouseClick(speedButton(menu, "BTGo"), Qt::LeftButton);
            QVERIFY(m_session.FrmUser == nullptr);
        };
        lookAndLeave(true);
        lookAndLeave(false);
        QCOMPARE(itemIndexes, (QList<int>{-1, -1}));
        QCOMPARE(firstNames, (QStringList{"NoName1", "NoName1"}));
    }
};

QTEST_MAIN(MenuScreenTest)
#include "test_menu_screen.moc"
