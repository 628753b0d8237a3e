// How a screen reader reads a text field: the pieces of text a query gives at, before and after an offset,
// and a real field read through the accessibility interface the program gives it: ranges and attribute
// runs up to its ends, selections, and a field that hides what is typed.
#include "platform/Accessible.h"
#include "platform/FieldAccessible.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

class FieldAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void fieldReadsWholeAndAnswersEveryQuery();
    void editsGoThroughTheField();
    void rangesToTheEnds_data();
    void rangesToTheEnds();
    void selections();
    void hiddenFieldGivesWhatShows();
};

// Rule: a word or sentence runs to the start of the next one; at the end a character is empty and a word,
// sentence or line is the last one; outside the text a piece is empty; before the first piece is empty.
void FieldAccessibleTest::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");  // at, before, after
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    constexpr auto kChar = QAccessible::CharBoundary;
    constexpr auto kWord = QAccessible::WordBoundary;
    constexpr auto kSentence = QAccessible::SentenceBoundary;
    constexpr auto kLine = QAccessible::LineBoundary;
    QTest::newRow("last character") << "Bob" << "at" << 2 << kChar << 2 << 3;
    QTest::newRow("character at the end is empty") << "Bob" << "at" << 3 << kChar << 3 << 3;
    QTest::newRow("character before the end") << "Bob" << "before" << 3 << kChar << 2 << 3;
    QTest::newRow("word at the end is the last word") << "Ann Bo" << "at" << 6 << kWord << 4 << 6;
    QTest::newRow("word runs over its blanks") << "Ann  Bo" << "at" << 1 << kWord << 0 << 5;
    QTest::newRow("blank belongs to the word before") << "Ann  Bo" << "at" << 4 << kWord << 0 << 5;
    QTest::newRow("leading blanks are a piece") << "  Bo" << "at" << 0 << kWord << 0 << 2;
    QTest::newRow("word before") << "Ann Bo" << "before" << 5 << kWord << 0 << 4;
    QTest::newRow("nothing before the first word") << "Ann Bo" << "before" << 2 << kWord << 0 << 0;
    QTest::newRow("word after") << "Ann Bo" << "after" << 0 << kWord << 4 << 6;
    QTest::newRow("nothing after the last word") << "Ann Bo" << "after" << 5 << kWord << 6 << 6;
    QTest::newRow("sentence after a full stop") << "Go. Now" << "at" << 5 << kSentence << 4 << 7;
    QTest::newRow("no sentence break without a blank") << "Dr.Who" << "at" << 4 << kSentence << 0 << 6;
    QTest::newRow("line is the whole field") << "Ann & Bo" << "at" << 8 << kLine << 0 << 8;
    QTest::newRow("empty field") << "" << "at" << 0 << kWord << 0 << 0;
    QTest::newRow("past the end") << "80" << "at" << 3 << kWord << 2 << 2;
    QTest::newRow("before the start") << "80" << "after" << -1 << kChar << 0 << 0;
    QTest::newRow("a character outside the first plane is one") << QString::fromUtf8("A\xF0\x9F\x90\x8E") << "at" << 2
                                                               << kChar << 1 << 3;
}

void FieldAccessibleTest::pieces()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(int, start);
    QFETCH(int, end);
    const platform::TextPiece piece = query == QLatin1String("at")       ? platform::pieceAt(text, offset, boundary)
                                      : query == QLatin1String("before") ? platform::pieceBefore(text, offset, boundary)
                                                                         : platform::pieceAfter(text, offset, boundary);
    QCOMPARE(piece.start, start);
    QCOMPARE(piece.end, end);
}

// Rule: a real field gives the program's reading: its whole text, one attribute run reaching the last
// character, and an answer to every query at every offset (the word at the end among them).
void FieldAccessibleTest::fieldReadsWholeAndAnswersEveryQuery()
{
    QWidget screen;
    platform::ScreenReaderNames names(&screen, [] {});
    auto* field = new QLineEdit(QStringLiteral("NoName1"), &screen);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(field);
    QVERIFY(reading);
    QAccessibleTextInterface* text = reading->textInterface();
    QVERIFY(text);
    QCOMPARE(reading->role(), QAccessible::EditableText);
    for (const QString& value : {QString(), QStringLiteral("8"), QStringLiteral("80"), QStringLiteral("Ann & Bo  x")}) {
        field->setText(value);
        const int n = int(value.size());
        QCOMPARE(reading->text(QAccessible::Value), value);
        QCOMPARE(text->characterCount(), n);
        QCOMPARE(text->text(0, n), value);
        for (int offset = 0; offset < n; ++offset) {
            int start = -1, end = -1;
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, n);
        }
        for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                              QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
            for (int offset = -1; offset <= n + 1; ++offset) {
                int start = -1, end = -1;
                const QString at = text->textAtOffset(offset, boundary, &start, &end);
                QCOMPARE(at, value.mid(start, end - start));
                const QString before = text->textBeforeOffset(offset, boundary, &start, &end);
                QCOMPARE(before, value.mid(start, end - start));
                const QString after = text->textAfterOffset(offset, boundary, &start, &end);
                QCOMPARE(after, value.mid(start, end - start));
            }
        }
        if (n > 0) {
            int start = -1, end = -1;
            const QString last = text->textAtOffset(n, QAccessible::WordBoundary, &start, &end);
            QCOMPARE(last, value.mid(value.lastIndexOf(u' ') + 1));
        }
    }
}

