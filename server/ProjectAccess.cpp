#include "ProjectAccess.h"

#include "ApiRouter.h"
#include "AssessmentRows.h"
#include "ServerStore.h"
#include "StorageSql.h"
#include "UserStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ProjectSelect =
    u"SELECT p.id, p.name, p.description, p.catalog_version, p.visibility, p.workflow_enabled, p.created_at, "
    "p.updated_at, m.role FROM projects p LEFT JOIN project_members m ON m.project_id = p.id AND m.user_id = :uid "_s;

// Without the time stamps: every request checks access, and reading local time is slow.
const QString AccessSelect =
    u"SELECT p.id, p.name, p.description, p.catalog_version, p.visibility, p.workflow_enabled, m.role FROM "
    u"projects "
    "p LEFT JOIN project_members m ON m.project_id = p.id AND m.user_id = :uid WHERE p.id = :pid"_s;

// The access columns and the project of the target object and the Baustein of the
// requirement that a nested path names.
const QString PathColumns =
    u"p.id, p.name, p.description, p.catalog_version, p.visibility, p.workflow_enabled, m.role, "
    "(SELECT project_id FROM target_objects WHERE id = :tid) AS target_project, (SELECT baustein_id FROM "
    "requirements WHERE id = :rid) AS requirement_baustein"_s;

const QString PathSelect =
    u"SELECT "_s + PathColumns +
    u" FROM projects p LEFT JOIN project_members m ON m.project_id = p.id AND m.user_id "
    "= :uid WHERE p.id = :pid"_s;

// Every signed-in user gets a row; the project's columns are empty when it does not exist, the
// assessment's when none is stored.
const QString TokenPathSelect =
    u"SELECT "_s + TUserStore::TokenUserColumns() + u", "_s + PathColumns + u", "_s +
    VersionedAssessmentColumns(u"a"_s) + u" FROM "_s + TUserStore::TokenUserTables() +
    u" LEFT JOIN projects p ON p.id = :pid LEFT JOIN project_members m ON m.project_id = p.id AND m.user_id "
    u"= "
    "u.id LEFT JOIN requirement_assessments a ON a.project_id = p.id AND a.target_object_id = :tid AND "
    "a.requirement_id = :rid WHERE "_s +
    TUserStore::TokenUserCondition();

TProject ReadAccess(const QSqlRecord &ARow)
{
    TProject project;
    project.Id = ARow.value(u"id"_s).toInt();
    project.Name = ARow.value(u"name"_s).toString();
    project.Description = ARow.value(u"description"_s).toString();
    project.CatalogVersion = ARow.value(u"catalog_version"_s).toString();
    project.Visibility = NormalizeVisibility(ARow.value(u"visibility"_s).toString());
    project.WorkflowEnabled = ARow.value(u"workflow_enabled"_s).toInt() != 0;
    const QString role = ARow.value(u"role"_s).toString();
    project.IsMember = !role.isEmpty();
    // Answers carry the role's code in its one spelling, whatever letter case it was stored in.
    project.Role = project.IsMember ? NormalizeProjectRole(role) : ProjectRoleCode(prViewer);
    return project;
}

TProject ReadProject(const QSqlRecord &ARow)
{
    TProject project = ReadAccess(ARow);
    project.CreatedAt = IsoUtcToDateTime(ARow.value(u"created_at"_s).toString());
    project.UpdatedAt = IsoUtcToDateTime(ARow.value(u"updated_at"_s).toString());
    return project;
}

int SingleInteger(const QSqlDatabase &AConnection, const QString &ASql, int AId)
{
    TPreparedStatement statement(AConnection, ASql);
    QSqlQuery &query = statement.Query();
    query.bindValue(u":id"_s, AId);
    ExecPrepared(query);
    return query.next() ? query.value(0).toInt() : 0;
}

std::optional<TProject> LoadVisible(const QSqlDatabase &AConnection, int AUserId, int AProjectId,
                                    bool AWithTimes)
{
    TPreparedStatement statement(AConnection,
                                 AWithTimes ? ProjectSelect + u"WHERE p.id = :pid"_s : AccessSelect);
    QSqlQuery &query = statement.Query();
    query.bindValue(u":uid"_s, AUserId);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    if (!query.next())
        return std::nullopt;
    const TProject project = AWithTimes ? ReadProject(query.record()) : ReadAccess(query.record());
    if (!project.IsMember && !IsPublicProject(project))
        return std::nullopt;
    return project;
}

bool IsVisible(const std::optional<TProject> &AProject)
{
    return AProject && (AProject->IsMember || IsPublicProject(*AProject));
}

void BindPathIds(QSqlQuery &AQuery, const TPathIds &AIds)
{
    AQuery.bindValue(u":tid"_s, AIds.TargetObjectId);
    AQuery.bindValue(u":rid"_s, AIds.RequirementId);
    AQuery.bindValue(u":pid"_s, AIds.ProjectId);
}

TPathAccess ReadPathAccess(const QSqlRecord &ARow, const TPathIds &AIds)
{
    TPathAccess access;
    access.Ids = AIds;
    if (!ARow.value(u"id"_s).isNull())
        access.Project = ReadAccess(ARow);
    access.TargetProjectId = ARow.value(u"target_project"_s).toInt();
    access.RequirementExists = ARow.value(u"requirement_baustein"_s).toInt() > 0;
    return access;
}

