#include "IniFile.h"

#include "IsmsDomain.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QChar Quote = u'"';
const QChar Backslash = u'\\';

bool IsControl(QChar AChar)
{
    return AChar.unicode() < 0x20;
}

bool IsHexDigit(QChar AChar)
{
    return QStringView(u"0123456789abcdefABCDEF").contains(AChar);
}

// "\xHH" with exactly two hex digits at the start of ARest.
bool StartsWithHexEscape(QStringView ARest)
{
    return ARest.size() >= 4 && ARest.startsWith(u"\\x") && IsHexDigit(ARest.at(2)) &&
           IsHexDigit(ARest.at(3));
}

bool NeedsQuotes(const QString &AValue)
{
    return AValue != AValue.trimmed() || AValue.startsWith(Quote) ||
           std::any_of(AValue.cbegin(), AValue.cend(), IsControl);
}

QString EncodeValue(const QString &AValue)
{
    if (!NeedsQuotes(AValue))
        return AValue;
    QString result = Quote;
    for (const QChar character : AValue) {
        if (character == Quote || character == Backslash)
            result += Backslash + QString(character);
        else if (IsControl(character))
            result += u"\\x%1"_s.arg(static_cast<int>(character.unicode()), 2, 16, QChar(u'0'));
        else
            result += character;
    }
    return result + Quote;
}

// Reads what EncodeValue wrote; a backslash that starts no known escape is kept, so
// hand-written Windows paths in quotation marks survive.
QString DecodeValue(const QString &AText)
{
    if (AText.size() < 2 || !AText.startsWith(Quote) || !AText.endsWith(Quote))
        return AText;
    const QStringView body = QStringView(AText).sliced(1, AText.size() - 2);
    QString result;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QStringView rest = body.sliced(i);
        if (StartsWithHexEscape(rest)) {
            result += QChar(rest.sliced(2, 2).toUShort(nullptr, 16));
            i += 3;
        } else if (rest.startsWith(Backslash) && rest.size() > 1 &&
                   (rest.at(1) == Quote || rest.at(1) == Backslash)) {
            result += rest.at(1);
            ++i;
        } else {
            result += rest.at(0);
        }
    }
    return result;
}

} // namespace

TIniFile::TIniFile(const QString &AFileName) : FFileName(AFileName)
{
    ReadFile();
}

QStringList TIniFile::ReadSection(const QString &ASection) const
{
    QStringList result;
    for (const qsizetype index : KeyLines(FindSection(ASection)))
        result.append(FLines.at(index).Name);
    return result;
}

QString TIniFile::ReadString(const QString &ASection, const QString &AKey, const QString &ADefault) const
{
    const qsizetype index = FindKey(ASection, AKey);
    return index < 0 ? ADefault : FLines.at(index).Value;
}

int TIniFile::ReadInteger(const QString &ASection, const QString &AKey, int ADefault) const
{
    bool isNumber = false;
    const int value = ReadString(ASection, AKey, QString()).toInt(&isNumber);
    return isNumber ? value : ADefault;
}

bool TIniFile::ReadBool(const QString &ASection, const QString &AKey, bool ADefault) const
{
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &ASection, const QString &AKey, const QString &AValue)
{
    const qsizetype existing = FindKey(ASection, AKey);
    if (existing >= 0) {
        FLines[existing] = KeyLine(FLines.at(existing).Name, AValue);
        return;
    }
    qsizetype header = FindSection(ASection);
    if (header < 0)
        header = AppendSection(ASection);
    const QVector<qsizetype> keys = KeyLines(header);
    FLines.insert((keys.isEmpty() ? header : keys.back()) + 1, KeyLine(AKey, AValue));
}

void TIniFile::WriteInteger(const QString &ASection, const QString &AKey, int AValue)
{
    WriteString(ASection, AKey, QString::number(AValue));
}

void TIniFile::WriteBool(const QString &ASection, const QString &AKey, bool AValue)
{
    WriteInteger(ASection, AKey, AValue ? 1 : 0);
}

