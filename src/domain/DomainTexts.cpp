#include "DomainTexts.h"

#include "Clock.h"

#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <optional>

QString StandardTypeToText(TStandardType AValue)
{
    switch (AValue) {
    case stITGrundschutz: return QStringLiteral("IT-Grundschutz");
    case stISO27001: return QStringLiteral("ISO 27001");
    }
    return QStringLiteral("Unbekannt");
}

QString AssessmentStatusToText(TAssessmentStatus AValue)
{
    switch (AValue) {
    case asOpen: return QStringLiteral("Offen");
    case asPartial: return QStringLiteral("Teilweise");
    case asFulfilled: return QStringLiteral("Erfüllt");
    case asNotApplicable: return QStringLiteral("Entfällt");
    }
    return QStringLiteral("Offen");
}

QString ApplicabilityStatusToText(TApplicabilityStatus AValue)
{
    switch (AValue) {
    case apUndefined: return QStringLiteral("Undefiniert");
    case apRequired: return QStringLiteral("Benötigt");
    case apPossible: return QStringLiteral("Möglicherweise");
    case apNotApplicable: return QStringLiteral("Nicht relevant");
    }
    return QStringLiteral("Undefiniert");
}

QString ProtectionNeedToText(TProtectionNeed AValue)
{
    switch (AValue) {
    case pnBasisOnly: return QStringLiteral("Basis-Anforderungen");
    case pnNormal: return QStringLiteral("Normal (Basis + Standard)");
    case pnElevated: return QStringLiteral("Erhöht (Basis + Standard + Erhöht)");
    }
    return QStringLiteral("Normal (Basis + Standard)");
}

QString CiaLevelToText(TCiaLevel AValue)
{
    switch (AValue) {
    case clNormal: return QStringLiteral("normal");
    case clHigh: return QStringLiteral("hoch");
    case clVeryHigh: return QStringLiteral("sehr hoch");
    }
    return QStringLiteral("normal");
}

QString TargetObjectTypeToText(TTargetObjectType AValue)
{
    switch (AValue) {
    case totScope: return QStringLiteral("Informationsverbund");
    case totProcess: return QStringLiteral("Geschäftsprozess");
    case totApplication: return QStringLiteral("Anwendung");
    case totITSystem: return QStringLiteral("IT-System");
    case totNetwork: return QStringLiteral("Netz");
    case totInfrastructure: return QStringLiteral("Infrastruktur");
    }
    return QStringLiteral("Unbekannt");
}

QString RequirementLevelToText(TRequirementLevel AValue)
{
    switch (AValue) {
    case rlUnknown: return QStringLiteral("Unbekannt");
    case rlBasis: return QStringLiteral("Basis");
    case rlStandard: return QStringLiteral("Standard");
    case rlErhoeht: return QStringLiteral("Erhöht");
    }
    return QStringLiteral("Unbekannt");
}

QString MeasureStatusToText(TMeasureStatus AValue)
{
    switch (AValue) {
    case msOpen: return QStringLiteral("Offen");
    case msInProgress: return QStringLiteral("In Bearbeitung");
    case msDone: return QStringLiteral("Erledigt");
    }
    return QStringLiteral("Offen");
}

QString RecommendationTierToText(TBausteinRecommendationTier AValue)
{
    switch (AValue) {
    case brtCore: return QStringLiteral("Kern");
    case brtSupplementary: return QStringLiteral("Ergänzend");
    }
    return QStringLiteral("Kern");
}

QString CockpitKindToText(TCockpitKind AValue)
{
    switch (AValue) {
    case ckAssessment: return QStringLiteral("Bewertung");
    case ckMeasure: return QStringLiteral("Maßnahme");
    }
    return QStringLiteral("Bewertung");
}

namespace {

bool SameTextAsciiAny(const QString &AText, std::initializer_list<QString> ACandidates)
{
    for (const QString &candidate : ACandidates) {
        if (SameTextAscii(AText, candidate))
            return true;
    }
    return false;
}

QString ShiftAsciiLetters(const QString &AText, char16_t AFirst, char16_t ALast, int AShift)
{
    QString result = AText;
    for (QChar &ch : result) {
        if (ch.unicode() >= AFirst && ch.unicode() <= ALast)
            ch = QChar(ch.unicode() + AShift);
    }
    return result;
}

} // namespace

