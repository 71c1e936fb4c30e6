#pragma once

// Suggests Bausteine for a target object from its type and protection need alone,
// by the group prefix of the Baustein identifier (SYS for SYS.1.1). Stateless; the
// rule table is constant and the result ignores existing assignments.
// The rules are written for the Kompendium's groups. Other catalogs (Grundschutz++, ISO
// 27001) carry no link between target-object types and their Bausteine, so none of their
// Bausteine is recommended, even where an identifier happens to share a prefix.

#include "IsmsDomain.h"

class TBausteinRecommendationService
{
  public:
    TBausteinRecommendationService() = delete;

    // The text before the first "." in upper case (ASCII letters only); without a dot,
    // or with the dot first, the whole identifier trimmed and upper-cased.
    static QString BausteinPrefix(const QString &AExternalId);
    // One recommendation per Baustein row id (a core rule beats a supplementary one),
    // core first, then by identifier in UTF-16 order (APP.10 before APP.2).
    static QVector<TBausteinRecommendation> BuildRecommendations(const QVector<TBaustein> &ABausteine,
                                                                 const TTargetObject &ATargetObject);
    static bool IsRecommended(const TBaustein &ABaustein, const TTargetObject &ATargetObject);
    // brtCore also when no rule matches.
    static TBausteinRecommendationTier RecommendationTier(const TBaustein &ABaustein,
                                                          const TTargetObject &ATargetObject);
    // The rules as CR LF separated lines for the recommendation dialog; empty without rules.
    static QString RecommendationHint(const TTargetObject &ATargetObject);
    // The same for a project on ACatalogVersion; for a catalog without rules the sentence
    // that says why nothing is recommended.
    static QString RecommendationHint(const TTargetObject &ATargetObject, const QString &ACatalogVersion);
    // The Kompendium (also a Baustein stored without a version).
    static bool HasRulesForCatalog(const QString &ACatalogVersion);

  private:
    struct TPrefixRule
    {
        QString Prefix;
        TBausteinRecommendationTier Tier = brtCore;
        TApplicabilityStatus SuggestedStatus = apUndefined;
        QString Reason;
    };

    static QVector<TPrefixRule> BuildRules(const TTargetObject &ATargetObject);
    static const TPrefixRule *FindRule(const QVector<TPrefixRule> &ARules, const QString &APrefix);
    static TBausteinRecommendation MakeRecommendation(const TBaustein &ABaustein, const TPrefixRule &ARule);
    static QString JoinedPrefixes(const QVector<TPrefixRule> &ARules, TBausteinRecommendationTier ATier);
};
