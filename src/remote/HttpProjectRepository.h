#pragma once

// Projects and assessments in server mode. The server checks versions: a save with a
// stale version comes back as assVersionConflict carrying the record the server holds
// now (its Version is the one to send next); the repository neither retries nor merges.
// The client is shared and not owned. Loads never throw: a failure gives an empty result
// (none from LoadAssessments) and its reason in GetLastError.

#include "BulkRoute.h"
#include "RepositoryBase.h"

class TApiClient;

class THttpProjectRepository : public TProjectRepositoryBase
{
  public:
    explicit THttpProjectRepository(TApiClient *AClient);

    // In the server's order.
    QVector<TProject> LoadProjects() override;
    // Sends the visibility normalised ("public" or "private").
    [[nodiscard]] TProject CreateProject(const QString &AName, const QString &ADescription,
                                         const QString &ACatalogVersion, const QString &AVisibility) override;
    // Name, description, visibility and workflow switch; the catalog version stays as created.
    [[nodiscard]] bool UpdateProject(const TProject &AProject) override;
    [[nodiscard]] bool DeleteProject(int AProjectId) override;
    TRequirementAssessment LoadAssessment(int AProjectId, int ATargetObjectId, int ARequirementDbId) override;
    // 403, 409 with "current", 409 "review_locked" become assForbidden, assVersionConflict
    // and assReviewLocked.
    [[nodiscard]] TAssessmentSaveResult SaveAssessment(const TRequirementAssessment &AAssessment) override;
    // The bulk route; a server that answers it with 404 or 405 is asked with the single
    // route for each of ARequirementDbIds instead, and after single answers have shown
    // that only the bulk route is missing, later calls ask them straight away.
    std::optional<QHash<int, TRequirementAssessment>>
    LoadAssessments(int AProjectId, int ATargetObjectId, const QVector<int> &ARequirementDbIds) override;
    // The project route; a server without it is asked with LoadAssessments per target object
    // of ARequirementDbIdsByTarget, and later calls do so straight away once that worked.
    std::optional<TProjectAssessments>
    LoadProjectAssessments(int AProjectId,
                           const QHash<int, QVector<int>> &ARequirementDbIdsByTarget) override;
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    QString GetLastError() const override;

  private:
    std::optional<TRequirementAssessment> FetchAssessment(int AProjectId, int ATargetObjectId,
                                                          int ARequirementDbId);
    std::optional<QHash<int, TRequirementAssessment>>
    FetchAssessmentsOneByOne(int AProjectId, int ATargetObjectId, const QVector<int> &ARequirementDbIds);
    QHash<int, TRequirementAssessment> ReadAssessmentsByRequirement(const QJsonArray &AArray);
    TRequirementAssessment ReadAssessment(const QJsonObject &AObject);

    TApiClient *FClient;
    QString FLastError;
    TBulkRoute FTargetAssessmentsRoute;
    TBulkRoute FProjectAssessmentsRoute;
};