QString TrimControl(const QString &AText)
{
    qsizetype first = 0;
    qsizetype last = AText.size() - 1;
    while (first <= last && AText.at(first).unicode() <= 0x20)
        ++first;
    while (last >= first && AText.at(last).unicode() <= 0x20)
        --last;
    return AText.mid(first, last - first + 1);
}

QString AsciiLowerCase(const QString &AText)
{
    return ShiftAsciiLetters(AText, u'A', u'Z', u'a' - u'A');
}

QString AsciiUpperCase(const QString &AText)
{
    return ShiftAsciiLetters(AText, u'a', u'z', u'A' - u'a');
}

bool SameTextAscii(const QString &A, const QString &B)
{
    return AsciiLowerCase(A) == AsciiLowerCase(B);
}

TStandardType TextToStandardType(const QString &AText)
{
    if (AText == QStringLiteral("ISO 27001") || AText == QStringLiteral("ISO27001"))
        return stISO27001;
    return stITGrundschutz;
}

TAssessmentStatus TextToAssessmentStatus(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text == QStringLiteral("Teilweise"))
        return asPartial;
    if (SameTextAscii(text, QStringLiteral("Erfüllt")))
        return asFulfilled;
    if (SameTextAscii(text, QStringLiteral("Entfällt")))
        return asNotApplicable;
    return asOpen;
}

TApplicabilityStatus TextToApplicabilityStatus(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (SameTextAsciiAny(text, {QStringLiteral("Benötigt"), QStringLiteral("Benoetigt")}))
        return apRequired;
    if (SameTextAsciiAny(text, {QStringLiteral("Möglicherweise"), QStringLiteral("Moeglicherweise")}))
        return apPossible;
    if (SameTextAscii(text, QStringLiteral("Nicht relevant")))
        return apNotApplicable;

    // Older and hand-typed variants ("benoetigt", "möglich") are recognised by their stems.
    const QString lower = AsciiLowerCase(text);
    if (lower.contains(u"ben") && lower.contains(u"tigt"))
        return apRequired;
    if ((lower.contains(u"mog") || lower.contains(u"mög")) && lower.contains(u"lich"))
        return apPossible;
    return apUndefined;
}

TProtectionNeed TextToProtectionNeed(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text == QStringLiteral("Basis-Anforderungen"))
        return pnBasisOnly;
    if (text.startsWith(QStringLiteral("Erhöht")))
        return pnElevated;
    return pnNormal;
}

TCiaLevel TextToCiaLevel(const QString &AText)
{
    const QString text = AsciiLowerCase(TrimControl(AText));
    if (text == QStringLiteral("hoch") || text == QStringLiteral("high"))
        return clHigh;
    if (text == QStringLiteral("sehr hoch") || text == QStringLiteral("sehrhoch") || text == QStringLiteral("very high"))
        return clVeryHigh;
    return clNormal;
}

TTargetObjectType TextToTargetObjectType(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (SameTextAsciiAny(text, {QStringLiteral("Informationsverbund"), QStringLiteral("Geltungsbereich")}))
        return totScope;
    if (SameTextAscii(text, QStringLiteral("Geschäftsprozess")))
        return totProcess;
    if (SameTextAscii(text, QStringLiteral("Anwendung")))
        return totApplication;
    if (SameTextAscii(text, QStringLiteral("IT-System")))
        return totITSystem;
    if (SameTextAsciiAny(text, {QStringLiteral("Kommunikationsverbindung"), QStringLiteral("Netz"), QStringLiteral("Netze")}))
        return totNetwork;
    if (SameTextAscii(text, QStringLiteral("Infrastruktur")))
        return totInfrastructure;
    return totScope;
}

TRequirementLevel TextToRequirementLevel(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text == QStringLiteral("Basis"))
        return rlBasis;
    if (text == QStringLiteral("Standard"))
        return rlStandard;
    if (SameTextAscii(text, QStringLiteral("Erhöht")))
        return rlErhoeht;
    return rlUnknown;
}

