#include "MeasureStore.h"

#include "MeasureRows.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString MeasureSelect = u"SELECT "_s + VersionedMeasureColumns() + u" FROM measures "_s;

} // namespace

TMeasureStore::TMeasureStore(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

QVector<TMeasure> TMeasureStore::LoadMeasures(int AProjectId, int ATargetObjectId, int ARequirementId)
{
    QSqlQuery query = PrepareStatement(
        FConnection, MeasureSelect +
                         u"WHERE project_id = :pid AND target_object_id = :tid AND requirement_id = :rid"_s +
                         MeasureOrder());
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    query.bindValue(u":rid"_s, ARequirementId);
    return ReadMeasureRows(query);
}

QVector<TMeasure> TMeasureStore::LoadProjectMeasures(int AProjectId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, MeasureSelect + u"WHERE project_id = :pid"_s + MeasureOrder());
    query.bindValue(u":pid"_s, AProjectId);
    return ReadMeasureRows(query);
}

TMeasure TMeasureStore::FindMeasure(int AMeasureId)
{
    QSqlQuery query = PrepareStatement(FConnection, MeasureSelect + u"WHERE id = :id"_s);
    query.bindValue(u":id"_s, AMeasureId);
    return ReadMeasureRows(query).value(0);
}

TVersionedWrite<TMeasure> TMeasureStore::UpdateMeasure(const TMeasure &AMeasure)
{
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"UPDATE measures SET title = :title, description = :desc, responsible = :resp, due_date = :due, "
        "status = :status, version = version + 1 WHERE id = :id AND version = :version"_s);
    BindMeasureValues(query, AMeasure);
    query.bindValue(u":id"_s, AMeasure.Id);
    query.bindValue(u":version"_s, AMeasure.Version);
    ExecPrepared(query);
    return {query.numRowsAffected() == 1, FindMeasure(AMeasure.Id)};
}
