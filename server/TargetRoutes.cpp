#include "ApiRouter.h"
#include "HttpJson.h"
#include "ProjectAccess.h"
#include "ReviewStore.h"
#include "ServerRoutes.h"
#include "TargetObjectRepository.h"

using namespace Qt::Literals::StringLiterals;

namespace {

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
    return AObject.ModelLocked || FindTargetObject(AObjects, AObject.ParentId).ModelLocked;
}

TRefusal RequireModelChangeable(const TProject &AProject, const TTargetObjectList &AObjects,
                                const TTargetObject &AObject)
{
    if (CanChangeTargetModel(IsModelLocked(AObjects, AObject), AProject.Role, true))
        return std::nullopt;
    if (!CanEditRole(AProject.Role))
        return ForbiddenAnswer();
    return ErrorAnswer(409, u"model_locked"_s, ModelLockedMessage());
}

bool IsKnownType(const QString &AText)
{
    return TargetObjectTypeToText(TextToTargetObjectType(AText)) == AText;
}

// The target object addressed by id alone, with its visible project; 404 for objects
// of projects the caller cannot see.
TRefusal OpenTargetObject(const TApiRequest &ARequest, TProject &AProject, TTargetObjectList &AObjects,
                          TTargetObject &AObject)
{
    const int TargetId = ARequest.PathId(1);
    if (auto Refusal = OpenProject(ARequest, ProjectOfTargetObject(ARequest.Db, TargetId), AProject))
        return Refusal;
    AObjects = TTargetObjectRepository(ARequest.Db).LoadTargetObjects(AProject.Id);
    AObject = FindTargetObject(AObjects, TargetId);
    return AObject.Id > 0 ? TRefusal{} : NotFoundAnswer();
}

TApiAnswer ListTargetObjects(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    return JsonAnswer(RecordsToAnswerJson(TTargetObjectRepository(ARequest.Db).LoadTargetObjects(Project.Id),
                                          &TargetObjectToAnswerJson));
}

TRefusal ValidateNewObject(const TTargetObjectList &AObjects, const TTargetObject &AObject)
{
    if (AObject.Name.trimmed().isEmpty())
        return InvalidTreeAnswer(u"Bitte einen Namen eingeben."_s);
    if (AObject.ObjType == totScope) {
        if (AObject.ParentId != 0 || FindRootScope(AObjects).Id > 0)
            return InvalidTreeAnswer(u"Ein Projekt hat genau einen Informationsverbund an der Wurzel."_s);
        return std::nullopt;
    }
    const TTargetObject Parent = FindTargetObject(AObjects, AObject.ParentId);
    if (Parent.Id == 0)
        return InvalidTreeAnswer(u"Übergeordnetes Zielobjekt wurde nicht gefunden."_s);
    if (!IsAllowedChildType(Parent.ObjType, AObject.ObjType))
        return InvalidTreeAnswer(u"Dieser Zielobjekt-Typ ist unter %1 nicht zulässig."_s.arg(
            TargetObjectTypeToText(Parent.ObjType)));
    return std::nullopt;
}

TApiAnswer CreateTargetObject(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, TargetObjectRules, Body))
        return *Refusal;
    if (!IsKnownType(Body.value(u"type"_s).toString()))
        return InvalidTreeAnswer(u"Unbekannter Zielobjekt-Typ."_s);
    TTargetObject Object = TargetObjectFromJson(Body);
    Object.Id = 0;
    Object.ProjectId = Project.Id;
    TTargetObjectRepository Repository(ARequest.Db);
    const TTargetObjectList Objects = Repository.LoadTargetObjects(Project.Id);
    if (auto Refusal = ValidateNewObject(Objects, Object))
        return *Refusal;
    const TTargetObject Parent = FindTargetObject(Objects, Object.ParentId);
    if (Parent.Id > 0)
        if (auto Refusal = RequireModelChangeable(Project, Objects, Parent))
            return *Refusal;
    if (Object.ModelLocked)
        if (auto Refusal = RequireOwner(Project))
            return *Refusal;
    const TTargetObject Created = Repository.CreateTargetObject(Object);
    if (Created.Id <= 0)
        return ErrorAnswer(500, u"internal_error"_s, Repository.GetLastError());
    TouchProject(ARequest.Db, Project.Id);
    return JsonAnswer(TargetObjectToAnswerJson(Created), 201);
}

