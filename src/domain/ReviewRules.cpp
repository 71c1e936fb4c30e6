#include "ReviewRules.h"

#include "DomainTexts.h"

namespace {

constexpr QLatin1String RoleOwner("owner");
constexpr QLatin1String RoleEditor("editor");
constexpr QLatin1String RoleReviewer("reviewer");
constexpr QLatin1String RoleViewer("viewer");

constexpr QLatin1String VisibilityPublic("public");
constexpr QLatin1String VisibilityPrivate("private");

constexpr QLatin1String StateInProgress("in_progress");
constexpr QLatin1String StateSubmitted("submitted");
constexpr QLatin1String StateReturned("returned");
constexpr QLatin1String StateAccepted("accepted");

constexpr QLatin1String ActionSubmit("submit");
constexpr QLatin1String ActionReturn("return");
constexpr QLatin1String ActionAccept("accept");

bool IsWorkState(const QString &AState)
{
    return AState == StateInProgress || AState == StateReturned;
}

bool IsLockedState(const QString &AState)
{
    return AState == StateSubmitted || AState == StateAccepted;
}

// A "returned" Baustein with a list sends back only those requirements; the rest
// of it, including its Baustein-level data, stays locked.
bool IsPartialReturn(const QString &AState, const QVector<int> &AReturnedIds)
{
    return AState == StateReturned && !AReturnedIds.isEmpty();
}

// Common preconditions of every review action on a Baustein of this target object.
bool CanActOnReview(bool AWorkflow, bool AInherited)
{
    return AWorkflow && !AInherited;
}

} // namespace

QString RoleToText(const QString &ARole)
{
    if (ARole == RoleOwner)
        return QStringLiteral("Besitzer");
    if (ARole == RoleEditor)
        return QStringLiteral("Bearbeiter");
    if (ARole == RoleReviewer)
        return QStringLiteral("Prüfer");
    if (ARole == RoleViewer)
        return QStringLiteral("Leser");
    return ARole;
}

QStringList ProjectRoles()
{
    return {RoleOwner, RoleReviewer, RoleEditor, RoleViewer};
}

QString NormalizeVisibility(const QString &AVisibility)
{
    return SameTextAscii(TrimControl(AVisibility), VisibilityPublic) ? QString(VisibilityPublic)
                                                                     : QString(VisibilityPrivate);
}

bool IsPublicProject(const TProject &AProject)
{
    return NormalizeVisibility(AProject.Visibility) == VisibilityPublic;
}

QString VisibilityToText(const QString &AVisibility)
{
    return NormalizeVisibility(AVisibility) == VisibilityPublic ? QStringLiteral("Öffentlich")
                                                                : QStringLiteral("Privat");
}

QString NormalizeReviewState(const QString &AState)
{
    const QString State = TrimControl(AState);
    if (State == StateSubmitted || State == StateReturned || State == StateAccepted)
        return State;
    return StateInProgress;
}

QString ReviewStateToText(const QString &AState)
{
    const QString State = NormalizeReviewState(AState);
    if (State == StateSubmitted)
        return QStringLiteral("Zur Prüfung");
    if (State == StateReturned)
        return QStringLiteral("Zurückgegeben");
    if (State == StateAccepted)
        return QStringLiteral("Abgenommen");
    return QStringLiteral("In Bearbeitung");
}

TBausteinReview DefaultBausteinReview(int AProjectId, int ATargetObjectId, int ABausteinId)
{
    TBausteinReview Review;
    Review.ProjectId = AProjectId;
    Review.TargetObjectId = ATargetObjectId;
    Review.BausteinId = ABausteinId;
    Review.State = StateInProgress;
    return Review;
}

QString ReviewActionToText(const QString &AAction)
{
    if (AAction == ActionSubmit)
        return QStringLiteral("Eingereicht");
    if (AAction == ActionReturn)
        return QStringLiteral("Zurückgegeben");
    if (AAction == ActionAccept)
        return QStringLiteral("Abgenommen");
    return AAction;
}

QString NotificationKindToText(const QString &AKind)
{
    if (AKind == QLatin1String("review_submitted"))
        return QStringLiteral("Zur Prüfung");
    if (AKind == QLatin1String("review_returned"))
        return QStringLiteral("Zurückgegeben");
    if (AKind == QLatin1String("review_accepted"))
        return QStringLiteral("Abgenommen");
    return AKind;
}

bool CanEditRole(const QString &ARole)
{
    return ARole == RoleOwner || ARole == RoleEditor;
}

bool CanReviewRole(const QString &ARole)
{
    return ARole == RoleOwner || ARole == RoleReviewer;
}

bool CanToggleModelLock(const QString &ARole, bool AIsServerMode)
{
    return !AIsServerMode || ARole == RoleOwner;
}

bool CanChangeTargetModel(bool AModelLocked, const QString &ARole, bool AIsServerMode)
{
    if (AIsServerMode && !CanEditRole(ARole))
        return false;
    if (AModelLocked)
        return CanToggleModelLock(ARole, AIsServerMode);
    return true;
}

bool IsAssignedReviewerOrOwner(int AAssignedReviewerId, int ACurrentUserId, const QString &ARole)
{
    return AAssignedReviewerId <= 0 || ARole == RoleOwner || AAssignedReviewerId == ACurrentUserId;
}

