// A one-line text field read by a screen reader: whole text, text queries over plain boundaries, edits.
#include "platform/FieldAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// Where each piece of the text begins, in order; the first at 0. Empty for an empty text.
std::vector<int> pieceStarts(const QString& text, QAccessible::TextBoundaryType boundary)
{
    const int n = int(text.size());
    std::vector<int> starts;
    for (int i = 0; i < n; ++i) {
        // Offset 0 starts a piece for every boundary kind. It also guards the looks at text[i - 1]
        // below, which are made only from the second character on.
        bool starts_here = i == 0;
        switch (boundary) {
        case QAccessible::CharBoundary:
            // A surrogate pair is one character of two offsets, so its low half starts nothing; a
            // half without its partner is a piece of its own.
            starts_here = i == 0 || !text[i].isLowSurrogate() || !text[i - 1].isHighSurrogate();
            break;
        case QAccessible::WordBoundary:
            // A word starts where a blank is followed by something else: "ab  cd" gives 0 and 4.
            // Blanks at the front of the text belong to the piece that starts at 0.
            starts_here = starts_here || (!text[i].isSpace() && text[i - 1].isSpace());
            break;
        case QAccessible::SentenceBoundary:
            if (!starts_here && !text[i].isSpace() && text[i - 1].isSpace()) {
                // Steps back over the blanks to the last character before them. "Hi. Yes" starts a
                // sentence at 4, while "3.5" has no blank after its point and stays whole.
                int j = i - 1;
                while (j > 0 && text[j].isSpace())
                    --j;
                starts_here = !text[j].isSpace() && endsSentence(text[j]);
            }
            break;
        // The field has one line, so for these kinds the start at 0 is the only one and the piece
        // is the whole text.
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
        case QAccessible::NoBoundary:
            break;
        }
        if (starts_here)
            starts.push_back(i);
    }
    return starts;
}

}  // namespace

TextPiece pieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int n = int(text.size());
    if (offset < 0)
        return {0, 0};
    if (offset > n)
        return {n, n};
    if (offset == n) {
        // An empty text has to leave here, because it has no starts and the lookup below would
        // step before the beginning of an empty list.
        if (boundary == QAccessible::CharBoundary || n == 0)
            return {n, n};
        offset = n - 1;  // the last word, sentence or line
    }
    const std::vector<int> starts = pieceStarts(text, boundary);
    // Finds the first start past offset, so the one before it opens the piece holding offset. "one
    // two" has starts 0 and 4: offset 3 gives [0, 4) and offset 5 gives [4, 7).
    const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
    const int start = *(next - 1);  // starts holds 0, and 0 <= offset
    return {start, next == starts.end() ? n : *next};
}

TextPiece pieceBefore(const QString& text, int offset, QAccessible::TextBoundaryType boundary)
{
    if (offset < 0 || offset > int(text.size()))
        return pieceAt(text, offset, boundary);
    const TextPiece at = pieceAt(text, offset, boundary);
    if (at.start == 0)
        return {0, 0};
    // The offset just before this piece lies in the previous one, so looking that up gives the
    // whole of it. From 5 in "one two", the word at [4, 7) leads to offset 3 and so to [0, 4).
    return pieceAt(text, at.start - 1, boundary);
}

TextPiece pieceAfter(const QString& text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int n = int(text.size());
    // Asks by character because at the end of the text the other kinds would give the last piece
    // again, and nothing follows the end.
    if (offset < 0 || offset >= n)
        return pieceAt(text, offset < 0 ? offset : n, QAccessible::CharBoundary);
    const TextPiece at = pieceAt(text, offset, boundary);
    if (at.end >= n)
        return {n, n};
    return pieceAt(text, at.end, boundary);
}

FieldAccessible::FieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

QLineEdit* FieldAccessible::field() const
{
    return static_cast<QLineEdit*>(widget());
}

// Text queries, counts and range checks all measure this one string, so their offsets agree with
// each other whatever the echo mode.
QString FieldAccessible::shown() const
{
    return field()->echoMode() == QLineEdit::Normal ? field()->text() : field()->displayText();
}

QString FieldAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return shown();
    return QAccessibleWidget::text(kind);
}

void FieldAccessible::setText(QAccessible::Text kind, const QString& text)
{
    // Only the value of a field that can be edited is set here; other kinds, and a read-only
    // field, go to the base class.
    if (kind != QAccessible::Value || field()->isReadOnly()) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    field()->setText(text);
}

QAccessible::State FieldAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

// Each interface is a separate base with its own address inside the object, so the cast must name
// it before the pointer becomes void*; a plain this would point at the wrong part.
void* FieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void FieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // A line edit has at most one selection, so 0 is the only index with an answer; otherwise both
    // offsets stay 0.
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int FieldAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