// Type changes keep the tree valid: the new type must fit under the parent and take
// every present child.
TRefusal ValidateChange(const TTargetObjectList &AObjects, const TTargetObject &ACurrent,
                        const TTargetObject &AChanged)
{
    if (AChanged.Name.trimmed().isEmpty())
        return InvalidTreeAnswer(u"Bitte einen Namen eingeben."_s);
    if ((ACurrent.ObjType == totScope) != (AChanged.ObjType == totScope))
        return InvalidTreeAnswer(u"Der Typ des Informationsverbunds kann nicht geändert werden."_s);
    if (AChanged.ParentId != ACurrent.ParentId) {
        const QString Problem = ValidateMove(AObjects, AChanged, AChanged.ParentId);
        if (!Problem.isEmpty())
            return InvalidTreeAnswer(Problem);
    }
    if (AChanged.ObjType == ACurrent.ObjType || AChanged.ObjType == totScope)
        return std::nullopt;
    const TTargetObject Parent = FindTargetObject(AObjects, AChanged.ParentId);
    if (!IsAllowedChildType(Parent.ObjType, AChanged.ObjType))
        return InvalidTreeAnswer(u"Dieser Zielobjekt-Typ ist unter %1 nicht zulässig."_s.arg(
            TargetObjectTypeToText(Parent.ObjType)));
    for (const TTargetObject &Child : AObjects) {
        if (Child.ParentId == ACurrent.Id && !IsAllowedChildType(AChanged.ObjType, Child.ObjType))
            return InvalidTreeAnswer(u"Die Unterobjekte passen nicht zum neuen Typ."_s);
    }
    return std::nullopt;
}

// Missing members keep their stored values.
TTargetObject MergeChange(const TTargetObject &ACurrent, const QJsonObject &ABody)
{
    QJsonObject Merged = TargetObjectToAnswerJson(ACurrent);
    for (auto Member = ABody.begin(); Member != ABody.end(); ++Member) {
        if (!Member.value().isNull())
            Merged.insert(Member.key(), Member.value());
    }
    TTargetObject Changed = TargetObjectFromJson(Merged);
    Changed.Id = ACurrent.Id;
    Changed.ProjectId = ACurrent.ProjectId;
    return Changed;
}

TApiAnswer UpdateTargetObject(const TApiRequest &ARequest)
{
    TProject Project;
    TTargetObjectList Objects;
    TTargetObject Current;
    if (auto Refusal = OpenTargetObject(ARequest, Project, Objects, Current))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, TargetObjectRules, Body))
        return *Refusal;
    if (Body.contains(u"type"_s) && !IsKnownType(Body.value(u"type"_s).toString()))
        return InvalidTreeAnswer(u"Unbekannter Zielobjekt-Typ."_s);
    const TTargetObject Changed = MergeChange(Current, Body);
    if (Changed.ModelLocked != Current.ModelLocked)
        if (auto Refusal = RequireOwner(Project))
            return *Refusal;
    if (auto Refusal = RequireModelChangeable(Project, Objects, Current))
        return *Refusal;
    if (auto Refusal = ValidateChange(Objects, Current, Changed))
        return *Refusal;
    if (Changed.ParentId != Current.ParentId)
        if (auto Refusal =
                RequireModelChangeable(Project, Objects, FindTargetObject(Objects, Changed.ParentId)))
            return *Refusal;
    TTargetObjectRepository Repository(ARequest.Db);
    if (!Repository.UpdateTargetObject(Changed))
        return ErrorAnswer(500, u"internal_error"_s, Repository.GetLastError());
    TouchProject(ARequest.Db, Project.Id);
    return JsonAnswer(
        TargetObjectToAnswerJson(FindTargetObject(Repository.LoadTargetObjects(Project.Id), Changed.Id)));
}

TApiAnswer DeleteTargetObject(const TApiRequest &ARequest)
{
    TProject Project;
    TTargetObjectList Objects;
    TTargetObject Current;
    if (auto Refusal = OpenTargetObject(ARequest, Project, Objects, Current))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    if (IsScopeRoot(Current))
        return InvalidTreeAnswer(u"Der Informationsverbund kann nicht gelöscht werden."_s);
    if (auto Refusal = RequireModelChangeable(Project, Objects, Current))
        return *Refusal;
    TTargetObjectRepository Repository(ARequest.Db);
    if (!Repository.DeleteTargetObject(Current.Id))
        return ErrorAnswer(500, u"internal_error"_s, Repository.GetLastError());
    TouchProject(ARequest.Db, Project.Id);
    return NoContentAnswer();
}

// The project and target object of a path /projects/%d/target-objects/%d/...
TRefusal OpenProjectTarget(const TApiRequest &ARequest, TProject &AProject)
{
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), AProject))
        return Refusal;
    return RequireTargetInProject(ARequest.Db, AProject.Id, ARequest.PathId(2));
}

TApiAnswer ApplicabilityMap(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProjectTarget(ARequest, Project))
        return *Refusal;
    return JsonAnswer(ApplicabilityMapToAnswerJson(
        TTargetObjectRepository(ARequest.Db).LoadApplicabilityMap(Project.Id, ARequest.PathId(2))));
}

