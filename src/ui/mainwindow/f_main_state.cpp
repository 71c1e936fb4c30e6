// What the window shows of its state: enabling, title, status texts and progress.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "Mnemonics.h"
#include "ReportService.h"
#include "RequirementPanel.h"
#include "StatusPanel.h"
#include "TargetCommands.h"
#include "TargetTreePanel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {
void SetActionsEnabled(const QList<QAction *> &AActions, bool AEnabled)
{
    for (QAction *action : AActions)
        action->setEnabled(AEnabled);
}

void SetControlsEnabled(const QList<QWidget *> &AControls, bool AEnabled)
{
    for (QWidget *control : AControls)
        control->setEnabled(AEnabled);
}

} // namespace

// Refreshes every part the state touches, in this order: project commands, target commands, the
// panel's detail fields, the title, target progress and then the project status text.
void TMainForm::UpdateUiState()
{
    UpdateProjectCommands();
    UpdateTargetCommands();
    FRequirementPanel->UpdateDetailEnabling();
    UpdateWindowTitle();
    RefreshTargetProgress();
    UpdateProjectStatus();
}

// Actions that need an open project follow hasProject. Deleting also needs the owner role.
// Notifications are both hidden and disabled outside server mode. Switching user, viewing a
// Baustein, catalog search, About, and the new, open and import buttons are always enabled.
void TMainForm::UpdateProjectCommands()
{
    const bool hasProject = State().HasProject();
    SetActionsEnabled({mnuCloseProject, mnuRefreshProject, mnuSollIst, mnuCockpit, mnuReferenceDocs},
                      hasProject);
    btnToolRefresh->setEnabled(hasProject);
    mnuEditProject->setEnabled(hasProject && State().CanEditProject());
    mnuManageMembers->setEnabled(State().CanManageMembers());
    mnuNotifications->setVisible(State().IsRemote());
    mnuNotifications->setEnabled(State().IsRemote());
    mnuDeleteProject->setEnabled(hasProject && State().IsProjectOwner());
    mnuRelogin->setEnabled(State().IsRemote());
    SetActionsEnabled({mnuSwitchUser, mnuViewBaustein, mnuCatalogSearch, mnuAbout}, true);
    SetControlsEnabled({btnToolNewProject, btnToolOpenProject, btnToolImportCatalog}, true);
}

// Most enabling comes from the target panel's command state, not from State() directly.
void TMainForm::UpdateTargetCommands()
{
    const bool hasProject = State().HasProject();
    const bool hasTarget = State().HasTarget();
    const TTargetCommandEnabling enabling = FTargetPanel->Commands()->Enabling();
    mnuAddTarget->setEnabled(enabling.Add);
    btnToolAddTarget->setEnabled(enabling.Add);
    SetActionsEnabled({mnuEditTarget, mnuApplyRecommendations}, enabling.Edit);
    SetActionsEnabled({mnuMoveTarget, mnuDeleteTarget}, enabling.MoveOrDelete);
    mnuLockTarget->setEnabled(enabling.Lock);
    // The caption is compared with what is visible, and mnemonics for the whole project menu are
    // reassigned only when the caption really changes.
    if (VisibleCaption(mnuLockTarget) != enabling.LockCaption) {
        mnuLockTarget->setText(enabling.LockCaption);
        AssignMnemonics(mnuProject);
    }
    // The filter controls of both panels need both a project and a target.
    SetControlsEnabled(FBausteinPanel->FilterControls() + FRequirementPanel->FilterControls(),
                       hasProject && hasTarget);
    SetActionsEnabled(FBausteinPanel->MenuActions(), true);
    // The assigned list is enabled only when targets may be added and one is active.
    FRequirementPanel->EnableAssignedList(enabling.Add && hasTarget);
}

void TMainForm::UpdateWindowTitle()
{
    // Until a context is bound there is no catalog to count: the window keeps its caption.
    if (!State().Context)
        return;
    // There are three forms of title: without a project; in server mode with the project id, e.g.
    // "(#12, …)"; and locally without it.
    const QString catalog = CatalogVersionTitle(State().CatalogVersion());
    const QString count = QString::number(State().CatalogRequirements.size());
    const TProject &project = State().ActiveProject;
    if (!State().HasProject()) {
        setWindowTitle(u"ISMS Werkzeug – %1 (%2 Anforderungen im Katalog)"_s.arg(catalog, count));
        // Without a project, the project progress also resets to its empty text.
        FTargetPanel->ShowProjectProgress(u"Kein Projekt geöffnet"_s, 0, false);
    } else if (State().IsRemote()) {
        setWindowTitle(u"ISMS Werkzeug – %1 – Projekt: %2 (#%3, %4 Anforderungen im Katalog)"_s.arg(
            catalog, project.Name, QString::number(project.Id), count));
    } else {
        setWindowTitle(u"ISMS Werkzeug – %1 – Projekt: %2 (%3 Anforderungen im Katalog)"_s.arg(
            catalog, project.Name, count));
    }
}

