#include "TargetObjectRepository.h"

#include "SqlTransaction.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ReviewNotAvailableText = u"Prüfkreislauf nur im Server-Modus verfügbar."_s;

TTargetObject ReadTargetObject(const QSqlQuery &AQuery)
{
    TTargetObject Object;
    Object.Id = AQuery.value(u"id"_s).toInt();
    Object.ProjectId = AQuery.value(u"project_id"_s).toInt();
    Object.ParentId = AQuery.value(u"parent_id"_s).toInt();
    Object.ObjType = TextToTargetObjectType(AQuery.value(u"type"_s).toString());
    Object.ProtectionNeed = TextToProtectionNeed(AQuery.value(u"protection_need"_s).toString());
    Object.Confidentiality = TextToCiaLevel(AQuery.value(u"confidentiality"_s).toString());
    Object.Integrity = TextToCiaLevel(AQuery.value(u"integrity"_s).toString());
    Object.Availability = TextToCiaLevel(AQuery.value(u"availability"_s).toString());
    Object.InheritProtectionNeed = AQuery.value(u"inherit_protection_need"_s).toInt() != 0;
    Object.ProtectionNeedNote = AQuery.value(u"protection_need_note"_s).toString();
    Object.Name = AQuery.value(u"name"_s).toString();
    Object.Description = AQuery.value(u"description"_s).toString();
    Object.ModelLocked = AQuery.value(u"model_locked"_s).toInt() != 0;
    // Rows written before the three levels existed carry only the overall need.
    const bool AllNormal =
        Object.Confidentiality == clNormal && Object.Integrity == clNormal && Object.Availability == clNormal;
    if (AllNormal && Object.ProtectionNeed == pnElevated) {
        Object.Confidentiality = clHigh;
        Object.Integrity = clHigh;
        Object.Availability = clHigh;
    }
    return Object;
}

void BindProtection(QSqlQuery &AQuery, const TTargetObject &AObject)
{
    AQuery.bindValue(u":pn"_s, ProtectionNeedToText(AObject.ProtectionNeed));
    AQuery.bindValue(u":conf"_s, CiaLevelToText(AObject.Confidentiality));
    AQuery.bindValue(u":integ"_s, CiaLevelToText(AObject.Integrity));
    AQuery.bindValue(u":avail"_s, CiaLevelToText(AObject.Availability));
}

// Binds every stored field except the project and the row id.
void BindTargetObject(QSqlQuery &AQuery, const TTargetObject &AObject)
{
    BindProtection(AQuery, AObject);
    AQuery.bindValue(u":parent"_s, AObject.ParentId);
    AQuery.bindValue(u":typ"_s, TargetObjectTypeToText(AObject.ObjType));
    AQuery.bindValue(u":inherit"_s, FlagParam(AObject.InheritProtectionNeed));
    AQuery.bindValue(u":pnnote"_s, TextParam(AObject.ProtectionNeedNote));
    AQuery.bindValue(u":name"_s, TextParam(AObject.Name));
    AQuery.bindValue(u":desc"_s, TextParam(AObject.Description));
    AQuery.bindValue(u":locked"_s, FlagParam(AObject.ModelLocked));
}

} // namespace

// Prepared once per delete and reused for every object of the subtree.
struct TTargetObjectRepository::TSubtreeStatements
{
    explicit TSubtreeStatements(const QSqlDatabase &AConnection)
        : Children(PrepareStatement(AConnection, u"SELECT id FROM target_objects WHERE parent_id = :id"_s))
    {
        // Assessments have no foreign key on the target object, so they are deleted explicitly.
        const QString Statements[] = {
            u"DELETE FROM baustein_applicability WHERE target_object_id = :id"_s,
            u"DELETE FROM baustein_deviations WHERE target_object_id = :id"_s,
            u"DELETE FROM requirement_assessments WHERE target_object_id = :id"_s,
            u"DELETE FROM measures WHERE target_object_id = :id"_s,
            u"DELETE FROM target_objects WHERE id = :id"_s,
        };
        for (const QString &Statement : Statements)
            Deletes.append(PrepareStatement(AConnection, Statement));
    }

    QSqlQuery Children;
    QVector<QSqlQuery> Deletes;
};

TTargetObjectRepository::TTargetObjectRepository(const QSqlDatabase &AConnection) : FConnection(AConnection)
{
}

