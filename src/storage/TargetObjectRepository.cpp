/*
 * Keeps the target objects of a project, their per-baustein applicability and deviation notes, and
 * answers the review calls of its base class with empty results or a refusal. Protection levels
 * pass through one path: ReadTargetObject maps a row, LoadTargetObjects resolves inheritance over
 * the whole project, and UpdateTargetObject writes an object and then lets RefreshInheritedLevels
 * rewrite every inheriting object from a fresh load, all in one transaction. Deletion walks the
 * parent links downward with statements prepared once in TSubtreeStatements. Loads let
 * EDatabaseError pass; writes report through RunReported and FLastError.
 */
#include "TargetObjectRepository.h"

#include "SqlTransaction.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Stored in FLastError by RefuseReview for each review write.
const QString ReviewNotAvailableText = u"Prüfkreislauf nur im Server-Modus verfügbar."_s;

// Reads a row of the column list LoadTargetObjects selects; a NULL parent_id reads as 0.
TTargetObject ReadTargetObject(const QSqlQuery &AQuery)
{
    TTargetObject object;
    object.Id = AQuery.value(u"id"_s).toInt();
    object.ProjectId = AQuery.value(u"project_id"_s).toInt();
    object.ParentId = AQuery.value(u"parent_id"_s).toInt();
    object.ObjType = TextToTargetObjectType(AQuery.value(u"type"_s).toString());
    object.ProtectionNeed = TextToProtectionNeed(AQuery.value(u"protection_need"_s).toString());
    object.Confidentiality = TextToCiaLevel(AQuery.value(u"confidentiality"_s).toString());
    object.Integrity = TextToCiaLevel(AQuery.value(u"integrity"_s).toString());
    object.Availability = TextToCiaLevel(AQuery.value(u"availability"_s).toString());
    // inherit_protection_need and model_locked are integer flags; any nonzero value reads as true.
    object.InheritProtectionNeed = AQuery.value(u"inherit_protection_need"_s).toInt() != 0;
    object.ProtectionNeedNote = AQuery.value(u"protection_need_note"_s).toString();
    object.Name = AQuery.value(u"name"_s).toString();
    object.Description = AQuery.value(u"description"_s).toString();
    object.ModelLocked = AQuery.value(u"model_locked"_s).toInt() != 0;
    // Rows written before the three levels existed carry only the overall need.
    const bool allNormal =
        object.Confidentiality == clNormal && object.Integrity == clNormal && object.Availability == clNormal;
    // Example: a row with the elevated overall need and three normal levels comes back as high,
    // high, high; a row with any level other than normal keeps its levels as stored.
    if (allNormal && object.ProtectionNeed == pnElevated) {
        object.Confidentiality = clHigh;
        object.Integrity = clHigh;
        object.Availability = clHigh;
    }
    return object;
}

// Shared by the full update and the inherited-levels refresh, which both write the overall need
// together with the three levels.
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
    // Each prepare may throw; built inside DeleteTargetObject's RunReported action, a prepare
    // failure therefore turns into false.
    explicit TSubtreeStatements(const QSqlDatabase &AConnection)
        : Children(PrepareStatement(AConnection, u"SELECT id FROM target_objects WHERE parent_id = :id"_s))
    {
        // Assessments have no foreign key on the target object, so they are deleted explicitly.
        const QString statements[] = {
            u"DELETE FROM baustein_applicability WHERE target_object_id = :id"_s,
            u"DELETE FROM baustein_deviations WHERE target_object_id = :id"_s,
            u"DELETE FROM requirement_assessments WHERE target_object_id = :id"_s,
            u"DELETE FROM measures WHERE target_object_id = :id"_s,
            u"DELETE FROM target_objects WHERE id = :id"_s,
        };
        // The object's own target_objects row comes last, after every table keyed by its id.
        for (const QString &statement : statements)
            Deletes.append(PrepareStatement(AConnection, statement));
    }

    // Reused at every level of the recursion; DeleteSubtree drains and finishes it before
    // descending.
    QSqlQuery Children;
    QVector<QSqlQuery> Deletes;
};

