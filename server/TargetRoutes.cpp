/*
 * Serves the target-object API of a project: listing, creating, changing and deleting objects of
 * the tree, the assignment of Bausteine to an object (applicability), and per-Baustein deviation
 * notes. RegisterTargetRoutes binds each handler to a URL pattern and a required role, rrReader or
 * rrEditor. A changing handler loads the project's objects through TTargetObjectRepository, checks
 * the tree rules and the model lock, writes, and then calls TouchProject on the project. Breaks of
 * the tree rules answer 400 invalid_target_tree, locks answer 409 model_locked or a forbidden
 * answer, and repository failures answer 500 with the repository's last error.
 */
#include "ApiRouter.h"
#include "HttpJson.h"
#include "ProjectAccess.h"
#include "ProjectStore.h"
#include "ReviewStore.h"
#include "ServerRoutes.h"
#include "TargetObjectRepository.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Member types that ParseJsonBody accepts for create and update. None of them carries the third
// flag that the status and note rules set, so a body may contain any subset of them.
const std::initializer_list<TMemberRule> TargetObjectRules = {{u"parentId", mkInteger},
                                                              {u"type", mkText},
                                                              {u"protectionNeed", mkText},
                                                              {u"confidentiality", mkText},
                                                              {u"integrity", mkText},
                                                              {u"availability", mkText},
                                                              {u"inheritProtectionNeed", mkBoolean},
                                                              {u"protectionNeedNote", mkText},
                                                              {u"name", mkText},
                                                              {u"description", mkText},
                                                              {u"modelLocked", mkBoolean}};

TApiAnswer InvalidTreeAnswer(const QString &AMessage)
{
    return ErrorAnswer(400, u"invalid_target_tree"_s, AMessage);
}

// A target object's model is locked by its own flag or by its parent's.
bool IsModelLocked(const TTargetObjectList &AObjects, const TTargetObject &AObject)
{
    // Only the object's own flag and its direct parent's flag are read; a lock further up the tree
    // is not looked at.
    return AObject.ModelLocked || FindTargetObject(AObjects, AObject.ParentId).ModelLocked;
}

TRefusal RequireModelChangeable(const TProject &AProject, const TTargetObjectList &AObjects,
                                const TTargetObject &AObject)
{
    // When the change is not allowed, the answer depends on the role: a role that cannot edit at
    // all gets a forbidden answer, and an editor blocked only by the lock gets 409 model_locked.
    if (CanChangeTargetModel(IsModelLocked(AObjects, AObject), AProject.Role, true))
        return std::nullopt;
    if (!CanEditRole(AProject.Role))
        return ForbiddenAnswer();
    return ErrorAnswer(409, u"model_locked"_s, ModelLockedMessage());
}

bool IsKnownType(const QString &AText)
{
    // A text counts as known only if parsing it and turning it back into text gives exactly the
    // same string, so a value the parse might fall back to for an unknown text cannot pass.
    return TargetObjectTypeToText(TextToTargetObjectType(AText)) == AText;
}

TApiAnswer ListTargetObjects(const TApiRequest &ARequest)
{
    return JsonAnswer(
        RecordsToAnswerJson(TTargetObjectRepository(ARequest.Db).LoadTargetObjects(ARequest.Project.Id),
                            &TargetObjectToAnswerJson));
}

// A scope object must sit at the root (ParentId 0), and only if the project has no root scope yet
// (FindRootScope returns an Id above 0 when one exists). Any other type needs a parent from this
// project's list, so a parent id from another project is not found, and its type must be allowed
// under that parent.
TRefusal ValidateNewObject(const TTargetObjectList &AObjects, const TTargetObject &AObject)
{
    if (AObject.Name.trimmed().isEmpty())
        return InvalidTreeAnswer(u"Bitte einen Namen eingeben."_s);
    if (AObject.ObjType == totScope) {
        if (AObject.ParentId != 0 || FindRootScope(AObjects).Id > 0)
            return InvalidTreeAnswer(u"Ein Projekt hat genau einen Informationsverbund an der Wurzel."_s);
        return std::nullopt;
    }
    const TTargetObject parent = FindTargetObject(AObjects, AObject.ParentId);
    if (parent.Id == 0)
        return InvalidTreeAnswer(u"Übergeordnetes Zielobjekt wurde nicht gefunden."_s);
    if (!IsAllowedChildType(parent.ObjType, AObject.ObjType))
        return InvalidTreeAnswer(u"Dieser Zielobjekt-Typ ist unter %1 nicht zulässig."_s.arg(
            TargetObjectTypeToText(parent.ObjType)));
    return std::nullopt;
}