// Assigning a Baustein changes the model and Baustein-level data at once.
TRefusal CheckApplicabilityChange(const TApiRequest &ARequest, TProject &AProject)
{
    if (auto Refusal = OpenProjectTarget(ARequest, AProject))
        return Refusal;
    if (auto Refusal = RequireBaustein(ARequest.Db, ARequest.PathId(3)))
        return Refusal;
    if (auto Refusal = RequireEditor(AProject))
        return Refusal;
    const TTargetObjectList Objects = TTargetObjectRepository(ARequest.Db).LoadTargetObjects(AProject.Id);
    if (auto Refusal =
            RequireModelChangeable(AProject, Objects, FindTargetObject(Objects, ARequest.PathId(2))))
        return Refusal;
    return RequireBausteinEditable(ARequest.Db, AProject, ARequest.PathId(2), ARequest.PathId(3));
}

TApiAnswer SaveApplicability(const TApiRequest &ARequest, TApplicabilityStatus AStatus)
{
    TProject Project;
    if (auto Refusal = CheckApplicabilityChange(ARequest, Project))
        return *Refusal;
    TTargetObjectRepository Repository(ARequest.Db);
    if (!Repository.SaveApplicability({Project.Id, ARequest.PathId(2), ARequest.PathId(3), AStatus}))
        return ErrorAnswer(500, u"internal_error"_s, Repository.GetLastError());
    TouchProject(ARequest.Db, Project.Id);
    if (AStatus == apUndefined)
        return NoContentAnswer();
    return JsonAnswer(QJsonObject{{u"bausteinId"_s, ARequest.PathId(3)},
                                  {u"status"_s, ApplicabilityStatusToText(AStatus)}});
}

TApiAnswer PutApplicability(const TApiRequest &ARequest)
{
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, {{u"status", mkText, true}}, Body))
        return *Refusal;
    const TApplicabilityStatus Status = TextToApplicabilityStatus(Body.value(u"status"_s).toString());
    if (Status == apUndefined || ApplicabilityStatusToText(Status) != Body.value(u"status"_s).toString())
        return ErrorAnswer(400, u"invalid_status"_s, u"Unbekannter Anwendbarkeitsstatus."_s);
    return SaveApplicability(ARequest, Status);
}

TApiAnswer DeleteApplicability(const TApiRequest &ARequest)
{
    return SaveApplicability(ARequest, apUndefined);
}

TApiAnswer LoadDeviation(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProjectTarget(ARequest, Project))
        return *Refusal;
    if (auto Refusal = RequireBaustein(ARequest.Db, ARequest.PathId(3)))
        return *Refusal;
    return JsonAnswer(
        DeviationToAnswerJson(TTargetObjectRepository(ARequest.Db)
                                  .LoadDeviation(Project.Id, ARequest.PathId(2), ARequest.PathId(3))));
}

TApiAnswer SaveDeviation(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProjectTarget(ARequest, Project))
        return *Refusal;
    if (auto Refusal = RequireBaustein(ARequest.Db, ARequest.PathId(3)))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, {{u"note", mkText, true}}, Body))
        return *Refusal;
    if (auto Refusal = RequireBausteinEditable(ARequest.Db, Project, ARequest.PathId(2), ARequest.PathId(3)))
        return *Refusal;
    const QString Note = Body.value(u"note"_s).toString();
    TTargetObjectRepository Repository(ARequest.Db);
    if (!Repository.SaveDeviation(Project.Id, ARequest.PathId(2), ARequest.PathId(3), Note))
        return ErrorAnswer(500, u"internal_error"_s, Repository.GetLastError());
    TouchProject(ARequest.Db, Project.Id);
    return JsonAnswer(DeviationToAnswerJson(Note));
}

} // namespace

void RegisterTargetRoutes(TApiRouter &ARouter)
{
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects)", &ListTargetObjects);
    ARouter.Post(R"(/api/v1/projects/(\d+)/target-objects)", &CreateTargetObject);
    ARouter.Patch(R"(/api/v1/target-objects/(\d+))", &UpdateTargetObject);
    ARouter.Delete(R"(/api/v1/target-objects/(\d+))", &DeleteTargetObject);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/applicability)", &ApplicabilityMap);
    ARouter.Put(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/applicability)",
                &PutApplicability);
    ARouter.Delete(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/applicability)",
                   &DeleteApplicability);
    ARouter.Get(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/deviation)", &LoadDeviation);
    ARouter.Put(R"(/api/v1/projects/(\d+)/target-objects/(\d+)/bausteine/(\d+)/deviation)", &SaveDeviation);
}
