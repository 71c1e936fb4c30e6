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
// at the moment converted, so daylight saving time is right in both directions.
bool IsValidDate(TDateTime AValue);
TDateTime Now();
TDateTime Today();
TDateTime EncodeDate(int AYear, int AMonth, int ADay);
TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond);
QDateTime DateTimeToQDateTime(TDateTime AValue);
TDateTime QDateTimeToDateTime(const QDateTime &AValue);
QString DateToIsoDate(TDateTime AValue);
// Throw EConvertError for text that is not ISO 8601.
TDateTime IsoDateToDate(const QString &AText);
QString DateTimeToIsoUtc(TDateTime AValue);
TDateTime IsoUtcToDateTime(const QString &AText);

int SummaryProgressPercent(const TReportSummary &ASummary);
bool IsCockpitItemDone(const TCockpitItem &AItem);
bool IsDueWithinWeek(TDateTime AValue);
TCockpitFilter DefaultCockpitFilter();