// Order of checks: body types, the type text, the tree rules, the lock of the parent, and an owner
// check when the new object is to start locked.
TApiAnswer CreateTargetObject(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, TargetObjectRules, body))
        return *refusal;
    if (!IsKnownType(body.value(u"type"_s).toString()))
        return InvalidTreeAnswer(u"Unbekannter Zielobjekt-Typ."_s);
    TTargetObject object = TargetObjectFromJson(body);
    // Id and ProjectId are overwritten, so the body can choose neither the row id nor another
    // project.
    object.Id = 0;
    object.ProjectId = project.Id;
    TTargetObjectRepository repository(ARequest.Db);
    const TTargetObjectList objects = repository.LoadTargetObjects(project.Id);
    if (auto refusal = ValidateNewObject(objects, object))
        return *refusal;
    const TTargetObject parent = FindTargetObject(objects, object.ParentId);
    // A scope has no parent, so the lock check on the parent is skipped for it.
    if (parent.Id > 0)
        if (auto refusal = RequireModelChangeable(project, objects, parent))
            return *refusal;
    if (object.ModelLocked)
        if (auto refusal = RequireOwner(project))
            return *refusal;
    const TTargetObject created = repository.CreateTargetObject(object);
    // The repository signals failure with an Id of 0 or less.
    if (created.Id <= 0)
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return JsonAnswer(TargetObjectToAnswerJson(created), 201);
}

// Type changes keep the tree valid: the new type must fit under the parent and take
// every present child.
TRefusal ValidateChange(const TTargetObjectList &AObjects, const TTargetObject &ACurrent,
                        const TTargetObject &AChanged)
{
    if (AChanged.Name.trimmed().isEmpty())
        return InvalidTreeAnswer(u"Bitte einen Namen eingeben."_s);
    // The comparison works in both directions: a scope cannot become another type, and no object
    // can become a scope.
    if ((ACurrent.ObjType == totScope) != (AChanged.ObjType == totScope))
        return InvalidTreeAnswer(u"Der Typ des Informationsverbunds kann nicht geändert werden."_s);
    if (AChanged.ParentId != ACurrent.ParentId) {
        // ValidateMove gets the changed object, so a move is checked with the new type when the
        // type changes at the same time.
        const QString problem = ValidateMove(AObjects, AChanged, AChanged.ParentId);
        if (!problem.isEmpty())
            return InvalidTreeAnswer(problem);
    }
    // An unchanged type needs no further check, and the scope case was settled above.
    if (AChanged.ObjType == ACurrent.ObjType || AChanged.ObjType == totScope)
        return std::nullopt;
    const TTargetObject parent = FindTargetObject(AObjects, AChanged.ParentId);
    if (!IsAllowedChildType(parent.ObjType, AChanged.ObjType))
        return InvalidTreeAnswer(u"Dieser Zielobjekt-Typ ist unter %1 nicht zulässig."_s.arg(
            TargetObjectTypeToText(parent.ObjType)));
    // Only direct children are checked. For example, a new type that does not accept a child's
    // type refuses the whole change.
    for (const TTargetObject &child : AObjects) {
        if (child.ParentId == ACurrent.Id && !IsAllowedChildType(AChanged.ObjType, child.ObjType))
            return InvalidTreeAnswer(u"Die Unterobjekte passen nicht zum neuen Typ."_s);
    }
    return std::nullopt;
}

// Missing members keep their stored values.
TTargetObject MergeChange(const TTargetObject &ACurrent, const QJsonObject &ABody)
{
    // The current object is turned into answer JSON, the body's members are laid over it, and the
    // result is parsed back. A member sent as JSON null therefore keeps its stored value and
    // cannot clear a field.
    QJsonObject merged = TargetObjectToAnswerJson(ACurrent);
    for (auto member = ABody.begin(); member != ABody.end(); ++member) {
        if (!member.value().isNull())
            merged.insert(member.key(), member.value());
    }
    TTargetObject changed = TargetObjectFromJson(merged);
    // Id and ProjectId come from the stored object, whatever the body holds.
    changed.Id = ACurrent.Id;
    changed.ProjectId = ACurrent.ProjectId;
    return changed;
}

