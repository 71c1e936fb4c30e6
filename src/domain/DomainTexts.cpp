#include "DomainTexts.h"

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