TMeasureStatus TextToMeasureStatus(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text == QStringLiteral("In Bearbeitung"))
        return msInProgress;
    if (text == QStringLiteral("Erledigt"))
        return msDone;
    return msOpen;
}

bool IsLevelRequired(TRequirementLevel ALevel, TProtectionNeed ANeed)
{
    switch (ALevel) {
    case rlUnknown:
    case rlBasis:
        return true;
    case rlStandard:
        return ANeed == pnNormal || ANeed == pnElevated;
    case rlErhoeht:
        return ANeed == pnElevated;
    }
    return true;
}

// Day counts and instants. A day count is the local wall clock, so it is first turned
// into "wall milliseconds" (milliseconds since the day-count origin as if the wall clock
// were UTC) and only then mapped to an instant with the offset valid at that instant.
namespace {

constexpr qint64 MSecsPerSecond = 1000;
constexpr qint64 MSecsPerDay = 86400000;
// 1970-01-01 as a day count.
constexpr qint64 UnixEpochDayCount = 25569;
constexpr qint64 UnixEpochWallMSecs = UnixEpochDayCount * MSecsPerDay;
// Far beyond any calendar date in use, and keeps the millisecond counts well inside 64 bits.
constexpr double DayCountLimit = 1.0e8;

QDate DayCountOrigin()
{
    return QDate(1899, 12, 30);
}

bool IsConvertible(TDateTime AValue)
{
    return std::abs(AValue) < DayCountLimit; // false for NaN as well
}

// Rounded to AResolutionMSecs (1 ms or 1 s) so that writing and reading back is exact.
qint64 DayCountToWallMSecs(TDateTime AValue, qint64 AResolutionMSecs)
{
    const double units = AValue * static_cast<double>(MSecsPerDay / AResolutionMSecs);
    return qRound64(units) * AResolutionMSecs;
}

qint64 FloorDiv(qint64 ANumerator, qint64 ADenominator)
{
    const qint64 quotient = ANumerator / ADenominator;
    return (ANumerator % ADenominator < 0) ? quotient - 1 : quotient;
}

// Day number plus time of day, in that order, as EncodeDateTime composes it; composing
// the same way everywhere is what makes the round trips exact to the bit.
TDateTime ComposeDayCount(qint64 ADays, qint64 AMSecsOfDay)
{
    return static_cast<double>(ADays) + static_cast<double>(AMSecsOfDay) / static_cast<double>(MSecsPerDay);
}

TDateTime WallMSecsToDayCount(qint64 AWallMSecs)
{
    const qint64 days = FloorDiv(AWallMSecs, MSecsPerDay);
    return ComposeDayCount(days, AWallMSecs - days * MSecsPerDay);
}

qint64 DayNumber(TDateTime AValue)
{
    return FloorDiv(DayCountToWallMSecs(AValue, 1), MSecsPerDay);
}

qint64 LocalOffsetMSecsAt(qint64 AEpochMSecs)
{
    return QDateTime::fromMSecsSinceEpoch(AEpochMSecs, Qt::LocalTime).offsetFromUtc() * MSecsPerSecond;
}

// Most wall-clock times name exactly one instant. Around a switch of the UTC offset Qt's
// own answer depends on earlier conversions, so the two odd cases are decided here:
// a time in the hour skipped in spring is read with the offset before the switch
// (02:30 becomes 03:30), and a time in the hour repeated in autumn is its first occurrence.
qint64 WallMSecsToEpochMSecs(qint64 AWallMSecs)
{
    const qint64 wall = AWallMSecs - UnixEpochWallMSecs;
    const qint64 offsetBefore = LocalOffsetMSecsAt(wall - MSecsPerDay);
    const qint64 offsetAfter = LocalOffsetMSecsAt(wall + MSecsPerDay);
    const qint64 instantBefore = wall - offsetBefore;
    const qint64 instantAfter = wall - offsetAfter;
    const bool beforeFits = LocalOffsetMSecsAt(instantBefore) == offsetBefore;
    const bool afterFits = LocalOffsetMSecsAt(instantAfter) == offsetAfter;
    return (afterFits && !beforeFits) ? instantAfter : instantBefore;
}

TDateTime EpochMSecsToDayCount(qint64 AEpochMSecs)
{
    return WallMSecsToDayCount(AEpochMSecs + LocalOffsetMSecsAt(AEpochMSecs) + UnixEpochWallMSecs);
}

// One ISO 8601 time stamp as read: the calendar date, and for texts with a time of day
// the instant it names (a text without zone designator counts as UTC).
struct TIsoTimestamp
{
    QDate Date;
    std::optional<qint64> EpochMSecs;
};

[[noreturn]] void RaiseInvalidIso(const QString &AText)
{
    throw EConvertError(QStringLiteral("Ungültiges ISO-8601-Datum: '%1'").arg(AText).toStdString());
}

// Midnight UTC of the date.
qint64 DateToEpochMSecs(QDate ADate)
{
    return (DayCountOrigin().daysTo(ADate) - UnixEpochDayCount) * MSecsPerDay;
}

// Extended format: date, optionally "T" (or a blank) and hh:mm[:ss[.fraction]], then
// optionally "Z", ±hh, ±hhmm or ±hh:mm.
const QRegularExpression &IsoPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?"
        "(Z|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    return pattern;
}