// The field cannot hold a second selection, so adding one replaces the one it has.
void FieldAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void FieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void FieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    const int n = characterCount();
    if (selectionIndex != 0 || startOffset < 0 || endOffset < 0 || startOffset > n || endOffset > n)
        return;
    // The end may lie before the start: 5 to 2 gives a length of -3, which the field accepts and
    // selects backwards.
    field()->setSelection(startOffset, endOffset - startOffset);
}

int FieldAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

void FieldAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(position);
}

QString FieldAccessible::text(int startOffset, int endOffset) const
{
    const QString all = shown();
    const int n = int(all.size());
    // -1 as the end means the end of the text.
    const int end = endOffset < 0 ? n : std::min(endOffset, n);
    // Offsets out of range are pulled in rather than refused: on "hello", 2 to -1 gives "llo" and
    // 3 to 99 gives "lo". A start at or past the end gives an empty text.
    const int start = std::clamp(startOffset, 0, n);
    return start < end ? all.mid(start, end - start) : QString();
}

namespace {

// Cuts the text and reports the offsets from the same piece, so the two always match; an empty
// piece gives an empty text with both offsets equal.
QString answer(const QString& text, TextPiece piece, int* startOffset, int* endOffset)
{
    *startOffset = piece.start;
    *endOffset = piece.end;
    return text.mid(piece.start, piece.end - piece.start);
}

}  // namespace

QString FieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const
{
    // Taken once and used both to find the piece and to cut it, so the offsets fit the text they
    // are applied to.
    const QString all = shown();
    return answer(all, pieceBefore(all, offset, boundaryType), startOffset, endOffset);
}

QString FieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    const QString all = shown();
    return answer(all, pieceAfter(all, offset, boundaryType), startOffset, endOffset);
}

QString FieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                      int* endOffset) const
{
    const QString all = shown();
    return answer(all, pieceAt(all, offset, boundaryType), startOffset, endOffset);
}

int FieldAccessible::characterCount() const
{
    return int(shown().size());
}

QRect FieldAccessible::characterRect(int offset) const
{
    const QString all = shown();
    // The length itself is allowed, as it is the place of a caret after the last character.
    if (offset < 0 || offset > int(all.size()))
        return {};
    // The text starts after the frame and the field's small inner margin, and is not scrolled in a field
    // wide enough for it; a caret at the end has the width of a blank.
    constexpr int kInnerMargin = 2;
    const QFontMetrics metrics(field()->font());
    const QRect contents = field()->contentsRect();
    // The left edge is the width of all the text before offset, measured in the field's own font.
    const int x = contents.x() + field()->textMargins().left() + kInnerMargin + metrics.horizontalAdvance(all.left(offset));
    const int width = offset < all.size() ? metrics.horizontalAdvance(all.mid(offset, 1)) : metrics.horizontalAdvance(u' ');
    const int y = contents.y() + (contents.height() - metrics.height()) / 2;
    // Worked out in the field's coordinates, then moved to the screen's, which accessibility
    // clients expect; offsetAtPoint goes the other way.
    return QRect(field()->mapToGlobal(QPoint(x, y)), QSize(width, metrics.height()));
}

int FieldAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = field()->mapFromGlobal(point);
    if (!field()->rect().contains(local))
        return -1;
    return field()->cursorPositionAt(local);
}

void FieldAccessible::scrollToSubstring(int startIndex, int)
{
    // A line edit scrolls to keep its caret in view, so moving the caret there brings the start
    // into sight. This does move the user's caret, and the end index is not used.
    setCursorPosition(startIndex);
}

QString FieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One plain run over the whole text: a reader that steps from run to run reaches the last character.
    const int n = characterCount();
    if (offset < 0 || offset > n) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = n;
    return {};
}

void FieldAccessible::deleteText(int startOffset, int endOffset)
{
    // Deleting is replacing with nothing and inserting is replacing an empty stretch, so both
    // share the read-only and range checks of replaceText.
    replaceText(startOffset, endOffset, QString());
}

void FieldAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void FieldAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    const int n = characterCount();
    // With the start not negative, not past the end, and the end within the text, both offsets are
    // in range. A bad range changes nothing; it is not trimmed.
    if (field()->isReadOnly() || startOffset < 0 || startOffset > endOffset || endOffset > n)
        return;
    // The selection must come first, as insert works on it: in "one two", replacing 4 to 7 with
    // "six" gives "one six". An empty stretch selects nothing but puts the caret at startOffset,
    // where the new text then goes.
    field()->setSelection(startOffset, endOffset - startOffset);
    field()->insert(text);  // replaces the selection, through the field's own checks
}

}  // namespace platform
