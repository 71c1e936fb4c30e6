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

bool NeedsCsvQuotes(const QString &AValue)
{
    for (const QChar character : AValue) {
        const char16_t code = character.unicode();
        if (code == u'"' || code == u';' || code == u'\n')
            return true;
    }
    return false;
}

namespace {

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

// Most fields need nothing; they are handed back as they are, without a copy.
QString EscapeCsvField(const QString &AValue)
{
    if (!NeedsCsvQuotes(AValue))
        return AValue;
    QString field = AValue;
    field.replace(u'"', u"\"\""_s);
    return u'"' + field + u'"';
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
