#pragma once

// The server-only functions of a team: the signed-in user, the administrators' user
// directory and the members of a project with their roles. Only server mode has one (the
// application context offers none locally). Roles and error codes reach the caller as the
// server sends them (RoleToText gives the labels). Nothing throws; a failure gives the empty
// result and its reason in GetLastError. Every call starts with a clear error text, so an
// empty list with a text is a failed call, and one without is an empty list.

#include "IsmsDomain.h"

#include <QString>
#include <QVector>

class TTeamServiceBase
{
  public:
    virtual ~TTeamServiceBase() = default;

    // On failure AUser is all zero.
    [[nodiscard]] virtual bool FetchCurrentUser(TServerUser &AUser) = 0;
    // Administrators only.
    virtual QVector<TServerUser> ListUsers() = 0;
    virtual QVector<TProjectMember> ListMembers(int AProjectId) = 0;
    // AEmail is sent trimmed, ARole unchanged. A failure gives a member with UserId 0.
    [[nodiscard]] virtual TProjectMember AddMember(int AProjectId, const QString &AEmail,
                                                   const QString &ARole) = 0;
    [[nodiscard]] virtual TProjectMember UpdateMemberRole(int AProjectId, int AUserId,
                                                          const QString &ARole) = 0;
    [[nodiscard]] virtual bool RemoveMember(int AProjectId, int AUserId) = 0;
    // E-mail and name are sent trimmed, the password exactly as typed. A failure gives Id 0.
    [[nodiscard]] virtual TServerUser CreateUser(const QString &AEmail, const QString &ADisplayName,
                                                 const QString &APassword, bool AIsAdmin) = 0;
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    virtual QString GetLastError() const = 0;
};
