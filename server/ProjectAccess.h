#pragma once

// Who may see and change what in a project. A project is visible to its members and,
// when public, to every signed-in user as a reader ("viewer", not a member). A private
// project does not exist for anybody else: every path into it, also one that names
// only a target object or a measure, answers 404, so nothing about it leaks.
//
// The checks return a refusal to send, or nothing when the request may go on.

#include "ApiAnswer.h"
#include "IsmsDomain.h"

#include <QSqlDatabase>

struct TApiRequest;

// The ids a nested path names; 0 for those it does not name.
struct TPathIds
{
    int ProjectId = 0;
    int TargetObjectId = 0;
    int RequirementId = 0;
};

// What the store holds about the project, target object and requirement of a path, as far as
// access checks need it.
struct TPathAccess
{
    TPathIds Ids;
    // Unset when there is no such project, visible or not.
    std::optional<TProject> Project;
    // 0 when there is no such target object.
    int TargetProjectId = 0;
    bool RequirementExists = false;
    // Read with the token only: the stored assessment of the requirement on the target object
    // (unset when there is none), which is what a path naming both reads.
    std::optional<TRequirementAssessment> Assessment;
};

// The user of a bearer token and, in the same statement (one round trip instead of two), the access
// to the path's project; the router reads it so for a reading request, and its guard then checks
// the path with OpenProject or OpenProjectPath without asking the store again. Id 0 for an unknown
// or expired token.
TServerUser SignedInUserWithPathAccess(const QSqlDatabase &AConnection, const QString &AToken,
                                       const TPathIds &AIds, TPathAccess &AAccess);

// Role and IsMember are those of AUserId; Role is "viewer" for a public project's non-member.
std::optional<TProject> LoadVisibleProject(const QSqlDatabase &AConnection, int AUserId, int AProjectId);
// Most recently changed first.
QVector<TProject> LoadVisibleProjects(const QSqlDatabase &AConnection, int AUserId);

// The access read with the token, when it covers these ids (0: not needed); null otherwise.
const TPathAccess *KnownPathAccess(const TApiRequest &ARequest, const TPathIds &AIds);

// The project without its time stamps, which access checks do not need.
[[nodiscard]] TRefusal OpenProject(const TApiRequest &ARequest, int AProjectId, TProject &AProject);
// OpenProject for a nested path, checked in the same statement (one round trip to a
// database server instead of three): the target object must belong to the project and,
// when ARequirementId is not 0, the requirement must exist; 404 otherwise.
[[nodiscard]] TRefusal OpenProjectPath(const TApiRequest &ARequest, int AProjectId, int ATargetObjectId,
                                       int ARequirementId, TProject &AProject);
[[nodiscard]] TRefusal RequireMember(const TProject &AProject);
[[nodiscard]] TRefusal RequireEditor(const TProject &AProject);
[[nodiscard]] TRefusal RequireOwner(const TProject &AProject);

// The project of a stored target object or measure; 0 when there is none.
int ProjectOfTargetObject(const QSqlDatabase &AConnection, int ATargetObjectId);
int ProjectOfMeasure(const QSqlDatabase &AConnection, int AMeasureId);
// 404 unless the Baustein or requirement is in the catalog.
[[nodiscard]] TRefusal RequireBaustein(const QSqlDatabase &AConnection, int ABausteinId);
// The Baustein of a requirement, 0 when the requirement does not exist.
int BausteinOfRequirement(const QSqlDatabase &AConnection, int ARequirementId);
