#include "DomainTexts.h"

#include "Clock.h"

#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <optional>

using namespace Qt::Literals::StringLiterals;

QString StandardTypeToText(TStandardType AValue)
{
    switch (AValue) {
    case stITGrundschutz: return u"IT-Grundschutz"_s;
    case stISO27001: return u"ISO 27001"_s;
    }
    return u"Unbekannt"_s;
}

QString AssessmentStatusToText(TAssessmentStatus AValue)
{
    switch (AValue) {
    case asOpen: return u"Offen"_s;
    case asPartial: return u"Teilweise"_s;
    case asFulfilled: return u"Erfüllt"_s;
    case asNotApplicable: return u"Entfällt"_s;
    }
    return u"Offen"_s;
}

QString ApplicabilityStatusToText(TApplicabilityStatus AValue)
{
    switch (AValue) {
    case apUndefined: return u"Undefiniert"_s;
    case apRequired: return u"Benötigt"_s;
    case apPossible: return u"Möglicherweise"_s;
    case apNotApplicable: return u"Nicht relevant"_s;
    }
    return u"Undefiniert"_s;
}

QString ProtectionNeedToText(TProtectionNeed AValue)
{
    switch (AValue) {
    case pnBasisOnly: return u"Basis-Anforderungen"_s;
    case pnNormal: return u"Normal (Basis + Standard)"_s;
    case pnElevated: return u"Erhöht (Basis + Standard + Erhöht)"_s;
    }
    return u"Normal (Basis + Standard)"_s;
}

QString CiaLevelToText(TCiaLevel AValue)
{
    switch (AValue) {
    case clNormal: return u"normal"_s;
    case clHigh: return u"hoch"_s;
    case clVeryHigh: return u"sehr hoch"_s;
    }
    return u"normal"_s;
}

QString TargetObjectTypeToText(TTargetObjectType AValue)
{
    switch (AValue) {
    case totScope: return u"Informationsverbund"_s;
    case totProcess: return u"Geschäftsprozess"_s;
    case totApplication: return u"Anwendung"_s;
    case totITSystem: return u"IT-System"_s;
    case totNetwork: return u"Netz"_s;
    case totInfrastructure: return u"Infrastruktur"_s;
    }
    return u"Unbekannt"_s;
}

QString RequirementLevelToText(TRequirementLevel AValue)
{
    switch (AValue) {
    case rlUnknown: return u"Unbekannt"_s;
    case rlBasis: return u"Basis"_s;
    case rlStandard: return u"Standard"_s;
    case rlErhoeht: return u"Erhöht"_s;
    }
    return u"Unbekannt"_s;
}

QString MeasureStatusToText(TMeasureStatus AValue)
{
    switch (AValue) {
    case msOpen: return u"Offen"_s;
    case msInProgress: return u"In Bearbeitung"_s;
    case msDone: return u"Erledigt"_s;
    }
    return u"Offen"_s;
}

QString RecommendationTierToText(TBausteinRecommendationTier AValue)
{
    switch (AValue) {
    case brtCore: return u"Kern"_s;
    case brtSupplementary: return u"Ergänzend"_s;
    }
    return u"Kern"_s;
}

QString CockpitKindToText(TCockpitKind AValue)
{
    switch (AValue) {
    case ckAssessment: return u"Bewertung"_s;
    case ckMeasure: return u"Maßnahme"_s;
    }
    return u"Bewertung"_s;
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
    if (AText == u"ISO 27001"_s || AText == u"ISO27001"_s)
        return stISO27001;
    return stITGrundschutz;
}

TAssessmentStatus TextToAssessmentStatus(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text == u"Teilweise"_s)
        return asPartial;
    if (SameTextAscii(text, u"Erfüllt"_s))
        return asFulfilled;
    if (SameTextAscii(text, u"Entfällt"_s))
        return asNotApplicable;
    return asOpen;
}

