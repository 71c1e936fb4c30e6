/*
 * Serves the project API: listing, creating, changing and deleting projects and managing their
 * members. Each path is registered with the role the router requires before the handler runs.
 * Handlers on a path with a project id work on ARequest.Project, which the router's guard has
 * already opened for the caller, so they do not load it again. A handler parses the JSON body with
 * ParseJsonBody, refuses early with an error answer, writes through TProjectStore, and then
 * answers with what the store holds afterwards.
 */
#include "ApiRouter.h"
#include "CatalogRepository.h"
#include "HttpJson.h"
#include "ProjectAccess.h"
#include "ProjectStore.h"
#include "ServerRoutes.h"
#include "UserStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TApiAnswer LastOwnerAnswer()
{
    // Shared by UpdateMember and RemoveMember, so both refusals about the last owner carry the
    // same code and text.
    return ErrorAnswer(409, u"last_owner"_s,
                       u"Der letzte Besitzer kann nicht entfernt oder herabgestuft werden."_s);
}

TApiAnswer InvalidRoleAnswer()
{
    return ErrorAnswer(400, u"invalid_role"_s, u"Unbekannte Rolle."_s);
}

TRefusal RequireName(const QJsonObject &ABody)
{
    // Only a sent name is checked here; an absent one passes, since ParseJsonBody decides whether
    // it is required (required in CreateProject, optional in UpdateProject). A sent name of only
    // spaces, such as "   ", is refused.
    if (ABody.contains(u"name"_s) && ABody.value(u"name"_s).toString().trimmed().isEmpty())
        return ErrorAnswer(400, u"invalid_name"_s, u"Bitte einen Projektnamen eingeben."_s);
    return std::nullopt;
}

TApiAnswer ProjectAnswer(const TApiRequest &ARequest, int AProjectId, int AStatus = 200)
{
    // Read back through the visibility check for the caller, so the answer carries the caller's
    // Role and IsMember; AStatus lets CreateProject answer 201 with the same body.
    const std::optional<TProject> project = LoadVisibleProject(ARequest.Db, ARequest.User.Id, AProjectId);
    return project ? JsonAnswer(ProjectToAnswerJson(*project), AStatus) : NotFoundAnswer();
}

TApiAnswer ListProjects(const TApiRequest &ARequest)
{
    return JsonAnswer(
        RecordsToAnswerJson(LoadVisibleProjects(ARequest.Db, ARequest.User.Id), &ProjectToAnswerJson));
}

// The creator becomes the project's owner in the same transaction.
// A directory user whose groups do not allow it creates no project; local users and
// administrators may.
TApiAnswer CreateProject(const TApiRequest &ARequest)
{
    // Administrators skip the store lookup; for every other user TUserStore decides.
    if (!ARequest.User.IsAdmin && !TUserStore(ARequest.Db).MayCreateProjects(ARequest.User.Id))
        return ForbiddenAnswer();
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
    // An absent or blank catalogVersion falls back to the Kompendium's version, which then passes
    // the check below without a lookup.
    QString catalogVersion = body.value(u"catalogVersion"_s).toString().trimmed();
    if (catalogVersion.isEmpty())
        catalogVersion = KompendiumCatalogVersion();
    // A project may wait for the Kompendium to be uploaded; any other catalog must be there.
    if (catalogVersion != KompendiumCatalogVersion() &&
        !TCatalogRepository(ARequest.Db).LoadCatalogVersions().contains(catalogVersion))
        return ErrorAnswer(400, u"unknown_catalog"_s,
                           u"Der Katalog „%1“ ist auf dem Server nicht vorhanden."_s.arg(catalogVersion));
    TProject project;
    project.Name = body.value(u"name"_s).toString().trimmed();
    project.Description = body.value(u"description"_s).toString();
    project.CatalogVersion = catalogVersion;
    project.Visibility = NormalizeVisibility(body.value(u"visibility"_s).toString());
    const int projectId = TProjectStore(ARequest.Db).CreateProject(project, ARequest.User.Id);
    // The project is read back rather than built from the request, so the answer shows the stored
    // id, the creator's owner role and the workflow left off.
    return ProjectAnswer(ARequest, projectId, 201);
}

// Owner and editor change name and description; only the owner switches the review
// workflow and opens a private project to every user (an editor may still make a public
// project private again). The client always sends both, so only a change counts.
TApiAnswer UpdateProject(const TApiRequest &ARequest)
{
    // A copy of the opened project, so every field the body leaves out keeps its stored value
    // through the defaults passed to toString and toBool below.
    TProject project = ARequest.Project;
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
    // Only a move to public from a project that is not public counts as widening. For example, an
    // editor sending "public" for a private project is refused by RequireOwner, while the same
    // request on a project that is already public goes through.
    const bool widens = visibility == u"public"_s && !IsPublicProject(project);
    if (workflow != project.WorkflowEnabled || widens)
        if (auto refusal = RequireOwner(project))
            return *refusal;
    project.Name = body.value(u"name"_s).toString(project.Name).trimmed();
    project.Description = body.value(u"description"_s).toString(project.Description);
    project.Visibility = visibility;
    project.WorkflowEnabled = workflow;
    TProjectStore(ARequest.Db).UpdateProject(project);
    return ProjectAnswer(ARequest, project.Id);
}