// In server mode the text is "email · server URL", or "Server: URL" when the email is blank after
// trimming.
void TMainForm::UpdateModeStatus()
{
    if (!State().IsRemote()) {
        FStatusMode->SetText(u"Lokaler Modus"_s);
        return;
    }
    const QString serverUrl = State().Context->Settings().ServerUrl;
    const QString email = State().Context->RemoteUser().Email.trimmed();
    FStatusMode->SetText(email.isEmpty() ? u"Server: "_s + serverUrl : email + u" · "_s + serverUrl);
}

void TMainForm::UpdateProjectStatus()
{
    const TProject &project = State().ActiveProject;
    const TTargetObject &target = State().ActiveTarget;
    if (!State().HasProject()) {
        FStatusProject->SetText(u"Kein Projekt geöffnet"_s);
        return;
    }
    if (State().HasTarget()) {
        // With a target, the text names the project, the target type, the target name and its CIA
        // summary. The read-only marker uses a dash here and brackets in the form without a
        // target.
        QString text = u"Projekt \"%1\" – Zielobjekt: %2 – %3  (%4)"_s.arg(
            project.Name, TargetObjectTypeToText(target.ObjType), target.Name, CiaSummaryText(target));
        if (State().IsViewer())
            text += u" — Nur Lesen"_s;
        FStatusProject->SetText(text);
        return;
    }
    QString text = u"Projekt \"%1\" – bitte Zielobjekt wählen"_s.arg(project.Name);
    if (State().IsViewer())
        text += u" (Nur Lesen)"_s;
    FStatusProject->SetText(text);
}

void TMainForm::SetStatusMessage(const QString &AText)
{
    FStatusMessage->SetText(AText);
}

// An empty text is ignored, which leaves the current message and its timer as they are. Otherwise
// the shown message is saved so that StatusTimerFired can restore it.
void TMainForm::ShowTransientStatus(const QString &AText, int ADurationMs)
{
    if (AText.isEmpty())
        return;
    FStatusPreviousMessage = FStatusMessage->text();
    SetStatusMessage(AText);
    FStatusTimer->setInterval(ADurationMs);
    // Stopping first makes the full new duration count from now.
    FStatusTimer->stop();
    FStatusTimer->start();
}

// Ends a transient message by putting back the one saved before it.
void TMainForm::StatusTimerFired()
{
    FStatusTimer->stop();
    SetStatusMessage(FStatusPreviousMessage);
}

// If a transient message is still showing, it is ended early. The result is the message that would
// remain once it expires.
QString TMainForm::SettledStatus()
{
    if (FStatusTimer->isActive())
        StatusTimerFired();
    return FStatusMessage->text();
}

// Every path ends in RefreshTargetProgress, so the target's bar always matches the project's.
void TMainForm::ShowProgress()
{
    if (!State().HasProject()) {
        FTargetPanel->ShowProjectProgress(u"Kein Projekt geöffnet"_s, 0, false);
        RefreshTargetProgress();
        return;
    }
    // The active target's progress is shown even when the project progress is unavailable.
    if (State().HasTarget())
        FTargetPanel->ShowActiveTargetProgress();
    if (!State().ProgressError.isEmpty()) {
        // Without assessments every requirement would count as open.
        FTargetPanel->ShowProjectProgress(u"Projekt: Fortschritt nicht verfügbar. "_s + State().ProgressError,
                                          0, false);
        RefreshTargetProgress();
        return;
    }
    const TReportSummary &summary = State().ProjectSummary;
    // The bar is shown only when the project has at least one requirement.
    FTargetPanel->ShowProjectProgress(u"Projekt: "_s + TReportService::FormatSummaryText(summary),
                                      TReportService::ProgressPercent(summary),
                                      summary.TotalRequirements > 0);
    RefreshTargetProgress();
}

// The target's progress text depends on what is open: empty with no project, a request to choose a
// target with no target, and otherwise the target's own summary.
void TMainForm::RefreshTargetProgress()
{
    if (!State().HasProject()) {
        FRequirementPanel->ShowTargetProgress(QString(), 0, false);
        return;
    }
    if (!State().HasTarget()) {
        FRequirementPanel->ShowTargetProgress(u"Bitte Zielobjekt wählen"_s, 0, false);
        return;
    }
    const TTargetObject &target = State().ActiveTarget;
    const QString caption = TargetObjectTypeToText(target.ObjType) + u" – "_s + target.Name;
    const auto entry = State().SummariesByTarget.constFind(target.Id);
    // A target missing from the summaries has no applicable requirements when there was no
    // progress error, and unknown progress when there was one.
    if (entry == State().SummariesByTarget.constEnd()) {
        const QString state = State().ProgressError.isEmpty() ? u"Keine anwendbaren Anforderungen"_s
                                                              : u"Fortschritt nicht verfügbar"_s;
        FRequirementPanel->ShowTargetProgress(u"Zielobjekt \"%1\": %2"_s.arg(caption, state), 0, false);
        return;
    }
    // The bar is shown only when the target has at least one requirement.
    FRequirementPanel->ShowTargetProgress(
        u"Zielobjekt \"%1\": %2"_s.arg(caption, TReportService::FormatSummaryText(entry.value())),
        TReportService::ProgressPercent(entry.value()), entry.value().TotalRequirements > 0);
}
