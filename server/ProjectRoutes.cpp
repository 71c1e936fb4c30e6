#include "ApiRouter.h"
#include "CatalogRepository.h"
#include "HttpJson.h"
#include "ProjectAccess.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "SqlTransaction.h"
#include "StorageSql.h"
#include "UserStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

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
    const std::optional<TProject> project = LoadVisibleProject(ARequest.Db, ARequest.User.Id, AProjectId);
    return project ? JsonAnswer(ProjectToAnswerJson(*project), AStatus) : NotFoundAnswer();
}

TApiAnswer ListProjects(const TApiRequest &ARequest)
{
    return JsonAnswer(
        RecordsToAnswerJson(LoadVisibleProjects(ARequest.Db, ARequest.User.Id), &ProjectToAnswerJson));
}

void AddMember(const QSqlDatabase &AConnection, int AProjectId, int AUserId, TProjectRole ARole)
{
    QSqlQuery query = PrepareStatement(
        AConnection, u"INSERT INTO project_members (project_id, user_id, role) VALUES (:pid, :uid, :role)"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":uid"_s, AUserId);
    query.bindValue(u":role"_s, ProjectRoleCode(ARole));
    ExecPrepared(query);
}

// The creator becomes the project's owner in the same transaction.
TApiAnswer CreateProject(const TApiRequest &ARequest)
{
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body,
                                     {{u"name", mkText, true},
                                      {u"description", mkText},
                                      {u"catalogVersion", mkText},
                                      {u"visibility", mkText}},
                                     body))
        return *refusal;
    if (auto refusal = RequireName(body))
        return *refusal;
    QString catalogVersion = body.value(u"catalogVersion"_s).toString().trimmed();
    if (catalogVersion.isEmpty())
        catalogVersion = KompendiumCatalogVersion();
    // A project may wait for the Kompendium to be uploaded; any other catalog must be there.
    if (catalogVersion != KompendiumCatalogVersion() &&
        !TCatalogRepository(ARequest.Db).LoadCatalogVersions().contains(catalogVersion))
        return ErrorAnswer(400, u"unknown_catalog"_s,
                           u"Der Katalog „%1“ ist auf dem Server nicht vorhanden."_s.arg(catalogVersion));
    int projectId = 0;
    {
        TSqlTransaction transaction(ARequest.Db);
        QSqlQuery query = PrepareStatement(
            ARequest.Db,
            u"INSERT INTO projects (name, description, catalog_version, visibility, workflow_enabled, "
            "created_at, updated_at) VALUES (:name, :desc, :ver, :vis, 0, :now, :now) RETURNING id"_s);
        query.bindValue(u":name"_s, body.value(u"name"_s).toString().trimmed());
        query.bindValue(u":desc"_s, TextParam(body.value(u"description"_s).toString()));
        query.bindValue(u":ver"_s, catalogVersion);
        query.bindValue(u":vis"_s, NormalizeVisibility(body.value(u"visibility"_s).toString()));
        query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
        ExecPrepared(query);
        projectId = query.next() ? query.value(0).toInt() : 0;
        query.finish();
        AddMember(ARequest.Db, projectId, ARequest.User.Id, prOwner);
        transaction.Commit();
    }
    return ProjectAnswer(ARequest, projectId, 201);
}

// Owner and editor change name and description; only the owner switches the review
// workflow and opens a private project to every user (an editor may still make a public
// project private again). The client always sends both, so only a change counts.
TApiAnswer UpdateProject(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    if (auto refusal = RequireEditor(project))
        return *refusal;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body,
                                     {{u"name", mkText},
                                      {u"description", mkText},
                                      {u"visibility", mkText},
                                      {u"workflowEnabled", mkBoolean}},
                                     body))
        return *refusal;
    if (auto refusal = RequireName(body))
        return *refusal;
    const bool workflow = body.value(u"workflowEnabled"_s).toBool(project.WorkflowEnabled);
    const QString visibility = NormalizeVisibility(body.value(u"visibility"_s).toString(project.Visibility));
    const bool widens = visibility == u"public"_s && !IsPublicProject(project);
    if (workflow != project.WorkflowEnabled || widens)
        if (auto refusal = RequireOwner(project))
            return *refusal;
    QSqlQuery query = PrepareStatement(
        ARequest.Db,
        u"UPDATE projects SET name = :name, description = :desc, visibility = :vis, workflow_enabled = "
        ":wf, updated_at = :now WHERE id = :id"_s);
    query.bindValue(u":name"_s, body.value(u"name"_s).toString(project.Name).trimmed());
    query.bindValue(u":desc"_s, TextParam(body.value(u"description"_s).toString(project.Description)));
    query.bindValue(u":vis"_s, visibility);
    query.bindValue(u":wf"_s, FlagParam(workflow));
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    query.bindValue(u":id"_s, project.Id);
    ExecPrepared(query);
    return ProjectAnswer(ARequest, project.Id);
}

TApiAnswer DeleteProject(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    if (auto refusal = RequireOwner(project))
        return *refusal;
    QSqlQuery query = PrepareStatement(ARequest.Db, u"DELETE FROM projects WHERE id = :id"_s);
    query.bindValue(u":id"_s, project.Id);
    ExecPrepared(query);
    return NoContentAnswer();
}