TTargetObjectRepository::TTargetObjectRepository(const QSqlDatabase &AConnection) : FConnection(AConnection)
{
}

// The whole project is loaded, ordered by parent then name, and the complete list is handed to
// ResolveInheritedProtection before it is returned.
QVector<TTargetObject> TTargetObjectRepository::LoadTargetObjects(int AProjectId)
{
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"SELECT id, project_id, parent_id, type, protection_need, confidentiality, integrity, availability, "
        "inherit_protection_need, protection_need_note, name, description, model_locked FROM target_objects "
        "WHERE project_id = :pid ORDER BY parent_id, name"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    QVector<TTargetObject> objects;
    while (query.next())
        objects.append(ReadTargetObject(query));
    ResolveInheritedProtection(objects);
    return objects;
}

TTargetObject TTargetObjectRepository::CreateTargetObject(const TTargetObject &ATargetObject)
{
    TTargetObject object = ATargetObject;
    // Recalculated on the copy before binding, so the stored row and the returned object carry the
    // same values; on failure the empty TTargetObject{} is returned.
    RecalcProtectionNeed(object);
    const bool ok = RunReported(FLastError, [&] {
        QSqlQuery query = PrepareStatement(
            FConnection,
            u"INSERT INTO target_objects (project_id, parent_id, type, protection_need, confidentiality, "
            "integrity, availability, inherit_protection_need, protection_need_note, name, description, "
            "model_locked) VALUES (:pid, :parent, :typ, :pn, :conf, :integ, :avail, :inherit, :pnnote, "
            ":name, :desc, :locked) RETURNING id"_s);
        query.bindValue(u":pid"_s, object.ProjectId);
        BindTargetObject(query, object);
        object.Id = ExecInsert(query);
    });
    return ok ? object : TTargetObject{};
}

bool TTargetObjectRepository::UpdateTargetObject(const TTargetObject &ATargetObject)
{
    TTargetObject object = ATargetObject;
    // Same recalculation as in CreateTargetObject, done before anything is written.
    RecalcProtectionNeed(object);
    return RunReported(FLastError, [&] {
        // One transaction: a failed refresh must not leave the object written while its
        // inheriting descendants still carry the old levels.
        TSqlTransaction transaction(FConnection);
        QSqlQuery query = PrepareStatement(
            FConnection,
            u"UPDATE target_objects SET parent_id = :parent, type = :typ, protection_need = :pn, "
            "confidentiality = :conf, integrity = :integ, availability = :avail, inherit_protection_need = "
            ":inherit, protection_need_note = :pnnote, name = :name, description = :desc, model_locked = "
            ":locked WHERE id = :id"_s);
        BindTargetObject(query, object);
        query.bindValue(u":id"_s, object.Id);
        ExecPrepared(query);
        // Reloads the project inside the open transaction, so the resolved levels already take the
        // row just written into account.
        RefreshInheritedLevels(object.ProjectId);
        transaction.Commit();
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
        TSqlTransaction transaction(FConnection);
        {
            TSubtreeStatements statements(FConnection);
            QSet<int> visited;
            // A throw anywhere in the walk leaves Commit unreached, so the transaction's
            // destructor rolls back every row already deleted.
            DeleteSubtree(statements, ATargetObjectId, visited);
        }
        transaction.Commit();
    });
}

// Builds the record with NewInformationDomain and stores it like any other object, so the same
// empty-on-failure result applies.
TTargetObject TTargetObjectRepository::CreateDefaultScope(int AProjectId, const QString &AProjectName)
{
    return CreateTargetObject(NewInformationDomain(AProjectId, AProjectName));
}

