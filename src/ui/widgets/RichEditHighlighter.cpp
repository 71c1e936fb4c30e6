/*
 * Fills a text edit with plain text and resets every character to the window-text colour, normal
 * weight and no italic. Then each range from the formatter gets its own colour, weight and italic.
 */
#include "RichEditHighlighter.h"

#include "RequirementTextFormatter.h"

#include <QTextCursor>
#include <QTextEdit>

namespace {

QTextCharFormat PlainFormat(const QTextEdit *ARichEdit)
{
    QTextCharFormat format;
    format.setForeground(ARichEdit->palette().color(QPalette::WindowText));
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    return format;
}

QTextCharFormat RangeFormat(const THighlightRange &ARange)
{
    QTextCharFormat format;
    format.setForeground(QColor::fromRgb(ARange.Color));
    format.setFontWeight(ARange.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(ARange.Italic);
    return format;
}

} // namespace

void TRichEditHighlighter::ApplyToRichEdit(QTextEdit *ARichEdit, const QString &AText)
{
    ARichEdit->setPlainText(AText);
    QTextCursor cursor(ARichEdit->document());
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(PlainFormat(ARichEdit));
    // The document stores a CR LF line break as one character; the ranges are moved to match.
    const QVector<THighlightRange> ranges = TRequirementTextFormatter::ToDocumentPositions(
        AText, TRequirementTextFormatter::HighlightRanges(AText));
    for (const THighlightRange &range : ranges) {
        cursor.setPosition(int(range.Start));
        // The anchor stays at Start while the cursor moves Length characters on; e.g. Start 4,
        // Length 5 selects positions 4 to 8.
        cursor.setPosition(int(range.Start + range.Length), QTextCursor::KeepAnchor);
        cursor.setCharFormat(RangeFormat(range));
    }
    // Dropping the selection keeps the last range from showing as selected; the caret stays where
    // the last selection ended.
    cursor.clearSelection();
    ARichEdit->setTextCursor(cursor);
}
