#include "IniFile.h"

#include "IsmsDomain.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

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
    QString Result = Quote;
    for (const QChar Char : AValue) {
        if (Char == Quote || Char == Backslash)
            Result += Backslash + QString(Char);
        else if (IsControl(Char))
            Result += QStringLiteral("\\x%1").arg(static_cast<int>(Char.unicode()), 2, 16, QChar(u'0'));
        else
            Result += Char;
    }
    return Result + Quote;
}

// Reads what EncodeValue wrote; a backslash that starts no known escape is kept, so
// hand-written Windows paths in quotation marks survive.
QString DecodeValue(const QString &AText)
{
    if (AText.size() < 2 || !AText.startsWith(Quote) || !AText.endsWith(Quote))
        return AText;
    const QStringView Body = QStringView(AText).sliced(1, AText.size() - 2);
    QString Result;
    for (qsizetype I = 0; I < Body.size(); ++I) {
        const QStringView Rest = Body.sliced(I);
        if (StartsWithHexEscape(Rest)) {
            Result += QChar(Rest.sliced(2, 2).toUShort(nullptr, 16));
            I += 3;
        } else if (Rest.startsWith(Backslash) && Rest.size() > 1 &&
                   (Rest.at(1) == Quote || Rest.at(1) == Backslash)) {
            Result += Rest.at(1);
            ++I;
        } else {
            Result += Rest.at(0);
        }
    }
    return Result;
}

} // namespace

TIniFile::TIniFile(const QString &AFileName) : FFileName(AFileName)
{
    ReadFile();
}

QStringList TIniFile::ReadSection(const QString &ASection) const
{
    QStringList Result;
    for (const qsizetype Index : KeyLines(FindSection(ASection)))
        Result.append(FLines.at(Index).Name);
    return Result;
}

QString TIniFile::ReadString(const QString &ASection, const QString &AKey, const QString &ADefault) const
{
    const qsizetype Index = FindKey(ASection, AKey);
    return Index < 0 ? ADefault : FLines.at(Index).Value;
}

int TIniFile::ReadInteger(const QString &ASection, const QString &AKey, int ADefault) const
{
    bool IsNumber = false;
    const int Value = ReadString(ASection, AKey, QString()).toInt(&IsNumber);
    return IsNumber ? Value : ADefault;
}

bool TIniFile::ReadBool(const QString &ASection, const QString &AKey, bool ADefault) const
{
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &ASection, const QString &AKey, const QString &AValue)
{
    const qsizetype Existing = FindKey(ASection, AKey);
    if (Existing >= 0) {
        FLines[Existing] = KeyLine(FLines.at(Existing).Name, AValue);
        return;
    }
    qsizetype Header = FindSection(ASection);
    if (Header < 0)
        Header = AppendSection(ASection);
    const QVector<qsizetype> Keys = KeyLines(Header);
    FLines.insert((Keys.isEmpty() ? Header : Keys.back()) + 1, KeyLine(AKey, AValue));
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
        RaiseError(QStringLiteral("Die Datei „%1“ konnte nicht gelesen werden und wird deshalb nicht "
                                  "überschrieben: %2"),
                   FReadError);
    QByteArray Content = FHasBom ? Utf8Bom : QByteArray();
    for (const TLine &Line : FLines)
        Content += Line.Raw + FLineBreak;
    QSaveFile File(FFileName);
    const bool Written = File.open(QIODevice::WriteOnly) &&
                         File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         File.write(Content) == Content.size() && File.commit();
    if (!Written)
        RaiseError(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2"), File.errorString());
}

void TIniFile::ReadFile()
{
    QFile File(FFileName);
    if (!File.exists())
        return;
    if (!File.open(QIODevice::ReadOnly)) {
        FReadError = File.errorString();
        return;
    }
    QByteArray Content = File.readAll();
    FHasBom = Content.startsWith(Utf8Bom);
    if (FHasBom)
        Content.remove(0, Utf8Bom.size());
    // New and changed lines follow the file's own line breaks.
    const qsizetype FirstBreak = Content.indexOf('\n');
    if (FirstBreak >= 0)
        FLineBreak = FirstBreak > 0 && Content.at(FirstBreak - 1) == '\r' ? QByteArrayLiteral("\r\n")
                                                                          : QByteArrayLiteral("\n");
    QList<QByteArray> Lines = Content.split('\n');
    if (Lines.back().isEmpty())
        Lines.removeLast();
    bool InSection = false;
    for (QByteArray &Raw : Lines) {
        if (Raw.endsWith('\r'))
            Raw.chop(1);
        FLines.append(ParseLine(Raw, InSection));
        InSection = InSection || FLines.back().Kind == lkSection;
    }
}

TIniFile::TLine TIniFile::ParseLine(const QByteArray &ARaw, bool AInSection)
{
    TLine Line;
    Line.Raw = ARaw;
    const QString Text = QString::fromUtf8(ARaw).trimmed();
    if (Text.startsWith(u'[')) {
        const qsizetype Close = Text.indexOf(u']');
        if (Close > 0) {
            Line.Kind = lkSection;
            Line.Name = Text.mid(1, Close - 1).trimmed();
        }
        return Line;
    }
    const qsizetype Equals = Text.indexOf(u'=');
    const bool IsComment = Text.startsWith(u';') || Text.startsWith(u'#');
    if (!AInSection || IsComment || Equals <= 0)
        return Line;
    Line.Kind = lkKey;
    Line.Name = Text.left(Equals).trimmed();
    Line.Value = DecodeValue(Text.mid(Equals + 1).trimmed());
    return Line;
}

TIniFile::TLine TIniFile::KeyLine(const QString &AKey, const QString &AValue)
{
    return {lkKey, (AKey + u'=' + EncodeValue(AValue)).toUtf8(), AKey, AValue};
}

TIniFile::TLine TIniFile::SectionLine(const QString &ASection)
{
    return {lkSection, (QStringLiteral("[") + ASection + u']').toUtf8(), ASection, QString()};
}

qsizetype TIniFile::FindSection(const QString &ASection) const
{
    const auto Found = std::find_if(FLines.cbegin(), FLines.cend(), [&ASection](const TLine &ALine) {
        return ALine.Kind == lkSection && SameTextAscii(ALine.Name, ASection);
    });
    return Found == FLines.cend() ? -1 : Found - FLines.cbegin();
}

QVector<qsizetype> TIniFile::KeyLines(qsizetype AHeader) const
{
    QVector<qsizetype> Result;
    if (AHeader < 0)
        return Result;
    for (qsizetype I = AHeader + 1; I < FLines.size() && FLines.at(I).Kind != lkSection; ++I)
        if (FLines.at(I).Kind == lkKey)
            Result.append(I);
    return Result;
}

qsizetype TIniFile::FindKey(const QString &ASection, const QString &AKey) const
{
    for (const qsizetype Index : KeyLines(FindSection(ASection)))
        if (SameTextAscii(FLines.at(Index).Name, AKey))
            return Index;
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