QVector<TTargetObject> TTargetObjectRepository::LoadTargetObjects(int AProjectId)
{
    QSqlQuery Query = PrepareStatement(
        FConnection,
        u"SELECT id, project_id, parent_id, type, protection_need, confidentiality, integrity, availability, "
        "inherit_protection_need, protection_need_note, name, description, model_locked FROM target_objects "
        "WHERE project_id = :pid ORDER BY parent_id, name"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(Query);
    QVector<TTargetObject> Objects;
    while (Query.next())
        Objects.append(ReadTargetObject(Query));
    ResolveInheritedProtection(Objects);
    return Objects;
}

TTargetObject TTargetObjectRepository::CreateTargetObject(const TTargetObject &ATargetObject)
{
    TTargetObject Object = ATargetObject;
    RecalcProtectionNeed(Object);
    const bool Ok = RunReported(FLastError, [&] {
        QSqlQuery Query = PrepareStatement(
            FConnection,
            u"INSERT INTO target_objects (project_id, parent_id, type, protection_need, confidentiality, "
            "integrity, availability, inherit_protection_need, protection_need_note, name, description, "
            "model_locked) VALUES (:pid, :parent, :typ, :pn, :conf, :integ, :avail, :inherit, :pnnote, "
            ":name, :desc, :locked)"_s);
        Query.bindValue(u":pid"_s, Object.ProjectId);
        BindTargetObject(Query, Object);
        ExecPrepared(Query);
        Object.Id = LastInsertRowId(FConnection);
    });
    return Ok ? Object : TTargetObject{};
}

bool TTargetObjectRepository::UpdateTargetObject(const TTargetObject &ATargetObject)
{
    TTargetObject Object = ATargetObject;
    RecalcProtectionNeed(Object);
    return RunReported(FLastError, [&] {
        // One transaction: a failed refresh must not leave the object written while its
        // inheriting descendants still carry the old levels.
        TSqlTransaction Transaction(FConnection);
        QSqlQuery Query = PrepareStatement(
            FConnection,
            u"UPDATE target_objects SET parent_id = :parent, type = :typ, protection_need = :pn, "
            "confidentiality = :conf, integrity = :integ, availability = :avail, inherit_protection_need = "
            ":inherit, protection_need_note = :pnnote, name = :name, description = :desc, model_locked = "
            ":locked WHERE id = :id"_s);
        BindTargetObject(Query, Object);
        Query.bindValue(u":id"_s, Object.Id);
        ExecPrepared(Query);
        RefreshInheritedLevels(Object.ProjectId);
        Transaction.Commit();
    });
}

bool TTargetObjectRepository::DeleteTargetObject(int ATargetObjectId)
{
    // An id of 0 would match every root object of every project as a child.
    if (ATargetObjectId <= 0) {
        FLastError = u"Ungültige Zielobjekt-ID: %1"_s.arg(ATargetObjectId);
        return false;
    }
    return RunReported(FLastError, [&] {
        TSqlTransaction Transaction(FConnection);
        {
            TSubtreeStatements Statements(FConnection);
            QSet<int> Visited;
            DeleteSubtree(Statements, ATargetObjectId, Visited);
        }
        Transaction.Commit();
    });
}

TTargetObject TTargetObjectRepository::CreateDefaultScope(int AProjectId, const QString &AProjectName)
{
    TTargetObject Scope;
    Scope.ProjectId = AProjectId;
    Scope.ParentId = 0;
    Scope.ObjType = totScope;
    Scope.ProtectionNeed = pnNormal;
    Scope.Confidentiality = clNormal;
    Scope.Integrity = clNormal;
    Scope.Availability = clNormal;
    Scope.Name = AProjectName;
    Scope.Description = u"Informationsverbund"_s;
    return CreateTargetObject(Scope);
}

QHash<int, TApplicabilityStatus> TTargetObjectRepository::LoadApplicabilityMap(int AProjectId,
                                                                               int ATargetObjectId)
{
    QSqlQuery Query = PrepareStatement(FConnection, u"SELECT baustein_id, status FROM baustein_applicability "
                                                    "WHERE project_id = :pid AND target_object_id = :tid"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    ExecPrepared(Query);
    QHash<int, TApplicabilityStatus> Map;
    while (Query.next())
        Map.insert(Query.value(u"baustein_id"_s).toInt(),
                   TextToApplicabilityStatus(Query.value(u"status"_s).toString()));
    return Map;
}

TApplicabilityStatus TTargetObjectRepository::Applicability(int AProjectId, int ATargetObjectId,
                                                            int ABausteinDbId)
{
    const QString Sql = u"SELECT status FROM baustein_applicability "
                        "WHERE project_id = :pid AND target_object_id = :tid AND baustein_id = :bid"_s;
    QSqlQuery Query = PrepareKeyed(Sql, AProjectId, ATargetObjectId, ABausteinDbId);
    ExecPrepared(Query);
    return Query.next() ? TextToApplicabilityStatus(Query.value(u"status"_s).toString()) : apUndefined;
}

bool TTargetObjectRepository::SaveApplicability(const TBausteinApplicability &AApplicability)
{
    return RunReported(FLastError, [&] {
        const bool Remove = AApplicability.Status == apUndefined;
        QSqlQuery Query = PrepareKeyed(
            Remove
                ? u"DELETE FROM baustein_applicability WHERE project_id = :pid AND target_object_id = :tid "
                  "AND baustein_id = :bid"_s
                : u"INSERT INTO baustein_applicability (project_id, target_object_id, baustein_id, status) "
                  "VALUES (:pid, :tid, :bid, :status) ON CONFLICT(project_id, target_object_id, baustein_id) "
                  "DO UPDATE SET status = excluded.status"_s,
            AApplicability.ProjectId, AApplicability.TargetObjectId, AApplicability.BausteinDbId);
        if (!Remove)
            Query.bindValue(u":status"_s, ApplicabilityStatusToText(AApplicability.Status));
        ExecPrepared(Query);
    });
}

QString TTargetObjectRepository::LoadDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId)
{
    QSqlQuery Query =
        PrepareKeyed(u"SELECT note FROM baustein_deviations WHERE project_id = :pid AND target_object_id = "
                     ":tid AND baustein_id = :bid"_s,
                     AProjectId, ATargetObjectId, ABausteinDbId);
    ExecPrepared(Query);
    return Query.next() ? Query.value(u"note"_s).toString() : QString();
}

bool TTargetObjectRepository::SaveDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId,
                                            const QString &ANote)
{
    return RunReported(FLastError, [&] {
        const bool Remove = TrimControl(ANote).isEmpty();
        QSqlQuery Query = PrepareKeyed(
            Remove
                ? u"DELETE FROM baustein_deviations WHERE project_id = :pid AND target_object_id = :tid AND "
                  "baustein_id = :bid"_s
                : u"INSERT INTO baustein_deviations (project_id, target_object_id, baustein_id, note) VALUES "
                  "(:pid, :tid, :bid, :note) ON CONFLICT(project_id, target_object_id, baustein_id) DO "
                  "UPDATE SET note = excluded.note"_s,
            AProjectId, ATargetObjectId, ABausteinDbId);
        if (!Remove)
            Query.bindValue(u":note"_s, ANote);
        ExecPrepared(Query);
    });
}