void TIniFile::UpdateFile() const
{
    if (!FReadError.isEmpty())
        RaiseError(u"Die Datei „%1“ konnte nicht gelesen werden und wird deshalb nicht "
                   "überschrieben: %2"_s,
                   FReadError);
    QByteArray content = FHasBom ? Utf8Bom : QByteArray();
    for (const TLine &line : FLines)
        content += line.Raw + FLineBreak;
    QSaveFile file(FFileName);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(content) == content.size() && file.commit();
    if (!written)
        RaiseError(u"Die Datei „%1“ konnte nicht geschrieben werden: %2"_s, file.errorString());
}

void TIniFile::ReadFile()
{
    QFile file(FFileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        FReadError = file.errorString();
        return;
    }
    QByteArray content = file.readAll();
    FHasBom = content.startsWith(Utf8Bom);
    if (FHasBom)
        content.remove(0, Utf8Bom.size());
    // New and changed lines follow the file's own line breaks.
    const qsizetype firstBreak = content.indexOf('\n');
    if (firstBreak >= 0)
        FLineBreak = firstBreak > 0 && content.at(firstBreak - 1) == '\r' ? QByteArrayLiteral("\r\n")
                                                                          : QByteArrayLiteral("\n");
    QList<QByteArray> lines = content.split('\n');
    if (lines.back().isEmpty())
        lines.removeLast();
    bool inSection = false;
    for (QByteArray &raw : lines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        FLines.append(ParseLine(raw, inSection));
        inSection = inSection || FLines.back().Kind == lkSection;
    }
}

TIniFile::TLine TIniFile::ParseLine(const QByteArray &ARaw, bool AInSection)
{
    TLine line;
    line.Raw = ARaw;
    const QString text = QString::fromUtf8(ARaw).trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            line.Kind = lkSection;
            line.Name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype equals = text.indexOf(u'=');
    const bool isComment = text.startsWith(u';') || text.startsWith(u'#');
    if (!AInSection || isComment || equals <= 0)
        return line;
    line.Kind = lkKey;
    line.Name = text.left(equals).trimmed();
    line.Value = DecodeValue(text.mid(equals + 1).trimmed());
    return line;
}

TIniFile::TLine TIniFile::KeyLine(const QString &AKey, const QString &AValue)
{
    return {lkKey, (AKey + u'=' + EncodeValue(AValue)).toUtf8(), AKey, AValue};
}

TIniFile::TLine TIniFile::SectionLine(const QString &ASection)
{
    return {lkSection, (u"["_s + ASection + u']').toUtf8(), ASection, QString()};
}

qsizetype TIniFile::FindSection(const QString &ASection) const
{
    const auto found = std::find_if(FLines.cbegin(), FLines.cend(), [&ASection](const TLine &ALine) {
        return ALine.Kind == lkSection && SameTextAscii(ALine.Name, ASection);
    });
    return found == FLines.cend() ? -1 : found - FLines.cbegin();
}

QVector<qsizetype> TIniFile::KeyLines(qsizetype AHeader) const
{
    QVector<qsizetype> result;
    if (AHeader < 0)
        return result;
    for (qsizetype i = AHeader + 1; i < FLines.size() && FLines.at(i).Kind != lkSection; ++i)
        if (FLines.at(i).Kind == lkKey)
            result.append(i);
    return result;
}

qsizetype TIniFile::FindKey(const QString &ASection, const QString &AKey) const
{
    for (const qsizetype index : KeyLines(FindSection(ASection)))
        if (SameTextAscii(FLines.at(index).Name, AKey))
            return index;
    return -1;
}

qsizetype TIniFile::AppendSection(const QString &ASection)
{
    if (!FLines.isEmpty() && !FLines.back().Raw.trimmed().isEmpty())
        FLines.append(TLine()); // a blank line between sections, as people write them
    FLines.append(SectionLine(ASection));
    return FLines.size() - 1;
}

void TIniFile::RaiseError(const QString &AFormat, const QString &ADetail) const
{
    throw EIniFileError(AFormat.arg(QDir::toNativeSeparators(FFileName), ADetail).toStdString());
}
