#pragma once

// Texts of the enumerations (label, stored value and JSON value at once), their
// tolerant parsers, the date helpers and a few small rules over the records.
// Every function is pure except those that read the clock or the local time zone.

#include "DomainTypes.h"

#include <QDateTime>

QString StandardTypeToText(TStandardType AValue);
QString AssessmentStatusToText(TAssessmentStatus AValue);
QString ApplicabilityStatusToText(TApplicabilityStatus AValue);
QString ProtectionNeedToText(TProtectionNeed AValue);
QString CiaLevelToText(TCiaLevel AValue);
QString TargetObjectTypeToText(TTargetObjectType AValue);
QString RequirementLevelToText(TRequirementLevel AValue);
QString MeasureStatusToText(TMeasureStatus AValue);
QString RecommendationTierToText(TBausteinRecommendationTier AValue);
QString CockpitKindToText(TCockpitKind AValue);

// Parsers never fail: an unknown text maps to the type's default value.
TStandardType TextToStandardType(const QString &AText);
TAssessmentStatus TextToAssessmentStatus(const QString &AText);
TApplicabilityStatus TextToApplicabilityStatus(const QString &AText);
TProtectionNeed TextToProtectionNeed(const QString &AText);
TCiaLevel TextToCiaLevel(const QString &AText);
TTargetObjectType TextToTargetObjectType(const QString &AText);
TRequirementLevel TextToRequirementLevel(const QString &AText);
TMeasureStatus TextToMeasureStatus(const QString &AText);

// Removes leading and trailing characters up to U+0020 (blanks and control characters).
QString TrimControl(const QString &AText);
// Changes only the ASCII letters A-Z; umlauts and "ß" stay as they are.
QString AsciiLowerCase(const QString &AText);
QString AsciiUpperCase(const QString &AText);
bool SameTextAscii(const QString &A, const QString &B);

bool IsLevelRequired(TRequirementLevel ALevel, TProtectionNeed ANeed);

// Date helpers. Day counts are local time; conversions use the UTC offset in force
// at the moment converted, so daylight saving time is right in both directions. A local
// time in the hour skipped in spring is read with the offset before the switch, one in
// the hour repeated in autumn as its first occurrence.
bool IsValidDate(TDateTime AValue);
TDateTime Now();
TDateTime Today();
// 0 (no date) for a day or time that does not exist.
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond);
// Millisecond precision; an invalid QDateTime and 0 stand for each other's "none".
QDateTime DateTimeToQDateTime(TDateTime AValue);
TDateTime QDateTimeToDateTime(const QDateTime &AValue);
// The calendar day a day count falls on, and the day count of a calendar day (0 for an
// invalid one); due dates are whole days, shown and picked as dates.
QDate DayCountToDate(TDateTime AValue);
TDateTime DateToDayCount(QDate ADate);
// "dd.MM.yyyy HH:mm" in local time, as the windows show time stamps; empty for 0.
QString DateTimeToGermanText(TDateTime AValue);
// "dd.MM.yyyy", as the exports write due dates; empty for 0 or less. Every positive day
// is written, also 31.12.9999, which IsValidDate counts as no date.
QString DateToGermanText(TDateTime AValue);
// "yyyy-MM-dd", or empty unless IsValidDate.
QString DateToIsoDate(TDateTime AValue);
// Empty or blank text gives 0. A date alone is local midnight; a time stamp is an instant
// (UTC without zone designator) converted to local time.
// Throws EConvertError for text that is not ISO 8601.
TDateTime IsoDateToDate(const QString &AText);
// "yyyy-MM-ddTHH:mm:ssZ", rounded to the nearest second.
QString DateTimeToIsoUtc(TDateTime AValue);
// Trimmed; empty gives 0. Fractions of a second are cut off; a text without zone designator
// counts as UTC. Throws EConvertError for text that is not ISO 8601.
TDateTime IsoUtcToDateTime(const QString &AText);

int SummaryProgressPercent(const TReportSummary &ASummary);
bool IsCockpitItemDone(const TCockpitItem &AItem);
bool IsDueWithinWeek(TDateTime AValue);
TCockpitFilter DefaultCockpitFilter();