QHash<int, TBausteinReview> TTargetObjectRepository::LoadReviews(int /*AProjectId*/, int /*ATargetObjectId*/)
{
    return {};
}

QVector<TBausteinReview> TTargetObjectRepository::LoadProjectReviews(int /*AProjectId*/)
{
    return {};
}

TReviewSaveResult TTargetObjectRepository::ApplyReview(int /*AProjectId*/, int /*ATargetObjectId*/,
                                                       int /*ABausteinId*/, const QString & /*AAction*/,
                                                       const QString & /*ANote*/,
                                                       const QVector<int> & /*ARequirementIds*/)
{
    return RefuseReview();
}

TReviewSaveResult TTargetObjectRepository::AssignReviewer(int /*AProjectId*/, int /*ATargetObjectId*/,
                                                          int /*ABausteinId*/, int /*AAssignedReviewerId*/)
{
    return RefuseReview();
}

QVector<TBausteinReviewEvent>
TTargetObjectRepository::LoadReviewHistory(int /*AProjectId*/, int /*ATargetObjectId*/, int /*ABausteinId*/)
{
    return {};
}

QString TTargetObjectRepository::GetLastError() const
{
    return FLastError;
}

// Writes the resolved levels of every inheriting object; the others keep their own.
void TTargetObjectRepository::RefreshInheritedLevels(int AProjectId)
{
    const QVector<TTargetObject> Objects = LoadTargetObjects(AProjectId);
    QSqlQuery Update = PrepareStatement(FConnection, u"UPDATE target_objects SET confidentiality = :conf, "
                                                     "integrity = :integ, availability = :avail, "
                                                     "protection_need = :pn WHERE id = :id"_s);
    for (const TTargetObject &Object : Objects) {
        if (!Object.InheritProtectionNeed)
            continue;
        BindProtection(Update, Object);
        Update.bindValue(u":id"_s, Object.Id);
        ExecPrepared(Update);
    }
}

// Children first, then the object's own rows. The visited set ends a parent chain
// that loops back (A under B under A) instead of recursing without end.
void TTargetObjectRepository::DeleteSubtree(TSubtreeStatements &AStatements, int ATargetObjectId,
                                            QSet<int> &AVisited)
{
    if (AVisited.contains(ATargetObjectId))
        return;
    AVisited.insert(ATargetObjectId);
    AStatements.Children.bindValue(u":id"_s, ATargetObjectId);
    ExecPrepared(AStatements.Children);
    QVector<int> ChildIds;
    while (AStatements.Children.next())
        ChildIds.append(AStatements.Children.value(0).toInt());
    AStatements.Children.finish();
    for (const int ChildId : std::as_const(ChildIds))
        DeleteSubtree(AStatements, ChildId, AVisited);
    for (QSqlQuery &Delete : AStatements.Deletes) {
        Delete.bindValue(u":id"_s, ATargetObjectId);
        ExecPrepared(Delete);
    }
}

QSqlQuery TTargetObjectRepository::PrepareKeyed(const QString &ASql, int AProjectId, int ATargetObjectId,
                                                int ABausteinDbId)
{
    QSqlQuery Query = PrepareStatement(FConnection, ASql);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":tid"_s, ATargetObjectId);
    Query.bindValue(u":bid"_s, ABausteinDbId);
    return Query;
}

TReviewSaveResult TTargetObjectRepository::RefuseReview()
{
    FLastError = ReviewNotAvailableText;
    return MakeReviewSaveResult(rssFailed);
}
