// The project commands: create, open, close, edit, delete and refresh.

#include "f_main.h"

#include "AppContext.h"
#include "AppSession.h"
#include "ModalSeam.h"
#include "f_project.h"
#include "f_projectopen.h"

#include "TargetTreePanel.h"

using namespace Qt::Literals::StringLiterals;

// The create dialog gets the catalog versions from the repository and the context's current one,
// and a cancelled dialog ends here. CreateProjectWithScope fills scope with the root target object
// created with the project. A returned Id of 0 means failure, shown with the context's last error.
void TMainForm::DoCreateProject()
{
    TAppContext *context = FState.Context;
    TProject input;
    if (!TProjectForm::ExecuteCreate(input, FState.IsRemote(),
                                     context->CatalogRepository()->LoadCatalogVersions(),
                                     context->CatalogVersion()))
        return;
    TTargetObject scope;
    const TProject created = context->CreateProjectWithScope(input, scope);
    if (created.Id == 0) {
        TModalSeam::ShowError(this, context->LastError());
        return;
    }
    ActivateNewProject(created, scope.Id);
}

// OpenProject comes first because the catalog, tree and title all read the new active project. The
// per-target memory is cleared since a new project has nothing to restore. The tree loads with 0
// before the scope object is selected.
void TMainForm::ActivateNewProject(const TProject &AProject, int AScopeId)
{
    FState.OpenProject(AProject);
    FollowProjectCatalog();
    FState.LastBausteinByTarget.clear();
    FState.LastRequirementByTarget.clear();
    LoadTargetTree(0);
    SelectTarget(AScopeId, false);
    UpdateUiState();
}

void TMainForm::DoOpenProject()
{
    const QVector<TProject> projects = FState.Context->ProjectRepository()->LoadProjects();
    if (projects.isEmpty()) {
        TModalSeam::ShowInformation(this, u"Keine Projekte vorhanden."_s);
        return;
    }
    TProject chosen;
    if (!TProjectOpenForm::Execute(projects, chosen, FState.IsRemote()))
        return;
    ActivateOpenedProject(chosen);
}

// Unlike a new project, the tree starts at the target remembered for this project in the session
// store.
void TMainForm::ActivateOpenedProject(const TProject &AProject)
{
    FState.OpenProject(AProject);
    FollowProjectCatalog();
    LoadTargetTree(FState.RestoreLastSelection());
    UpdateUiState();
}

void TMainForm::DoCloseProject()
{
    // Input and selection are saved while the project is still active, because ClearActiveProject
    // drops it.
    StoreTypedInput();
    FState.SaveSessionState();
    ClearActiveProject();
}

// Each panel is rebuilt for the no-project state, ending with UpdateUiState to disable the project
// commands.
void TMainForm::ClearActiveProject()
{
    FState.CloseProject();
    FollowProjectCatalog();
    FTargetPanel->Clear();
    ClearRequirementView();
    LoadBausteinTree();
    FillAssignedBausteine();
    RefreshProjectProgress();
    UpdateUiState();
}

void TMainForm::DoEditProject()
{
    if (!FState.HasProject())
        return;
    TProject edited = FState.ActiveProject;
    // Who may read the project and whether it runs the review workflow is the owner's decision;
    // an editor changes name and description only.
    const bool ownerOnServer = FState.IsRemote() && FState.IsProjectOwner();
    if (!TProjectForm::ExecuteEdit(edited, ownerOnServer, ownerOnServer))
        return;
    if (!FState.Context->ProjectRepository()->UpdateProject(edited)) {
        TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s +
                                        FState.Context->ProjectRepository()->GetLastError());
        return;
    }
    // The active project is replaced only after the repository accepted the change, so a failed
    // save leaves the state as it was.
    FState.ActiveProject = edited;
    // The workflow may have been switched: the routing slips and locks follow it.
    FState.LoadReviews();
    UpdateUiState();
}

void TMainForm::DoDeleteProject()
{
    if (!FState.HasProject())
        return;
    if (!TModalSeam::Confirm(this, u"Projekt \""_s + FState.ActiveProject.Name + u"\" wirklich löschen?"_s))
        return;
    TProjectRepositoryBase *projects = FState.Context->ProjectRepository();
    if (!projects->DeleteProject(FState.ActiveProject.Id)) {
        TModalSeam::ShowError(this, u"Löschen fehlgeschlagen: "_s + projects->GetLastError());
        return;
    }
    // The deleted project is then closed through the usual close path, leaving the window without
    // a project.
    DoCloseProject();
}

void TMainForm::DoRefreshProject()
{
    if (!FState.HasProject())
        return;
    StoreTypedInput();
    FState.SaveSessionState();
    // Others may have changed the project meanwhile: its name, the workflow, the user's role.
    FState.ReloadActiveProject();
    UpdateWindowTitle();
    // Tree and requirements are rebuilt at the current target and Baustein, so the user stays in
    // place after the reload.
    LoadTargetTree(FState.ActiveTarget.Id);
    LoadRequirements(FState.ActiveBausteinId);
    ShowTransientStatus(u"Projektstand aktualisiert"_s, 5000);
}
