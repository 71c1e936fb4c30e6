#pragma once

// The text rules every export file follows: UTF-8 with a byte-order mark, lines ending
// with CR LF (the last one too), semicolon-separated CSV fields and escaped HTML, and the
// head that every HTML document starts with.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Lines joined with CR LF, the last one ending with CR LF as well.
QString JoinLines(const QStringList &ALines);
QByteArray Utf8WithByteOrderMark(const QString &AText);
// The three bytes every export file starts with.
QByteArray Utf8ByteOrderMark();
// Doubles the quotes; quotes the field when a quote, a semicolon, a line feed or a carriage
// return would otherwise split it. A text that a spreadsheet would take for a formula
// (beginning with "=", "+", "-", "@", a tab or a carriage return) gets a leading
// apostrophe inside the quotes, so that it is shown as text and never run:
// "=HYPERLINK(…)" is written as "'=HYPERLINK(…)" with the quotes. So that reading back
// stays exact, a text that already begins with apostrophes before such a character gets
// one more. Numbers the exports write themselves (counts) are no texts and do not pass here.
QString EscapeCsvField(const QString &AValue);
// Whether EscapeCsvField changes AValue; most fields are written as they are.
bool NeedsCsvQuotes(const QString &AValue);
// The inverse of EscapeCsvField for one field as it stands between the separators: the
// quotes removed, doubled quotes undone and the formula guard's apostrophe taken off.
QString CsvFieldValue(QStringView AField);
// "&", "<", ">" and the double quote as entities; the ampersand first, so that the
// entities added after it stay intact.
QString EscapeHtml(const QString &AValue);
// From "<html>" to "<body>": the character set and the style sheet, whose class
// "overdue" colours a row red.
QStringList HtmlHeadLines();
