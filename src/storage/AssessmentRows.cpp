/*
 * Maps stored assessment rows to TRequirementAssessment and back. AssessmentColumns and
 * VersionedAssessmentColumns build the select list that ReadAssessmentRow expects, and
 * BindAssessmentValues fills the named value placeholders of a write statement.
 */
#include "AssessmentRows.h"

#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

QString AssessmentColumns(const QString &ATable)
{
    if (ATable.isEmpty())
        return u"id, requirement_id, status, note, responsible, due_date"_s;
    // With ATable "a" the id is read as "a.id AS assessment_id", so a caller using a table must
    // pass AssessmentIdColumn as AIdColumn to ReadAssessmentRow, because "id" would not be in the
    // record.
    return u"%1.id AS %2, %1.requirement_id, %1.status, %1.note, %1.responsible, %1.due_date"_s.arg(
        ATable, QLatin1StringView(AssessmentIdColumn));
}

QString VersionedAssessmentColumns(const QString &ATable)
{
    return AssessmentColumns(ATable) + (ATable.isEmpty() ? u", version"_s : u", %1.version"_s.arg(ATable));
}

TRequirementAssessment ReadAssessmentRow(const QSqlRecord &ARow, int AProjectId, int ATargetObjectId,
                                         const QString &AIdColumn)
{
    TRequirementAssessment assessment;
    assessment.Id = ARow.value(AIdColumn).toInt();
    assessment.ProjectId = AProjectId;
    assessment.TargetObjectId = ATargetObjectId;
    assessment.RequirementDbId = ARow.value(u"requirement_id"_s).toInt();
    assessment.Status = TextToAssessmentStatus(ARow.value(u"status"_s).toString());
    assessment.Note = ARow.value(u"note"_s).toString();
    assessment.Responsible = ARow.value(u"responsible"_s).toString();
    assessment.DueDate = DateColumn(ARow.value(u"due_date"_s));
    // A record built from AssessmentColumns alone has no version column and reads as 0, so one
    // reader serves both column lists.
    assessment.Version = ARow.contains(u"version"_s) ? ARow.value(u"version"_s).toInt() : 0;
    return assessment;
}

void BindAssessmentValues(QSqlQuery &AQuery, const TRequirementAssessment &AAssessment)
{
    // Only the four value placeholders are bound here; the caller binds whatever else its
    // statement names, such as the row's id or keys.
    AQuery.bindValue(u":status"_s, AssessmentStatusToText(AAssessment.Status));
    AQuery.bindValue(u":note"_s, TextParam(AAssessment.Note));
    AQuery.bindValue(u":resp"_s, TextParam(AAssessment.Responsible));
    AQuery.bindValue(u":due"_s, DateParam(AAssessment.DueDate));
}
