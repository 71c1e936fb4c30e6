#include "HttpTeamService.h"

#include "HttpJson.h"
#include "RemoteCall.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString MembersPath(int AProjectId)
{
    return u"/api/v1/projects/%1/members"_s.arg(AProjectId);
}

QString MemberPath(int AProjectId, int AUserId)
{
    return MembersPath(AProjectId) + u"/%1"_s.arg(AUserId);
}

} // namespace

THttpTeamService::THttpTeamService(TApiClient *AClient) : FClient(AClient) {}

bool THttpTeamService::FetchCurrentUser(TServerUser &AUser)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Get(*FClient, u"/api/v1/auth/me"_s);
    const std::optional<QJsonObject> user = call.ObjectOn(200);
    if (!user) {
        FLastError = call.ServerErrorText();
        AUser = {};
        return false;
    }
    AUser = ServerUserFromJson(*user);
    return true;
}

QVector<TServerUser> THttpTeamService::ListUsers()
{
    FLastError.clear();
    const std::optional<QJsonArray> users = FetchServiceArray(*FClient, u"/api/v1/admin/users"_s, FLastError);
    return users ? ServerUsersFromJson(*users) : QVector<TServerUser>();
}

QVector<TProjectMember> THttpTeamService::ListMembers(int AProjectId)
{
    FLastError.clear();
    const std::optional<QJsonArray> members =
        FetchServiceArray(*FClient, MembersPath(AProjectId), FLastError);
    return members ? ProjectMembersFromJson(*members) : QVector<TProjectMember>();
}

// A person of the organisation's directory who never signed in has no user record yet: the
// server is asked to take them over from the directory, and the member is added then.
TProjectMember THttpTeamService::AddMember(int AProjectId, const QString &AEmail, const QString &ARole)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddText(u"email", AEmail.trimmed()).AddText(u"role", ARole);
    TRemoteCall call = TRemoteCall::Post(*FClient, MembersPath(AProjectId), body);
    if (call.HasStatus(404) && call.ServerErrorText() == u"user_not_found"_s &&
        ProvideDirectoryUser(AEmail.trimmed()))
        call = TRemoteCall::Post(*FClient, MembersPath(AProjectId), body);
    if (const std::optional<QJsonObject> member = call.ObjectOn(201))
        return ProjectMemberFromJson(*member);
    FLastError = call.ServerErrorText();
    return {};
}

// False also where the server has no directory: the caller keeps its own failure then.
bool THttpTeamService::ProvideDirectoryUser(const QString &AEmail)
{
    TJsonObjectWriter body;
    body.AddText(u"email", AEmail);
    const TRemoteCall call = TRemoteCall::Post(*FClient, u"/api/v1/directory/users"_s, body);
    return call.HasStatus(200) || call.HasStatus(201);
}

TProjectMember THttpTeamService::UpdateMemberRole(int AProjectId, int AUserId, const QString &ARole)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddText(u"role", ARole);
    const TRemoteCall call = TRemoteCall::Patch(*FClient, MemberPath(AProjectId, AUserId), body);
    if (const std::optional<QJsonObject> member = call.ObjectOn(200))
        return ProjectMemberFromJson(*member);
    FLastError = call.ServerErrorText();
    return {};
}

bool THttpTeamService::RemoveMember(int AProjectId, int AUserId)
{
    FLastError.clear();
    const TRemoteCall call = TRemoteCall::Delete(*FClient, MemberPath(AProjectId, AUserId));
    if (call.HasStatus(204))
        return true;
    FLastError = call.FailureText();
    return false;
}

TServerUser THttpTeamService::CreateUser(const QString &AEmail, const QString &ADisplayName,
                                         const QString &APassword, bool AIsAdmin)
{
    FLastError.clear();
    TJsonObjectWriter body;
    body.AddText(u"email", AEmail.trimmed())
        .AddText(u"displayName", ADisplayName.trimmed())
        .AddText(u"password", APassword)
        .AddBoolean(u"isAdmin", AIsAdmin);
    const TRemoteCall call = TRemoteCall::Post(*FClient, u"/api/v1/admin/users"_s, body);
    if (const std::optional<QJsonObject> user = call.ObjectOn(201))
        return ServerUserFromJson(*user);
    FLastError = call.ServerErrorText();
    return {};
}

QString THttpTeamService::GetLastError() const
{
    return FLastError;
}
