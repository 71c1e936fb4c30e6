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
    {u"MUSS NICHT", DarkRed, true, false},
    {u"SOLL NICHT", Orange, true, false},
    // Grundschutz++ writes its recommendations with SOLLTE, their negation too.
    {u"SOLLTE NICHT", Orange, true, false},
    {u"DARF NICHT", Green, true, false},
    {u"KÖNNEN NICHT", Grey, false, true},
    {u"KANN NICHT", Grey, false, true},
    {u"MÜSSEN", Red, true, false},
    {u"MUSSTEN", Red, true, false},
    {u"MUSSTE", Red, true, false},
    {u"SOLLTEN", Orange, true, false},
    {u"SOLLTE", Orange, true, false},
    {u"SOLLEN", Orange, true, false},
    {u"KÖNNEN", Grey, false, true},
    {u"KONNTEN", Grey, false, true},
    {u"KONNTE", Grey, false, true},
    {u"DÜRFEN", Green, true, false},
    {u"DURFTEN", Green, true, false},
    {u"DURFTE", Green, true, false},
    {u"MUSS", Red, true, false},
    {u"SOLL", Orange, true, false},
    {u"KANN", Grey, false, true},
    {u"DARF", Green, true, false},
};

QRegularExpression WordPattern(const QString &AWord)
{
    const QString letter = u"[A-Za-zÄÖÜäöüß]"_s;
    return QRegularExpression(u"(?<!"_s + letter + u")("_s + QRegularExpression::escape(AWord) + u")(?!"_s +
                                  letter + u')',
                              QRegularExpression::CaseInsensitiveOption);
}

// Compiled once; the rule table never changes.
const QVector<QRegularExpression> &RulePatterns()
{
    static const QVector<QRegularExpression> patterns = [] {
        QVector<QRegularExpression> result;
        for (const THighlightRule &rule : HighlightRules)
            result.append(WordPattern(QString::fromUtf16(rule.Word)));
        return result;
    }();
    return patterns;
}

} // namespace

QVector<THighlightRange> TRequirementTextFormatter::HighlightRanges(const QString &AText)
{
    QVector<THighlightRange> ranges;
    const QVector<QRegularExpression> &patterns = RulePatterns();
    for (qsizetype index = 0; index < patterns.size(); ++index) {
        const THighlightRule &rule = HighlightRules[index];
        QRegularExpressionMatchIterator matches = patterns.at(index).globalMatch(AText);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            ranges.append(
                {match.capturedStart(1), match.capturedLength(1), rule.Color, rule.Bold, rule.Italic});
        }
    }
    return ranges;
}

QVector<THighlightRange>
TRequirementTextFormatter::ToDocumentPositions(const QString &AText, const QVector<THighlightRange> &ARanges)
{
    // Offsets of the LF of every CR LF; a position after k of them lies k further back.
    QVector<qsizetype> lineFeedsOfCrLf;
    for (qsizetype index = AText.indexOf(u"\r\n"_s); index >= 0; index = AText.indexOf(u"\r\n"_s, index + 2))
        lineFeedsOfCrLf.append(index + 1);
    const auto shift = [&lineFeedsOfCrLf](qsizetype AOffset) {
        return std::upper_bound(lineFeedsOfCrLf.cbegin(), lineFeedsOfCrLf.cend(), AOffset - 1) -
               lineFeedsOfCrLf.cbegin();
    };
    QVector<THighlightRange> mapped = ARanges;
    for (THighlightRange &range : mapped) {
        const qsizetype end = range.Start + range.Length;
        range.Start -= shift(range.Start);
        range.Length = end - shift(end) - range.Start;
    }
    return mapped;
}
