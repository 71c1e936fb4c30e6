#pragma once

// Target objects, Baustein assignments, deviation notes and the review workflow
// ("Laufzettel") in server mode. The server's locks come back as the domain's German
// messages: "model_locked" as ModelLockedMessage, "review_locked" as the review lock
// message; refused review actions as TReviewSaveStatus with ReviewErrorMessage. The
// client is shared and not owned. Loads never throw: a failure gives an empty result and
// its reason in GetLastError.

#include "BulkRoute.h"
#include "RepositoryBase.h"

class TApiClient;
class TRemoteCall;

class THttpTargetObjectRepository : public TTargetObjectRepositoryBase
{
  public:
    explicit THttpTargetObjectRepository(TApiClient *AClient);

    // In the server's order.
    QVector<TTargetObject> LoadTargetObjects(int AProjectId) override;
    [[nodiscard]] TTargetObject CreateTargetObject(const TTargetObject &ATargetObject) override;
    // Also sends the model lock.
    [[nodiscard]] bool UpdateTargetObject(const TTargetObject &ATargetObject) override;
    [[nodiscard]] bool DeleteTargetObject(int ATargetObjectId) override;
    // The project's first information domain, or a new one named after the project.
    [[nodiscard]] TTargetObject CreateDefaultScope(int AProjectId, const QString &AProjectName) override;
    QHash<int, TApplicabilityStatus> LoadApplicabilityMap(int AProjectId, int ATargetObjectId) override;
    // The project route; a server without it is asked for the target objects and then for
    // each one's map, and later calls do so straight away once that worked.
    std::optional<TProjectApplicability> LoadProjectApplicability(int AProjectId) override;
    // Loads the whole map for one lookup.
    TApplicabilityStatus Applicability(int AProjectId, int ATargetObjectId, int ABausteinDbId) override;
    [[nodiscard]] bool SaveApplicability(const TBausteinApplicability &AApplicability) override;
    QString LoadDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId) override;
    // Sends the note as it is, also when empty; the server removes a blank note.
    [[nodiscard]] bool SaveDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId,
                                     const QString &ANote) override;
    // The project route; a server without it is asked for each pair of ABausteinIdsByTarget,
    // and later calls do so straight away once that worked.
    std::optional<TProjectDeviations>
    LoadProjectDeviations(int AProjectId, const QHash<int, QVector<int>> &ABausteinIdsByTarget) override;
    // Baustein id -> review; reviews without a Baustein are skipped, a later one of the
    // same Baustein wins.
    QHash<int, TBausteinReview> LoadReviews(int AProjectId, int ATargetObjectId) override;
    QVector<TBausteinReview> LoadProjectReviews(int AProjectId) override;
    // AAction "submit", "return" or "accept"; ARequirementIds only for a partial return.
    [[nodiscard]] TReviewSaveResult ApplyReview(int AProjectId, int ATargetObjectId, int ABausteinId,
                                                const QString &AAction, const QString &ANote,
                                                const QVector<int> &ARequirementIds) override;
    // AAssignedReviewerId 0 removes the assignment.
    [[nodiscard]] TReviewSaveResult AssignReviewer(int AProjectId, int ATargetObjectId, int ABausteinId,
                                                   int AAssignedReviewerId) override;
    // Clears the own error text first, so after success GetLastError is the client's.
    QVector<TBausteinReviewEvent> LoadReviewHistory(int AProjectId, int ATargetObjectId,
                                                    int ABausteinId) override;
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    QString GetLastError() const override;

  private:
    enum TReviewLockRule { rlrModelLockOnly, rlrModelAndReviewLock };

    static QString WriteFailureText(const TRemoteCall &ACall, TReviewLockRule ARule);
    static QString DeleteFailureText(const TRemoteCall &ACall, TReviewLockRule ARule);
    QVector<TBausteinReview> FetchReviews(const QString &APath);
    // None when the server did not give the map; FLastError says why.
    std::optional<QHash<int, TApplicabilityStatus>> FetchApplicabilityMap(int AProjectId,
                                                                          int ATargetObjectId);

    TApiClient *FClient;
    QString FLastError;
    TBulkRoute FProjectApplicabilityRoute;
    TBulkRoute FProjectDeviationsRoute;
};
