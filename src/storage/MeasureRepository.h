#pragma once

// The measures planned per requirement and target object in the local database.
// Uses the connection of TIsmsDatabase without owning it. Load operations throw
// EDatabaseError; write operations report failure through their result and
// GetLastError. Measures carry no version locally and do not mark their project
// as changed.

#include "RepositoryBase.h"

#include <QSqlDatabase>

class TMeasureRepository : public TMeasureRepositoryBase
{
  public:
    explicit TMeasureRepository(const QSqlDatabase &AConnection);

    QVector<TMeasure> LoadMeasures(int AProjectId, int ATargetObjectId, int ARequirementDbId) override;
    QVector<TMeasure> LoadProjectMeasures(int AProjectId) override;
    QHash<int, int> MeasureCounts(int AProjectId, int ATargetObjectId) override;
    // One query for the whole project; never nothing, failures throw.
    std::optional<TProjectMeasureCounts> ProjectMeasureCounts(int AProjectId) override;
    [[nodiscard]] TMeasure CreateMeasure(const TMeasure &AMeasure) override;
    // Not read back: returns the given measure; ok also when no row has that id.
    [[nodiscard]] TMeasureSaveResult UpdateMeasure(const TMeasure &AMeasure) override;
    // False when no row was deleted.
    [[nodiscard]] bool DeleteMeasure(int AMeasureId) override;
    QString GetLastError() const override;

  private:
    QSqlDatabase FConnection;
    QString FLastError;
};
