#pragma once

// Projects and the assessments of their requirements in the local database. Uses
// the connection of TIsmsDatabase without owning it. Load operations throw
// EDatabaseError (or EConvertError for a stored time stamp that is not ISO 8601);
// write operations report failure through their result and GetLastError.
//
// Every saved assessment marks its project as changed, so the project list, newest
// change first, shows the project worked on last at the top. Local projects have
// no visibility, role, membership or workflow.

#include "RepositoryBase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

class TProjectRepository : public TProjectRepositoryBase
{
  public:
    explicit TProjectRepository(const QSqlDatabase &AConnection);

    QVector<TProject> LoadProjects() override;
    // The visibility is only normalised into the returned record, never stored.
    [[nodiscard]] TProject CreateProject(const QString &AName, const QString &ADescription,
                                         const QString &ACatalogVersion, const QString &AVisibility) override;
    // Stores name and description; true also when no row has that id.
    [[nodiscard]] bool UpdateProject(const TProject &AProject) override;
    // Removes everything of the project through the foreign keys; false when no row was deleted.
    [[nodiscard]] bool DeleteProject(int AProjectId) override;
    TRequirementAssessment LoadAssessment(int AProjectId, int ATargetObjectId, int ARequirementDbId) override;
    // Upsert, then marks the project as changed and reads the row back; no transaction,
    // so a failure after the upsert leaves the assessment stored.
    [[nodiscard]] TAssessmentSaveResult SaveAssessment(const TRequirementAssessment &AAssessment) override;
    // Every stored assessment of the target object; the requirement ids are not needed.
    std::optional<QHash<int, TRequirementAssessment>> LoadAssessments(int AProjectId, int ATargetObjectId,
                                                                      const QVector<int> &) override;
    // One query for the whole project; the requirement ids are not needed. Never nothing:
    // failures throw like every local load.
    std::optional<TProjectAssessments> LoadProjectAssessments(int AProjectId,
                                                              const QHash<int, QVector<int>> &) override;
    QString GetLastError() const override;

  private:
    void TouchProject(int AProjectId);

    QSqlDatabase FConnection;
    QString FLastError;
};
