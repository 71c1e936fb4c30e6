#pragma once

// The four repository interfaces through which every window and service reaches
// the data, in local mode (SQLite) as in server mode (REST). Nothing here knows
// which store is behind an implementation.
//
// Contract of every implementation:
// - Ids are the store's row ids; a record passed in for creation has Id 0 and the
//   returned record carries the new Id. A failed create returns an all-zero record.
// - Write operations never throw: they report failure through their result (false,
//   Id 0, a non-ok save status) and keep the reason in GetLastError.
// - Load operations return empty results when there is nothing to return. Local
//   load operations throw EDatabaseError when a query fails; remote ones never throw:
//   a failed remote load gives the empty result with its reason in GetLastError.
// - Remote implementations start every operation with a clear text, so GetLastError
//   speaks of the latest call only: after a remote load, an empty result with a text is
//   a failure and one without is an empty list. A local text stays until the next
//   failure (local loads throw instead of leaving one).
// - An implementation uses the connection or client it was built with but does not
//   own it; the owner keeps it alive longer than the repository.

#include "IsmsDomain.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <stdexcept>

// A failed query of a local load operation. what() is the database's message in UTF-8.
class EDatabaseError : public std::runtime_error
{
  public:
    explicit EDatabaseError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
};

class TCatalogRepositoryBase
{
  public:
    virtual ~TCatalogRepositoryBase() = default;

    // Replaces the stored catalog by an import result as a whole; a result whose
    // Success is false is refused without touching the store.
    [[nodiscard]] virtual bool ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                         const QString &ASourceXmlPath) = 0;
    virtual bool HasGrundschutzCatalog(const QString &ACatalogVersion) = 0;
    // Every catalog version stored side by side, in text order ("2023" before "GSPP-…");
    // empty also when the list could not be loaded remotely.
    virtual QStringList LoadCatalogVersions() = 0;
    virtual QVector<TBaustein> LoadBausteine(TStandardType AStandard, const QString &ACatalogVersion) = 0;
    virtual QVector<TRequirement> LoadRequirements(int ABausteinDbId) = 0;
    virtual QVector<TRequirement> LoadAllRequirements(TStandardType AStandard,
                                                      const QString &ACatalogVersion) = 0;
    virtual QString GetLastError() const = 0;
};

class TProjectRepositoryBase
{
  public:
    virtual ~TProjectRepositoryBase() = default;

    // Most recently changed first.
    virtual QVector<TProject> LoadProjects() = 0;
    [[nodiscard]] virtual TProject CreateProject(const QString &AName, const QString &ADescription,
                                                 const QString &ACatalogVersion,
                                                 const QString &AVisibility) = 0;
    [[nodiscard]] virtual bool UpdateProject(const TProject &AProject) = 0;
    [[nodiscard]] virtual bool DeleteProject(int AProjectId) = 0;
    // Always a record for the three keys; Id 0 and asOpen when nothing is stored.
    virtual TRequirementAssessment LoadAssessment(int AProjectId, int ATargetObjectId,
                                                  int ARequirementDbId) = 0;
    // Inserts or updates the one assessment per project, target object and requirement.
    [[nodiscard]] virtual TAssessmentSaveResult SaveAssessment(const TRequirementAssessment &AAssessment) = 0;
    // The assessments of one target object at once, keyed by requirement row id, so that a
    // whole-project report needs one load per target object instead of one per row. Holds
    // every stored assessment of ARequirementDbIds, possibly more; a requirement never
    // assessed has no entry or LoadAssessment's default record, which reads the same. The
    // ids serve servers without the bulk route, which are asked one requirement at a time.
    // Nothing when the load failed: missing entries would pass for open requirements.
    virtual std::optional<QHash<int, TRequirementAssessment>>
    LoadAssessments(int AProjectId, int ATargetObjectId, const QVector<int> &ARequirementDbIds) = 0;
    // Every stored assessment of the project at once, keyed by target object and requirement;
    // targets without assessments may be absent. ARequirementDbIdsByTarget serves servers
    // without the project route, which are asked per target object with LoadAssessments.
    // Nothing when the load failed, as with LoadAssessments.
    virtual std::optional<TProjectAssessments>
    LoadProjectAssessments(int AProjectId, const QHash<int, QVector<int>> &ARequirementDbIdsByTarget) = 0;
    virtual QString GetLastError() const = 0;
};

