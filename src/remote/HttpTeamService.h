#pragma once

// The team functions over the REST interface, on the shared client, which it does not own.

#include "TeamServiceBase.h"

class TApiClient;

class THttpTeamService : public TTeamServiceBase
{
  public:
    explicit THttpTeamService(TApiClient *AClient);

    [[nodiscard]] bool FetchCurrentUser(TServerUser &AUser) override;
    QVector<TServerUser> ListUsers() override;
    QVector<TProjectMember> ListMembers(int AProjectId) override;
    [[nodiscard]] TProjectMember AddMember(int AProjectId, const QString &AEmail,
                                           const QString &ARole) override;
    [[nodiscard]] TProjectMember UpdateMemberRole(int AProjectId, int AUserId, const QString &ARole) override;
    [[nodiscard]] bool RemoveMember(int AProjectId, int AUserId) override;
    [[nodiscard]] TServerUser CreateUser(const QString &AEmail, const QString &ADisplayName,
                                         const QString &APassword, bool AIsAdmin) override;
    QString GetLastError() const override;

  private:
    bool ProvideDirectoryUser(const QString &AEmail);

    TApiClient *FClient;
    QString FLastError;
};
