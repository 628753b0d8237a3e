// The player set-up screen: the count decides which names can be edited, and Go hands them to a game.
#include "fakes/RecordingDialogs.h"
#include "group_box_probe.h"
#include "tabbing.h"
#include "platform/Fonts.h"
#include "fakes/RecordingSound.h"
#include "screens/Session.h"
#include "screens/UUser.h"
#include "screens/Ubet.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using screens::TFrmUser;

namespace {

const QColor kSilver(192, 192, 192);

QLineEdit* edit(TFrmUser& user, int player)
{
    return user.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(player));
}

QRadioButton* item(TFrmUser& user, int count)
{
    return user.findChild<QRadioButton*>(QStringLiteral("RadioGroup1Item%1").arg(count));
}

QPushButton* button(TFrmUser& user, const char* name)
{
    return user.findChild<QPushButton*>(QString::fromLatin1(name));
}

QColor ground(QLineEdit* e)
{
    return e->palette().color(e->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
}

// What a betting screen was given, read from its boxes while it is up.
struct Handed {
    QStringList names;
    QList<bool> enabled;
    int playerCount = -1;
};

}  // namespace

class UserScreenTest : public QObject {
    Q_OBJECT

    fakes::RecordingSound m_sound;
    fakes::RecordingDialogs m_dialogs;
    screens::Session m_session{m_sound, rules::fixedClock({12, 0, 0, 0})};

    // Presses Go and, while the betting screen is up, records what it shows and closes it with Back.
    Handed pressGo(TFrmUser& user)
    {
        Handed handed;
        QTimer::singleShot(0, [&] {
            screens::TFrmBet* bet = m_session.FrmBet;
            if (!bet)
                return;
            for (int n = 1; n <= 4; ++n) {
                auto* box = bet->findChild<QGroupBox*>(QStringLiteral("BoxBet%1").arg(n));
                handed.names << (box ? box->title() : QStringLiteral("(no box)"));
                handed.enabled << (box && box->isEnabled());
            }
            handed.playerCount = m_session.state.playerCount;
            bet->BTCloseClick();
        });
        QTest::mouseClick(button(user, "BtGo"), Qt::LeftButton);
        return handed;
    }

private slots:
    void init()
    {
        m_dialogs.clear();
        m_session.state = rules::GameState{};
    }

    // A fresh screen has no count: every name field disabled, silver, "NoNameN"; Go disabled;
    // Enter on a count neither picks it nor presses Go, and Escape closes nothing.
    void startsWithNoChoice()
    {
        TFrmUser user(m_session);
        user.show();
        QCOMPARE(user.size(), QSize(231, 217));
        QCOMPARE(user.ItemIndex(), -1);
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(edit(user, n)->text(), QStringLiteral("NoName%1").arg(n));
            QVERIFY(!edit(user, n)->isEnabled());
            QCOMPARE(ground(edit(user, n)), kSilver);
        }
        QVERIFY(!button(user, "BtGo")->isEnabled());

