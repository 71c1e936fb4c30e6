#pragma once

// Project roles, visibility, the review workflow ("Laufzettel") and the model
// lock. Pure functions; codes are compared exactly and case-sensitively unless
// a function says otherwise. Role codes are the exception: every function here reads
// them through ParseProjectRole, ignoring case, so that a role stored in another letter
// case keeps its label and its rights on the client and on the server alike. The server
// enforces the same rules with these functions and is the authority; the client uses
// them to lock controls and to explain refusals.

#include "DomainTypes.h"

#include <QStringList>

// The role a code names, ignoring case and surrounding blanks; prUnknown for any other text.
TProjectRole ParseProjectRole(const QString &ARole);
// "owner", "editor", "reviewer" or "viewer"; empty for prUnknown.
QString ProjectRoleCode(TProjectRole ARole);
// The code of the role a text names; any other text comes back unchanged.
QString NormalizeProjectRole(const QString &ARole);
// The label of the role a text names; any other text comes back unchanged.
QString RoleToText(const QString &ARole);
QStringList ProjectRoles();
QString NormalizeVisibility(const QString &AVisibility);
bool IsPublicProject(const TProject &AProject);
QString VisibilityToText(const QString &AVisibility);
QString NormalizeReviewState(const QString &AState);
QString ReviewStateToText(const QString &AState);
TBausteinReview DefaultBausteinReview(int AProjectId, int ATargetObjectId, int ABausteinId);
QString ReviewActionToText(const QString &AAction);
QString NotificationKindToText(const QString &AKind);

bool CanEditRole(const QString &ARole);
bool CanReviewRole(const QString &ARole);
bool CanToggleModelLock(const QString &ARole, bool AIsServerMode);
bool CanChangeTargetModel(bool AModelLocked, const QString &ARole, bool AIsServerMode);
bool IsAssignedReviewerOrOwner(int AAssignedReviewerId, int ACurrentUserId, const QString &ARole);

bool IsReviewStateEditable(bool AWorkflow, const QString &AState);
bool CanEditBausteinInReview(bool AWorkflow, const QString &AState, const QVector<int> &AReturnedIds);
bool ContainsRequirementId(const QVector<int> &AReturnedIds, int ARequirementId);
bool CanEditRequirementInReview(bool AWorkflow, const QString &AState, const QVector<int> &AReturnedIds,
                                int ARequirementId);
bool CanSubmitReview(bool AWorkflow, bool AInherited, const QString &AState, const QString &ARole);
bool CanReturnReview(bool AWorkflow, bool AInherited, const QString &AState, const QString &ARole,
                     int AAssignedReviewerId, int ACurrentUserId);
bool CanAcceptReview(bool AWorkflow, bool AInherited, const QString &AState, const QString &ARole,
                     int AAssignedReviewerId, int ACurrentUserId);

QString ModelLockedMessage();
QString ReviewLockMessage(const QString &AState);
QString ReviewActionMessage(const QString &AAction);
QString ReviewErrorMessage(const QString &ACode);
// The German text of a member or user administration code of the server; any other
// text (already a message) comes back unchanged.
QString TeamErrorMessage(const QString &ACode);

// Result constructors: an ok result carries the record, any other status an all-zero record.
TAssessmentSaveResult MakeAssessmentSaveResult(TAssessmentSaveStatus AStatus,
                                               const TRequirementAssessment &AAssessment = {});
TMeasureSaveResult MakeMeasureSaveResult(TMeasureSaveStatus AStatus, const TMeasure &AMeasure = {});
TReviewSaveResult MakeReviewSaveResult(TReviewSaveStatus AStatus, const TBausteinReview &AReview = {});
