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
    const qsizetype dotIndex = AExternalId.indexOf(u'.');
    if (dotIndex >= 1)
        return AsciiUpperCase(AExternalId.left(dotIndex));
    return AsciiUpperCase(TrimControl(AExternalId));
}

QVector<TBausteinRecommendation>
TBausteinRecommendationService::BuildRecommendations(const QVector<TBaustein> &ABausteine,
                                                     const TTargetObject &ATargetObject)
{
    const QVector<TPrefixRule> rules = BuildRules(ATargetObject);
    QHash<QString, const TPrefixRule *> ruleByPrefix;
    for (const TPrefixRule &rule : rules)
        ruleByPrefix.insert(rule.Prefix, &rule);

    QVector<TBausteinRecommendation> recommendations;
    QHash<int, qsizetype> indexByBausteinId;
    for (const TBaustein &baustein : ABausteine) {
        if (!HasRulesForCatalog(baustein.CatalogVersion))
            continue;
        const TPrefixRule *rule = ruleByPrefix.value(BausteinPrefix(baustein.ExternalId));
        if (!rule)
            continue;
        const auto stored = indexByBausteinId.constFind(baustein.Id);
        if (stored == indexByBausteinId.constEnd()) {
            indexByBausteinId.insert(baustein.Id, recommendations.size());
            recommendations.append(MakeRecommendation(baustein, *rule));
        } else if (recommendations.at(*stored).Tier == brtSupplementary && rule->Tier == brtCore) {
            recommendations[*stored] = MakeRecommendation(baustein, *rule);
        }
    }
    std::stable_sort(recommendations.begin(), recommendations.end(), RecommendationLess);
    return recommendations;
}

bool TBausteinRecommendationService::IsRecommended(const TBaustein &ABaustein,
                                                   const TTargetObject &ATargetObject)
{
    return HasRulesForCatalog(ABaustein.CatalogVersion) &&
           FindRule(BuildRules(ATargetObject), BausteinPrefix(ABaustein.ExternalId)) != nullptr;
}

TBausteinRecommendationTier
TBausteinRecommendationService::RecommendationTier(const TBaustein &ABaustein,
                                                   const TTargetObject &ATargetObject)
{
    const QVector<TPrefixRule> rules = BuildRules(ATargetObject);
    const TPrefixRule *rule = FindRule(rules, BausteinPrefix(ABaustein.ExternalId));
    return rule ? rule->Tier : brtCore;
}

QString TBausteinRecommendationService::RecommendationHint(const TTargetObject &ATargetObject)
{
    const QVector<TPrefixRule> rules = BuildRules(ATargetObject);
    if (rules.isEmpty())
        return {};
    QStringList lines;
    lines << u"Kern-Bausteine: "_s + JoinedPrefixes(rules, brtCore);
    const QString supplementary = JoinedPrefixes(rules, brtSupplementary);
    if (!supplementary.isEmpty())
        lines << u"Ergänzende Bausteine: "_s + supplementary;
    lines << u"Schutzbedarf: "_s + ProtectionNeedToText(ATargetObject.ProtectionNeed);
    if (ATargetObject.ProtectionNeed == pnElevated)
        lines << u"Bei erhöhtem Schutzbedarf werden zusätzliche Bausteine (z. B. DER) empfohlen."_s;
    return lines.join(u"\r\n"_s);
}

QString TBausteinRecommendationService::RecommendationHint(const TTargetObject &ATargetObject,
                                                           const QString &ACatalogVersion)
{
    if (HasRulesForCatalog(ACatalogVersion))
        return RecommendationHint(ATargetObject);
    return u"Für den Katalog %1 gibt es keine Baustein-Empfehlungen: Die Empfehlungsregeln gelten für die "
           u"Bausteine des IT-Grundschutz-Kompendiums 2023, und dieser Katalog ordnet seine Bausteine keinen "
           u"Zielobjekttypen zu. Bitte wählen Sie die Bausteine in der Bausteinliste selbst aus."_s.arg(
               CatalogVersionTitle(ACatalogVersion));
}

bool TBausteinRecommendationService::HasRulesForCatalog(const QString &ACatalogVersion)
{
    return ACatalogVersion.isEmpty() || ACatalogVersion == KompendiumCatalogVersion();
}

QVector<TBausteinRecommendationService::TPrefixRule>
TBausteinRecommendationService::BuildRules(const TTargetObject &ATargetObject)
{
    QVector<TPrefixRule> rules;
    for (const TRuleRow &row : RuleTable) {
        if (row.TargetType != ATargetObject.ObjType)
            continue;
        if (row.ElevatedOnly && ATargetObject.ProtectionNeed != pnElevated)
            continue;
        const QString prefix = QString::fromUtf16(row.Prefix);
        if (FindRule(rules, prefix))
            continue;
        rules.append({prefix, row.Tier, row.SuggestedStatus, QString::fromUtf16(row.Reason)});
    }
    return rules;
}

const TBausteinRecommendationService::TPrefixRule *
TBausteinRecommendationService::FindRule(const QVector<TPrefixRule> &ARules, const QString &APrefix)
{
    for (const TPrefixRule &rule : ARules) {
        if (SameTextAscii(rule.Prefix, APrefix))
            return &rule;
    }
    return nullptr;
}

TBausteinRecommendation TBausteinRecommendationService::MakeRecommendation(const TBaustein &ABaustein,
                                                                           const TPrefixRule &ARule)
{
    TBausteinRecommendation recommendation;
    recommendation.BausteinDbId = ABaustein.Id;
    recommendation.ExternalId = ABaustein.ExternalId;
    recommendation.Title = ABaustein.Title;
    recommendation.GroupName = ABaustein.GroupName;
    recommendation.Tier = ARule.Tier;
    recommendation.SuggestedStatus = ARule.SuggestedStatus;
    recommendation.Reason = ARule.Reason;
    if (!ABaustein.GroupName.isEmpty())
        recommendation.Reason += u" ("_s + ABaustein.GroupName + u')';
    return recommendation;
}

QString TBausteinRecommendationService::JoinedPrefixes(const QVector<TPrefixRule> &ARules,
                                                       TBausteinRecommendationTier ATier)
{
    QStringList prefixes;
    for (const TPrefixRule &rule : ARules) {
        if (rule.Tier == ATier && !prefixes.contains(rule.Prefix, Qt::CaseInsensitive))
            prefixes << rule.Prefix;
    }
    prefixes.sort(Qt::CaseInsensitive);
    return prefixes.join(u',');
}
