// The betting screen between races: boxes by player count, picks, the stake fields' key filter and
// change handler, Go's refusals, names shown as typed, and how it looks.
#include "group_box_probe.h"
#include "tabbing.h"
#include "test_bet_fixture.h"

#include "TestPictures.h"
#include "platform/Fonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>

using bettest::Game;

namespace {

const QStringList kNames = {"Ann", "Bob", "Cid", "Dee"};

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isDark(QRgb c)
{
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Counts the pixels of a rectangle of the image that satisfy a test.
int countPixels(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

class TestBetScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        platform::installScreenFonts();
    }

    // Layout: the window and the controls whose names break the pattern stand where the layout puts them.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::newRow("Go") << "BtGo" << "FrmBet" << QRect(136, 280, 75, 25);
        QTest::newRow("Back") << "BTClose" << "FrmBet" << QRect(216, 280, 75, 25);
        QTest::newRow("box 1") << "BoxBet1" << "FrmBet" << QRect(25, 8, 185, 130);
        QTest::newRow("box 2") << "BoxBet2" << "FrmBet" << QRect(217, 8, 185, 130);
        QTest::newRow("box 3") << "BoxBet3" << "FrmBet" << QRect(25, 144, 185, 130);
        QTest::newRow("box 4") << "BoxBet4" << "FrmBet" << QRect(217, 144, 185, 130);
        QTest::newRow("box 3 first 1 -") << "Label44" << "BoxBet3" << QRect(104, 16, 0, 14);
        QTest::newRow("box 4 last 1 -") << "Label43" << "BoxBet4" << QRect(104, 80, 0, 14);
        QTest::newRow("box 2 horse 5") << "RadioButton10" << "BoxBet2" << QRect(24, 79, 65, 17);
        QTest::newRow("box 4 horse 1") << "RadioButton16" << "BoxBet4" << QRect(24, 15, 65, 17);
        QTest::newRow("box 3 stake") << "Edit3" << "BoxBet3" << QRect(33, 101, 48, 22);
        QTest::newRow("box 2 money") << "LaMoney2" << "BoxBet2" << QRect(144, 104, 0, 14);
        QTest::newRow("box 4 money") << "Lamoney4" << "BoxBet4" << QRect(144, 104, 0, 14);
        QTest::newRow("box 3 Bet :") << "Label5" << "BoxBet3" << QRect(8, 104, 0, 14);
        QTest::newRow("box 4 Available :") << "Label8" << "BoxBet4" << QRect(88, 104, 0, 14);
        QTest::newRow("box 4 ratio horse 5") << "Label28" << "BoxBet4" << QRect(120, 80, 0, 14);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        Game game;
        QCOMPARE(game.bet->size(), QSize(427, 321));
        QVERIFY(game.bet->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(game.bet->windowTitle(), QStringLiteral("Gallopix"));
        auto* control = game.bet->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->pos(), place.topLeft());
        if (place.width() > 0)  // labels size themselves to their captions
            QCOMPARE(control->size(), place.size());
        else
            QCOMPARE(control->height(), place.height());
    }

