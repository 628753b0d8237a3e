// The plain message box: modal, centred, captioned with the title, no icon, one OK, plain text
// wrapped at blanks to at most half the screen's width with runs of blanks kept; it and the error box
// as a screen reader walks them, as the readers' table has them.
#include "platform/Accessible.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Title.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "readers/ReaderTable.h"

namespace {

// What the test saw of the box before answering it.
struct SeenBox {
    bool modal = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    int labels = 0;
    QStringList buttons;
    QRect frame;
    QFont font;
};

SeenBox showAndAnswer(const QString& text)
{
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.modal = box->isModal();
        seen.title = box->windowTitle();
        seen.frame = box->frameGeometry();
        const auto labels = box->findChildren<QLabel*>();
        seen.labels = static_cast<int>(labels.size());
        if (auto* label = box->findChild<QLabel*>("text")) {
            seen.text = label->text();
            seen.format = label->textFormat();
            seen.font = label->font();
        }
        for (QPushButton* b : box->findChildren<QPushButton*>())
            seen.buttons << b->text();
        QTest::keyClick(box, Qt::Key_Return);  // answered like a player: Enter presses OK
    });
    platform::ShowMessage(text);
    return seen;
}

int charCount(const QString& s)
{
    return static_cast<int>(s.size());
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::installScreenFonts(); }  // the boxes' face, as the game has it
    void boxShowsNamesAsTyped_data();
    void boxShowsNamesAsTyped();
    void longTextWrapsWithinHalfTheScreen();
    void wrapAtBlanks_data();
    void wrapAtBlanks();
    void boxesAsAReaderWalksThem();
};

// Rule: the box is modal, titled, iconless, has one OK and shows markup and "&" exactly as typed.
void DialogsTest::boxShowsNamesAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << "<b>Ann</b>   More Money to use";
    QTest::newRow("ampersand") << "A & B WIN!!!  Try Again OR Close";
    QTest::newRow("angle brackets") << "<<Tom>>!  You loss Money Close To Try Again";
    QTest::newRow("entity") << "&amp;&lt;";
}

void DialogsTest::boxShowsNamesAsTyped()
{
    QFETCH(QString, text);
    const SeenBox seen = showAndAnswer(text);
    QVERIFY(seen.modal);
    QCOMPARE(seen.title, platform::applicationTitle());
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.labels, 1);  // the text only: no icon
    QCOMPARE(seen.buttons, QStringList{"OK"});
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((seen.frame.center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4").arg(seen.frame.x()).arg(seen.frame.y()).arg(seen.frame.width()).arg(seen.frame.height())));
}

// Rule: a long text breaks only at blanks, into lines no wider than half the screen, words in order.
void DialogsTest::longTextWrapsWithinHalfTheScreen()
{
    const QString help = QString(15, ' ') + "Choice Horse. Ratio can help you to decide." + QString(38, ' ') +
                         "Ratio 1-10 mean you bet 1 if you win you receipt 10" + QString(28, ' ') + "How you win?" +
                         QString(85, ' ') + "You will WIN when your money more than 100000.";
    const SeenBox seen = showAndAnswer(help);
    const QStringList lines = seen.text.split('\n');
    QVERIFY(lines.size() > 1);
    const QFontMetrics metrics(seen.font);
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= half, qPrintable(line));
    QCOMPARE(seen.text.split(QRegularExpression("[ \n]+"), Qt::SkipEmptyParts),
             help.split(' ', Qt::SkipEmptyParts));
    QVERIFY2(lines.first().startsWith(QString(15, ' ') + "Choice"), "leading blanks are kept");
    QVERIFY(seen.frame.width() <= half + 100);
}

// Rule of the wrapping itself, one character one unit of width.
void DialogsTest::wrapAtBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("wrapped");
    QTest::newRow("fits") << "ab cd" << 10 << "ab cd";
    QTest::newRow("breaks at the last blank that fits") << "ab cd ef" << 6 << "ab cd \nef";
    QTest::newRow("a run inside a line is kept") << "a   b" << 5 << "a   b";
    QTest::newRow("an overflowing run is dropped") << "ab      cd" << 5 << "ab   \ncd";
    QTest::newRow("leading blanks kept") << "  ab cd" << 5 << "  ab \ncd";
    QTest::newRow("a long word is cut") << "abcdefgh ij" << 3 << "abc\ndef\ngh \nij";
    QTest::newRow("line feed kept") << "ab\ncd" << 10 << "ab\ncd";
    QTest::newRow("empty") << "" << 10 << "";
    QTest::newRow("no room at all still advances") << "abc" << 0 << "a\nb\nc";
}

void DialogsTest::wrapAtBlanks()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, wrapped);
    QCOMPARE(platform::wrapAtBlanks(text, width, charCount), wrapped);
}

// An element's row as the error box's check reads it: the last part of its path and its name.
QString leafAndName(const QString& row)
{
    const QStringList fields = row.split(QStringLiteral(" | "));
    return fields.value(0).section(QLatin1Char('/'), -1) + QStringLiteral(" | ") + fields.value(2);
}

// Rule: a reader walks a message box exactly as the readers' table has it: the box read by its whole text,
// the text, and OK (Enter its key). The error box is Qt's own: its table rows (the box by the title, the
// text, OK) come in that order, among the parts Qt gives it (its icon, its button row).
void DialogsTest::boxesAsAReaderWalksThem()
{
    platform::watchSpokenNotices([](const QString&) {});  // a reader listens
    QStringList message, error;
    const QString text = QStringLiteral("<b>Ann</b>   More Money to use");
    QTimer::singleShot(0, [&] {
        message = readers::tree(QApplication::activeModalWidget());
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    platform::ShowMessage(text);
    const QString problem = QStringLiteral("The cue move.wav cannot be played");
    QTimer::singleShot(0, [&] {
        error = readers::tree(QApplication::activeModalWidget());
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    platform::dialogs().errorBox(problem);
    platform::watchSpokenNotices(nullptr);
    QCOMPARE(message, readers::expected("message-box", {{"text", text}}));

    QStringList wanted, read;
    for (const QString& row : readers::expected("error-box", {{"text", problem}}))
        wanted << leafAndName(row);
    wanted.first() = QStringLiteral("errorBox | ") + platform::applicationTitle();  // "Gallopix" in the game
    for (const QString& row : std::as_const(error))
        read << leafAndName(row);
    qsizetype at = 0;
    for (const QString& row : std::as_const(read))
        if (at < wanted.size() && row == wanted[at])
            ++at;
    QVERIFY2(at == wanted.size(), qPrintable(QStringLiteral("%1 not found in order in:\n%2")
                                                 .arg(wanted.value(at), read.join(QLatin1Char('\n')))));
}

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