        item(user, 1)->setFocus();
        QTest::keyClick(item(user, 1), Qt::Key_Return);
        QTest::keyClick(&user, Qt::Key_Escape);
        QCOMPARE(user.ItemIndex(), -1);
        QVERIFY(!item(user, 1)->isChecked());
        QVERIFY(m_session.FrmBet == nullptr);
        QVERIFY(user.isVisible());
        QVERIFY(m_dialogs.messages.isEmpty() && m_dialogs.errors.isEmpty());
    }

    // "Number Player" is a classic group box on the window's ground: its title on the frame's top line,
    // which runs clear above the first row of counts.
    void groupLooks()
    {
        platform::installScreenFonts();
        TFrmUser user(m_session);
        user.show();
        const QImage shot = user.grab().toImage();
        const QList<QRect> clear = {
            {3, 13, 197, 3},  // under the title, above the first row of counts
            {2, 9, 5, 45},    // left of the counts
            {98, 16, 6, 35},  // between the two columns
            {2, 52, 198, 3},  // under the counts
        };
        auto* group = user.findChild<QGroupBox*>(QStringLiteral("RadioGroup1"));
        const QString fault =
            probe::groupBoxFaults(shot, group->geometry(), user.palette().color(QPalette::Window), 16, clear);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // After "4 Player" and four typed names, choosing k + 1 players keeps the first k + 1 names editable
    // and typed, and resets the others to disabled, silver "NoNameN"; Go is enabled.
    void countSetsFields_data()
    {
        QTest::addColumn<int>("count");
        for (int count = 1; count <= 4; ++count)
            QTest::addRow("%d player", count) << count;
    }
    void countSetsFields()
    {
        QFETCH(int, count);
        TFrmUser user(m_session);
        user.show();
        QTest::mouseClick(item(user, 4), Qt::LeftButton);
        const QStringList typed{"Ann", "Bob", "Cy", "Di"};
        for (int n = 1; n <= 4; ++n) {
            edit(user, n)->selectAll();
            QTest::keyClicks(edit(user, n), typed[n - 1]);
        }

        QTest::mouseClick(item(user, count), Qt::LeftButton);

        QCOMPARE(user.ItemIndex(), count - 1);
        QCOMPARE(m_session.state.playerCount, count);
        QVERIFY(button(user, "BtGo")->isEnabled());
        const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
        for (int n = 1; n <= 4; ++n) {
            const bool playing = n <= count;
            QCOMPARE(edit(user, n)->isEnabled(), playing);
            QCOMPARE(ground(edit(user, n)), playing ? window : kSilver);
            QCOMPARE(edit(user, n)->text(), playing ? typed[n - 1] : QStringLiteral("NoName%1").arg(n));
        }
    }

    // Go hands the betting screen the four field texts as typed (a reset text for an absent player,
    // an empty name as empty) and the count; the betting screen is freed when it closes.
    void goHandsNamesAndCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addRow("one player") << 1 << QStringList{"Ann"} << QStringList{"Ann", "NoName2", "NoName3", "NoName4"}
                                    << QList<bool>{true, false, false, false};
        QTest::addRow("two, one emptied") << 2 << QStringList{"", "  Bob  "}
                                          << QStringList{"", "  Bob  ", "NoName3", "NoName4"}
                                          << QList<bool>{true, true, false, false};
        QTest::addRow("four") << 4 << QStringList{"Ann", "Bob", "Cy", "Di"} << QStringList{"Ann", "Bob", "Cy", "Di"}
                              << QList<bool>{true, true, true, true};
    }
    void goHandsNamesAndCount()
    {
        QFETCH(int, count);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, enabled);
        TFrmUser user(m_session);
        user.show();
        QTest::mouseClick(item(user, count), Qt::LeftButton);
        for (int n = 1; n <= typed.size(); ++n) {
            edit(user, n)->selectAll();
            QTest::keyClick(edit(user, n), Qt::Key_Delete);
            QTest::keyClicks(edit(user, n), typed[n - 1]);
        }

        const Handed first = pressGo(user);
        QCOMPARE(first.names, names);
        QCOMPARE(first.enabled, enabled);
        QCOMPARE(first.playerCount, count);
        QVERIFY(m_session.FrmBet == nullptr);

        // Back on the set-up screen, the choice and names are as they were and Go starts a new game with them.
        QVERIFY(user.isVisible());
        QCOMPARE(user.ItemIndex(), count - 1);
        const Handed again = pressGo(user);
        QCOMPARE(again.names, names);
        QVERIFY(m_dialogs.errors.isEmpty());
    }

    // Enter on a name field presses Go once a count is chosen.
    void enterOnNamePressesGo()
    {
        TFrmUser user(m_session);
        user.show();
        QTest::mouseClick(item(user, 2), Qt::LeftButton);
        edit(user, 2)->setFocus();
        bool opened = false;
        QTimer::singleShot(0, [&] {
            opened = m_session.FrmBet != nullptr;
            if (opened)
                m_session.FrmBet->BTCloseClick();
        });
        QTest::keyClick(edit(user, 2), Qt::Key_Return);
        QVERIFY(opened);
    }

    // Tab walks the count group, the name fields, Go and Back in that order, skipping what is disabled.
    void tabOrder()
    {
        TFrmUser user(m_session);
        user.show();
        QVERIFY(QTest::qWaitForWindowActive(&user));
        item(user, 1)->setFocus();
        QCOMPARE(tabbing(user, 2), (QStringList{"BTClose", "RadioGroup1Item1"}));  // no choice yet

        QTest::mouseClick(item(user, 4), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), item(user, 4));
        QCOMPARE(tabbing(user, 7),
                 (QStringList{"Edit1", "Edit2", "Edit3", "Edit4", "BtGo", "BTClose", "RadioGroup1Item4"}));
        QCOMPARE(tabbing(user, 2, Qt::ShiftModifier), (QStringList{"BTClose", "BtGo"}));

        QTest::mouseClick(item(user, 2), Qt::LeftButton);
        QCOMPARE(tabbing(user, 5), (QStringList{"Edit1", "Edit2", "BtGo", "BTClose", "RadioGroup1Item2"}));
    }

    // The count group is filled column by column: 1 and 2 down the left, 3 and 4 down the right.
    void countItemsColumnByColumn()
    {
        TFrmUser user(m_session);
        user.show();
        const QRect one = item(user, 1)->geometry(), two = item(user, 2)->geometry();
        const QRect three = item(user, 3)->geometry(), four = item(user, 4)->geometry();
        QCOMPARE(item(user, 1)->text(), QStringLiteral("1 Player"));
        QCOMPARE(item(user, 3)->text(), QStringLiteral("3 Player"));
        QCOMPARE(two.left(), one.left());
        QCOMPARE(four.left(), three.left());
        QVERIFY(three.left() >= one.right());  // the right column starts where the left one ends
        QCOMPARE(three.top(), one.top());
        QCOMPARE(four.top(), two.top());
        QVERIFY(two.top() >= one.bottom());    // 2 below 1, 4 below 3
        QVERIFY(item(user, 1)->parentWidget()->rect().contains(four));
    }

    // Back ends the screen's modal showing.
    void backCloses()
    {
        TFrmUser user(m_session);
        bool shownModally = false;
        bool closedByBack = false;
        QTimer::singleShot(0, [&] {
            shownModally = user.isVisible() && QApplication::activeModalWidget() == &user;
            QTest::mouseClick(button(user, "BTClose"), Qt::LeftButton);
            closedByBack = !user.isVisible();
            if (!closedByBack)
                user.Close();  // so that the test ends
        });
        user.ShowModal();
        QVERIFY(shownModally);
        QVERIFY(closedByBack);
    }
};

QTEST_MAIN(UserScreenTest)
#include "test_user_screen.moc"