TPathAccess LoadPathAccess(const TApiRequest &ARequest, const TPathIds &AIds)
{
    TPreparedStatement statement(ARequest.Db, PathSelect);
    QSqlQuery &query = statement.Query();
    BindPathIds(query, AIds);
    query.bindValue(u":uid"_s, ARequest.User.Id);
    ExecPrepared(query);
    if (query.next())
        return ReadPathAccess(query.record(), AIds);
    TPathAccess none;
    none.Ids = AIds;
    return none;
}

} // namespace

const TPathAccess *KnownPathAccess(const TApiRequest &ARequest, const TPathIds &AIds)
{
    const TPathAccess *known = ARequest.PathAccess;
    const auto covers = [](int ANeeded, int AKnown) { return ANeeded == 0 || ANeeded == AKnown; };
    const bool fits = known && known->Ids.ProjectId == AIds.ProjectId &&
                      covers(AIds.TargetObjectId, known->Ids.TargetObjectId) &&
                      covers(AIds.RequirementId, known->Ids.RequirementId);
    return fits ? known : nullptr;
}

std::optional<TProject> LoadVisibleProject(const QSqlDatabase &AConnection, int AUserId, int AProjectId)
{
    return LoadVisible(AConnection, AUserId, AProjectId, true);
}

QVector<TProject> LoadVisibleProjects(const QSqlDatabase &AConnection, int AUserId)
{
    QSqlQuery query = PrepareStatement(
        AConnection, ProjectSelect +
                         u"WHERE m.role IS NOT NULL OR p.visibility = 'public' ORDER BY p.updated_at "
                         "DESC, p.id DESC"_s);
    query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(query);
    QVector<TProject> projects;
    while (query.next())
        projects.append(ReadProject(query.record()));
    return projects;
}

TServerUser SignedInUserWithPathAccess(const QSqlDatabase &AConnection, const QString &AToken,
                                       const TPathIds &AIds, TPathAccess &AAccess)
{
    TPreparedStatement statement(AConnection, TokenPathSelect);
    QSqlQuery &query = statement.Query();
    BindPathIds(query, AIds);
    TUserStore::BindToken(query, AToken);
    ExecPrepared(query);
    if (!query.next())
        return {};
    // One record for all columns: the driver builds a whole record for each value read by name.
    const QSqlRecord row = query.record();
    AAccess = ReadPathAccess(row, AIds);
    const QString assessmentId = QString::fromLatin1(AssessmentIdColumn);
    if (!row.value(assessmentId).isNull())
        AAccess.Assessment = ReadAssessmentRow(row, AIds.ProjectId, AIds.TargetObjectId, assessmentId);
    return TUserStore::ReadTokenUser(row);
}

TRefusal OpenProjectPath(const TApiRequest &ARequest, int AProjectId, int ATargetObjectId, int ARequirementId,
                         TProject &AProject)
{
    // No target object has the id 0.
    if (ATargetObjectId == 0)
        return NotFoundAnswer();
    const TPathIds ids{AProjectId, ATargetObjectId, ARequirementId};
    const TPathAccess *known = KnownPathAccess(ARequest, ids);
    const TPathAccess access = known ? *known : LoadPathAccess(ARequest, ids);
    const bool targetInProject = access.Project && access.TargetProjectId == access.Project->Id;
    const bool requirementExists = ARequirementId == 0 || access.RequirementExists;
    if (!IsVisible(access.Project) || !targetInProject || !requirementExists)
        return NotFoundAnswer();
    AProject = *access.Project;
    return std::nullopt;
}

TRefusal OpenProject(const TApiRequest &ARequest, int AProjectId, TProject &AProject)
{
    const TPathAccess *known = KnownPathAccess(ARequest, {AProjectId, 0, 0});
    const std::optional<TProject> project =
        known ? known->Project : LoadVisible(ARequest.Db, ARequest.User.Id, AProjectId, false);
    if (!IsVisible(project))
        return NotFoundAnswer();
    AProject = *project;
    return std::nullopt;
}

TRefusal RequireMember(const TProject &AProject)
{
    return AProject.IsMember ? TRefusal{} : ForbiddenAnswer();
}

TRefusal RequireEditor(const TProject &AProject)
{
    return AProject.IsMember && CanEditRole(AProject.Role) ? TRefusal{} : ForbiddenAnswer();
}

TRefusal RequireOwner(const TProject &AProject)
{
    return AProject.IsMember && ParseProjectRole(AProject.Role) == prOwner ? TRefusal{} : ForbiddenAnswer();
}

int ProjectOfTargetObject(const QSqlDatabase &AConnection, int ATargetObjectId)
{
    return SingleInteger(AConnection, u"SELECT project_id FROM target_objects WHERE id = :id"_s,
                         ATargetObjectId);
}

int ProjectOfMeasure(const QSqlDatabase &AConnection, int AMeasureId)
{
    return SingleInteger(AConnection, u"SELECT project_id FROM measures WHERE id = :id"_s, AMeasureId);
}

TRefusal RequireBaustein(const QSqlDatabase &AConnection, int ABausteinId)
{
    return SingleInteger(AConnection, u"SELECT id FROM bausteine WHERE id = :id"_s, ABausteinId) > 0
               ? TRefusal{}
               : NotFoundAnswer();
}

int BausteinOfRequirement(const QSqlDatabase &AConnection, int ARequirementId)
{
    return SingleInteger(AConnection, u"SELECT baustein_id FROM requirements WHERE id = :id"_s,
                         ARequirementId);
}
