#pragma once

// The signed-in user, the administrators' user directory and the members of a project
// with their roles: server-only functions without a local counterpart. Created for one
// dialog or one refresh over the shared client, which it does not own. Roles and error
// codes reach the caller as the server sends them (RoleToText gives the labels). Nothing
// throws; a failure gives the empty result and its reason in GetLastError, usually the
// server's "error" code (for example "forbidden"). Every call starts with a clear error
// text, so an empty list with a text is a failed call, and one without is an empty list.

#include "DomainTypes.h"

#include <QString>
#include <QVector>

class TApiClient;

class THttpTeamService
{
  public:
    explicit THttpTeamService(TApiClient *AClient);

    // On failure AUser is all zero.
    [[nodiscard]] bool FetchCurrentUser(TServerUser &AUser);
    // Administrators only.
    QVector<TServerUser> ListUsers();
    QVector<TProjectMember> ListMembers(int AProjectId);
    // AEmail is sent trimmed, ARole unchanged. A failure gives a member with UserId 0.
    [[nodiscard]] TProjectMember AddMember(int AProjectId, const QString &AEmail, const QString &ARole);
    [[nodiscard]] TProjectMember UpdateMemberRole(int AProjectId, int AUserId, const QString &ARole);
    [[nodiscard]] bool RemoveMember(int AProjectId, int AUserId);
    // E-mail and name are sent trimmed, the password exactly as typed. A failure gives Id 0.
    [[nodiscard]] TServerUser CreateUser(const QString &AEmail, const QString &ADisplayName,
                                         const QString &APassword, bool AIsAdmin);
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    QString GetLastError() const;

  private:
    TApiClient *FClient;
    QString FLastError;
};