qint64 FractionToMSecs(const QString &ADigits)
{
    return qRound64((QStringLiteral("0.") + ADigits).toDouble() * MSecsPerSecond);
}

std::optional<qint64> ZoneOffsetMSecs(const QRegularExpressionMatch &AMatch)
{
    if (AMatch.captured(9).isEmpty())
        return 0; // "Z" or no designator: UTC
    const int hours = AMatch.captured(10).toInt();
    const int minutes = AMatch.captured(11).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const qint64 offset = (hours * 60 + minutes) * 60 * MSecsPerSecond;
    return AMatch.captured(9).startsWith(u'-') ? -offset : offset;
}

std::optional<qint64> TimeOfDayMSecs(const QRegularExpressionMatch &AMatch)
{
    const int hours = AMatch.captured(4).toInt();
    const int minutes = AMatch.captured(5).toInt();
    const int seconds = AMatch.captured(6).toInt();
    if (!QTime::isValid(hours, minutes, seconds))
        return std::nullopt;
    const qint64 fraction = AMatch.captured(7).isEmpty() ? 0 : FractionToMSecs(AMatch.captured(7));
    return QTime(hours, minutes, seconds).msecsSinceStartOfDay() + fraction;
}

std::optional<TIsoTimestamp> ReadIso8601(const QString &AText)
{
    const QRegularExpressionMatch match = IsoPattern().match(AText);
    if (!match.hasMatch())
        return std::nullopt;
    TIsoTimestamp result;
    result.Date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!result.Date.isValid())
        return std::nullopt;
    if (match.captured(4).isEmpty())
        return result;

    const std::optional<qint64> timeOfDay = TimeOfDayMSecs(match);
    const std::optional<qint64> offset = ZoneOffsetMSecs(match);
    if (!timeOfDay || !offset)
        return std::nullopt;
    result.EpochMSecs = DateToEpochMSecs(result.Date) + *timeOfDay - *offset;
    return result;
}

// Servers send fractions of a second in many lengths; they are cut off before reading.
// The cut ends at the zone designator, so a negative offset such as "-05:00" is kept too.
QString WithoutFraction(const QString &AText)
{
    const qsizetype dot = AText.indexOf(u'.');
    if (dot < 0)
        return AText;
    qsizetype end = AText.indexOf(u'Z');
    if (end < 0)
        end = AText.indexOf(u'+');
    if (end < 0)
        end = AText.indexOf(u'-', dot);
    if (end < 0)
        end = AText.size();
    if (dot >= end)
        return AText;
    return AText.left(dot) + AText.mid(end);
}

} // namespace

bool IsValidDate(TDateTime AValue)
{
    static const TDateTime upperLimit = EncodeDate(9999, 12, 31);
    return AValue > 0 && AValue < upperLimit;
}

TDateTime Now()
{
    return QDateTimeToDateTime(TClock::CurrentDateTime());
}

TDateTime Today()
{
    return static_cast<double>(DayCountOrigin().daysTo(TClock::CurrentDate()));
}