bool IsReviewStateEditable(bool AWorkflow, const QString &AState)
{
    return !AWorkflow || !IsLockedState(AState);
}

bool CanEditBausteinInReview(bool AWorkflow, const QString &AState, const QVector<int> &AReturnedIds)
{
    return IsReviewStateEditable(AWorkflow, AState) && !(AWorkflow && IsPartialReturn(AState, AReturnedIds));
}

bool ContainsRequirementId(const QVector<int> &AReturnedIds, int ARequirementId)
{
    return ARequirementId > 0 && AReturnedIds.contains(ARequirementId);
}

bool CanEditRequirementInReview(bool AWorkflow, const QString &AState, const QVector<int> &AReturnedIds,
                                int ARequirementId)
{
    if (!AWorkflow)
        return true;
    if (IsLockedState(AState))
        return false;
    if (IsPartialReturn(AState, AReturnedIds))
        return ContainsRequirementId(AReturnedIds, ARequirementId);
    return true;
}

bool CanSubmitReview(bool AWorkflow, bool AInherited, const QString &AState, const QString &ARole)
{
    return CanActOnReview(AWorkflow, AInherited) && CanEditRole(ARole) && IsWorkState(AState);
}

bool CanReturnReview(bool AWorkflow, bool AInherited, const QString &AState, const QString &ARole,
                     int AAssignedReviewerId, int ACurrentUserId)
{
    return CanActOnReview(AWorkflow, AInherited) && CanReviewRole(ARole) && IsLockedState(AState) &&
           IsAssignedReviewerOrOwner(AAssignedReviewerId, ACurrentUserId, ARole);
}

bool CanAcceptReview(bool AWorkflow, bool AInherited, const QString &AState, const QString &ARole,
                     int AAssignedReviewerId, int ACurrentUserId)
{
    return CanActOnReview(AWorkflow, AInherited) && CanReviewRole(ARole) && AState == StateSubmitted &&
           IsAssignedReviewerOrOwner(AAssignedReviewerId, ACurrentUserId, ARole);
}

QString ModelLockedMessage()
{
    return QStringLiteral("Das Modell dieses Zielobjekts ist festgezogen. Nur der Besitzer kann Struktur und "
                          "Bausteinauswahl ändern.");
}

QString ReviewLockMessage(const QString &AState)
{
    const QString State = NormalizeReviewState(AState);
    if (State == StateAccepted)
        return QStringLiteral("Dieser Baustein ist abgenommen und kann nicht geändert werden.");
    if (State == StateSubmitted)
        return QStringLiteral("Dieser Baustein ist zur Prüfung eingereicht und kann nicht geändert werden.");
    if (State == StateReturned)
        return QStringLiteral("Nur die zurückgegebenen Anforderungen können bearbeitet werden.");
    return QStringLiteral("Dieser Baustein ist zur Prüfung oder abgenommen und kann nicht geändert werden.");
}

QString ReviewActionMessage(const QString &AAction)
{
    if (AAction == ActionSubmit)
        return QStringLiteral("Baustein zur Prüfung eingereicht.");
    if (AAction == ActionReturn)
        return QStringLiteral("Baustein zurückgegeben.");
    if (AAction == ActionAccept)
        return QStringLiteral("Baustein abgenommen.");
    return QStringLiteral("Laufzettel gespeichert.");
}

QString ReviewErrorMessage(const QString &ACode)
{
    if (ACode == QLatin1String("review_locked"))
        return ReviewLockMessage(QString());
    if (ACode == QLatin1String("review_note_required"))
        return QStringLiteral("Bitte eine Begründung für die Rückgabe eintragen.");
    if (ACode == QLatin1String("invalid_returned_requirements"))
        return QStringLiteral("Bitte nur Anforderungen dieses Bausteins zurückgeben.");
    if (ACode == QLatin1String("invalid_review_transition"))
        return QStringLiteral("Diese Aktion ist im aktuellen Laufzettel-Zustand nicht möglich.");
    if (ACode == QLatin1String("workflow_disabled"))
        return QStringLiteral("Der Prüfkreislauf ist für dieses Projekt ausgeschaltet.");
    if (ACode == QLatin1String("baustein_not_applicable"))
        return QStringLiteral("Nur eigene, anwendbare Bausteine können eingereicht werden.");
    if (ACode == QLatin1String("forbidden"))
        return QStringLiteral("Dafür fehlt die Berechtigung.");
    if (ACode == QLatin1String("invalid_reviewer"))
        return QStringLiteral("Bitte einen Prüfer oder Besitzer des Projekts zuweisen.");
    return QStringLiteral("Laufzettel konnte nicht gespeichert werden.");
}

TAssessmentSaveResult MakeAssessmentSaveResult(TAssessmentSaveStatus AStatus,
                                               const TRequirementAssessment &AAssessment)
{
    return {AStatus, AStatus == assOk ? AAssessment : TRequirementAssessment{}};
}

TMeasureSaveResult MakeMeasureSaveResult(TMeasureSaveStatus AStatus, const TMeasure &AMeasure)
{
    return {AStatus, AStatus == mssOk ? AMeasure : TMeasure{}};
}

TReviewSaveResult MakeReviewSaveResult(TReviewSaveStatus AStatus, const TBausteinReview &AReview)
{
    return {AStatus, AStatus == rssOk ? AReview : TBausteinReview{}};
}
