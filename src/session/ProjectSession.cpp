#include "ProjectSession.h"

#include "AppContext.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
// Short enough that a crash loses little, long enough that typing costs no save per key.
constexpr int noteSaveIntervalMs = 400;
} // namespace

TProjectSession::TProjectSession(QObject *AParent) : QObject(AParent), FNoteSaveTimer(new QTimer(this))
{
    FNoteSaveTimer->setObjectName(u"FNoteSaveTimer"_s);
    FNoteSaveTimer->setSingleShot(true);
    FNoteSaveTimer->setInterval(noteSaveIntervalMs);
    connect(FNoteSaveTimer, &QTimer::timeout, this, &TProjectSession::noteSaveDue);
}

void TProjectSession::Bind(TAppContext *AContext)
{
    FState.Context = AContext;
    FState.Remote = AContext && AContext->IsRemote();
}

int TProjectSession::OpenProject(const TProject &AProject, bool AResumeSelection)
{
    FState.OpenProject(AProject);
    FLastSelection = {};
    int lastTargetId = 0;
    if (AResumeSelection) {
        lastTargetId = FState.RestoreLastSelection();
    } else {
        FState.LastBausteinByTarget.clear();
        FState.LastRequirementByTarget.clear();
    }
    Q_EMIT activeTargetChanged();
    return lastTargetId;
}

void TProjectSession::CloseProject()
{
    FState.CloseProject();
    FLastSelection = {};
    Q_EMIT activeTargetChanged();
}

void TProjectSession::ReplaceProject(const TProject &AEdited)
{
    FState.ActiveProject = AEdited;
    ReloadReviews();
}

void TProjectSession::ReloadProject()
{
    FState.ReloadActiveProject();
}

void TProjectSession::LoadCatalog()
{
    TCatalogRepositoryBase *catalog = FState.Context->CatalogRepository();
    const QString version = FState.CatalogVersion();
    const TStandardType standard = CatalogVersionStandard(version);
    FState.CatalogBausteine = catalog->LoadBausteine(standard, version);
    FState.CatalogRequirements = catalog->LoadAllRequirements(standard, version);
    FState.LoadedCatalogVersion = version;
    FState.RefreshRecommendations();
    Q_EMIT catalogChanged();
}

void TProjectSession::LoadProjectAssignments()
{
    FState.LoadProjectAssignments();
}

void TProjectSession::ClearActiveTarget()
{
    FState.ClearActiveTarget();
    FLastSelection = {};
    Q_EMIT activeTargetChanged();
}

TTargetSelection TProjectSession::SelectTarget(const TTargetObjectList &AObjects, int ATargetId,
                                               bool AAllowSwitch)
{
    FState.ActiveTarget = TTargetObject();
    const TTargetObject target = FindTargetObject(AObjects, ATargetId);
    if (target.Id == 0)
        return {};
    LoadTarget(AObjects, target);
    const int assigned = FState.AssignedCount();
    if (AAllowSwitch && assigned == 0) {
        if (const int source = FState.FindAssignmentSource(AObjects, target); source > 0) {
            LoadTarget(AObjects, FindTargetObject(AObjects, source));
            return ActivateLoadedTarget(true);
        }
    }
    return ActivateLoadedTarget(false);
}

void TProjectSession::LoadTarget(const TTargetObjectList &AObjects, const TTargetObject &ATarget)
{
    FState.ActiveTarget = ATarget;
    FState.LoadAssignments(AObjects);
    FState.RefreshRecommendations();
}

// One announcement for the target that became active, none for one it handed over from.
TTargetSelection TProjectSession::ActivateLoadedTarget(bool ASwitchedToSource)
{
    FState.RestoreRememberedBaustein();
    FState.SaveSessionState();
    FLastSelection = {true, FState.ActiveTarget.Id, ASwitchedToSource, FState.AssignedCount()};
    Q_EMIT activeTargetChanged();
    return FLastSelection;
}

void TProjectSession::ChooseTarget(int ATargetId)
{
    FState.RememberActiveSelection();
    if (!FState.HasProject() || ATargetId <= 0)
        ClearActiveTarget();
    else
        (void)SelectTarget(FState.LoadTargets(), ATargetId, false);
}

