// The project commands: create, open, close, edit, delete and refresh.

#include "f_main.h"

#include "AppContext.h"
#include "AppSession.h"
#include "ModalSeam.h"
#include "RequirementPanel.h"
#include "f_project.h"
#include "f_projectopen.h"

#include "TargetTreePanel.h"

using namespace Qt::Literals::StringLiterals;

void TMainForm::DoCreateProject()
{
    TAppContext *context = State().Context;
    TProject input;
    // The form gets the known catalog versions and the current one, and whether the project lives
    // on a server.
    if (!TProjectForm::ExecuteCreate(input, State().IsRemote(),
                                     context->CatalogRepository()->LoadCatalogVersions(),
                                     context->CatalogVersion()))
        return;
    TTargetObject scope;
    // CreateProjectWithScope fills scope with the created scope target; an id of 0 in the result
    // means the creation failed.
    const TProject created = context->CreateProjectWithScope(input, scope);
    if (created.Id == 0) {
        TModalSeam::ShowError(this, context->LastError());
        return;
    }
    ActivateNewProject(created, scope.Id);
}

// A new project opens with false and its return value is ignored; the scope target is selected
// instead of a remembered one.
void TMainForm::ActivateNewProject(const TProject &AProject, int AScopeId)
{
    (void)FSession->OpenProject(AProject, false);
    // The catalog follows the project before the tree loads, so the targets are shown against the
    // catalog the project uses.
    FollowProjectCatalog();
    FTargetPanel->Reload(0);
    SelectTarget(AScopeId, false);
    UpdateUiState();
}

void TMainForm::DoOpenProject()
{
    const QVector<TProject> projects = State().Context->ProjectRepository()->LoadProjects();
    if (projects.isEmpty()) {
        TModalSeam::ShowInformation(this, u"Keine Projekte vorhanden."_s);
        return;
    }
    TProject chosen;
    if (!TProjectOpenForm::Execute(projects, chosen, State().IsRemote()))
        return;
    ActivateOpenedProject(chosen);
}

void TMainForm::ActivateOpenedProject(const TProject &AProject)
{
    // Opening with true returns the last target id, which the tree reload then selects.
    const int lastTargetId = FSession->OpenProject(AProject, true);
    FollowProjectCatalog();
    FTargetPanel->Reload(lastTargetId);
    UpdateUiState();
}

void TMainForm::DoCloseProject()
{
    // Typed input is stored and the selection saved before closing, so neither is lost with the
    // project.
    FRequirementPanel->StoreTypedInput();
    FSession->SaveSelection();
    ClearActiveProject();
}

void TMainForm::ClearActiveProject()
{
    FSession->CloseProject();
    FollowProjectCatalog();
    FTargetPanel->Clear();
    FRequirementPanel->ClearRequirementView();
    (void)FSession->RefreshProgress();
    UpdateUiState();
}

void TMainForm::DoEditProject()
{
    if (!State().HasProject())
        return;
    TProject edited = State().ActiveProject;
    // Who may read the project and whether it runs the review workflow is the owner's decision;
    // an editor changes name and description only.
    const bool ownerOnServer = State().IsRemote() && State().IsProjectOwner();
    // ownerOnServer goes in twice, once for who may read the project and once for the review
    // workflow; local projects and editors get false for both.
    if (!TProjectForm::ExecuteEdit(edited, ownerOnServer, ownerOnServer))
        return;
    if (!State().Context->ProjectRepository()->UpdateProject(edited)) {
        TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s +
                                        State().Context->ProjectRepository()->GetLastError());
        return;
    }
    // The workflow may have been switched: the routing slips and locks follow it.
    FSession->ReplaceProject(edited);
    UpdateUiState();
}

void TMainForm::DoDeleteProject()
{
    if (!State().HasProject())
        return;
    if (!TModalSeam::Confirm(this, u"Projekt \""_s + State().ActiveProject.Name + u"\" wirklich löschen?"_s))
        return;
    TProjectRepositoryBase *projects = State().Context->ProjectRepository();
    if (!projects->DeleteProject(State().ActiveProject.Id)) {
        TModalSeam::ShowError(this, u"Löschen fehlgeschlagen: "_s + projects->GetLastError());
        return;
    }
    // After the deletion, closing stores typed input and saves the selection, then clears the
    // window as for a normal close.
    DoCloseProject();
}

void TMainForm::DoRefreshProject()
{
    if (!State().HasProject())
        return;
    FRequirementPanel->StoreTypedInput();
    FSession->SaveSelection();
    // Others may have changed the project meanwhile: its name, the workflow, the user's role.
    FSession->ReloadProject();
    UpdateWindowTitle();
    // The tree reloads with the active target's id, so the user stays where they were if that
    // target still exists.
    FTargetPanel->Reload(State().ActiveTarget.Id);
    FRequirementPanel->LoadRequirements(State().ActiveBausteinId);
    ShowTransientStatus(u"Projektstand aktualisiert"_s, 5000);
}
