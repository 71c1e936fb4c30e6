#pragma once

// Measures in server mode. The server numbers and versions them and refuses changes
// while their Baustein is under review: a stale update comes back as mssVersionConflict
// with the server's record, a refused one as mssForbidden or mssReviewLocked. The client
// is shared and not owned. Loads never throw: a failure gives an empty result and its
// reason in GetLastError.

#include "BulkRoute.h"
#include "RepositoryBase.h"

class TApiClient;

class THttpMeasureRepository : public TMeasureRepositoryBase
{
  public:
    explicit THttpMeasureRepository(TApiClient *AClient);

    // In the server's order.
    QVector<TMeasure> LoadMeasures(int AProjectId, int ATargetObjectId, int ARequirementDbId) override;
    QVector<TMeasure> LoadProjectMeasures(int AProjectId) override;
    QHash<int, int> MeasureCounts(int AProjectId, int ATargetObjectId) override;
    // The project route; a server without it is asked for the target objects and then for
    // each one's counts, and later calls do so straight away once that worked.
    std::optional<TProjectMeasureCounts> ProjectMeasureCounts(int AProjectId) override;
    // The created measure carries its Id and first Version.
    [[nodiscard]] TMeasure CreateMeasure(const TMeasure &AMeasure) override;
    // Sends the Version the measure was loaded with.
    [[nodiscard]] TMeasureSaveResult UpdateMeasure(const TMeasure &AMeasure) override;
    [[nodiscard]] bool DeleteMeasure(int AMeasureId) override;
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    QString GetLastError() const override;

  private:
    QVector<TMeasure> FetchMeasures(const QString &APath);
    TMeasure ReadMeasure(const QJsonObject &AObject);
    std::optional<QHash<int, int>> FetchMeasureCounts(int AProjectId, int ATargetObjectId);

    TApiClient *FClient;
    QString FLastError;
    TBulkRoute FProjectCountsRoute;
};
