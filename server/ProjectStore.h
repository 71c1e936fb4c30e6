#pragma once

// Projects and their members in the server's store; who may see a project is
// ProjectAccess's question. Roles are stored as the domain spells them and read
// through the domain's rules, whatever letter case a row holds. Queries that fail
// throw EDatabaseError; the router turns that into an answer.

#include "IsmsDomain.h"

#include <QSqlDatabase>

#include <optional>

class TProjectStore
{
  public:
    explicit TProjectStore(const QSqlDatabase &AConnection);

    // Stores name, description, catalog version and visibility of AProject, with the
    // review workflow off; ACreatorId becomes the owner in the same transaction. The new id.
    int CreateProject(const TProject &AProject, int ACreatorId);
    // Name, description, visibility and workflow; marks the project as changed.
    void UpdateProject(const TProject &AProject);
    // Removes everything of the project through the foreign keys.
    void DeleteProject(int AProjectId);
    // Marks the project as changed, so that the newest change lists it first.
    void TouchProject(int AProjectId);

    // By display name, then e-mail address.
    QVector<TProjectMember> LoadMembers(int AProjectId);
    std::optional<TProjectMember> FindMember(int AProjectId, int AUserId);
    void AddMember(int AProjectId, int AUserId, TProjectRole ARole);
    void ChangeMemberRole(int AProjectId, int AUserId, TProjectRole ARole);
    void RemoveMember(int AProjectId, int AUserId);
    int OwnerCount(int AProjectId);

  private:
    QSqlDatabase FConnection;
};
