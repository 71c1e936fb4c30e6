#pragma once

// The assessments of the server's store with their versions (see VersionedWrite.h), read and
// written through the row mapping the local repository uses (AssessmentRows.h). Queries that
// fail throw EDatabaseError; the router turns that into an answer.

#include "IsmsDomain.h"
#include "VersionedWrite.h"

#include <QSqlDatabase>

class TAssessmentStore
{
  public:
    explicit TAssessmentStore(const QSqlDatabase &AConnection);

    // The stored assessment, or the never-stored one: status open, version 0.
    TRequirementAssessment CurrentAssessment(int AProjectId, int ATargetObjectId, int ARequirementId);
    // Every stored assessment of one target object; requirements never assessed are absent.
    QVector<TRequirementAssessment> LoadTargetAssessments(int AProjectId, int ATargetObjectId);
    QVector<TRequirementAssessment> LoadProjectAssessments(int AProjectId);
    // Based on AAssessment.Version; 0 stores the first assessment of its keys.
    TVersionedWrite<TRequirementAssessment> SaveAssessment(const TRequirementAssessment &AAssessment);

  private:
    // True when the row based on AAssessment.Version was written.
    bool WriteVersioned(const TRequirementAssessment &AAssessment);

    QSqlDatabase FConnection;
};
