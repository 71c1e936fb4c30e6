#include "BausteinRecommendationService.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TRuleRow
{
    TTargetObjectType TargetType;
    const char16_t *Prefix;
    TBausteinRecommendationTier Tier;
    TApplicabilityStatus SuggestedStatus;
    bool ElevatedOnly;
    const char16_t *Reason;
};

const char16_t ScopeReason[] = u"Organisationsweite Grundbausteine für den Informationsverbund";
const char16_t ProcessReason[] = u"Organisation, Personal und Betrieb für Geschäftsprozesse";
const char16_t ElevatedControlReason[] =
    u"Zusätzliche Schutz- und Steuerungsaspekte bei erhöhtem Schutzbedarf";
const char16_t DetectionReason[] = u"Erkennung und Reaktion bei erhöhtem Schutzbedarf";
const char16_t ApplicationEnvironmentReason[] = u"Betrieb und Konfiguration der Anwendungsumgebung";
const char16_t ApplicationElevatedReason[] = u"System- und Reaktionsaspekte bei erhöhtem Schutzbedarf";
const char16_t SystemReason[] = u"System- und Betriebsbausteine für IT-Systeme";
const char16_t SystemEmbeddingReason[] = u"Einbindung in Konfiguration und Netzwerk";
const char16_t ConnectionReason[] = u"Infrastruktur, Betrieb und Konfiguration der Verbindung";
const char16_t InfrastructureSupplementReason[] = u"Anbindung, Betrieb und spezialisierte Infrastruktur";

// Rows per target type in the order they are appended; the first rule for a prefix wins.
const TRuleRow RuleTable[] = {
    {totScope, u"ISMS", brtCore, apRequired, false, ScopeReason},
    {totScope, u"ORP", brtCore, apRequired, false, ScopeReason},
    {totScope, u"CON", brtCore, apRequired, false, ScopeReason},
    {totScope, u"OPS", brtSupplementary, apPossible, false,
     u"Betriebliche Querschnittsaspekte im Gesamtverbund"},
    {totScope, u"DER", brtSupplementary, apRequired, true, DetectionReason},
    {totProcess, u"ORP", brtCore, apRequired, false, ProcessReason},
    {totProcess, u"OPS", brtCore, apRequired, false, ProcessReason},
    {totProcess, u"CON", brtSupplementary, apPossible, false, u"Übergreifende Konfiguration und Steuerung"},
    {totProcess, u"DER", brtSupplementary, apPossible, true, ElevatedControlReason},
    {totProcess, u"ISMS", brtSupplementary, apPossible, true, ElevatedControlReason},
    {totApplication, u"APP", brtCore, apRequired, false, u"Anwendungsspezifische IT-Grundschutz-Bausteine"},
    {totApplication, u"OPS", brtSupplementary, apPossible, false, ApplicationEnvironmentReason},
    {totApplication, u"CON", brtSupplementary, apPossible, false, ApplicationEnvironmentReason},
    {totApplication, u"DER", brtSupplementary, apPossible, true, ApplicationElevatedReason},
    {totApplication, u"SYS", brtSupplementary, apPossible, true, ApplicationElevatedReason},
    {totITSystem, u"SYS", brtCore, apRequired, false, SystemReason},
    {totITSystem, u"OPS", brtCore, apRequired, false, SystemReason},
    {totITSystem, u"CON", brtSupplementary, apPossible, false, SystemEmbeddingReason},
    {totITSystem, u"NET", brtSupplementary, apPossible, false, SystemEmbeddingReason},
    {totITSystem, u"IND", brtSupplementary, apPossible, false,
     u"Industrielle oder spezialisierte Systemumgebungen"},
    {totITSystem, u"DER", brtSupplementary, apRequired, true, DetectionReason},
    {totNetwork, u"NET", brtCore, apRequired, false, u"Netz- und Kommunikationsbausteine"},
    {totNetwork, u"INF", brtSupplementary, apPossible, false, ConnectionReason},
    {totNetwork, u"OPS", brtSupplementary, apPossible, false, ConnectionReason},
    {totNetwork, u"CON", brtSupplementary, apPossible, false, ConnectionReason},
    {totNetwork, u"DER", brtSupplementary, apRequired, true,
     u"Überwachung und Reaktion bei erhöhtem Schutzbedarf"},
    {totInfrastructure, u"INF", brtCore, apRequired, false,
     u"Infrastrukturbausteine für Räume, Gebäude und Anlagen"},
    {totInfrastructure, u"NET", brtSupplementary, apPossible, false, InfrastructureSupplementReason},
    {totInfrastructure, u"OPS", brtSupplementary, apPossible, false, InfrastructureSupplementReason},
    {totInfrastructure, u"IND", brtSupplementary, apPossible, false, InfrastructureSupplementReason},
    {totInfrastructure, u"DER", brtSupplementary, apPossible, true, ElevatedControlReason},
    {totInfrastructure, u"CON", brtSupplementary, apPossible, true, ElevatedControlReason},
};

bool RecommendationLess(const TBausteinRecommendation &A, const TBausteinRecommendation &B)
{
    if (A.Tier != B.Tier)
        return A.Tier < B.Tier;
    return A.ExternalId < B.ExternalId;
}

} // namespace

QString TBausteinRecommendationService::BausteinPrefix(const QString &AExternalId)
{
    const qsizetype DotIndex = AExternalId.indexOf(u'.');
    if (DotIndex >= 1)
        return AsciiUpperCase(AExternalId.left(DotIndex));
    return AsciiUpperCase(TrimControl(AExternalId));
}

