// The project commands: create, open, close, edit, delete and refresh.

#include "f_main.h"

#include "AppContext.h"
#include "AppSession.h"
#include "ModalSeam.h"
#include "f_project.h"
#include "f_projectopen.h"

#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

void TMainForm::DoCreateProject()
{
    TProject input;
    if (!TProjectForm::ExecuteCreate(input, IsRemote()))
        return;
    // The context's catalog version, not the one the dialog wrote into its record.
    const TProject created = FContext->ProjectRepository()->CreateProject(
        input.Name, input.Description, FContext->CatalogVersion(), input.Visibility);
    if (created.Id == 0) {
        TModalSeam::ShowError(this, u"Projekt konnte nicht erstellt werden: "_s +
                                        FContext->ProjectRepository()->GetLastError());
        return;
    }
    const TTargetObject scope =
        FContext->TargetObjectRepository()->CreateDefaultScope(created.Id, created.Name);
    if (scope.Id == 0) {
        TModalSeam::ShowError(this, u"Standard-Zielobjekt konnte nicht erstellt werden."_s);
        return;
    }
    ActivateNewProject(created, scope.Id);
}

void TMainForm::ActivateNewProject(const TProject &AProject, int AScopeId)
{
    FActiveProject = AProject;
    FActiveTarget = TTargetObject();
    FActiveBausteinId = 0;
    FLastBausteinByTarget.clear();
    FLastRequirementByTarget.clear();
    LoadTargetTree(0);
    SelectTarget(AScopeId);
    UpdateUiState();
}

void TMainForm::DoOpenProject()
{
    const QVector<TProject> projects = FContext->ProjectRepository()->LoadProjects();
    if (projects.isEmpty()) {
        TModalSeam::ShowInformation(this, u"Keine Projekte vorhanden."_s);
        return;
    }
    TProject chosen;
    if (!TProjectOpenForm::Execute(projects, chosen, IsRemote()))
        return;
    ActivateOpenedProject(chosen);
}

void TMainForm::ActivateOpenedProject(const TProject &AProject)
{
    FActiveProject = AProject;
    FActiveTarget = TTargetObject();
    int preferredTarget = 0;
    RestoreLastSelection(AProject.Id, preferredTarget);
    LoadTargetTree(preferredTarget);
    UpdateUiState();
}

void TMainForm::DoCloseProject()
{
    SaveSessionState();
    ClearActiveProject();
}

void TMainForm::ClearActiveProject()
{
    FActiveProject = TProject();
    FActiveTarget = TTargetObject();
    FActiveBausteinId = 0;
    FApplicabilityMap.clear();
    tvTargets->clear();
    ClearRequirementView();
    LoadBausteinTree();
    RefreshProjectProgress();
    UpdateUiState();
}

void TMainForm::DoEditProject()
{
    if (!HasProject())
        return;
    TProject edited = FActiveProject;
    const bool showWorkflow = IsRemote() && FActiveProject.Role == u"owner"_s;
    if (!TProjectForm::ExecuteEdit(edited, IsRemote(), showWorkflow))
        return;
    if (!FContext->ProjectRepository()->UpdateProject(edited)) {
        TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s +
                                        FContext->ProjectRepository()->GetLastError());
        return;
    }
    FActiveProject = edited;
    UpdateUiState();
}

void TMainForm::DoDeleteProject()
{
    if (!HasProject())
        return;
    if (!TModalSeam::Confirm(this, u"Projekt \""_s + FActiveProject.Name + u"\" wirklich löschen?"_s))
        return;
    if (!FContext->ProjectRepository()->DeleteProject(FActiveProject.Id)) {
        TModalSeam::ShowError(this,
                              u"Löschen fehlgeschlagen: "_s + FContext->ProjectRepository()->GetLastError());
        return;
    }
    DoCloseProject();
}

void TMainForm::DoRefreshProject()
{
    if (!HasProject())
        return;
    SaveSessionState();
    LoadTargetTree(FActiveTarget.Id);
    ShowTransientStatus(u"Projektstand aktualisiert"_s, 5000);
}
