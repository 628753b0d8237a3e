// How a screen reader reads a one-line text field: its whole text, and every text query answered at once.
// Qt's own reading of a field gives empty attribute runs (a reader that steps by them loses the last
// character) and hangs on some word queries (at the end of the text on Qt 6.4, at -1 on Qt 6.8.2): both
// still so on Qt 6.8.2, through the real accessibility bus, so the program reads fields this way on both.
#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace platform {

// The stretch of a field's text that a text query gives, as offsets: [start, end). The caller cuts the
// text itself from the field's text.
struct TextPiece {
    int start = 0;
    int end = 0;
};

// The piece of text at, before or after offset for one kind of boundary (character, word, sentence,
// line, paragraph or the whole text). Words and sentences run up to the start of the next one, blanks
// included. At the end of the text a character is empty and a word, sentence or line is the last one;
// an offset outside 0..length gives an empty piece.
TextPiece pieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary);
TextPiece pieceBefore(const QString& text, int offset, QAccessible::TextBoundaryType boundary);
TextPiece pieceAfter(const QString& text, int offset, QAccessible::TextBoundaryType boundary);

// A one-line text field as an editable text: name, value, caret, selection, text queries and edits.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* field);

    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Edits.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* field() const;
    QString shown() const;  // the text as the field shows it (dots for a password)
};

}  // namespace platform