QVector<TBausteinRecommendation>
TBausteinRecommendationService::BuildRecommendations(const QVector<TBaustein> &ABausteine,
                                                     const TTargetObject &ATargetObject)
{
    const QVector<TPrefixRule> Rules = BuildRules(ATargetObject);
    QHash<QString, const TPrefixRule *> RuleByPrefix;
    for (const TPrefixRule &Rule : Rules)
        RuleByPrefix.insert(Rule.Prefix, &Rule);

    QVector<TBausteinRecommendation> Recommendations;
    QHash<int, qsizetype> IndexByBausteinId;
    for (const TBaustein &Baustein : ABausteine) {
        const TPrefixRule *Rule = RuleByPrefix.value(BausteinPrefix(Baustein.ExternalId));
        if (!Rule)
            continue;
        const auto Stored = IndexByBausteinId.constFind(Baustein.Id);
        if (Stored == IndexByBausteinId.constEnd()) {
            IndexByBausteinId.insert(Baustein.Id, Recommendations.size());
            Recommendations.append(MakeRecommendation(Baustein, *Rule));
        } else if (Recommendations.at(*Stored).Tier == brtSupplementary && Rule->Tier == brtCore) {
            Recommendations[*Stored] = MakeRecommendation(Baustein, *Rule);
        }
    }
    std::stable_sort(Recommendations.begin(), Recommendations.end(), RecommendationLess);
    return Recommendations;
}

bool TBausteinRecommendationService::IsRecommended(const TBaustein &ABaustein,
                                                   const TTargetObject &ATargetObject)
{
    return FindRule(BuildRules(ATargetObject), BausteinPrefix(ABaustein.ExternalId)) != nullptr;
}

TBausteinRecommendationTier
TBausteinRecommendationService::RecommendationTier(const TBaustein &ABaustein,
                                                   const TTargetObject &ATargetObject)
{
    const QVector<TPrefixRule> Rules = BuildRules(ATargetObject);
    const TPrefixRule *Rule = FindRule(Rules, BausteinPrefix(ABaustein.ExternalId));
    return Rule ? Rule->Tier : brtCore;
}

QString TBausteinRecommendationService::RecommendationHint(const TTargetObject &ATargetObject)
{
    const QVector<TPrefixRule> Rules = BuildRules(ATargetObject);
    if (Rules.isEmpty())
        return {};
    QStringList Lines;
    Lines << u"Kern-Bausteine: "_s + JoinedPrefixes(Rules, brtCore);
    const QString Supplementary = JoinedPrefixes(Rules, brtSupplementary);
    if (!Supplementary.isEmpty())
        Lines << u"Ergänzende Bausteine: "_s + Supplementary;
    Lines << u"Schutzbedarf: "_s + ProtectionNeedToText(ATargetObject.ProtectionNeed);
    if (ATargetObject.ProtectionNeed == pnElevated)
        Lines << u"Bei erhöhtem Schutzbedarf werden zusätzliche Bausteine (z. B. DER) empfohlen."_s;
    return Lines.join(u"\r\n"_s);
}

QVector<TBausteinRecommendationService::TPrefixRule>
TBausteinRecommendationService::BuildRules(const TTargetObject &ATargetObject)
{
    QVector<TPrefixRule> Rules;
    for (const TRuleRow &Row : RuleTable) {
        if (Row.TargetType != ATargetObject.ObjType)
            continue;
        if (Row.ElevatedOnly && ATargetObject.ProtectionNeed != pnElevated)
            continue;
        const QString Prefix = QString::fromUtf16(Row.Prefix);
        if (FindRule(Rules, Prefix))
            continue;
        Rules.append({Prefix, Row.Tier, Row.SuggestedStatus, QString::fromUtf16(Row.Reason)});
    }
    return Rules;
}

const TBausteinRecommendationService::TPrefixRule *
TBausteinRecommendationService::FindRule(const QVector<TPrefixRule> &ARules, const QString &APrefix)
{
    for (const TPrefixRule &Rule : ARules) {
        if (SameTextAscii(Rule.Prefix, APrefix))
            return &Rule;
    }
    return nullptr;
}

TBausteinRecommendation TBausteinRecommendationService::MakeRecommendation(const TBaustein &ABaustein,
                                                                           const TPrefixRule &ARule)
{
    TBausteinRecommendation Recommendation;
    Recommendation.BausteinDbId = ABaustein.Id;
    Recommendation.ExternalId = ABaustein.ExternalId;
    Recommendation.Title = ABaustein.Title;
    Recommendation.GroupName = ABaustein.GroupName;
    Recommendation.Tier = ARule.Tier;
    Recommendation.SuggestedStatus = ARule.SuggestedStatus;
    Recommendation.Reason = ARule.Reason;
    if (!ABaustein.GroupName.isEmpty())
        Recommendation.Reason += u" ("_s + ABaustein.GroupName + u')';
    return Recommendation;
}

QString TBausteinRecommendationService::JoinedPrefixes(const QVector<TPrefixRule> &ARules,
                                                       TBausteinRecommendationTier ATier)
{
    QStringList Prefixes;
    for (const TPrefixRule &Rule : ARules) {
        if (Rule.Tier == ATier && !Prefixes.contains(Rule.Prefix, Qt::CaseInsensitive))
            Prefixes << Rule.Prefix;
    }
    Prefixes.sort(Qt::CaseInsensitive);
    return Prefixes.join(u',');
}
