// The server session seen from the main window: the minute's check for an expired
// token, renewing it on request or when a request meets an expired session, switching
// the user (or back to local mode), and the project's members.

#include "f_main.h"

#include "AppContext.h"
#include "CatalogCheck.h"
#include "ModalSeam.h"
#include "RequirementPanel.h"
#include "f_projectmembers.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// Once per client: the client calls the handler while one of its requests waits, so the
// handler only renews the session; the window re-activates when the command is done.
void TMainForm::InstallReloginHandler()
{
    if (!State().IsRemote() || State().Context->HasReloginHandler())
        return;
    State().Context->SetReloginHandler([this] {
        const bool renewed = State().Context->PromptRelogin();
        FReactivateAfterCommand = FReactivateAfterCommand || renewed;
        return renewed;
    });
}

void TMainForm::StartSessionTimer()
{
    if (!FSessionTimer) {
        FSessionTimer = new QTimer(this);
        FSessionTimer->setObjectName(u"FSessionTimer"_s);
        FSessionTimer->setInterval(60000);
        connect(FSessionTimer, &QTimer::timeout, this, [this] {
            // A command waiting on the network or a dialog gets no second one beside it.
            if (FCommandDepth == 0)
                RunCommand([this] { CheckRemoteSession(); });
        });
    }
    FSessionTimer->start();
}

void TMainForm::CheckRemoteSession()
{
    if (!State().Context->IsSessionExpired())
        return;
    if (!State().Context->PromptRelogin()) {
        TModalSeam::ShowWarning(this,
                                u"Die Server-Sitzung ist abgelaufen. Bitte melden Sie sich erneut an, bevor "
                                "Sie weiterarbeiten."_s);
        return;
    }
    ActivateWithContext();
    ShowTransientStatus(u"Sitzung erneuert"_s, 5000);
}

void TMainForm::DoRelogin()
{
    if (State().IsRemote() && State().Context->PromptRelogin())
        ActivateWithContext();
}

void TMainForm::DoSwitchUser()
{
    if (State().HasProject())
        TModalSeam::ShowInformation(this, u"Das aktuell geöffnete Projekt wird geschlossen."_s);
    ResetProjectState();
    const TSwitchOutcome outcome = State().Context->PromptSwitchUser();
    // Only a failed switch explains itself: after a cancel, LastError is an older failure.
    if (outcome == soFailed)
        TModalSeam::ShowError(this, u"Verbindung konnte nicht hergestellt werden:\r\n"_s +
                                        State().Context->LastError());
    const bool switched = outcome == soSwitched;
    if (switched)
        (void)EnsureCatalogOrWarn(*State().Context, this);
    // In the mode the context has now: the new one, or the one it could restore.
    ActivateWithContext();
    if (switched)
        ShowTransientStatus(State().IsRemote() ? u"Server-Verbindung aktiv"_s : u"Lokal-Modus aktiv"_s, 4000);
}

void TMainForm::ResetProjectState()
{
    FRequirementPanel->StoreTypedInput();
    FSession->SaveSelection();
    ClearActiveProject();
}

void TMainForm::DoManageMembers()
{
    if (!State().IsRemote() || !State().HasProject() || !State().CanManageMembers())
        return;
    TProjectMembersForm::Execute(this, *State().Context->TeamService(), State().ActiveProject.Id,
                                 State().ActiveProject.Name, State().IsProjectOwner(),
                                 State().Context->IsRemoteAdmin());
}
