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
// Doubles the quotes; quotes the field when a quote, a semicolon or a line feed would
// otherwise split it. A lone carriage return splits nothing in the readers we target.
QString EscapeCsvField(const QString &AValue);
// Whether EscapeCsvField changes AValue; most fields are written as they are.
bool NeedsCsvQuotes(const QString &AValue);
// "&", "<", ">" and the double quote as entities; the ampersand first, so that the
// entities added after it stay intact.
QString EscapeHtml(const QString &AValue);
// From "<html>" to "<body>": the character set and the style sheet, whose class
// "overdue" colours a row red.
QStringList HtmlHeadLines();
