/*
 * Maps measure rows both ways: the column lists and the sort clause are pasted into SQL that
 * callers build, ReadMeasureRow turns a fetched record into a TMeasure, and BindMeasureValues
 * fills the named parameters of an insert or update.
 */
#include "MeasureRows.h"

#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

QString MeasureColumns()
{
    return u"id, project_id, target_object_id, requirement_id, title, description, responsible, due_date, "
           "status"_s;
}

QString VersionedMeasureColumns()
{
    return MeasureColumns() + u", version"_s;
}

QString MeasureOrder()
{
    // IS NULL gives 0 for a dated row and 1 for an undated one, so ascending order puts dated
    // measures first; dates D1 < D2 and one without come back as D1, D2, then the undated one.
    return u" ORDER BY due_date IS NULL, due_date, title, id"_s;
}

TMeasure ReadMeasureRow(const QSqlRecord &ARow)
{
    TMeasure measure;
    measure.Id = ARow.value(u"id"_s).toInt();
    measure.ProjectId = ARow.value(u"project_id"_s).toInt();
    measure.TargetObjectId = ARow.value(u"target_object_id"_s).toInt();
    measure.RequirementDbId = ARow.value(u"requirement_id"_s).toInt();
    measure.Title = ARow.value(u"title"_s).toString();
    measure.Description = ARow.value(u"description"_s).toString();
    measure.Responsible = ARow.value(u"responsible"_s).toString();
    measure.DueDate = DateColumn(ARow.value(u"due_date"_s));
    measure.Status = TextToMeasureStatus(ARow.value(u"status"_s).toString());
    // Reading the version only when the record has that column lets one function serve queries
    // built from MeasureColumns and from VersionedMeasureColumns.
    measure.Version = ARow.contains(u"version"_s) ? ARow.value(u"version"_s).toInt() : 0;
    return measure;
}

void BindMeasureValues(QSqlQuery &AQuery, const TMeasure &AMeasure)
{
    AQuery.bindValue(u":title"_s, TextParam(AMeasure.Title));
    AQuery.bindValue(u":desc"_s, TextParam(AMeasure.Description));
    AQuery.bindValue(u":resp"_s, TextParam(AMeasure.Responsible));
    AQuery.bindValue(u":due"_s, DateParam(AMeasure.DueDate));
    AQuery.bindValue(u":status"_s, MeasureStatusToText(AMeasure.Status));
}

QVector<TMeasure> ReadMeasureRows(QSqlQuery &AQuery)
{
    ExecPrepared(AQuery);
    QVector<TMeasure> measures;
    while (AQuery.next())
        measures.append(ReadMeasureRow(AQuery.record()));
    return measures;
}