    // ShowForPlayers: boxes up to the count are enabled and red, the others disabled and black; every
    // box shows its name, the ratios and 50; any other count leaves the boxes as they were.
    void boxesByCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one player") << 1;
        QTest::newRow("two players") << 2;
        QTest::newRow("three players") << 3;
        QTest::newRow("four players") << 4;
        QTest::newRow("no valid count") << 0;
    }
    void boxesByCount()
    {
        QFETCH(int, count);
        Game game;
        const QStringList names = {"Ann", "NoName2", "NoName3", "NoName4"};
        const QColor plain = game.bet->palette().color(QPalette::WindowText);
        game.play(names, count, [&] {
            const rules::GameState& s = game.state();
            for (int b = 1; b <= 4; ++b) {
                QGroupBox* box = game.box(b);
                const bool valid = count >= 1 && count <= 4;
                const bool playing = !valid || b <= count;
                const QColor colour = !valid ? plain : playing ? QColor(255, 0, 0) : QColor(0, 0, 0);
                QCOMPARE(box->title(), names[b - 1]);
                QCOMPARE(box->isEnabled(), playing);
                if (valid) {  // the colour holds for every control of the box, disabled or not
                    for (auto group : {QPalette::Active, QPalette::Disabled})
                        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                            QCOMPARE(game.stake(b)->palette().color(group, role), colour);
                }
                QCOMPARE(game.horse(b * 5)->palette().color(QPalette::WindowText), colour);
                QCOMPARE(game.money(b), QStringLiteral("50"));
                QCOMPARE(s.money[b - 1], 50);
                for (int h = 1; h <= 5; ++h)
                    QCOMPARE(game.label(bettest::ratioLabelName(b, h))->text(), QString::number(s.ratio[h - 1]));
                QCOMPARE(game.stake(b)->text(), QStringLiteral("0"));
            }
            QCOMPARE(game.back()->text(), QStringLiteral("Back"));
            // An absent player's horse cannot be picked nor a stake typed in.
            if (count == 1) {
                QTest::mouseClick(game.horse(7), Qt::LeftButton);
                QTest::keyClicks(game.stake(2), QStringLiteral("5"));
                QVERIFY(!game.horse(7)->isChecked());
                QCOMPARE(s.choice[1], 0);
                QCOMPARE(game.stake(2)->text(), QStringLiteral("0"));
            }
        });
        QVERIFY(!game.bet->isVisible());
        QVERIFY(game.boxes.messages.isEmpty());
    }

    // Every box is a classic group box on the silver ground: its title on the frame's top line, which runs
    // clear above the first row of horses. An absent player's box is drawn exactly as if it were in play,
    // black instead of red: its radio circles and its stake field keep their ground.
    void boxesLook_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one player") << 1;
        QTest::newRow("four players") << 4;
    }
    void boxesLook()
    {
        QFETCH(int, count);
        Game game;
        game.play(kNames, count, [&] {
            const QImage shot = game.bet->grab().toImage();
            const QList<QRect> clear = {
                {3, 13, 179, 2},   // under the title, above the first row of horses
                {2, 9, 5, 118},    // left of everything
                {92, 15, 8, 85},   // between the horses' names and their odds, every row
                {160, 15, 20, 85}, // right of the odds
                {2, 124, 180, 3},  // under the stake field
            };
            for (int b = 1; b <= 4; ++b) {
                const QString fault =
                    probe::groupBoxFaults(shot, game.box(b)->geometry(), QColor(192, 192, 192), 15, clear);
                QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("box %1: %2").arg(b).arg(fault)));
            }
            for (int b = count + 1; b <= 4; ++b) {
                QGroupBox* box = game.box(b);
                const QImage absent = box->grab().toImage();
                const QPoint inStake = game.stake(b)->geometry().topLeft() + QPoint(40, 11);
                QCOMPARE(QColor(absent.pixel(inStake)), game.stake(b)->palette().color(QPalette::Active, QPalette::Base));
                box->setEnabled(true);
                const QImage inPlay = box->grab().toImage();
                box->setEnabled(false);
                QVERIFY2(absent == inPlay, qPrintable(QStringLiteral("box %1 is drawn unlike a box in play").arg(b)));
            }
        });
    }

    // A pick records the horse and its ratio; a second pick in one box replaces the first, and the
    // boxes are independent of each other.
    void picks()
    {
        Game game;
        game.play(kNames, 4, [&] {
            rules::GameState& s = game.state();
            s.ratio = {11, 22, 33, 44, 55};  // distinct, so a wrong horse shows in its ratio
            QTest::mouseClick(game.horse(2), Qt::LeftButton);
            QTest::mouseClick(game.horse(5), Qt::LeftButton);
            QTest::mouseClick(game.horse(7), Qt::LeftButton);
            s.ratio[4] = 99;  // the pick keeps the ratio of its moment
            QTest::mouseClick(game.horse(20), Qt::LeftButton);
            for (int k = 1; k <= 20; ++k)
                QCOMPARE(game.horse(k)->isChecked(), k == 5 || k == 7 || k == 20);
            QCOMPARE(s.choice, (rules::PerPlayer{5, 2, 0, 5}));
            QCOMPARE(s.choiceRatio, (rules::PerPlayer{55, 22, 0, 99}));
            QCOMPARE(game.label("Label13")->text(), game.label("Label28")->text());  // labels untouched
        });
    }

    // Typed letters A..Z and a..z never reach a stake field and run no change handler; every other
    // character is inserted. Player 1 has no money, so each change shows a message.
    void keyFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("A") << "A" << "";
        QTest::newRow("Z") << "Z" << "";
        QTest::newRow("a") << "a" << "";
        QTest::newRow("z") << "z" << "";
        QTest::newRow("@ before A") << "@" << "@";
        QTest::newRow("[ after Z") << "[" << "[";
        QTest::newRow("` before a") << "`" << "`";
        QTest::newRow("{ after z") << "{" << "{";
        QTest::newRow("digits") << "0123456789" << "0123456789";
        QTest::newRow("signs, dollar, blank") << "+-$ " << "+-$ ";
        QTest::newRow("above 127") << "\u00e9\u00c4" << "\u00e9\u00c4";
        QTest::newRow("mixed") << "1x2Y3" << "123";
    }
    void keyFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Game game;
        game.play(kNames, 1, [&] {
            game.state().money[0] = 0;
            QLineEdit* edit = game.stake(1);
            edit->clear();
            game.boxes.clear();
            bettest::typeText(edit, typed);
            QCOMPARE(edit->text(), kept);
            QCOMPARE(game.boxes.messages.size(), kept.size());
        });
    }

    // Pasting is not filtered: a clipboard text with letters reaches the field whole.
    void pasteIsNotFiltered()
    {
        Game game;
        game.play(kNames, 1, [&] {
            QGuiApplication::clipboard()->setText(QStringLiteral("x1Y"));
            QLineEdit* edit = game.stake(1);
            edit->clear();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), QStringLiteral("x1Y"));
        });
    }

    // A change of a stake text shows "<name>!  You loss Money Close To Try Again" when that player's
    // money is exactly 0, and nothing otherwise.
    void outOfMoney_data()
    {
        QTest::addColumn<int>("player");
        QTest::addColumn<int>("money");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("player 1 at 0") << 1 << 0 << QStringList{"Ann!  You loss Money Close To Try Again"};
        QTest::newRow("player 3 at 0") << 3 << 0 << QStringList{"Cid!  You loss Money Close To Try Again"};
        QTest::newRow("below 0 is not 0") << 2 << -5 << QStringList{};
        QTest::newRow("money left") << 4 << 1 << QStringList{};
    }
    void outOfMoney()
    {
        QFETCH(int, player);
        QFETCH(int, money);
        QFETCH(QStringList, expected);
        Game game;
        game.play(kNames, 4, [&] {
            game.state().money[player - 1] = money;
            QTest::keyClicks(game.stake(player), QStringLiteral("7"));
            QCOMPARE(game.stake(player)->text(), QStringLiteral("07"));  // the message undoes nothing
            QCOMPARE(game.boxes.messages, expected);
        });
    }

    // Go stops at the first refused stake, player 1 first, names that player with the reason, and
    // changes nothing: no race, same state, same stake texts.
    void goRefused_data()
    {
        QTest::addColumn<QStringList>("stakes");
        QTest::addColumn<QString>("message");
        QTest::newRow("players 2 and 4 over") << QStringList{"50", "51", "0", "999"} << "Bob   More Money to use";
        QTest::newRow("player 1 over, 2 negative") << QStringList{"$33", "-1", "0", "0"} << "Ann   More Money to use";
        QTest::newRow("player 3 negative, 4 over")
            << QStringList{"10", "20", "-5", "60"} << "Cid   Stake cannot be negative";
        QTest::newRow("absent player's field") << QStringList{"0", "0", "0", "51"} << "Dee   More Money to use";
    }
    void goRefused()
    {
        QFETCH(QStringList, stakes);
        QFETCH(QString, message);
        Game game;
        game.play(kNames, 3, [&] {
            game.pickAndStake({1, 2, 3}, stakes);
            const rules::GameState before = game.state();
            game.boxes.clear();
            const auto run = game.runRace();
            QVERIFY(!run.started);
            QCOMPARE(game.boxes.messages, QStringList{message});
            QVERIFY(game.sound.events.isEmpty());
            const rules::GameState& after = game.state();
            QCOMPARE(after.money, before.money);
            QCOMPARE(after.choice, before.choice);
            QCOMPARE(after.ratio, before.ratio);
            QCOMPARE(after.bet, before.bet);
            for (int p = 1; p <= 4; ++p)
                QCOMPARE(game.stake(p)->text(), stakes[p - 1]);
            QCOMPARE(game.back()->text(), QStringLiteral("Back"));
        });
    }

    // Tab goes Go, Back, then box by box its horses (one stop, on the picked horse once there is one) and
    // its stake; the boxes of absent players are passed by.
    void tabOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("four players")
            << 4 << QStringList{"BTClose", "RadioButton1", "Edit1", "RadioButton6", "Edit2", "RadioButton11", "Edit3",
                                "RadioButton16", "Edit4", "BtGo"};
        QTest::newRow("one player") << 1 << QStringList{"BTClose", "RadioButton1", "Edit1", "BtGo"};
    }
    void tabOrder()
    {
        QFETCH(int, count);
        QFETCH(QStringList, order);
        Game game;
        game.play(kNames, count, [&] {
            QVERIFY(QTest::qWaitForWindowActive(game.bet.get()));
            game.find<QPushButton>(QStringLiteral("BtGo"))->setFocus();
            QCOMPARE(tabbing(*game.bet, static_cast<int>(order.size())), order);
            QStringList back = order;
            std::reverse(back.begin(), back.end());
            back.removeFirst();
            back << QStringLiteral("BtGo");
            QCOMPARE(tabbing(*game.bet, static_cast<int>(back.size()), Qt::ShiftModifier), back);

            QTest::mouseClick(game.horse(3), Qt::LeftButton);  // player 1 picks horse 3
            game.find<QPushButton>(QStringLiteral("BtGo"))->setFocus();
            QCOMPARE(tabbing(*game.bet, 2), (QStringList{"BTClose", "RadioButton3"}));
        });
    }

    // Enter in a stake field presses Go.
    void enterPressesGo()
    {
        Game game;
        game.play(kNames, 1, [&] {
            QLineEdit* edit = game.stake(1);
            edit->setFocus();
            edit->setText(QStringLiteral("60"));
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(game.boxes.messages, QStringList{"Ann   More Money to use"});
        });
    }

    // A name shows as typed in its box caption and in messages: "&" is no access key, nothing is markup.
    void namesAsTyped()
    {
        Game game;
        const QStringList names = {"&Ann & Co", "<b>Bob</b>", "", QString(300, QChar(u'\u00df'))};
        game.play(names, 4, [&] {
            QCOMPARE(game.box(1)->title(), QStringLiteral("&&Ann && Co"));
            QCOMPARE(game.box(2)->title(), names[1]);
            for (int p = 1; p <= 4; ++p) {
                QCOMPARE(game.bet->playerName(p), names[p - 1]);
                game.state().money[p - 1] = 0;
                game.stake(p)->setText(QStringLiteral("1"));
            }
            const QStringList expected = {"&Ann & Co!  You loss Money Close To Try Again",
                                          "<b>Bob</b>!  You loss Money Close To Try Again",
                                          "!  You loss Money Close To Try Again",
                                          names[3] + "!  You loss Money Close To Try Again"};
            QCOMPARE(game.boxes.messages, expected);
        });
    }

    // A stake text reads as a strict integer, and anything else as 0, whatever its length.
    void textToBet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stake");
        QTest::newRow("digits") << "42" << 42;
        QTest::newRow("leading blanks") << "  7" << 7;
        QTest::newRow("trailing blank") << "7 " << 0;
        QTest::newRow("dollar hex") << "$10" << 16;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("beyond") << "2147483648" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("full-width digits") << "\uff11\uff12" << 0;
        QTest::newRow("10000 nines") << QString(10000, QChar(u'9')) << 0;
        QTest::newRow("10000 zeros") << QString(10000, QChar(u'0')) << 0;
    }
    void textToBet()
    {
        QFETCH(QString, text);
        QFETCH(int, stake);
        QCOMPARE(screens::TFrmBet::TextToBet(text), stake);
    }

    // The screen with one and with four players: silver ground, red captions of the players' boxes,
    // black captions of the absent ones.
    void screenshots_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one player") << 1;
        QTest::newRow("four players") << 4;
    }
    void screenshots()
    {
        QFETCH(int, count);
        Game game;
        const QStringList names = count == 1 ? QStringList{"Ann", "NoName2", "NoName3", "NoName4"} : kNames;
        game.play(names, count, [&] {
            QTest::mouseClick(game.horse(3), Qt::LeftButton);
            game.stake(1)->setText(QStringLiteral("25"));
            const QImage shot = game.bet->grab().toImage();
            QVERIFY(shot.save(testPicturePath(QStringLiteral("bet_%1_players").arg(count))));
            QCOMPARE(shot.size(), QSize(427, 321));
            QCOMPARE(QColor(shot.pixel(5, 5)), QColor(192, 192, 192));
            QCOMPARE(QColor(shot.pixel(420, 315)), QColor(192, 192, 192));
            for (int b = 1; b <= 4; ++b) {
                const QRect caption = game.box(b)->geometry().adjusted(4, 0, -100, 0).intersected(
                    QRect(0, game.box(b)->y(), 427, 13));
                const int red = countPixels(shot, caption, isRed);
                const int dark = countPixels(shot, caption, isDark);
                if (b <= count)
                    QVERIFY2(red > 5, qPrintable(QStringLiteral("box %1 caption red: %2").arg(b).arg(red)));
                else
                    QVERIFY2(red == 0 && dark > 5,
                             qPrintable(QStringLiteral("box %1 caption red %2 dark %3").arg(b).arg(red).arg(dark)));
            }
        });
    }
};

QTEST_MAIN(TestBetScreen)
#include "test_bet_screen.moc"
