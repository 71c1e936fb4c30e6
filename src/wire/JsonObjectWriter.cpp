/*
 * Builds request bodies as one compact, pure-ASCII JSON object in the order of the calls. Each Add
 * method turns its value into JSON text and passes it to AddMember, which appends "name":value to
 * FMembers. AddMember puts a comma before every member except the first. Names and text values
 * both go through AsciiJsonString, so both are escaped the same way. Every Add returns the writer,
 * so calls can be chained. ToJson only wraps FMembers in braces, leaves the members in place, and
 * may be called at any point.
 */
#include "JsonObjectWriter.h"

#include "DomainTexts.h"

namespace {

void AppendUnicodeEscape(QByteArray &AOut, char16_t ACodeUnit)
{
    AOut += "\\u";
    AOut += QByteArray::number(ACodeUnit, 16).rightJustified(4, '0').toUpper();
}

// A JSON string literal in pure ASCII. Code units are escaped one by one, which
// writes a character beyond the BMP as its UTF-16 surrogate pair.
QByteArray AsciiJsonString(QStringView AText)
{
    QByteArray out;
    // The reserve covers one byte per character plus the two quotes; escapes make the array grow
    // past it.
    out.reserve(AText.size() + 2);
    out += '"';
    for (const QChar character : AText) {
        const char16_t unit = character.unicode();
        switch (unit) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\b': out += "\\b"; break;
        case u'\t': out += "\\t"; break;
        case u'\n': out += "\\n"; break;
        case u'\f': out += "\\f"; break;
        case u'\r': out += "\\r"; break;
        default:
            if (unit < 0x20 || unit > 0x7F)
                AppendUnicodeEscape(out, unit);
            else
                out += static_cast<char>(unit);
        }
    }
    out += '"';
    return out;
}

} // namespace

TJsonObjectWriter &TJsonObjectWriter::AddText(QStringView AName, QStringView AValue)
{
    return AddMember(AName, AsciiJsonString(AValue));
}

TJsonObjectWriter &TJsonObjectWriter::AddInteger(QStringView AName, int AValue)
{
    return AddMember(AName, QByteArray::number(AValue));
}

TJsonObjectWriter &TJsonObjectWriter::AddBoolean(QStringView AName, bool AValue)
{
    return AddMember(AName, AValue ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

TJsonObjectWriter &TJsonObjectWriter::AddDate(QStringView AName, TDateTime AValue)
{
    // An invalid date writes nothing at all, neither null nor "". The writer is still returned, so
    // a chain of calls goes on.
    if (!IsValidDate(AValue))
        return *this;
    return AddText(AName, DateToIsoDate(AValue));
}

TJsonObjectWriter &TJsonObjectWriter::AddIntegerArray(QStringView AName, const QVector<int> &AValues)
{
    // Numbers are joined by commas with no spaces; an empty vector gives [].
    QByteArray array = "[";
    for (qsizetype index = 0; index < AValues.size(); ++index) {
        if (index > 0)
            array += ',';
        array += QByteArray::number(AValues.at(index));
    }
    array += ']';
    return AddMember(AName, array);
}

QByteArray TJsonObjectWriter::ToJson() const
{
    // A writer with no members gives {}.
    return '{' + FMembers + '}';
}

TJsonObjectWriter &TJsonObjectWriter::AddMember(QStringView AName, const QByteArray &AJsonValue)
{
    // The comma goes only between members, so the first member follows the opening brace directly.
    if (!FMembers.isEmpty())
        FMembers += ',';
    FMembers += AsciiJsonString(AName) + ':' + AJsonValue;
    return *this;
}