TDateTime EncodeDate(int AYear, int AMonth, int ADay)
{
    const QDate date(AYear, AMonth, ADay);
    if (!date.isValid())
        return 0;
    return static_cast<double>(DayCountOrigin().daysTo(date));
}

TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond)
{
    const QDate date(AYear, AMonth, ADay);
    if (!date.isValid() || !QTime::isValid(AHour, AMinute, ASecond))
        return 0;
    return ComposeDayCount(DayCountOrigin().daysTo(date), QTime(AHour, AMinute, ASecond).msecsSinceStartOfDay());
}

QDateTime DateTimeToQDateTime(TDateTime AValue)
{
    if (!IsConvertible(AValue))
        return {};
    const qint64 epoch = WallMSecsToEpochMSecs(DayCountToWallMSecs(AValue, 1));
    return QDateTime::fromMSecsSinceEpoch(epoch, Qt::LocalTime);
}

TDateTime QDateTimeToDateTime(const QDateTime &AValue)
{
    if (!AValue.isValid())
        return 0;
    return EpochMSecsToDayCount(AValue.toMSecsSinceEpoch());
}

QString DateToIsoDate(TDateTime AValue)
{
    if (!IsValidDate(AValue))
        return {};
    return DayCountOrigin().addDays(DayNumber(AValue)).toString(QStringLiteral("yyyy-MM-dd"));
}

TDateTime IsoDateToDate(const QString &AText)
{
    if (TrimControl(AText).isEmpty())
        return 0;
    const std::optional<TIsoTimestamp> timestamp = ReadIso8601(AText);
    if (!timestamp)
        RaiseInvalidIso(AText);
    if (timestamp->EpochMSecs)
        return EpochMSecsToDayCount(*timestamp->EpochMSecs);
    return static_cast<double>(DayCountOrigin().daysTo(timestamp->Date));
}

QString DateTimeToIsoUtc(TDateTime AValue)
{
    if (!IsConvertible(AValue))
        return {};
    const qint64 epoch = WallMSecsToEpochMSecs(DayCountToWallMSecs(AValue, MSecsPerSecond));
    return QDateTime::fromMSecsSinceEpoch(epoch, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

TDateTime IsoUtcToDateTime(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text.isEmpty())
        return 0;
    const std::optional<TIsoTimestamp> timestamp = ReadIso8601(WithoutFraction(text));
    if (!timestamp)
        RaiseInvalidIso(text);
    return EpochMSecsToDayCount(timestamp->EpochMSecs.value_or(DateToEpochMSecs(timestamp->Date)));
}

int SummaryProgressPercent(const TReportSummary &ASummary)
{
    if (ASummary.TotalRequirements <= 0)
        return 0;
    // Integer arithmetic, so that exact halves are recognised: 12.5 goes to 12, 37.5 to 38.
    const qint64 done = qint64(ASummary.FulfilledCount) + ASummary.NotApplicableCount;
    const qint64 scaled = done * 100;
    const qint64 total = ASummary.TotalRequirements;
    const qint64 quotient = FloorDiv(scaled, total);
    const qint64 twiceRemainder = 2 * (scaled - quotient * total);
    const bool roundUp = twiceRemainder > total || (twiceRemainder == total && quotient % 2 != 0);
    return static_cast<int>(roundUp ? quotient + 1 : quotient);
}

bool IsCockpitItemDone(const TCockpitItem &AItem)
{
    if (AItem.Kind == ckMeasure)
        return AItem.MeasureStatus == msDone;
    return AItem.AssessmentStatus == asFulfilled || AItem.AssessmentStatus == asNotApplicable;
}

bool IsDueWithinWeek(TDateTime AValue)
{
    if (!IsValidDate(AValue))
        return false;
    const qint64 daysFromToday = DayNumber(AValue) - static_cast<qint64>(Today());
    return daysFromToday >= 0 && daysFromToday <= 6;
}

TCockpitFilter DefaultCockpitFilter()
{
    TCockpitFilter filter;
    filter.Kind = ckfAll;
    filter.Due = cdfAll;
    filter.Review = crfAll;
    filter.HideDone = true;
    filter.MineOnly = false;
    return filter;
}