// --- members ---

const QString MemberSelect =
    u"SELECT u.id, u.email, u.display_name, m.role FROM project_members m JOIN users u ON "
    "u.id = m.user_id WHERE m.project_id = :pid "_s;

TProjectMember ReadMember(const QSqlQuery &AQuery)
{
    return {AQuery.value(u"id"_s).toInt(), AQuery.value(u"email"_s).toString(),
            AQuery.value(u"display_name"_s).toString(),
            NormalizeProjectRole(AQuery.value(u"role"_s).toString())};
}

std::optional<TProjectMember> FindMember(const QSqlDatabase &AConnection, int AProjectId, int AUserId)
{
    QSqlQuery query = PrepareStatement(AConnection, MemberSelect + u"AND m.user_id = :uid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(query);
    if (!query.next())
        return std::nullopt;
    return ReadMember(query);
}

// Counted by the domain's reading of the role, not by its spelling in the store.
int OwnerCount(const QSqlDatabase &AConnection, int AProjectId)
{
    QSqlQuery query =
        PrepareStatement(AConnection, u"SELECT role FROM project_members WHERE project_id = :pid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    int owners = 0;
    while (query.next())
        owners += ParseProjectRole(query.value(0).toString()) == prOwner ? 1 : 0;
    return owners;
}

TApiAnswer ListMembers(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    if (auto refusal = RequireMember(project))
        return *refusal;
    QSqlQuery query = PrepareStatement(ARequest.Db, MemberSelect + u"ORDER BY u.display_name, u.email"_s);
    query.bindValue(u":pid"_s, project.Id);
    ExecPrepared(query);
    QVector<TProjectMember> members;
    while (query.next())
        members.append(ReadMember(query));
    return JsonAnswer(RecordsToAnswerJson(members, &ProjectMemberToAnswerJson));
}

TApiAnswer AddMemberRoute(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    if (auto refusal = RequireOwner(project))
        return *refusal;
    QJsonObject body;
    if (auto refusal =
            ParseJsonBody(ARequest.Http.Body, {{u"email", mkText, true}, {u"role", mkText, true}}, body))
        return *refusal;
    const TProjectRole role = ParseProjectRole(body.value(u"role"_s).toString());
    if (role == prUnknown)
        return InvalidRoleAnswer();
    const TServerUser user = TUserStore(ARequest.Db).FindUserByEmail(body.value(u"email"_s).toString());
    if (user.Id <= 0)
        return ErrorAnswer(404, u"user_not_found"_s, u"Kein Benutzer mit dieser E-Mail-Adresse."_s);
    if (FindMember(ARequest.Db, project.Id, user.Id))
        return ErrorAnswer(409, u"already_member"_s, u"Der Benutzer ist bereits Mitglied."_s);
    AddMember(ARequest.Db, project.Id, user.Id, role);
    return JsonAnswer(ProjectMemberToAnswerJson(*FindMember(ARequest.Db, project.Id, user.Id)), 201);
}

// The owner changes roles; the last owner can be neither demoted nor removed.
TApiAnswer UpdateMember(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    if (auto refusal = RequireOwner(project))
        return *refusal;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, {{u"role", mkText, true}}, body))
        return *refusal;
    const TProjectRole role = ParseProjectRole(body.value(u"role"_s).toString());
    if (role == prUnknown)
        return InvalidRoleAnswer();
    const std::optional<TProjectMember> member = FindMember(ARequest.Db, project.Id, ARequest.PathId(2));
    if (!member)
        return NotFoundAnswer();
    if (ParseProjectRole(member->Role) == prOwner && role != prOwner &&
        OwnerCount(ARequest.Db, project.Id) <= 1)
        return LastOwnerAnswer();
    QSqlQuery query = PrepareStatement(
        ARequest.Db, u"UPDATE project_members SET role = :role WHERE project_id = :pid AND user_id "
                     "= :uid"_s);
    query.bindValue(u":role"_s, ProjectRoleCode(role));
    query.bindValue(u":pid"_s, project.Id);
    query.bindValue(u":uid"_s, member->UserId);
    ExecPrepared(query);
    return JsonAnswer(ProjectMemberToAnswerJson(*FindMember(ARequest.Db, project.Id, member->UserId)));
}

TApiAnswer RemoveMember(const TApiRequest &ARequest)
{
    TProject project;
    if (auto refusal = OpenProject(ARequest, ARequest.PathId(1), project))
        return *refusal;
    if (auto refusal = RequireOwner(project))
        return *refusal;
    const std::optional<TProjectMember> member = FindMember(ARequest.Db, project.Id, ARequest.PathId(2));
    if (!member)
        return NotFoundAnswer();
    if (ParseProjectRole(member->Role) == prOwner && OwnerCount(ARequest.Db, project.Id) <= 1)
        return LastOwnerAnswer();
    QSqlQuery query = PrepareStatement(
        ARequest.Db, u"DELETE FROM project_members WHERE project_id = :pid AND user_id = :uid"_s);
    query.bindValue(u":pid"_s, project.Id);
    query.bindValue(u":uid"_s, member->UserId);
    ExecPrepared(query);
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