// Rule: an assistive tool's edits go through the field, and a read-only field takes none.
void FieldAccessibleTest::editsGoThroughTheField()
{
    QWidget screen;
    platform::ScreenReaderNames names(&screen, [] {});
    auto* field = new QLineEdit(QStringLiteral("Bob"), &screen);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(field);
    QAccessibleEditableTextInterface* edits = reading->editableTextInterface();
    QVERIFY(edits);
    edits->replaceText(0, 3, QStringLiteral("Ann"));
    QCOMPARE(field->text(), QStringLiteral("Ann"));
    edits->insertText(3, QStringLiteral(" Bo"));
    QCOMPARE(field->text(), QStringLiteral("Ann Bo"));
    edits->deleteText(0, 4);
    QCOMPARE(field->text(), QStringLiteral("Bo"));
    edits->deleteText(1, 9);  // past the end: refused
    QCOMPARE(field->text(), QStringLiteral("Bo"));
    field->setReadOnly(true);
    edits->insertText(0, QStringLiteral("x"));
    QCOMPARE(field->text(), QStringLiteral("Bo"));
}

// Rule: a range of the field's text is clamped to the text, -1 as its end meaning the end; an empty or
// reversed range is empty. The attribute run covers the whole text at every offset from 0 to the end.
void FieldAccessibleTest::rangesToTheEnds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");  // of the field "Ann & Bo"
    QTest::newRow("whole") << 0 << 8 << "Ann & Bo";
    QTest::newRow("-1 is the end") << 0 << -1 << "Ann & Bo";
    QTest::newRow("from the last character to the end") << 7 << -1 << "o";
    QTest::newRow("past the end is the end") << 4 << 99 << "& Bo";
    QTest::newRow("before the start is the start") << -3 << 3 << "Ann";
    QTest::newRow("empty at the end") << 8 << 8 << "";
    QTest::newRow("reversed") << 5 << 2 << "";
}

void FieldAccessibleTest::rangesToTheEnds()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QWidget screen;
    platform::ScreenReaderNames names(&screen, [] {});
    auto* field = new QLineEdit(QStringLiteral("Ann & Bo"), &screen);
    QAccessibleTextInterface* reading = QAccessible::queryAccessibleInterface(field)->textInterface();
    QCOMPARE(reading->text(start, end), text);
    for (int offset = 0; offset <= 8; ++offset) {
        int from = -2, to = -2;
        reading->attributes(offset, &from, &to);
        QCOMPARE(from, 0);
        QCOMPARE(to, 8);
    }
    int from = 0, to = 0;
    reading->attributes(9, &from, &to);  // past the end: no run
    QCOMPARE(from, -1);
    QCOMPARE(to, -1);
}

// Rule: a reader sees the field's one selection (none when nothing is selected), can set it within the
// text, add it, and remove it; a selection reaching past the text is refused.
void FieldAccessibleTest::selections()
{
    QWidget screen;
    platform::ScreenReaderNames names(&screen, [] {});
    auto* field = new QLineEdit(QStringLiteral("NoName1"), &screen);
    QAccessibleTextInterface* reading = QAccessible::queryAccessibleInterface(field)->textInterface();
    const auto selected = [&] {
        int start = -1, end = -1;
        reading->selection(0, &start, &end);
        return QPair<int, int>(start, end);
    };
    field->deselect();
    QCOMPARE(reading->selectionCount(), 0);
    QCOMPARE(selected(), (QPair<int, int>(0, 0)));
    reading->setSelection(0, 2, 6);
    QCOMPARE(field->selectedText(), QStringLiteral("Name"));
    QCOMPARE(reading->selectionCount(), 1);
    QCOMPARE(selected(), (QPair<int, int>(2, 6)));
    reading->setSelection(0, 3, 9);  // past the end: the selection stays
    QCOMPARE(selected(), (QPair<int, int>(2, 6)));
    reading->setSelection(1, 0, 1);  // a second selection: a field has one
    QCOMPARE(selected(), (QPair<int, int>(2, 6)));
    reading->removeSelection(0);
    QCOMPARE(reading->selectionCount(), 0);
    QCOMPARE(field->selectedText(), QString());
    reading->addSelection(0, 7);
    QCOMPARE(field->selectedText(), QStringLiteral("NoName1"));
    QCOMPARE(selected(), (QPair<int, int>(0, 7)));
}

// Rule: a field that hides what is typed gives a reader what it shows, never the text itself, and says so.
void FieldAccessibleTest::hiddenFieldGivesWhatShows()
{
    QWidget screen;
    platform::ScreenReaderNames names(&screen, [] {});
    auto* field = new QLineEdit(QStringLiteral("secret 42"), &screen);
    field->setEchoMode(QLineEdit::Password);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(field);
    QAccessibleTextInterface* text = reading->textInterface();
    const QString shown = field->displayText();
    QVERIFY(shown != field->text());
    QCOMPARE(reading->text(QAccessible::Value), shown);
    QCOMPARE(text->text(0, -1), shown);
    QCOMPARE(text->characterCount(), int(shown.size()));
    int start = -1, end = -1;
    QVERIFY(!text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).contains(QStringLiteral("secret")));
    QVERIFY(reading->state().passwordEdit);
    field->setEchoMode(QLineEdit::Normal);
    QVERIFY(!reading->state().passwordEdit);
    QCOMPARE(text->text(0, -1), QStringLiteral("secret 42"));
}

QTEST_MAIN(FieldAccessibleTest)
#include "test_field_accessible.moc"
