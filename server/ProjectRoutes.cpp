#include "ApiRouter.h"
#include "HttpJson.h"
#include "ProjectAccess.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "SqlTransaction.h"
#include "StorageSql.h"
#include "UserStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString OwnerRole = u"owner"_s;

TApiAnswer LastOwnerAnswer()
{
    return ErrorAnswer(409, u"last_owner"_s,
                       u"Der letzte Besitzer kann nicht entfernt oder herabgestuft werden."_s);
}

TApiAnswer InvalidRoleAnswer()
{
    return ErrorAnswer(400, u"invalid_role"_s, u"Unbekannte Rolle."_s);
}

TRefusal RequireName(const QJsonObject &ABody)
{
    if (ABody.contains(u"name"_s) && ABody.value(u"name"_s).toString().trimmed().isEmpty())
        return ErrorAnswer(400, u"invalid_name"_s, u"Bitte einen Projektnamen eingeben."_s);
    return std::nullopt;
}

TApiAnswer ProjectAnswer(const TApiRequest &ARequest, int AProjectId, int AStatus = 200)
{
    const std::optional<TProject> Project = LoadVisibleProject(ARequest.Db, ARequest.User.Id, AProjectId);
    return Project ? JsonAnswer(ProjectToAnswerJson(*Project), AStatus) : NotFoundAnswer();
}

TApiAnswer ListProjects(const TApiRequest &ARequest)
{
    return JsonAnswer(
        RecordsToAnswerJson(LoadVisibleProjects(ARequest.Db, ARequest.User.Id), &ProjectToAnswerJson));
}

void AddMember(const QSqlDatabase &AConnection, int AProjectId, int AUserId, const QString &ARole)
{
    QSqlQuery Query = PrepareStatement(
        AConnection, u"INSERT INTO project_members (project_id, user_id, role) VALUES (:pid, :uid, :role)"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":uid"_s, AUserId);
    Query.bindValue(u":role"_s, ARole);
    ExecPrepared(Query);
}

// The creator becomes the project's owner in the same transaction.
TApiAnswer CreateProject(const TApiRequest &ARequest)
{
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body,
                                     {{u"name", mkText, true},
                                      {u"description", mkText},
                                      {u"catalogVersion", mkText},
                                      {u"visibility", mkText}},
                                     Body))
        return *Refusal;
    if (auto Refusal = RequireName(Body))
        return *Refusal;
    const QString CatalogVersion = Body.value(u"catalogVersion"_s).toString().trimmed();
    int ProjectId = 0;
    {
        TSqlTransaction Transaction(ARequest.Db);
        QSqlQuery Query = PrepareStatement(
            ARequest.Db,
            u"INSERT INTO projects (name, description, catalog_version, visibility, workflow_enabled, "
            "created_at, updated_at) VALUES (:name, :desc, :ver, :vis, 0, :now, :now) RETURNING id"_s);
        Query.bindValue(u":name"_s, Body.value(u"name"_s).toString().trimmed());
        Query.bindValue(u":desc"_s, TextParam(Body.value(u"description"_s).toString()));
        Query.bindValue(u":ver"_s, CatalogVersion.isEmpty() ? u"2023"_s : CatalogVersion);
        Query.bindValue(u":vis"_s, NormalizeVisibility(Body.value(u"visibility"_s).toString()));
        Query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
        ExecPrepared(Query);
        ProjectId = Query.next() ? Query.value(0).toInt() : 0;
        Query.finish();
        AddMember(ARequest.Db, ProjectId, ARequest.User.Id, OwnerRole);
        Transaction.Commit();
    }
    return ProjectAnswer(ARequest, ProjectId, 201);
}

// Owner and editor change name, description and visibility; only the owner switches
// the review workflow. The client always sends the switch, so only a change counts.
TApiAnswer UpdateProject(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireEditor(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body,
                                     {{u"name", mkText},
                                      {u"description", mkText},
                                      {u"visibility", mkText},
                                      {u"workflowEnabled", mkBoolean}},
                                     Body))
        return *Refusal;
    if (auto Refusal = RequireName(Body))
        return *Refusal;
    const bool Workflow = Body.value(u"workflowEnabled"_s).toBool(Project.WorkflowEnabled);
    if (Workflow != Project.WorkflowEnabled)
        if (auto Refusal = RequireOwner(Project))
            return *Refusal;
    QSqlQuery Query = PrepareStatement(
        ARequest.Db,
        u"UPDATE projects SET name = :name, description = :desc, visibility = :vis, workflow_enabled = "
        ":wf, updated_at = :now WHERE id = :id"_s);
    Query.bindValue(u":name"_s, Body.value(u"name"_s).toString(Project.Name).trimmed());
    Query.bindValue(u":desc"_s, TextParam(Body.value(u"description"_s).toString(Project.Description)));
    Query.bindValue(u":vis"_s, NormalizeVisibility(Body.value(u"visibility"_s).toString(Project.Visibility)));
    Query.bindValue(u":wf"_s, FlagParam(Workflow));
    Query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    Query.bindValue(u":id"_s, Project.Id);
    ExecPrepared(Query);
    return ProjectAnswer(ARequest, Project.Id);
}

TApiAnswer DeleteProject(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireOwner(Project))
        return *Refusal;
    QSqlQuery Query = PrepareStatement(ARequest.Db, u"DELETE FROM projects WHERE id = :id"_s);
    Query.bindValue(u":id"_s, Project.Id);
    ExecPrepared(Query);
    return NoContentAnswer();
}

// --- members ---

const QString MemberSelect =
    u"SELECT u.id, u.email, u.display_name, m.role FROM project_members m JOIN users u ON "
    "u.id = m.user_id WHERE m.project_id = :pid "_s;

