// The "Berichte" menu: the Soll-Ist report, the task cockpit and the reference documents
// of the open project; an entry chosen in the cockpit is shown in the main window.

#include "f_main.h"

#include "AppContext.h"
#include "f_cockpit.h"
#include "f_referencedocs.h"
#include "f_report.h"

void TMainForm::DoShowSollIstReport()
{
    if (State().HasProject())
        TReportForm::Execute(this, State().Context, State().ActiveProject, State().ActiveTarget);
}

void TMainForm::DoShowCockpit()
{
    if (!State().HasProject())
        return;
    const TServerUser user = State().IsRemote() ? State().Context->RemoteUser() : TServerUser();
    TCockpitItem item;
    if (TCockpitForm::Execute(this, State().Context, State().ActiveProject, user.DisplayName, user.Email,
                              user.Id, item))
        NavigateToItem(item);
}

void TMainForm::DoShowReferenceDocs()
{
    if (State().HasProject())
        TReferenceDocsForm::Execute(this, State().Context, State().ActiveProject, State().ActiveTarget);
}