TApiAnswer UpdateTargetObject(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    const TTargetObjectList objects = TTargetObjectRepository(ARequest.Db).LoadTargetObjects(project.Id);
    // PathId(1) is the single capture of the target-objects/(\d+) pattern. The object is looked up
    // only among the request project's objects.
    const TTargetObject current = FindTargetObject(objects, ARequest.PathId(1));
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, TargetObjectRules, body))
        return *refusal;
    if (body.contains(u"type"_s) && !IsKnownType(body.value(u"type"_s).toString()))
        return InvalidTreeAnswer(u"Unbekannter Zielobjekt-Typ."_s);
    const TTargetObject changed = MergeChange(current, body);
    // Setting or clearing the lock flag needs the owner, and this is checked before the lock
    // itself.
    if (changed.ModelLocked != current.ModelLocked)
        if (auto refusal = RequireOwner(project))
            return *refusal;
    // The lock is checked on the object as stored, then the tree rules on the merged object, and,
    // on a move, the lock of the new parent, so an object cannot be moved under a locked parent.
    if (auto refusal = RequireModelChangeable(project, objects, current))
        return *refusal;
    if (auto refusal = ValidateChange(objects, current, changed))
        return *refusal;
    if (changed.ParentId != current.ParentId)
        if (auto refusal =
                RequireModelChangeable(project, objects, FindTargetObject(objects, changed.ParentId)))
            return *refusal;
    TTargetObjectRepository repository(ARequest.Db);
    if (!repository.UpdateTargetObject(changed))
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    // The answer is read back from the store, so it shows what was saved, not the merged request.
    return JsonAnswer(
        TargetObjectToAnswerJson(FindTargetObject(repository.LoadTargetObjects(project.Id), changed.Id)));
}

TApiAnswer DeleteTargetObject(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    const TTargetObjectList objects = TTargetObjectRepository(ARequest.Db).LoadTargetObjects(project.Id);
    const TTargetObject current = FindTargetObject(objects, ARequest.PathId(1));
    // The root scope is refused before any role or lock check.
    if (IsScopeRoot(current))
        return InvalidTreeAnswer(u"Der Informationsverbund kann nicht gelöscht werden."_s);
    if (auto refusal = RequireModelChangeable(project, objects, current))
        return *refusal;
    TTargetObjectRepository repository(ARequest.Db);
    if (!repository.DeleteTargetObject(current.Id))
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return NoContentAnswer();
}

TApiAnswer ApplicabilityMap(const TApiRequest &ARequest)
{
    // On these routes, PathId(1) is the project, PathId(2) the target object and PathId(3) the
    // Baustein.
    return JsonAnswer(ApplicabilityMapToAnswerJson(
        TTargetObjectRepository(ARequest.Db).LoadApplicabilityMap(ARequest.Project.Id, ARequest.PathId(2))));
}

// Every target object's assignments at once, for the whole-project report and the
// inheritance of assignments along the tree. Readable by whoever may read the project.
TApiAnswer ProjectApplicability(const TApiRequest &ARequest)
{
    return JsonAnswer(ProjectApplicabilityToAnswerJson(TTargetObjectRepository(ARequest.Db)
                                                           .LoadProjectApplicability(ARequest.Project.Id)
                                                           .value_or(TProjectApplicability())));
}

// Assigning a Baustein changes the model and Baustein-level data at once.
TRefusal RequireApplicabilityChangeable(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    const TTargetObjectList objects = TTargetObjectRepository(ARequest.Db).LoadTargetObjects(project.Id);
    // Both the model lock of the target object and the Baustein's editability must allow the
    // change; the first refusal is returned as it is.
    if (auto refusal =
            RequireModelChangeable(project, objects, FindTargetObject(objects, ARequest.PathId(2))))
        return refusal;
    return RequireBausteinEditable(ARequest.Db, project, ARequest.PathId(2), ARequest.PathId(3));
}