void TProjectSession::UpdateActiveTarget(const TTargetObject &ATarget)
{
    if (ATarget.Id == FState.ActiveTarget.Id)
        FState.ActiveTarget = ATarget;
}

void TProjectSession::SelectBaustein(int ABausteinId)
{
    if (ABausteinId > 0 && !FState.IsAssignedBaustein(ABausteinId))
        return;
    SetActiveBaustein(ABausteinId);
}

void TProjectSession::ChooseBaustein(int ABausteinId)
{
    if (ABausteinId > 0 && !FState.ShowsTargetAssignments())
        return;
    if (ABausteinId > 0 && !FState.IsAssignedBaustein(ABausteinId)) {
        Q_EMIT unassignedBausteinChosen(FState.StatusOf(ABausteinId));
        return;
    }
    if (ABausteinId == FState.ActiveBausteinId) {
        if (ABausteinId > 0)
            Q_EMIT activeBausteinChanged();
        return;
    }
    SetActiveBaustein(ABausteinId);
}

void TProjectSession::SetActiveBaustein(int ABausteinId)
{
    FState.ActiveBausteinId = ABausteinId;
    FState.ActiveRequirementId = 0;
    if (ABausteinId > 0)
        FState.LastBausteinByTarget.insert(FState.ActiveTarget.Id, ABausteinId);
    Q_EMIT activeBausteinChanged();
}

bool TProjectSession::SetApplicability(int ABausteinId, TApplicabilityStatus AStatus, QString &AError)
{
    TTargetObjectRepositoryBase *targets = FState.Context->TargetObjectRepository();
    const int targetId = FState.ActiveTarget.Id;
    if (!targets->SaveApplicability({FState.ActiveProject.Id, targetId, ABausteinId, AStatus})) {
        AError = targets->GetLastError();
        return false;
    }
    FState.NoteStoredAssignment(targetId, ABausteinId, AStatus);
    FState.LoadAssignments();
    if (AStatus == apRequired || AStatus == apPossible) {
        FState.ActiveBausteinId = ABausteinId;
        FState.LastBausteinByTarget.insert(targetId, ABausteinId);
    }
    FState.RefreshRecommendations();
    // Only this target's requirements changed: its summary is counted anew, not the project's.
    (void)FState.RefreshTargetSummary(targetId);
    Q_EMIT progressChanged();
    Q_EMIT assignmentsChanged();
    return true;
}

int TProjectSession::StoreRecommendations(const QVector<TBausteinRecommendationSelection> &ASelections)
{
    TTargetObjectRepositoryBase *targets = FState.Context->TargetObjectRepository();
    const int targetId = FState.ActiveTarget.Id;
    int stored = 0;
    for (const TBausteinRecommendationSelection &selection : ASelections) {
        if (!targets->SaveApplicability(
                {FState.ActiveProject.Id, targetId, selection.BausteinDbId, selection.Status}))
            continue;
        FState.ApplicabilityMap.insert(selection.BausteinDbId, selection.Status);
        FState.NoteStoredAssignment(targetId, selection.BausteinDbId, selection.Status);
        ++stored;
    }
    FState.RefreshRecommendations();
    Q_EMIT assignmentsChanged();
    return stored;
}

void TProjectSession::RefreshRecommendations()
{
    FState.RefreshRecommendations();
}

std::optional<QVector<TRequirementGridRow>>
TProjectSession::LoadRequirementRows(int ABausteinId, const QSet<TAssessmentStatus> &AFilter, QString &AError)
{
    return FState.LoadRequirementRows(ABausteinId, AFilter, AError);
}

void TProjectSession::SelectRequirement(int ARequirementId)
{
    if (ARequirementId <= 0)
        return;
    if (FState.HasProject() && FState.HasTarget())
        FState.LastRequirementByTarget.insert(FState.ActiveTarget.Id, ARequirementId);
    SetActiveRequirement(ARequirementId);
}

void TProjectSession::SetActiveRequirement(int ARequirementId)
{
    FState.ActiveRequirementId = ARequirementId;
    Q_EMIT activeRequirementChanged();
}

void TProjectSession::ClearRequirements()
{
    FState.CurrentRequirements.clear();
    FState.CurrentMeasures.clear();
    SetActiveRequirement(0);
}

