// The "Berichte" menu: the Soll-Ist report, the task cockpit and the reference documents
// of the open project; an entry chosen in the cockpit is shown in the main window.

#include "f_main.h"

#include "AppContext.h"
#include "f_cockpit.h"
#include "f_referencedocs.h"
#include "f_report.h"

void TMainForm::DoShowSollIstReport()
{
    if (FState.HasProject())
        TReportForm::Execute(this, FState.Context, FState.ActiveProject, FState.ActiveTarget);
}

void TMainForm::DoShowCockpit()
{
    if (!FState.HasProject())
        return;
    const TServerUser user = FState.IsRemote() ? FState.Context->RemoteUser() : TServerUser();
    TCockpitItem item;
    if (TCockpitForm::Execute(this, FState.Context, FState.ActiveProject, user.DisplayName, user.Email,
                              user.Id, item))
        NavigateToItem(item);
}

void TMainForm::DoShowReferenceDocs()
{
    if (FState.HasProject())
        TReferenceDocsForm::Execute(this, FState.Context, FState.ActiveProject, FState.ActiveTarget);
}