TApiAnswer SaveApplicability(const TApiRequest &ARequest, TApplicabilityStatus AStatus)
{
    if (auto refusal = RequireApplicabilityChangeable(ARequest))
        return *refusal;
    const int projectId = ARequest.Project.Id;
    TTargetObjectRepository repository(ARequest.Db);
    if (!repository.SaveApplicability({projectId, ARequest.PathId(2), ARequest.PathId(3), AStatus}))
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(projectId);
    // apUndefined is the delete case: the assignment is saved as undefined and the answer is 204
    // with no body. Other statuses echo the Baustein id and the status text.
    if (AStatus == apUndefined)
        return NoContentAnswer();
    return JsonAnswer(QJsonObject{{u"bausteinId"_s, ARequest.PathId(3)},
                                  {u"status"_s, ApplicabilityStatusToText(AStatus)}});
}

TApiAnswer PutApplicability(const TApiRequest &ARequest)
{
    QJsonObject body;
    // The third flag marks status as a member the body must contain.
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, {{u"status", mkText, true}}, body))
        return *refusal;
    const TApplicabilityStatus status = TextToApplicabilityStatus(body.value(u"status"_s).toString());
    // apUndefined is refused here even when spelled exactly, so an assignment can be cleared only
    // through DELETE; other texts must survive the round trip unchanged.
    if (status == apUndefined || ApplicabilityStatusToText(status) != body.value(u"status"_s).toString())
        return ErrorAnswer(400, u"invalid_status"_s, u"Unbekannter Anwendbarkeitsstatus."_s);
    return SaveApplicability(ARequest, status);
}

TApiAnswer DeleteApplicability(const TApiRequest &ARequest)
{
    return SaveApplicability(ARequest, apUndefined);
}

TApiAnswer LoadDeviation(const TApiRequest &ARequest)
{
    return JsonAnswer(DeviationToAnswerJson(
        TTargetObjectRepository(ARequest.Db)
            .LoadDeviation(ARequest.Project.Id, ARequest.PathId(2), ARequest.PathId(3))));
}

// Every deviation note of the project at once, for the reference documents. Readable by
// whoever may read the project.
TApiAnswer ProjectDeviations(const TApiRequest &ARequest)
{
    return JsonAnswer(ProjectDeviationsToAnswerJson(TTargetObjectRepository(ARequest.Db)
                                                        .LoadProjectDeviations(ARequest.Project.Id, {})
                                                        .value_or(TProjectDeviations())));
}

TApiAnswer SaveDeviation(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    // The third flag marks note as a member the body must contain.
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, {{u"note", mkText, true}}, body))
        return *refusal;
    // Only the Baustein's editability is checked here, not the model lock of the target object as
    // for applicability.
    if (auto refusal = RequireBausteinEditable(ARequest.Db, project, ARequest.PathId(2), ARequest.PathId(3)))
        return *refusal;
    const QString note = body.value(u"note"_s).toString();
    TTargetObjectRepository repository(ARequest.Db);
    if (!repository.SaveDeviation(project.Id, ARequest.PathId(2), ARequest.PathId(3), note))
        return ErrorAnswer(500, u"internal_error"_s, repository.GetLastError());
    TProjectStore(ARequest.Db).TouchProject(project.Id);
    return JsonAnswer(DeviationToAnswerJson(note));
}

} // namespace

void RegisterTargetRoutes(TApiRouter &ARouter)
{
    // Capture groups become PathId(1), PathId(2), … in order, and the handlers above read them in
    // that order.
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects)", &ListTargetObjects, rrReader);
    ARouter.Post(R"(/api/v1/projects/(\d+)/target-objects)", &CreateTargetObject, rrEditor);
    ARouter.Patch(R"(/api/v1/target-objects/(\d+))", &UpdateTargetObject, rrEditor);
    ARouter.Delete(R"(/api/v1/target-objects/(\d+))", &DeleteTargetObject, rrEditor);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/applicability)", &ApplicabilityMap, rrReader);
    ARouter.Get(R"(/api/v1/projects/(\d+)/applicability)", &ProjectApplicability, rrReader);
    ARouter.Put(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/applicability)",
                &PutApplicability, rrEditor);
    ARouter.Delete(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/applicability)",
                   &DeleteApplicability, rrEditor);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/deviation)", &LoadDeviation,
                rrReader);
    ARouter.Put(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/deviation)", &SaveDeviation,
                rrEditor);
    ARouter.Get(R"(/api/v1/projects/(\d+)/deviations)", &ProjectDeviations, rrReader);
}