void TProjectSession::RememberItem(int ATargetId, int ABausteinId, int ARequirementId)
{
    FState.LastBausteinByTarget.insert(ATargetId, ABausteinId);
    FState.LastRequirementByTarget.insert(ATargetId, ARequirementId);
    FState.ActiveRequirementId = ARequirementId;
}

void TProjectSession::ShowAssessment(const TRequirementAssessment &AAssessment)
{
    FState.CurrentAssessmentVersion = AAssessment.Version;
}

TAssessmentSaveOutcome TProjectSession::SaveAssessment(const TRequirementAssessment &ATyped,
                                                       const TRequirementAssessment &AShown)
{
    TAssessmentSaveOutcome outcome;
    outcome.Before = AShown;
    if (!FState.HasProject() || !FState.HasTarget() || !FState.CanEditProject() ||
        FState.IsRequirementLocked() || FState.ActiveRequirementId <= 0)
        return outcome;
    TRequirementAssessment assessment = ATyped;
    assessment.ProjectId = FState.ActiveProject.Id;
    assessment.TargetObjectId = FState.ActiveTarget.Id;
    assessment.RequirementDbId = FState.ActiveRequirementId;
    assessment.Version = FState.CurrentAssessmentVersion;
    TProjectRepositoryBase *projects = FState.Context->ProjectRepository();
    const TAssessmentSaveResult result = projects->SaveAssessment(assessment);
    switch (result.Status) {
    case assOk:
        outcome.Kind = askSaved;
        outcome.Stored = result.Assessment;
        FState.CurrentAssessmentVersion = result.Assessment.Version;
        if (FState.LastConflictNotifiedRequirementId == result.Assessment.RequirementDbId)
            FState.LastConflictNotifiedRequirementId = 0;
        FState.ApplyAssessmentChange(AShown, result.Assessment);
        Q_EMIT progressChanged();
        return outcome;
    case assVersionConflict: return ConflictOutcome(result.Assessment, AShown);
    case assReviewLocked:
        outcome.Kind = askReviewLocked;
        outcome.Error = projects->GetLastError();
        ReloadReviews();
        return outcome;
    default:
        outcome.Kind = askFailed;
        outcome.Error = projects->GetLastError();
        return outcome;
    }
}

TAssessmentSaveOutcome TProjectSession::ConflictOutcome(const TRequirementAssessment &AStored,
                                                        const TRequirementAssessment &AShown)
{
    TAssessmentSaveOutcome outcome;
    outcome.Kind = askConflict;
    outcome.Before = AShown;
    const int requirementId = FState.ActiveRequirementId;
    outcome.Stored = AStored;
    outcome.Stored.MeasureCount = FState.MeasureCounts.value(requirementId);
    outcome.ConflictOnActive = AStored.TargetObjectId == FState.ActiveTarget.Id;
    if (outcome.ConflictOnActive) {
        FState.ApplyAssessmentChange(AShown, outcome.Stored);
        Q_EMIT progressChanged();
    }
    outcome.AnnounceConflict = requirementId != FState.LastConflictNotifiedRequirementId;
    FState.LastConflictNotifiedRequirementId = requirementId;
    return outcome;
}

void TProjectSession::ForgetConflictAnnouncement()
{
    FState.LastConflictNotifiedRequirementId = 0;
}

TCommandOutcome TProjectSession::SaveDeviation(const QString &AText, QString &AError)
{
    CancelNoteSave();
    AError = FState.DeviationTextRefusal();
    if (!AError.isEmpty())
        return coNothing;
    TTargetObjectRepositoryBase *targets = FState.Context->TargetObjectRepository();
    if (targets->SaveDeviation(FState.ActiveProject.Id, FState.ActiveTarget.Id, FState.ActiveBausteinId,
                               AText))
        return coDone;
    AError = targets->GetLastError();
    return coRefused;
}

void TProjectSession::NoteEdited()
{
    if (!FNoteSaveTimer->isActive())
        FNoteSaveTimer->start();
}

void TProjectSession::CancelNoteSave()
{
    FNoteSaveTimer->stop();
}