class TTargetObjectRepositoryBase
{
  public:
    virtual ~TTargetObjectRepositoryBase() = default;

    virtual QVector<TTargetObject> LoadTargetObjects(int AProjectId) = 0;
    [[nodiscard]] virtual TTargetObject CreateTargetObject(const TTargetObject &ATargetObject) = 0;
    [[nodiscard]] virtual bool UpdateTargetObject(const TTargetObject &ATargetObject) = 0;
    // Deletes the object, everything below it and all their data.
    [[nodiscard]] virtual bool DeleteTargetObject(int ATargetObjectId) = 0;
    [[nodiscard]] virtual TTargetObject CreateDefaultScope(int AProjectId, const QString &AProjectName) = 0;
    virtual QHash<int, TApplicabilityStatus> LoadApplicabilityMap(int AProjectId, int ATargetObjectId) = 0;
    // The stored assignments of every target object of the project at once; targets without
    // assignments may be absent. Nothing when the load failed: missing maps would drop rows.
    virtual std::optional<TProjectApplicability> LoadProjectApplicability(int AProjectId) = 0;
    // apUndefined when the Baustein is not assigned.
    virtual TApplicabilityStatus Applicability(int AProjectId, int ATargetObjectId, int ABausteinDbId) = 0;
    // apUndefined removes the assignment.
    [[nodiscard]] virtual bool SaveApplicability(const TBausteinApplicability &AApplicability) = 0;
    virtual QString LoadDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId) = 0;
    // A blank note removes the deviation.
    [[nodiscard]] virtual bool SaveDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId,
                                             const QString &ANote) = 0;
    // Every deviation note of the project at once, keyed by target object and Baustein;
    // pairs without a note may be absent. ABausteinIdsByTarget serves servers without the
    // project route, which are asked for those pairs one at a time. Nothing when the load
    // failed: a missing note would read as no deviation.
    virtual std::optional<TProjectDeviations>
    LoadProjectDeviations(int AProjectId, const QHash<int, QVector<int>> &ABausteinIdsByTarget) = 0;
    virtual QHash<int, TBausteinReview> LoadReviews(int AProjectId, int ATargetObjectId) = 0;
    virtual QVector<TBausteinReview> LoadProjectReviews(int AProjectId) = 0;
    [[nodiscard]] virtual TReviewSaveResult ApplyReview(int AProjectId, int ATargetObjectId, int ABausteinId,
                                                        const QString &AAction, const QString &ANote,
                                                        const QVector<int> &ARequirementIds) = 0;
    [[nodiscard]] virtual TReviewSaveResult AssignReviewer(int AProjectId, int ATargetObjectId,
                                                           int ABausteinId, int AAssignedReviewerId) = 0;
    virtual QVector<TBausteinReviewEvent> LoadReviewHistory(int AProjectId, int ATargetObjectId,
                                                            int ABausteinId) = 0;
    virtual QString GetLastError() const = 0;
};

class TMeasureRepositoryBase
{
  public:
    virtual ~TMeasureRepositoryBase() = default;

    // Measures with a due date first, by date, then those without; equal dates by title.
    virtual QVector<TMeasure> LoadMeasures(int AProjectId, int ATargetObjectId, int ARequirementDbId) = 0;
    virtual QVector<TMeasure> LoadProjectMeasures(int AProjectId) = 0;
    // Requirement row id -> number of measures; requirements without measures have no entry.
    virtual QHash<int, int> MeasureCounts(int AProjectId, int ATargetObjectId) = 0;
    // MeasureCounts of every target object of the project at once; targets without measures
    // may be absent. Nothing when the load failed: missing counts would read as none.
    virtual std::optional<TProjectMeasureCounts> ProjectMeasureCounts(int AProjectId) = 0;
    [[nodiscard]] virtual TMeasure CreateMeasure(const TMeasure &AMeasure) = 0;
    [[nodiscard]] virtual TMeasureSaveResult UpdateMeasure(const TMeasure &AMeasure) = 0;
    [[nodiscard]] virtual bool DeleteMeasure(int AMeasureId) = 0;
    virtual QString GetLastError() const = 0;
};
