#pragma once

// The catalog full-text search without any widget: which requirements and Bausteine a
// search text hits, in which field, and the excerpt around the hit. Only ASCII letters
// are compared without case, so "Ä" and "ä" differ. The texts are folded once when the
// service is built, so a search over the whole Kompendium only scans.

#include "IsmsDomain.h"

#include <QHash>
#include <QSet>

#include <array>

struct TSearchHit
{
    int BausteinDbId = 0;
    // 0 for a hit in the Baustein itself.
    int RequirementId = 0;
    QString GroupName;
    QString BausteinLabel;
    QString RequirementLabel;
    QString MatchField;
    // About 45 characters on either side of the first occurrence, marked with "…" where cut.
    QString Snippet;
    QString PreviewText;
};

class TCatalogSearchService
{
  public:
    TCatalogSearchService() = default;
    TCatalogSearchService(const QVector<TBaustein> &ABausteine, const QVector<TRequirement> &ARequirements);

    // Requirement hits in catalog order, then hits in the Bausteine that have no
    // requirement hit; none for a blank search text.
    QVector<TSearchHit> Search(const QString &ANeedle) const;
    // False when no Baustein has AId.
    bool FindBaustein(int AId, TBaustein &ABaustein) const;
    // The requirements of the Baustein, in catalog order.
    QVector<TRequirement> RequirementsOf(int ABausteinId) const;

    // Indexes of the requirements whose id, title, text or role holds ANeedle trimmed; all
    // for a blank one.
    static QVector<int> FilterRequirements(const QVector<TRequirement> &ARequirements,
                                           const QString &ANeedle);

  private:
    // Text, title, id and role: the order in which a requirement's fields are searched.
    using TRequirementFields = std::array<QString, 4>;
    // Id, title and group.
    using TBausteinFields = std::array<QString, 3>;

    void AddRequirementHits(const QString &AFoldedNeedle, qsizetype ANeedleLength, QVector<TSearchHit> &AHits,
                            QSet<int> &ABausteineWithHits) const;
    void AddBausteinHits(const QString &AFoldedNeedle, qsizetype ANeedleLength, const QSet<int> &ASkipped,
                         QVector<TSearchHit> &AHits) const;

    QVector<TBaustein> FBausteine;
    QVector<TRequirement> FRequirements;
    QHash<int, qsizetype> FBausteinIndexById;
    QVector<TBausteinFields> FFoldedBausteine;
    QVector<TRequirementFields> FFoldedRequirements;
};
