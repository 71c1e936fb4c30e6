/*
 * Checks that TRichEditHighlighter::ApplyToRichEdit fills a QTextEdit with the given text and
 * gives chosen words a color, weight and slant at their exact document positions. The data-driven
 * test finds a word with DocumentPosition and reads each of its characters through FormatAt, so
 * both helpers must work in document positions rather than indexes into the input string. The
 * other two tests cover empty input and the replacement of earlier content and selection.
 */
#include "RichEditHighlighter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The character format the control holds for the character at document position APosition.
QTextCharFormat FormatAt(QTextEdit &AEdit, int APosition)
{
    // QTextCursor::charFormat reports the format of the character just before the cursor, so the
    // cursor stands one past APosition: for APosition 4 it sits at 5 and yields the format of the
    // character at position 4.
    QTextCursor cursor(AEdit.document());
    cursor.setPosition(APosition + 1);
    return cursor.charFormat();
}

// Document position of the first occurrence of AWord; the document counts a CR LF as one.
int DocumentPosition(QTextEdit &AEdit, const QString &AWord)
{
    // Searching the document's own plain text rather than the input string keeps the index in the
    // same coordinates that FormatAt uses.
    return int(AEdit.document()->toPlainText().indexOf(AWord));
}

} // namespace

class TestRichEditHighlighter : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void wordsAreFormattedAtTheirPlace_data();
    void wordsAreFormattedAtTheirPlace();
    void emptyTextLeavesTheControlEmpty();
    void previousContentAndSelectionAreReplaced();
};

void TestRichEditHighlighter::wordsAreFormattedAtTheirPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    // Expected foreground colors; each row must name the exact color the highlighter sets, since
    // QCOMPARE checks QColor equality.
    const QColor red(0xC6, 0x40, 0x28);
    const QColor darkRed(0xB7, 0x1C, 0x1C);
    const QColor green(0x2E, 0x7D, 0x28);
    const QColor grey(0x61, 0x61, 0x61);
    QTest::newRow("lower-case-in-running-text")
        << u"Der Betrieb muss prüfen."_s << u"muss"_s << true << red << true << false;
    QTest::newRow("phrase-keeps-its-second-word")
        << u"Das MUSS NICHT sein."_s << u"NICHT"_s << true << darkRed << true << false;
    QTest::newRow("phrase-first-word-by-single-rule")
        << u"Das MUSS NICHT sein."_s << u"MUSS"_s << true << red << true << false;
    QTest::newRow("darf-nicht-green") << u"Es DARF NICHT."_s << u"NICHT"_s << true << green << true << false;
    QTest::newRow("kann-nicht-grey-italic")
        << u"Es KANN NICHT."_s << u"KANN"_s << true << grey << false << true;
    QTest::newRow("after-crlf-in-second-paragraph")
        << u"Erster Absatz.\r\n\r\nZweiter Absatz: Es SOLLTE gehen."_s << u"SOLLTE"_s << true
        << QColor(0xE6, 0x51, 0x00) << true << false;
    // A word directly followed by a letter is expected to stay unformatted; its color column is
    // never read, because plain rows are checked only against the palette.
    QTest::newRow("glued-to-umlaut") << u"MUSSÄ bleibt"_s << u"MUSSÄ"_s << false << QColor() << false
                                     << false;
}

void TestRichEditHighlighter::wordsAreFormattedAtTheirPlace()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(bool, highlighted);
    QFETCH(QColor, color);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    QTextEdit edit;
    TRichEditHighlighter::ApplyToRichEdit(&edit, text);
    const int start = DocumentPosition(edit, word);
    QVERIFY(start >= 0);
    for (int offset = 0; offset < word.size(); ++offset) {
        const QTextCharFormat format = FormatAt(edit, start + offset);
        // Plain characters must keep the edit's own WindowText color and normal weight.
        if (!highlighted) {
            QCOMPARE(format.foreground().color(), edit.palette().color(QPalette::WindowText));
            QCOMPARE(format.fontWeight(), int(QFont::Normal));
            continue;
        }
        QCOMPARE(format.foreground().color(), color);
        // Boldness is checked as equality with QFont::Bold, so any other weight counts as not
        // bold.
        QCOMPARE(format.fontWeight() == QFont::Bold, bold);
        QCOMPARE(format.fontItalic(), italic);
    }
    // The text's first word is no verb in these rows and keeps the plain style.
    if (start > 0)
        QCOMPARE(FormatAt(edit, 0).fontWeight(), int(QFont::Normal));
}

void TestRichEditHighlighter::emptyTextLeavesTheControlEmpty()
{
    QTextEdit edit;
    TRichEditHighlighter::ApplyToRichEdit(&edit, QString());
    QVERIFY(edit.toPlainText().isEmpty());
}

void TestRichEditHighlighter::previousContentAndSelectionAreReplaced()
{
    QTextEdit edit;
    edit.setHtml(u"<b>alt</b>"_s);
    // Neither the earlier bold text nor the full selection may survive: afterwards the text is
    // exactly the new one, nothing is selected and the first character is not bold.
    edit.selectAll();
    TRichEditHighlighter::ApplyToRichEdit(&edit, u"Neu: KANN"_s);
    QCOMPARE(edit.toPlainText(), u"Neu: KANN"_s);
    QVERIFY(!edit.textCursor().hasSelection());
    QCOMPARE(FormatAt(edit, 0).fontWeight(), int(QFont::Normal));
}

QTEST_MAIN(TestRichEditHighlighter)
#include "tst_richedithighlighter.moc"