TApiAnswer DeleteProject(const TApiRequest &ARequest)
{
    // The router admits only owners to this path (rrOwner), so no role check is made here.
    TProjectStore(ARequest.Db).DeleteProject(ARequest.Project.Id);
    return NoContentAnswer();
}

// --- members ---

TApiAnswer ListMembers(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(TProjectStore(ARequest.Db).LoadMembers(ARequest.Project.Id),
                                          &ProjectMemberToAnswerJson));
}

TApiAnswer AddMemberRoute(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    if (auto refusal =
            ParseJsonBody(ARequest.Http.Body, {{u"email", mkText, true}, {u"role", mkText, true}}, body))
        return *refusal;
    // The role is checked before the e-mail lookup, so a bad role answers 400 even for an unknown
    // address.
    const TProjectRole role = ParseProjectRole(body.value(u"role"_s).toString());
    if (role == prUnknown)
        return InvalidRoleAnswer();
    const TServerUser user = TUserStore(ARequest.Db).FindUserByEmail(body.value(u"email"_s).toString());
    if (user.Id <= 0)
        return ErrorAnswer(404, u"user_not_found"_s, u"Kein Benutzer mit dieser E-Mail-Adresse."_s);
    TProjectStore projects(ARequest.Db);
    // A user who is already in the project is refused with 409 instead of being added a second
    // time.
    if (projects.FindMember(project.Id, user.Id))
        return ErrorAnswer(409, u"already_member"_s, u"Der Benutzer ist bereits Mitglied."_s);
    projects.AddMember(project.Id, user.Id, role);
    return JsonAnswer(ProjectMemberToAnswerJson(*projects.FindMember(project.Id, user.Id)), 201);
}

// The owner changes roles; the last owner can be neither demoted nor removed.
TApiAnswer UpdateMember(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, {{u"role", mkText, true}}, body))
        return *refusal;
    const TProjectRole role = ParseProjectRole(body.value(u"role"_s).toString());
    if (role == prUnknown)
        return InvalidRoleAnswer();
    TProjectStore projects(ARequest.Db);
    // PathId(2) is the second number in the path, the member's user id; a user who is not a member
    // of this project answers 404.
    const std::optional<TProjectMember> member = projects.FindMember(project.Id, ARequest.PathId(2));
    if (!member)
        return NotFoundAnswer();
    // Demoting an owner needs another owner left. With two owners, OwnerCount gives 2 and the
    // change goes through; with one, it answers 409. Keeping the owner role, or changing a
    // non-owner, needs no count.
    if (ParseProjectRole(member->Role) == prOwner && role != prOwner && projects.OwnerCount(project.Id) <= 1)
        return LastOwnerAnswer();
    projects.ChangeMemberRole(project.Id, member->UserId, role);
    return JsonAnswer(ProjectMemberToAnswerJson(*projects.FindMember(project.Id, member->UserId)));
}

TApiAnswer RemoveMember(const TApiRequest &ARequest)
{
    const TProject &project = ARequest.Project;
    TProjectStore projects(ARequest.Db);
    const std::optional<TProjectMember> member = projects.FindMember(project.Id, ARequest.PathId(2));
    if (!member)
        return NotFoundAnswer();
    // Same rule as for a role change: an owner, the caller included, may be removed only while at
    // least one other owner remains.
    if (ParseProjectRole(member->Role) == prOwner && projects.OwnerCount(project.Id) <= 1)
        return LastOwnerAnswer();
    projects.RemoveMember(project.Id, member->UserId);
    return NoContentAnswer();
}

} // namespace

void RegisterProjectRoutes(TApiRouter &ARouter)
{
    // rrAnyone lets any signed-in user list and create projects; UpdateProject sits behind
    // rrEditor and asks for the owner itself when the workflow or a widening visibility changes.
    ARouter.Get("/api/v1/projects", &ListProjects, rrAnyone);
    ARouter.Post("/api/v1/projects", &CreateProject, rrAnyone);
    ARouter.Patch(R"(/api/v1/projects/(\d+))", &UpdateProject, rrEditor);
    ARouter.Delete(R"(/api/v1/projects/(\d+))", &DeleteProject, rrOwner);
    ARouter.Get(R"(/api/v1/projects/(\d+)/members)", &ListMembers, rrMember);
    ARouter.Post(R"(/api/v1/projects/(\d+)/members)", &AddMemberRoute, rrOwner);
    ARouter.Patch(R"(/api/v1/projects/(\d+)/members/(\d+))", &UpdateMember, rrOwner);
    ARouter.Delete(R"(/api/v1/projects/(\d+)/members/(\d+))", &RemoveMember, rrOwner);
}