TApplicabilityStatus TextToApplicabilityStatus(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (SameTextAsciiAny(text, {u"Benötigt"_s, u"Benoetigt"_s}))
        return apRequired;
    if (SameTextAsciiAny(text, {u"Möglicherweise"_s, u"Moeglicherweise"_s}))
        return apPossible;
    if (SameTextAscii(text, u"Nicht relevant"_s))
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
    if (text == u"Basis-Anforderungen"_s)
        return pnBasisOnly;
    if (text.startsWith(u"Erhöht"_s))
        return pnElevated;
    return pnNormal;
}

TCiaLevel TextToCiaLevel(const QString &AText)
{
    const QString text = AsciiLowerCase(TrimControl(AText));
    if (text == u"hoch"_s || text == u"high"_s)
        return clHigh;
    if (text == u"sehr hoch"_s || text == u"sehrhoch"_s || text == u"very high"_s)
        return clVeryHigh;
    return clNormal;
}

TTargetObjectType TextToTargetObjectType(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (SameTextAsciiAny(text, {u"Informationsverbund"_s, u"Geltungsbereich"_s}))
        return totScope;
    if (SameTextAscii(text, u"Geschäftsprozess"_s))
        return totProcess;
    if (SameTextAscii(text, u"Anwendung"_s))
        return totApplication;
    if (SameTextAscii(text, u"IT-System"_s))
        return totITSystem;
    if (SameTextAsciiAny(text, {u"Kommunikationsverbindung"_s, u"Netz"_s, u"Netze"_s}))
        return totNetwork;
    if (SameTextAscii(text, u"Infrastruktur"_s))
        return totInfrastructure;
    return totScope;
}

TRequirementLevel TextToRequirementLevel(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text == u"Basis"_s)
        return rlBasis;
    if (text == u"Standard"_s)
        return rlStandard;
    if (SameTextAscii(text, u"Erhöht"_s))
        return rlErhoeht;
    return rlUnknown;
}

TMeasureStatus TextToMeasureStatus(const QString &AText)
{
    const QString text = TrimControl(AText);
    if (text == u"In Bearbeitung"_s)
        return msInProgress;
    if (text == u"Erledigt"_s)
        return msDone;
    return msOpen;
}

bool IsLevelRequired(TRequirementLevel ALevel, TProtectionNeed ANeed)
{
    switch (ALevel) {
    case rlUnknown:
    case rlBasis: return true;
    case rlStandard: return ANeed == pnNormal || ANeed == pnElevated;
    case rlErhoeht: return ANeed == pnElevated;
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
    throw EConvertError(u"Ungültiges ISO-8601-Datum: '%1'"_s.arg(AText).toStdString());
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
    static const QRegularExpression pattern(u"^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                                            "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?"
                                            "(Z|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"_s);
    return pattern;
}

qint64 FractionToMSecs(const QString &ADigits)
{
    return qRound64((u"0."_s + ADigits).toDouble() * MSecsPerSecond);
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
    return ComposeDayCount(DayCountOrigin().daysTo(date),
                           QTime(AHour, AMinute, ASecond).msecsSinceStartOfDay());
}

QString DateTimeToGermanText(TDateTime AValue)
{
    return AValue > 0 ? DateTimeToQDateTime(AValue).toString(u"dd.MM.yyyy HH:mm"_s) : QString();
}

// The day of the wall-clock time, read without the time zone: a conversion to a point in
// time consults the zone's rules on every call, and exports write tens of thousands of
// dates. A due date is a whole day, so its wall-clock day is its day in every zone.
QString DateToGermanText(TDateTime AValue)
{
    if (AValue <= 0 || !IsConvertible(AValue))
        return {};
    return DayCountOrigin().addDays(DayCountToWallMSecs(AValue, 1) / MSecsPerDay).toString(u"dd.MM.yyyy"_s);
}

QDate DayCountToDate(TDateTime AValue)
{
    return DateTimeToQDateTime(AValue).date();
}

TDateTime DateToDayCount(QDate ADate)
{
    return ADate.isValid() ? EncodeDate(ADate.year(), ADate.month(), ADate.day()) : 0;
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
    return DayCountOrigin().addDays(DayNumber(AValue)).toString(u"yyyy-MM-dd"_s);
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
    return QDateTime::fromMSecsSinceEpoch(epoch, Qt::UTC).toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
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
