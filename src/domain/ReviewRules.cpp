#include "ReviewRules.h"

#include "DomainTexts.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace {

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

TProjectRole ParseProjectRole(const QString &ARole)
{
    const QString role = TrimControl(ARole);
    for (const TProjectRole known : {prOwner, prEditor, prReviewer, prViewer}) {
        if (SameTextAscii(role, ProjectRoleCode(known)))
            return known;
    }
    return prUnknown;
}

QString ProjectRoleCode(TProjectRole ARole)
{
    switch (ARole) {
    case prOwner: return u"owner"_s;
    case prEditor: return u"editor"_s;
    case prReviewer: return u"reviewer"_s;
    case prViewer: return u"viewer"_s;
    case prUnknown: break;
    }
    return {};
}

QString NormalizeProjectRole(const QString &ARole)
{
    const TProjectRole role = ParseProjectRole(ARole);
    return role == prUnknown ? ARole : ProjectRoleCode(role);
}

QString RoleToText(const QString &ARole)
{
    switch (ParseProjectRole(ARole)) {
    case prOwner: return u"Besitzer"_s;
    case prEditor: return u"Bearbeiter"_s;
    case prReviewer: return u"Prüfer"_s;
    case prViewer: return u"Leser"_s;
    case prUnknown: break;
    }
    return ARole;
}

QStringList ProjectRoles()
{
    return {ProjectRoleCode(prOwner), ProjectRoleCode(prReviewer), ProjectRoleCode(prEditor),
            ProjectRoleCode(prViewer)};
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
    return NormalizeVisibility(AVisibility) == VisibilityPublic ? u"Öffentlich"_s : u"Privat"_s;
}

QString NormalizeReviewState(const QString &AState)
{
    const QString state = TrimControl(AState);
    if (state == StateSubmitted || state == StateReturned || state == StateAccepted)
        return state;
    return StateInProgress;
}

QString ReviewStateToText(const QString &AState)
{
    const QString state = NormalizeReviewState(AState);
    if (state == StateSubmitted)
        return u"Zur Prüfung"_s;
    if (state == StateReturned)
        return u"Zurückgegeben"_s;
    if (state == StateAccepted)
        return u"Abgenommen"_s;
    return u"In Bearbeitung"_s;
}

TBausteinReview DefaultBausteinReview(int AProjectId, int ATargetObjectId, int ABausteinId)
{
    TBausteinReview review;
    review.ProjectId = AProjectId;
    review.TargetObjectId = ATargetObjectId;
    review.BausteinId = ABausteinId;
    review.State = StateInProgress;
    return review;
}

QString ReviewActionToText(const QString &AAction)
{
    if (AAction == ActionSubmit)
        return u"Eingereicht"_s;
    if (AAction == ActionReturn)
        return u"Zurückgegeben"_s;
    if (AAction == ActionAccept)
        return u"Abgenommen"_s;
    return AAction;
}

QString NotificationKindToText(const QString &AKind)
{
    if (AKind == u"review_submitted"_s)
        return u"Zur Prüfung"_s;
    if (AKind == u"review_returned"_s)
        return u"Zurückgegeben"_s;
    if (AKind == u"review_accepted"_s)
        return u"Abgenommen"_s;
    return AKind;
}

bool CanEditRole(const QString &ARole)
{
    const TProjectRole role = ParseProjectRole(ARole);
    return role == prOwner || role == prEditor;
}

bool CanReviewRole(const QString &ARole)
{
    const TProjectRole role = ParseProjectRole(ARole);
    return role == prOwner || role == prReviewer;
}

bool CanToggleModelLock(const QString &ARole, bool AIsServerMode)
{
    return !AIsServerMode || ParseProjectRole(ARole) == prOwner;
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
    return AAssignedReviewerId <= 0 || ParseProjectRole(ARole) == prOwner ||
           AAssignedReviewerId == ACurrentUserId;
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
    return u"Das Modell dieses Zielobjekts ist festgezogen. Nur der Besitzer kann Struktur und "
           "Bausteinauswahl ändern."_s;
}

QString ReviewLockMessage(const QString &AState)
{
    const QString state = NormalizeReviewState(AState);
    if (state == StateAccepted)
        return u"Dieser Baustein ist abgenommen und kann nicht geändert werden."_s;
    if (state == StateSubmitted)
        return u"Dieser Baustein ist zur Prüfung eingereicht und kann nicht geändert werden."_s;
    if (state == StateReturned)
        return u"Nur die zurückgegebenen Anforderungen können bearbeitet werden."_s;
    return u"Dieser Baustein ist zur Prüfung oder abgenommen und kann nicht geändert werden."_s;
}

QString ReviewActionMessage(const QString &AAction)
{
    if (AAction == ActionSubmit)
        return u"Baustein zur Prüfung eingereicht."_s;
    if (AAction == ActionReturn)
        return u"Baustein zurückgegeben."_s;
    if (AAction == ActionAccept)
        return u"Baustein abgenommen."_s;
    return u"Laufzettel gespeichert."_s;
}

QString ReviewErrorMessage(const QString &ACode)
{
    if (ACode == u"review_locked"_s)
        return ReviewLockMessage(QString());
    if (ACode == u"review_note_required"_s)
        return u"Bitte eine Begründung für die Rückgabe eintragen."_s;
    if (ACode == u"invalid_returned_requirements"_s)
        return u"Bitte nur Anforderungen dieses Bausteins zurückgeben."_s;
    if (ACode == u"invalid_review_transition"_s)
        return u"Diese Aktion ist im aktuellen Laufzettel-Zustand nicht möglich."_s;
    if (ACode == u"workflow_disabled"_s)
        return u"Der Prüfkreislauf ist für dieses Projekt ausgeschaltet."_s;
    if (ACode == u"baustein_not_applicable"_s)
        return u"Nur eigene, anwendbare Bausteine können eingereicht werden."_s;
    if (ACode == u"forbidden"_s)
        return u"Dafür fehlt die Berechtigung."_s;
    if (ACode == u"invalid_reviewer"_s)
        return u"Bitte einen Prüfer oder Besitzer des Projekts zuweisen."_s;
    return u"Laufzettel konnte nicht gespeichert werden."_s;
}

QString TeamErrorMessage(const QString &ACode)
{
    static const QHash<QString, QString> messages{
        {u"user_not_found"_s, u"Kein Benutzer mit dieser E-Mail-Adresse."_s},
        {u"already_member"_s, u"Der Benutzer ist bereits Mitglied."_s},
        {u"invalid_role"_s, u"Unbekannte Rolle."_s},
        {u"last_owner"_s,
         u"Der letzte Besitzer des Projekts kann weder entfernt noch herabgestuft werden."_s},
        {u"email_exists"_s, u"Diese E-Mail-Adresse ist bereits vergeben."_s},
        {u"duplicate_email"_s, u"Diese E-Mail-Adresse ist bereits vergeben."_s},
        {u"invalid_email"_s, u"Ungültige E-Mail-Adresse."_s},
        {u"password_too_short"_s, u"Das Passwort muss mindestens 8 Zeichen lang sein."_s},
        {u"forbidden"_s, u"Dafür fehlt die Berechtigung."_s},
        {u"not_found"_s, u"Nicht gefunden."_s}};
    return messages.value(ACode, ACode);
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
