#include "ExportText.h"

using namespace Qt::Literals::StringLiterals;

QString JoinLines(const QStringList &ALines)
{
    const QString lineBreak = u"\r\n"_s;
    return ALines.join(lineBreak) + lineBreak;
}

QByteArray Utf8ByteOrderMark()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QByteArray Utf8WithByteOrderMark(const QString &AText)
{
    return Utf8ByteOrderMark() + AText.toUtf8();
}

namespace {

// The characters with which a spreadsheet starts a formula (or, tab and carriage return,
// skips to the next one that does).
bool IsFormulaStart(QChar ACharacter)
{
    const char16_t code = ACharacter.unicode();
    return code == u'=' || code == u'+' || code == u'-' || code == u'@' || code == u'\t' || code == u'\r';
}

// Apostrophes before the formula character count too: they may be a guard, so a text of the
// user's that begins with one gets a guard of its own and reads back unchanged.
bool NeedsFormulaGuard(QStringView AValue)
{
    qsizetype index = 0;
    while (index < AValue.size() && AValue.at(index) == u'\'')
        ++index;
    return index < AValue.size() && IsFormulaStart(AValue.at(index));
}

bool NeedsHtmlEntities(const QString &AValue)
{
    for (const QChar character : AValue) {
        const char16_t code = character.unicode();
        if (code == u'&' || code == u'<' || code == u'>' || code == u'"')
            return true;
    }
    return false;
}

} // namespace

bool NeedsCsvQuotes(const QString &AValue)
{
    if (NeedsFormulaGuard(AValue))
        return true;
    for (const QChar character : AValue) {
        const char16_t code = character.unicode();
        if (code == u'"' || code == u';' || code == u'\n' || code == u'\r')
            return true;
    }
    return false;
}

// Most fields need nothing; they are handed back as they are, without a copy.
QString EscapeCsvField(const QString &AValue)
{
    if (!NeedsCsvQuotes(AValue))
        return AValue;
    QString field = AValue;
    field.replace(u'"', u"\"\""_s);
    return (NeedsFormulaGuard(AValue) ? u"\"'"_s : u"\""_s) + field + u'"';
}

QString CsvFieldValue(QStringView AField)
{
    if (AField.size() < 2 || !AField.startsWith(u'"') || !AField.endsWith(u'"'))
        return AField.toString();
    QString value = AField.mid(1, AField.size() - 2).toString();
    value.replace(u"\"\""_s, u"\""_s);
    if (value.startsWith(u'\'') && NeedsFormulaGuard(QStringView(value).mid(1)))
        value.remove(0, 1);
    return value;
}

QString EscapeHtml(const QString &AValue)
{
    if (!NeedsHtmlEntities(AValue))
        return AValue;
    QString text = AValue;
    text.replace(u'&', u"&amp;"_s);
    text.replace(u'<', u"&lt;"_s);
    text.replace(u'>', u"&gt;"_s);
    text.replace(u'"', u"&quot;"_s);
    return text;
}

QStringList HtmlHeadLines()
{
    return {
        u"<html><head><meta charset=\"utf-8\"><style>"_s,
        u"body{font-family:Arial,sans-serif;font-size:10pt;}"_s,
        u"h1{font-size:16pt;} table{border-collapse:collapse;width:100%;}"_s,
        u"th,td{border:1px solid #888;padding:4px;text-align:left;}"_s,
        u"th{background:#eee;} .overdue{color:red;}"_s,
        u"</style></head><body>"_s,
    };
}
