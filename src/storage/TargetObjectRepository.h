#pragma once

// A project's tree of target objects, the Baustein assignments and the deviation
// notes in the local database. Uses the connection of TIsmsDatabase without
// owning it. Load operations throw EDatabaseError; write operations report failure
// through their result and GetLastError.
//
// Stored protection needs are only a starting point: loading resolves the levels
// that objects take over from their ancestors, and every update writes the
// resolved levels of all inheriting objects of the project back. The review
// workflow exists only in server mode; locally its reads are empty and its writes fail.

#include "RepositoryBase.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

class TTargetObjectRepository : public TTargetObjectRepositoryBase
{
  public:
    explicit TTargetObjectRepository(const QSqlDatabase &AConnection);

    // Ordered by parent id, then name.
    QVector<TTargetObject> LoadTargetObjects(int AProjectId) override;
    // Stores the levels as given; the rest of the project is not refreshed.
    [[nodiscard]] TTargetObject CreateTargetObject(const TTargetObject &ATargetObject) override;
    // Writes the object and refreshes the inherited levels of its project in one
    // transaction; true also when no row has that id.
    [[nodiscard]] bool UpdateTargetObject(const TTargetObject &ATargetObject) override;
    // In one transaction, depth first. An id of 0 or less is refused; a corrupt parent
    // chain that forms a cycle is deleted once instead of recursing forever.
    [[nodiscard]] bool DeleteTargetObject(int ATargetObjectId) override;
    [[nodiscard]] TTargetObject CreateDefaultScope(int AProjectId, const QString &AProjectName) override;
    QHash<int, TApplicabilityStatus> LoadApplicabilityMap(int AProjectId, int ATargetObjectId) override;
    // One query for the whole project; never nothing, failures throw.
    std::optional<TProjectApplicability> LoadProjectApplicability(int AProjectId) override;
    TApplicabilityStatus Applicability(int AProjectId, int ATargetObjectId, int ABausteinDbId) override;
    [[nodiscard]] bool SaveApplicability(const TBausteinApplicability &AApplicability) override;
    QString LoadDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId) override;
    // The note is stored as given, surrounding blanks included.
    [[nodiscard]] bool SaveDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId,
                                     const QString &ANote) override;
    // One query for the whole project; never nothing, failures throw.
    std::optional<TProjectDeviations>
    LoadProjectDeviations(int AProjectId, const QHash<int, QVector<int>> &ABausteinIdsByTarget) override;
    QHash<int, TBausteinReview> LoadReviews(int AProjectId, int ATargetObjectId) override;
    QVector<TBausteinReview> LoadProjectReviews(int AProjectId) override;
    [[nodiscard]] TReviewSaveResult ApplyReview(int AProjectId, int ATargetObjectId, int ABausteinId,
                                                const QString &AAction, const QString &ANote,
                                                const QVector<int> &ARequirementIds) override;
    [[nodiscard]] TReviewSaveResult AssignReviewer(int AProjectId, int ATargetObjectId, int ABausteinId,
                                                   int AAssignedReviewerId) override;
    QVector<TBausteinReviewEvent> LoadReviewHistory(int AProjectId, int ATargetObjectId,
                                                    int ABausteinId) override;
    QString GetLastError() const override;

  private:
    struct TSubtreeStatements;

    void RefreshInheritedLevels(int AProjectId);
    void DeleteSubtree(TSubtreeStatements &AStatements, int ATargetObjectId, QSet<int> &AVisited);
    QSqlQuery PrepareKeyed(const QString &ASql, int AProjectId, int ATargetObjectId, int ABausteinDbId);
    TReviewSaveResult RefuseReview();

    QSqlDatabase FConnection;
    QString FLastError;
};
