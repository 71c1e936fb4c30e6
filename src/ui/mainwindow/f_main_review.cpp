// The user's notifications in server mode, and the jump to the target, Baustein and
// requirement that a notification or a cockpit entry names.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "ModalSeam.h"
#include "NotificationServiceBase.h"
#include "RequirementPanel.h"
#include "f_notifications.h"

using namespace Qt::Literals::StringLiterals;

void TMainForm::ConnectNotifications()
{
    // Binds the menu entry so that choosing it runs ShowNotifications.
    BindCommand(mnuNotifications, &TMainForm::ShowNotifications);
}

void TMainForm::ShowNotifications()
{
    // Without a notification service there is nothing to show.
    TNotificationServiceBase *service = State().Context->NotificationService();
    if (!service)
        return;
    const QVector<TNotification> notifications = service->List();
    // An empty list together with a last error is taken as a failed fetch. An empty list with no
    // error still opens the dialog.
    if (notifications.isEmpty() && !service->GetLastError().isEmpty()) {
        TModalSeam::ShowWarning(this, service->GetLastError());
        return;
    }
    int selected = -1;
    // Execute returns the user's choice and writes the chosen index into selected. The index is
    // checked against the list before it is used.
    switch (TNotificationsForm::Execute(this, notifications, selected)) {
    case ncOpen:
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
    if (ANotification.ProjectId != State().ActiveProject.Id) {
        TModalSeam::ShowInformation(
            this, u"Bitte zuerst das Projekt \"%1\" öffnen."_s.arg(ANotification.ProjectName));
        return;
    }
    // Only the target, Baustein and title are filled in, so NavigateToItem works from the
    // notification as it does from a cockpit entry.
    TCockpitItem item;
    item.TargetObjectId = ANotification.TargetObjectId;
    item.BausteinDbId = ANotification.BausteinId;
    item.Title = ANotification.Title;
    NavigateToItem(item);
}

// Does nothing for a target id of 0 or less. Typed input is stored before anything changes. The
// item is remembered in the session, then the target is selected without allowing a switch. Next
// the item's status is made visible in the filter and the Baustein is chosen. Last the requirement
// is selected, and a note stays in the status bar for four seconds.
void TMainForm::NavigateToItem(const TCockpitItem &AItem)
{
    if (AItem.TargetObjectId <= 0)
        return;
    FRequirementPanel->StoreTypedInput();
    // Only a search that is not blank is cleared.
    if (!FBausteinPanel->SearchText().trimmed().isEmpty())
        FBausteinPanel->ClearSearch();
    FSession->RememberItem(AItem.TargetObjectId, AItem.BausteinDbId, AItem.RequirementDbId);
    SelectTarget(AItem.TargetObjectId, false);
    FRequirementPanel->ShowRequirementStatus(AItem.AssessmentStatus);
    if (AItem.BausteinDbId > 0)
        FSession->ChooseBaustein(AItem.BausteinDbId);
    FRequirementPanel->SelectRequirementById(AItem.RequirementDbId);
    ShowTransientStatus(u"Cockpit: "_s + AItem.RequirementExternalId + u" "_s + AItem.Title, 4000);
}