// Keyed by baustein id; a baustein without a row is absent here, which Applicability reports as
// apUndefined.
QHash<int, TApplicabilityStatus> TTargetObjectRepository::LoadApplicabilityMap(int AProjectId,
                                                                               int ATargetObjectId)
{
    QSqlQuery query = PrepareStatement(FConnection, u"SELECT baustein_id, status FROM baustein_applicability "
                                                    "WHERE project_id = :pid AND target_object_id = :tid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    ExecPrepared(query);
    QHash<int, TApplicabilityStatus> map;
    while (query.next())
        map.insert(query.value(u"baustein_id"_s).toInt(),
                   TextToApplicabilityStatus(query.value(u"status"_s).toString()));
    return map;
}

// Outer key target object id, inner key baustein id, over every target object of the project in
// one query.
std::optional<TProjectApplicability> TTargetObjectRepository::LoadProjectApplicability(int AProjectId)
{
    QSqlQuery query = PrepareStatement(
        FConnection, u"SELECT target_object_id, baustein_id, status FROM baustein_applicability "
                     "WHERE project_id = :pid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    TProjectApplicability applicability;
    while (query.next())
        applicability[query.value(u"target_object_id"_s).toInt()].insert(
            query.value(u"baustein_id"_s).toInt(),
            TextToApplicabilityStatus(query.value(u"status"_s).toString()));
    return applicability;
}

TApplicabilityStatus TTargetObjectRepository::Applicability(int AProjectId, int ATargetObjectId,
                                                            int ABausteinDbId)
{
    const QString sql = u"SELECT status FROM baustein_applicability "
                        "WHERE project_id = :pid AND target_object_id = :tid AND baustein_id = :bid"_s;
    QSqlQuery query = PrepareKeyed(sql, AProjectId, ATargetObjectId, ABausteinDbId);
    ExecPrepared(query);
    // A missing row reads as apUndefined, the same state SaveApplicability expresses by deleting
    // the row.
    return query.next() ? TextToApplicabilityStatus(query.value(u"status"_s).toString()) : apUndefined;
}

bool TTargetObjectRepository::SaveApplicability(const TBausteinApplicability &AApplicability)
{
    return RunReported(FLastError, [&] {
        // apUndefined is never stored: saving it deletes the row, so an undefined status and a
        // missing row mean the same.
        const bool remove = AApplicability.Status == apUndefined;
        QSqlQuery query = PrepareKeyed(
            remove
                ? u"DELETE FROM baustein_applicability WHERE project_id = :pid AND target_object_id = :tid "
                  "AND baustein_id = :bid"_s
                : u"INSERT INTO baustein_applicability (project_id, target_object_id, baustein_id, status) "
                  "VALUES (:pid, :tid, :bid, :status) ON CONFLICT(project_id, target_object_id, baustein_id) "
                  "DO UPDATE SET status = excluded.status"_s,
            AApplicability.ProjectId, AApplicability.TargetObjectId, AApplicability.BausteinDbId);
        // Only the upsert has a :status placeholder; the delete has none to bind.
        if (!remove)
            query.bindValue(u":status"_s, ApplicabilityStatusToText(AApplicability.Status));
        ExecPrepared(query);
    });
}

QString TTargetObjectRepository::LoadDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId)
{
    QSqlQuery query =
        PrepareKeyed(u"SELECT note FROM baustein_deviations WHERE project_id = :pid AND target_object_id = "
                     ":tid AND baustein_id = :bid"_s,
                     AProjectId, ATargetObjectId, ABausteinDbId);
    ExecPrepared(query);
    // A null QString when no row exists.
    return query.next() ? query.value(u"note"_s).toString() : QString();
}

bool TTargetObjectRepository::SaveDeviation(int AProjectId, int ATargetObjectId, int ABausteinDbId,
                                            const QString &ANote)
{
    return RunReported(FLastError, [&] {
        // A note that TrimControl reduces to nothing removes the row; any other note is stored as
        // given, untrimmed.
        const bool remove = TrimControl(ANote).isEmpty();
        QSqlQuery query = PrepareKeyed(
            remove
                ? u"DELETE FROM baustein_deviations WHERE project_id = :pid AND target_object_id = :tid AND "
                  "baustein_id = :bid"_s
                : u"INSERT INTO baustein_deviations (project_id, target_object_id, baustein_id, note) VALUES "
                  "(:pid, :tid, :bid, :note) ON CONFLICT(project_id, target_object_id, baustein_id) DO "
                  "UPDATE SET note = excluded.note"_s,
            AProjectId, ATargetObjectId, ABausteinDbId);
        if (!remove)
            query.bindValue(u":note"_s, ANote);
        ExecPrepared(query);
    });
}

// The baustein ids are not needed: every deviation row of the project is returned, keyed by target
// object id, then baustein id.
std::optional<TProjectDeviations>
TTargetObjectRepository::LoadProjectDeviations(int AProjectId,
                                               const QHash<int, QVector<int>> & /*ABausteinIds*/)
{
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"SELECT target_object_id, baustein_id, note FROM baustein_deviations WHERE project_id = :pid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    TProjectDeviations deviations;
    while (query.next())
        deviations[query.value(u"target_object_id"_s).toInt()].insert(query.value(u"baustein_id"_s).toInt(),
                                                                      query.value(u"note"_s).toString());
    return deviations;
}

// No review data exists locally: the review loads return empty results and the review writes go
// through RefuseReview.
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
    // Loading resolves the inherited levels in memory; only objects marked as inheriting are
    // written back, with one prepared update reused for each row.
    const QVector<TTargetObject> objects = LoadTargetObjects(AProjectId);
    QSqlQuery update = PrepareStatement(FConnection, u"UPDATE target_objects SET confidentiality = :conf, "
                                                     "integrity = :integ, availability = :avail, "
                                                     "protection_need = :pn WHERE id = :id"_s);
    for (const TTargetObject &object : objects) {
        if (!object.InheritProtectionNeed)
            continue;
        BindProtection(update, object);
        update.bindValue(u":id"_s, object.Id);
        ExecPrepared(update);
    }
}

