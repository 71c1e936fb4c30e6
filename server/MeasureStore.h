#pragma once

// The measures of the server's store with their versions (see VersionedWrite.h), read and
// written through the row mapping the local repository uses (MeasureRows.h). Creating,
// deleting and counting measures know no versions and are the local repository's
// (TMeasureRepository). Queries that fail throw EDatabaseError; the router turns that into
// an answer.

#include "IsmsDomain.h"
#include "VersionedWrite.h"

#include <QSqlDatabase>

class TMeasureStore
{
  public:
    explicit TMeasureStore(const QSqlDatabase &AConnection);

    // In the order of MeasureOrder.
    QVector<TMeasure> LoadMeasures(int AProjectId, int ATargetObjectId, int ARequirementId);
    QVector<TMeasure> LoadProjectMeasures(int AProjectId);
    // Id 0 when there is no such measure.
    TMeasure FindMeasure(int AMeasureId);
    // The texts, due date and status of the stored measure AMeasure.Id, based on AMeasure.Version.
    TVersionedWrite<TMeasure> UpdateMeasure(const TMeasure &AMeasure);

  private:
    QSqlDatabase FConnection;
};