TProjectMember ReadMember(const QSqlQuery &AQuery)
{
    return {AQuery.value(u"id"_s).toInt(), AQuery.value(u"email"_s).toString(),
            AQuery.value(u"display_name"_s).toString(), AQuery.value(u"role"_s).toString()};
}

std::optional<TProjectMember> FindMember(const QSqlDatabase &AConnection, int AProjectId, int AUserId)
{
    QSqlQuery Query = PrepareStatement(AConnection, MemberSelect + u"AND m.user_id = :uid"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    Query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(Query);
    if (!Query.next())
        return std::nullopt;
    return ReadMember(Query);
}

int OwnerCount(const QSqlDatabase &AConnection, int AProjectId)
{
    QSqlQuery Query = PrepareStatement(
        AConnection, u"SELECT COUNT(*) FROM project_members WHERE project_id = :pid AND role = 'owner'"_s);
    Query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(Query);
    return Query.next() ? Query.value(0).toInt() : 0;
}

bool IsKnownRole(const QString &ARole)
{
    return ProjectRoles().contains(ARole);
}

TApiAnswer ListMembers(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireMember(Project))
        return *Refusal;
    QSqlQuery Query = PrepareStatement(ARequest.Db, MemberSelect + u"ORDER BY u.display_name, u.email"_s);
    Query.bindValue(u":pid"_s, Project.Id);
    ExecPrepared(Query);
    QVector<TProjectMember> Members;
    while (Query.next())
        Members.append(ReadMember(Query));
    return JsonAnswer(RecordsToAnswerJson(Members, &ProjectMemberToAnswerJson));
}

TApiAnswer AddMemberRoute(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireOwner(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal =
            ParseJsonBody(ARequest.Http.body, {{u"email", mkText, true}, {u"role", mkText, true}}, Body))
        return *Refusal;
    const QString Role = Body.value(u"role"_s).toString();
    if (!IsKnownRole(Role))
        return InvalidRoleAnswer();
    const TServerUser User = TUserStore(ARequest.Db).FindUserByEmail(Body.value(u"email"_s).toString());
    if (User.Id <= 0)
        return ErrorAnswer(404, u"user_not_found"_s, u"Kein Benutzer mit dieser E-Mail-Adresse."_s);
    if (FindMember(ARequest.Db, Project.Id, User.Id))
        return ErrorAnswer(409, u"already_member"_s, u"Der Benutzer ist bereits Mitglied."_s);
    AddMember(ARequest.Db, Project.Id, User.Id, Role);
    return JsonAnswer(ProjectMemberToAnswerJson(*FindMember(ARequest.Db, Project.Id, User.Id)), 201);
}

// The owner changes roles; the last owner can be neither demoted nor removed.
TApiAnswer UpdateMember(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireOwner(Project))
        return *Refusal;
    QJsonObject Body;
    if (auto Refusal = ParseJsonBody(ARequest.Http.body, {{u"role", mkText, true}}, Body))
        return *Refusal;
    const QString Role = Body.value(u"role"_s).toString();
    if (!IsKnownRole(Role))
        return InvalidRoleAnswer();
    const std::optional<TProjectMember> Member = FindMember(ARequest.Db, Project.Id, ARequest.PathId(2));
    if (!Member)
        return NotFoundAnswer();
    if (Member->Role == OwnerRole && Role != OwnerRole && OwnerCount(ARequest.Db, Project.Id) <= 1)
        return LastOwnerAnswer();
    QSqlQuery Query = PrepareStatement(
        ARequest.Db, u"UPDATE project_members SET role = :role WHERE project_id = :pid AND user_id "
                     "= :uid"_s);
    Query.bindValue(u":role"_s, Role);
    Query.bindValue(u":pid"_s, Project.Id);
    Query.bindValue(u":uid"_s, Member->UserId);
    ExecPrepared(Query);
    return JsonAnswer(ProjectMemberToAnswerJson(*FindMember(ARequest.Db, Project.Id, Member->UserId)));
}

TApiAnswer RemoveMember(const TApiRequest &ARequest)
{
    TProject Project;
    if (auto Refusal = OpenProject(ARequest, ARequest.PathId(1), Project))
        return *Refusal;
    if (auto Refusal = RequireOwner(Project))
        return *Refusal;
    const std::optional<TProjectMember> Member = FindMember(ARequest.Db, Project.Id, ARequest.PathId(2));
    if (!Member)
        return NotFoundAnswer();
    if (Member->Role == OwnerRole && OwnerCount(ARequest.Db, Project.Id) <= 1)
        return LastOwnerAnswer();
    QSqlQuery Query = PrepareStatement(
        ARequest.Db, u"DELETE FROM project_members WHERE project_id = :pid AND user_id = :uid"_s);
    Query.bindValue(u":pid"_s, Project.Id);
    Query.bindValue(u":uid"_s, Member->UserId);
    ExecPrepared(Query);
    return NoContentAnswer();
}

} // namespace

void RegisterProjectRoutes(TApiRouter &ARouter)
{
    ARouter.Get("/api/v1/projects", &ListProjects);
    ARouter.Post("/api/v1/projects", &CreateProject);
    ARouter.Patch(R"(/api/v1/projects/(\d+))", &UpdateProject);
    ARouter.Delete(R"(/api/v1/projects/(\d+))", &DeleteProject);
    ARouter.Get(R"(/api/v1/projects/(\d+)/members)", &ListMembers);
    ARouter.Post(R"(/api/v1/projects/(\d+)/members)", &AddMemberRoute);
    ARouter.Patch(R"(/api/v1/projects/(\d+)/members/(\d+))", &UpdateMember);
    ARouter.Delete(R"(/api/v1/projects/(\d+)/members/(\d+))", &RemoveMember);
}
