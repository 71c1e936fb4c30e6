/*
 * Holds the SQL for project rows and membership rows on the one connection TProjectStore keeps;
 * each method prepares a statement with named parameters, binds them and runs it through
 * ExecPrepared. Member reads share MemberSelect, which joins users so that a member comes with
 * e-mail and display name. Roles pass through NormalizeProjectRole when read and ProjectRoleCode
 * when written. CreateProject opens its own transaction; the other writes run in whatever
 * transaction the caller holds, as ApplyReview does around TouchProject.
 */
#include "ProjectStore.h"

#include "ServerStore.h"
#include "SqlTransaction.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Ends in an open WHERE clause and a trailing space, so callers append either "AND ..." or "ORDER
// BY ..." directly.
const QString MemberSelect =
    u"SELECT u.id, u.email, u.display_name, m.role FROM project_members m JOIN users u ON "
    "u.id = m.user_id WHERE m.project_id = :pid "_s;

TProjectMember ReadMember(const QSqlQuery &AQuery)
{
    // Columns are read by name, so their order in MemberSelect does not matter; id is the user's
    // id.
    return {AQuery.value(u"id"_s).toInt(), AQuery.value(u"email"_s).toString(),
            AQuery.value(u"display_name"_s).toString(),
            NormalizeProjectRole(AQuery.value(u"role"_s).toString())};
}

} // namespace

TProjectStore::TProjectStore(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

int TProjectStore::CreateProject(const TProject &AProject, int ACreatorId)
{
    // The project row and its owner row are committed together; Commit is reached only after
    // AddMember.
    TSqlTransaction transaction(FConnection);
    // workflow_enabled is written as 0 whatever AProject holds, created_at and updated_at get the
    // same time, and RETURNING id yields the new id without a second query.
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"INSERT INTO projects (name, description, catalog_version, visibility, workflow_enabled, "
        "created_at, updated_at) VALUES (:name, :desc, :ver, :vis, 0, :now, :now) RETURNING id"_s);
    query.bindValue(u":name"_s, AProject.Name);
    query.bindValue(u":desc"_s, TextParam(AProject.Description));
    query.bindValue(u":ver"_s, AProject.CatalogVersion);
    query.bindValue(u":vis"_s, AProject.Visibility);
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    ExecPrepared(query);
    // 0 when the insert returned no row.
    const int projectId = query.next() ? query.value(0).toInt() : 0;
    // Ends the read on this statement before AddMember runs another statement on the same
    // connection.
    query.finish();
    AddMember(projectId, ACreatorId, prOwner);
    transaction.Commit();
    return projectId;
}

void TProjectStore::UpdateProject(const TProject &AProject)
{
    // catalog_version is not among the columns, so a project's catalog is not changed here.
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"UPDATE projects SET name = :name, description = :desc, visibility = :vis, workflow_enabled = "
        ":wf, updated_at = :now WHERE id = :id"_s);
    query.bindValue(u":name"_s, AProject.Name);
    query.bindValue(u":desc"_s, TextParam(AProject.Description));
    query.bindValue(u":vis"_s, AProject.Visibility);
    query.bindValue(u":wf"_s, FlagParam(AProject.WorkflowEnabled));
    query.bindValue(u":now"_s, TServerStore::NowIsoUtc());
    query.bindValue(u":id"_s, AProject.Id);
    ExecPrepared(query);
}

void TProjectStore::DeleteProject(int AProjectId)
{
    QSqlQuery query = PrepareStatement(FConnection, u"DELETE FROM projects WHERE id = :id"_s);
    query.bindValue(u":id"_s, AProjectId);
    ExecPrepared(query);
}

void TProjectStore::TouchProject(int AProjectId)
{
    TPreparedStatement statement(FConnection, u"UPDATE projects SET updated_at = :now WHERE id = :id"_s);
    statement.Query().bindValue(u":now"_s, TServerStore::NowIsoUtc());
    statement.Query().bindValue(u":id"_s, AProjectId);
    ExecPrepared(statement.Query());
}

QVector<TProjectMember> TProjectStore::LoadMembers(int AProjectId)
{
    QSqlQuery query = PrepareStatement(FConnection, MemberSelect + u"ORDER BY u.display_name, u.email"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    QVector<TProjectMember> members;
    while (query.next())
        members.append(ReadMember(query));
    return members;
}

std::optional<TProjectMember> TProjectStore::FindMember(int AProjectId, int AUserId)
{
    QSqlQuery query = PrepareStatement(FConnection, MemberSelect + u"AND m.user_id = :uid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(query);
    if (!query.next())
        return std::nullopt;
    return ReadMember(query);
}

void TProjectStore::AddMember(int AProjectId, int AUserId, TProjectRole ARole)
{
    // AddMemberRoute calls FindMember first and refuses an existing member before this runs.
    QSqlQuery query = PrepareStatement(
        FConnection, u"INSERT INTO project_members (project_id, user_id, role) VALUES (:pid, :uid, :role)"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":uid"_s, AUserId);
    query.bindValue(u":role"_s, ProjectRoleCode(ARole));
    ExecPrepared(query);
}

void TProjectStore::ChangeMemberRole(int AProjectId, int AUserId, TProjectRole ARole)
{
    QSqlQuery query = PrepareStatement(
        FConnection, u"UPDATE project_members SET role = :role WHERE project_id = :pid AND user_id = :uid"_s);
    query.bindValue(u":role"_s, ProjectRoleCode(ARole));
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(query);
}

void TProjectStore::RemoveMember(int AProjectId, int AUserId)
{
    QSqlQuery query = PrepareStatement(
        FConnection, u"DELETE FROM project_members WHERE project_id = :pid AND user_id = :uid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":uid"_s, AUserId);
    ExecPrepared(query);
}

// Counted by the domain's reading of the role, not by its spelling in the store.
int TProjectStore::OwnerCount(int AProjectId)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT role FROM project_members WHERE project_id = :pid"_s);
    query.bindValue(u":pid"_s, AProjectId);
    ExecPrepared(query);
    int owners = 0;
    // For example, rows owner, editor and owner give 2; the rows are read one by one so that each
    // passes through ParseProjectRole.
    while (query.next())
        owners += ParseProjectRole(query.value(0).toString()) == prOwner ? 1 : 0;
    return owners;
}
