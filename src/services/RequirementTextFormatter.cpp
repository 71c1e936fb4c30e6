#include "RequirementTextFormatter.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

struct THighlightRule
{
    const char16_t *Word;
    TRgbColor Color;
    bool Bold;
    bool Italic;
};

constexpr TRgbColor DarkRed = 0xB71C1C;
constexpr TRgbColor Red = 0xC64028;
constexpr TRgbColor Orange = 0xE65100;
constexpr TRgbColor Green = 0x2E7D28;
constexpr TRgbColor Grey = 0x616161;

// Phrases come before their single words, so that the single-word rules format
// their part of a phrase last: in "MUSS NICHT" only NICHT keeps the dark red.
const THighlightRule HighlightRules[] = {
    {u"MUSS NICHT", DarkRed, true, false}, {u"SOLL NICHT", Orange, true, false},
    {u"DARF NICHT", Green, true, false},   {u"KÖNNEN NICHT", Grey, false, true},
    {u"KANN NICHT", Grey, false, true},    {u"MÜSSEN", Red, true, false},
    {u"MUSSTEN", Red, true, false},        {u"MUSSTE", Red, true, false},
    {u"SOLLTEN", Orange, true, false},     {u"SOLLTE", Orange, true, false},
    {u"SOLLEN", Orange, true, false},      {u"KÖNNEN", Grey, false, true},
    {u"KONNTEN", Grey, false, true},       {u"KONNTE", Grey, false, true},
    {u"DÜRFEN", Green, true, false},       {u"DURFTEN", Green, true, false},
    {u"DURFTE", Green, true, false},       {u"MUSS", Red, true, false},
    {u"SOLL", Orange, true, false},        {u"KANN", Grey, false, true},
    {u"DARF", Green, true, false},
};

QRegularExpression WordPattern(const QString &AWord)
{
    const QString Letter = u"[A-Za-zÄÖÜäöüß]"_s;
    return QRegularExpression(u"(?<!"_s + Letter + u")("_s + QRegularExpression::escape(AWord) + u")(?!"_s +
                                  Letter + u')',
                              QRegularExpression::CaseInsensitiveOption);
}

// Compiled once; the rule table never changes.
const QVector<QRegularExpression> &RulePatterns()
{
    static const QVector<QRegularExpression> Patterns = [] {
        QVector<QRegularExpression> Result;
        for (const THighlightRule &Rule : HighlightRules)
            Result.append(WordPattern(QString::fromUtf16(Rule.Word)));
        return Result;
    }();
    return Patterns;
}

} // namespace

QVector<THighlightRange> TRequirementTextFormatter::HighlightRanges(const QString &AText)
{
    QVector<THighlightRange> Ranges;
    const QVector<QRegularExpression> &Patterns = RulePatterns();
    for (qsizetype Index = 0; Index < Patterns.size(); ++Index) {
        const THighlightRule &Rule = HighlightRules[Index];
        QRegularExpressionMatchIterator Matches = Patterns.at(Index).globalMatch(AText);
        while (Matches.hasNext()) {
            const QRegularExpressionMatch Match = Matches.next();
            Ranges.append(
                {Match.capturedStart(1), Match.capturedLength(1), Rule.Color, Rule.Bold, Rule.Italic});
        }
    }
    return Ranges;
}

QVector<THighlightRange>
TRequirementTextFormatter::ToDocumentPositions(const QString &AText, const QVector<THighlightRange> &ARanges)
{
    // Offsets of the LF of every CR LF; a position after k of them lies k further back.
    QVector<qsizetype> LineFeedsOfCrLf;
    for (qsizetype Index = AText.indexOf(u"\r\n"_s); Index >= 0; Index = AText.indexOf(u"\r\n"_s, Index + 2))
        LineFeedsOfCrLf.append(Index + 1);
    const auto Shift = [&LineFeedsOfCrLf](qsizetype AOffset) {
        return std::upper_bound(LineFeedsOfCrLf.cbegin(), LineFeedsOfCrLf.cend(), AOffset - 1) -
               LineFeedsOfCrLf.cbegin();
    };
    QVector<THighlightRange> Mapped = ARanges;
    for (THighlightRange &Range : Mapped) {
        const qsizetype End = Range.Start + Range.Length;
        Range.Start -= Shift(Range.Start);
        Range.Length = End - Shift(End) - Range.Start;
    }
    return Mapped;
}
