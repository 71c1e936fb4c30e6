// The routing slip of the active Baustein in server mode with the review workflow on:
// the panel above the requirements, its actions and reviewer assignment, the history
// and the user's notifications, and the jump to a target and Baustein they name.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "ModalSeam.h"
#include "NotificationServiceBase.h"
#include "RequirementPanel.h"
#include "ReviewPanel.h"
#include "f_notifications.h"
#include "f_reviewhistory.h"
#include "f_reviewreturn.h"

using namespace Qt::Literals::StringLiterals;

// Each panel signal runs its handler inside RunCommand. Submit and accept share one loop that
// binds each signal to its action text, which is sent to ApplyReviewAction with no reason and no
// requirement ids.
void TMainForm::ConnectReviewPanel()
{
    TReviewPanel *panel = FRequirementPanel->FReviewPanel;
    connect(panel, &TReviewPanel::ReviewerChosen, this,
            [this](int AUserId) { RunCommand([this, AUserId] { cboReviewerChange(AUserId); }); });
    for (const auto &[signal, action] : {std::pair{&TReviewPanel::SubmitRequested, u"submit"_s},
                                         std::pair{&TReviewPanel::AcceptRequested, u"accept"_s}}) {
        connect(panel, signal, this, [this, action = action] {
            RunCommand([this, action] { (void)ApplyReviewAction(action, QString(), {}); });
        });
    }
    connect(panel, &TReviewPanel::ReturnRequested, this,
            [this] { RunCommand([this] { btnReviewReturnClick(); }); });
    connect(panel, &TReviewPanel::HistoryRequested, this,
            [this] { RunCommand([this] { ShowReviewHistory(); }); });
    BindCommand(mnuNotifications, &TMainForm::ShowNotifications);
}

void TMainForm::UpdateReviewPanel()
{
    FRequirementPanel->FReviewPanel->ShowView(State().ReviewPanelView());
}

// The session's outcome decides. coNothing ends quietly. coRefused shows the error and redraws the
// panel so it shows the session's state again. Any other outcome redraws it and confirms in the
// status bar.
void TMainForm::cboReviewerChange(int AUserId)
{
    QString error;
    const TCommandOutcome outcome = FSession->AssignReviewer(AUserId, error);
    if (outcome == coNothing)
        return;
    if (outcome == coRefused) {
        TModalSeam::ShowWarning(this, error);
        UpdateReviewPanel();
        return;
    }
    UpdateReviewPanel();
    ShowTransientStatus(u"Prüfer zugewiesen"_s, 5000);
}

// Returns true only when the session applied the action; coNothing and coRefused both give false,
// the second after a warning. UpdateDetailEnabling also redraws the review panel, so the editing
// state and the panel follow the new state together.
bool TMainForm::ApplyReviewAction(const QString &AAction, const QString &AReason,
                                  const QVector<int> &ARequirementIds)
{
    QString error;
    const TCommandOutcome outcome = FSession->ApplyReviewAction(AAction, AReason, ARequirementIds, error);
    if (outcome == coNothing)
        return false;
    if (outcome == coRefused) {
        TModalSeam::ShowWarning(this, error);
        return false;
    }
    UpdateDetailEnabling();
    ShowTransientStatus(ReviewActionMessage(AAction), 5000);
    return true;
}

void TMainForm::btnReviewReturnClick()
{
    QString reason;
    QVector<int> requirementIds;
    // The dialog gets the current requirements and those already returned in the current review,
    // and fills the reason and the chosen ids. Only a confirmed dialog sends the return action.
    if (TReviewReturnForm::Execute(this, State().CurrentRequirements,
                                   State().CurrentReview().ReturnedRequirementIds, reason, requirementIds))
        (void)ApplyReviewAction(u"return"_s, reason, requirementIds);
}

void TMainForm::ShowReviewHistory()
{
    // History is loaded only under an active workflow, for a selected target and a Baustein with
    // an id above 0 that is not inherited.
    if (!State().IsWorkflowActive() || !State().HasTarget() || State().ActiveBausteinId <= 0 ||
        State().IsInheritedBaustein(State().ActiveBausteinId))
        return;
    TTargetObjectRepositoryBase *targets = State().Context->TargetObjectRepository();
    const QVector<TBausteinReviewEvent> events = targets->LoadReviewHistory(
        State().ActiveProject.Id, State().ActiveTarget.Id, State().ActiveBausteinId);
    // An empty list alone is not a failure; only when the repository has an error set does a
    // warning replace the dialog.
    if (events.isEmpty() && !targets->GetLastError().isEmpty()) {
        TModalSeam::ShowWarning(this, targets->GetLastError());
        return;
    }
    TReviewHistoryForm::Execute(this, events, State().CurrentRequirements);
}

void TMainForm::ShowNotifications()
{
    TNotificationServiceBase *service = State().Context->NotificationService();
    // Without a notification service the command does nothing.
    if (!service)
        return;
    const QVector<TNotification> notifications = service->List();
    if (notifications.isEmpty() && !service->GetLastError().isEmpty()) {
        TModalSeam::ShowWarning(this, service->GetLastError());
        return;
    }
    int selected = -1;
    switch (TNotificationsForm::Execute(this, notifications, selected)) {
    case ncOpen:
        // selected starts at -1 and is used only when the dialog left an index inside the list.
        if (selected >= 0 && selected < notifications.size())
            OpenNotification(notifications.at(selected));
        break;
    case ncMarkAllRead:
        if (!service->MarkAllRead())
            TModalSeam::ShowWarning(this, service->GetLastError());
        break;
    case ncClose: break;
    }
}

void TMainForm::OpenNotification(const TNotification &ANotification)
{
    (void)State().Context->NotificationService()->MarkRead(ANotification.Id);
    // The notification is marked read before the project check, so it counts as read even when
    // another project must be opened first.
    if (ANotification.ProjectId != State().ActiveProject.Id) {
        TModalSeam::ShowInformation(
            this, u"Bitte zuerst das Projekt \"%1\" öffnen."_s.arg(ANotification.ProjectName));
        return;
    }
    // Target, Baustein and title become a cockpit item, so notifications take the same navigation
    // path as the cockpit.
    TCockpitItem item;
    item.TargetObjectId = ANotification.TargetObjectId;
    item.BausteinDbId = ANotification.BausteinId;
    item.Title = ANotification.Title;
    NavigateToItem(item);
}

void TMainForm::NavigateToItem(const TCockpitItem &AItem)
{
    // Without a target object id above 0 there is nowhere to go.
    if (AItem.TargetObjectId <= 0)
        return;
    StoreTypedInput();
    // A Baustein filter is cleared first so the list is unfiltered when the Baustein is selected.
    if (!FBausteinPanel->SearchText().trimmed().isEmpty())
        FBausteinPanel->ClearSearch();
    FSession->RememberItem(AItem.TargetObjectId, AItem.BausteinDbId, AItem.RequirementDbId);
    SelectTarget(AItem.TargetObjectId, false);
    ShowRequirementStatus(AItem.AssessmentStatus);
    // Selecting the Baustein that is already active is replaced by reloading its requirements. An
    // id of 0 or below leaves the Baustein as it is.
    if (AItem.BausteinDbId > 0) {
        if (AItem.BausteinDbId == State().ActiveBausteinId)
            LoadRequirements(AItem.BausteinDbId);
        else
            SelectBaustein(AItem.BausteinDbId);
    }
    SelectRequirementById(AItem.RequirementDbId);
    ShowTransientStatus(u"Cockpit: "_s + AItem.RequirementExternalId + u" "_s + AItem.Title, 4000);
}