// Children first, then the object's own rows. The visited set ends a parent chain
// that loops back (A under B under A) instead of recursing without end.
void TTargetObjectRepository::DeleteSubtree(TSubtreeStatements &AStatements, int ATargetObjectId,
                                            QSet<int> &AVisited)
{
    // Example of a loop: object 5 has child 6, whose child is 5 again. Deleting 5 marks 5 and
    // finds 6; the recursion marks 6, finds 5 already visited and returns, deletes the rows of 6,
    // then those of 5.
    if (AVisited.contains(ATargetObjectId))
        return;
    AVisited.insert(ATargetObjectId);
    AStatements.Children.bindValue(u":id"_s, ATargetObjectId);
    ExecPrepared(AStatements.Children);
    // The child ids are collected and the query is finished before recursing, because every level
    // reuses this same prepared query and a nested exec would replace the result still being read.
    QVector<int> childIds;
    while (AStatements.Children.next())
        childIds.append(AStatements.Children.value(0).toInt());
    AStatements.Children.finish();
    for (const int childId : std::as_const(childIds))
        DeleteSubtree(AStatements, childId, AVisited);
    // Runs after the recursion, so each child's rows are gone before its parent's target_objects
    // row is deleted.
    for (QSqlQuery &deletion : AStatements.Deletes) {
        deletion.bindValue(u":id"_s, ATargetObjectId);
        ExecPrepared(deletion);
    }
}

// Binds the three key parameters that every applicability and deviation statement names; the
// caller binds any further value and runs the query.
QSqlQuery TTargetObjectRepository::PrepareKeyed(const QString &ASql, int AProjectId, int ATargetObjectId,
                                                int ABausteinDbId)
{
    QSqlQuery query = PrepareStatement(FConnection, ASql);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":tid"_s, ATargetObjectId);
    query.bindValue(u":bid"_s, ABausteinDbId);
    return query;
}

// Sets FLastError before returning the failed result, so GetLastError gives the reason for the
// refusal.
TReviewSaveResult TTargetObjectRepository::RefuseReview()
{
    FLastError = ReviewNotAvailableText;
    return MakeReviewSaveResult(rssFailed);
}