void TProjectSession::KeepInput(const TKeptInput &AInput, const QString &AShortReason, const QString &AReason)
{
    FKeptInput = AInput;
    const TRequirement *requirement = FState.FindCurrentRequirement(AInput.Input.RequirementDbId);
    const QString place =
        AInput.IsDeviation
            ? u"zum Abweichungstext von %1"_s.arg(FState.FindCatalogBaustein(AInput.BausteinId).ExternalId)
        : requirement ? u"zu %1"_s.arg(requirement->ExternalId)
                      : u"zur Anforderung #%1"_s.arg(AInput.Input.RequirementDbId);
    Q_EMIT inputKept(u"%1 – Ihre Eingabe %2 ist aufbewahrt."_s.arg(AShortReason, place), AReason);
}

void TProjectSession::ForgetKeptInput()
{
    FKeptInput.reset();
    Q_EMIT keptInputForgotten();
}

void TProjectSession::LoadMeasures()
{
    FState.CurrentMeasures.clear();
    if (FState.HasProject() && FState.HasTarget() && FState.ActiveRequirementId > 0)
        FState.CurrentMeasures = FState.Context->MeasureRepository()->LoadMeasures(
            FState.ActiveProject.Id, FState.AssignmentSourceTarget(FState.ActiveBausteinId),
            FState.ActiveRequirementId);
}

void TProjectSession::ApplyMeasureCountChange(int ADelta)
{
    FState.ApplyMeasureCountChange(FState.ActiveRequirementId, ADelta);
    Q_EMIT progressChanged();
}

void TProjectSession::ReloadReviews()
{
    FState.LoadReviews();
    Q_EMIT reviewChanged();
}

bool TProjectSession::OffersReview() const
{
    return FState.IsWorkflowActive() && FState.HasTarget() && FState.ActiveBausteinId > 0;
}

TCommandOutcome TProjectSession::AdoptReview(const TReviewSaveResult &AResult, QString &AError)
{
    if (AResult.Status != rssOk) {
        AError = FState.Context->TargetObjectRepository()->GetLastError();
        return coRefused;
    }
    FState.Reviews.insert(FState.ActiveBausteinId, AResult.Review);
    Q_EMIT reviewChanged();
    return coDone;
}

TCommandOutcome TProjectSession::AssignReviewer(int AUserId, QString &AError)
{
    if (!OffersReview())
        return coNothing;
    return AdoptReview(FState.Context->TargetObjectRepository()->AssignReviewer(
                           FState.ActiveProject.Id, FState.ActiveTarget.Id, FState.ActiveBausteinId, AUserId),
                       AError);
}

TCommandOutcome TProjectSession::ApplyReviewAction(const QString &AAction, const QString &AReason,
                                                   const QVector<int> &ARequirementIds, QString &AError)
{
    if (!OffersReview())
        return coNothing;
    return AdoptReview(FState.Context->TargetObjectRepository()->ApplyReview(
                           FState.ActiveProject.Id, FState.ActiveTarget.Id, FState.ActiveBausteinId, AAction,
                           AReason, ARequirementIds),
                       AError);
}

TCommandOutcome TProjectSession::LoadReviewHistory(QVector<TBausteinReviewEvent> &AEvents,
                                                   QString &AError) const
{
    if (!OffersReview() || FState.IsInheritedBaustein(FState.ActiveBausteinId))
        return coNothing;
    TTargetObjectRepositoryBase *targets = FState.Context->TargetObjectRepository();
    AEvents =
        targets->LoadReviewHistory(FState.ActiveProject.Id, FState.ActiveTarget.Id, FState.ActiveBausteinId);
    if (AEvents.isEmpty() && !targets->GetLastError().isEmpty()) {
        AError = targets->GetLastError();
        return coRefused;
    }
    return coDone;
}

bool TProjectSession::RefreshProgress()
{
    bool ok = true;
    if (FState.HasProject())
        ok = FState.RefreshSummaries();
    else
        FState.SummariesByTarget.clear();
    Q_EMIT progressChanged();
    return ok;
}

void TProjectSession::RememberActiveSelection()
{
    FState.RememberActiveSelection();
}

void TProjectSession::SaveSelection()
{
    FState.SaveSessionState();
}
