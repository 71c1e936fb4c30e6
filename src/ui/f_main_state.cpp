// What the window shows of its state: enabling, title, status texts and progress.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "Mnemonics.h"
#include "ReportService.h"
#include "RequirementPanel.h"
#include "StatusPanel.h"
#include "TargetTreePanel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// Sets one enabled state on each action in the list.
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

// Recomputes command enabling, the title and both status areas from FState. The project and target
// commands in these files call it after their changes.
void TMainForm::UpdateUiState()
{
    UpdateProjectCommands();
    UpdateTargetCommands();
    UpdateDetailEnabling();
    UpdateWindowTitle();
    RefreshTargetProgress();
    UpdateProjectStatus();
}

void TMainForm::UpdateProjectCommands()
{
    // Close, refresh and the reports need only an open project. Edit also needs the edit right,
    // and delete is for the owner only. Notifications and relogin exist only in server mode. The
    // remaining commands stay enabled.
    const bool hasProject = FState.HasProject();
    SetActionsEnabled({mnuCloseProject, mnuRefreshProject, mnuSollIst, mnuCockpit, mnuReferenceDocs},
                      hasProject);
    btnToolRefresh->setEnabled(hasProject);
    mnuEditProject->setEnabled(hasProject && FState.CanEditProject());
    mnuManageMembers->setEnabled(FState.CanManageMembers());
    mnuNotifications->setVisible(FState.IsRemote());
    mnuNotifications->setEnabled(FState.IsRemote());
    mnuDeleteProject->setEnabled(hasProject && FState.IsProjectOwner());
    mnuRelogin->setEnabled(FState.IsRemote());
    SetActionsEnabled({mnuSwitchUser, mnuViewBaustein, mnuCatalogSearch, mnuAbout}, true);
    SetControlsEnabled({btnToolNewProject, btnToolOpenProject, btnToolImportCatalog}, true);
}

void TMainForm::UpdateTargetCommands()
{
    const bool hasProject = FState.HasProject();
    const bool hasTarget = FState.HasTarget();
    // structure joins an open project with the right to change the target structure. Move and
    // delete use CanMoveOrDeleteTarget instead of hasProject.
    const bool structure = hasProject && FState.CanEditStructure();
    mnuAddTarget->setEnabled(structure);
    btnToolAddTarget->setEnabled(structure);
    SetActionsEnabled({mnuEditTarget, mnuApplyRecommendations}, structure && hasTarget);
    SetActionsEnabled({mnuMoveTarget, mnuDeleteTarget},
                      FState.CanMoveOrDeleteTarget() && FState.CanEditStructure());
    mnuLockTarget->setEnabled(hasProject && FState.CanLockModel() && hasTarget);
    // The caption is set only when it differs, because AssignMnemonics then redistributes the
    // accelerator keys over the whole project menu.
    if (VisibleCaption(mnuLockTarget) != FState.ModelLockCaption()) {
        mnuLockTarget->setText(FState.ModelLockCaption());
        AssignMnemonics(mnuProject);
    }
    SetControlsEnabled(FBausteinPanel->FilterControls() + FRequirementPanel->FilterControls(),
                       hasProject && hasTarget);
    SetActionsEnabled(FBausteinPanel->mnuBaustein->actions(), true);
    QComboBox *assigned = FRequirementPanel->cboAssignedBausteine;
    // The assigned-Baustein box stays disabled while its current entry carries data of 0 or none.
    assigned->setEnabled(structure && hasTarget && assigned->currentData().toInt() > 0);
}

void TMainForm::UpdateDetailEnabling()
{
    FRequirementPanel->ApplyDetailEnabling(FState.DetailEnabling(FRequirementPanel->DueDateTicked()));
    UpdateReviewPanel();
}

void TMainForm::UpdateWindowTitle()
{
    // Until a context is bound there is no catalog to count: the window keeps its caption.
    if (!FState.Context)
        return;
    const QString catalog = CatalogVersionTitle(FState.CatalogVersion());
    const QString count = QString::number(FState.CatalogRequirements.size());
    const TProject &project = FState.ActiveProject;
    // There are three title forms. Without a project, the title shows the catalog and its
    // requirement count. In server mode it also shows the project id, e.g. Projekt: Name (#12, …).
    // Locally it shows the name only. The no-project case also resets the project progress line.
    if (!FState.HasProject()) {
        setWindowTitle(u"ISMS Werkzeug – %1 (%2 Anforderungen im Katalog)"_s.arg(catalog, count));
        FTargetPanel->ShowProjectProgress(u"Kein Projekt geöffnet"_s, 0, false);
    } else if (FState.IsRemote()) {
        setWindowTitle(u"ISMS Werkzeug – %1 – Projekt: %2 (#%3, %4 Anforderungen im Katalog)"_s.arg(
            catalog, project.Name, QString::number(project.Id), count));
    } else {
        setWindowTitle(u"ISMS Werkzeug – %1 – Projekt: %2 (%3 Anforderungen im Katalog)"_s.arg(
            catalog, project.Name, count));
    }
}

void TMainForm::UpdateModeStatus()
{
    if (!FState.IsRemote()) {
        FStatusMode->SetText(u"Lokaler Modus"_s);
        return;
    }
    const QString serverUrl = FState.Context->Settings().ServerUrl;
    const QString email = FState.Context->RemoteUser().Email.trimmed();
    // With an empty or blank e-mail, only the server URL is shown after Server:.
    FStatusMode->SetText(email.isEmpty() ? u"Server: "_s + serverUrl : email + u" · "_s + serverUrl);
}

void TMainForm::UpdateProjectStatus()
{
    const TProject &project = FState.ActiveProject;
    const TTargetObject &target = FState.ActiveTarget;
    if (!FState.HasProject()) {
        FStatusProject->SetText(u"Kein Projekt geöffnet"_s);
        return;
    }
    // The read-only marker differs by case: a dash suffix with a target, parentheses without one.
    if (FState.HasTarget()) {
        QString text = u"Projekt \"%1\" – Zielobjekt: %2 – %3  (%4)"_s.arg(
            project.Name, TargetObjectTypeToText(target.ObjType), target.Name, CiaSummaryText(target));
        if (FState.IsViewer())
            text += u" — Nur Lesen"_s;
        FStatusProject->SetText(text);
        return;
    }
    QString text = u"Projekt \"%1\" – bitte Zielobjekt wählen"_s.arg(project.Name);
    if (FState.IsViewer())
        text += u" (Nur Lesen)"_s;
    FStatusProject->SetText(text);
}

void TMainForm::SetStatusMessage(const QString &AText)
{
    FStatusMessage->SetText(AText);
}

void TMainForm::ShowTransientStatus(const QString &AText, int ADurationMs)
{
    // Empty texts are ignored so they never overwrite the saved message. The current text is kept
    // for StatusTimerFired, and stop then start restarts the countdown at the new interval even if
    // one is running.
    if (AText.isEmpty())
        return;
    FStatusPreviousMessage = FStatusMessage->text();
    SetStatusMessage(AText);
    FStatusTimer->setInterval(ADurationMs);
    FStatusTimer->stop();
    FStatusTimer->start();
}

void TMainForm::StatusTimerFired()
{
    // The explicit stop keeps the timer from firing again. The drag start also calls this to end a
    // running message early.
    FStatusTimer->stop();
    SetStatusMessage(FStatusPreviousMessage);
}

void TMainForm::RefreshProjectProgress()
{
    // With a project, the summaries are recomputed and the result is ignored, since ShowProgress
    // reads ProgressError and the summaries instead. Without one, the per-target summaries are
    // dropped so no old numbers remain.
    if (FState.HasProject())
        (void)FState.RefreshSummaries();
    else
        FState.SummariesByTarget.clear();
    ShowProgress();
}

void TMainForm::ShowProgress()
{
    // Every path ends in RefreshTargetProgress, so the target line always matches the project
    // line.
    if (!FState.HasProject()) {
        FTargetPanel->ShowProjectProgress(u"Kein Projekt geöffnet"_s, 0, false);
        RefreshTargetProgress();
        return;
    }
    if (FState.HasTarget())
        FTargetPanel->SetNodeCaption(FState.ActiveTarget.Id, TargetNodeCaption(FState.ActiveTarget));
    if (!FState.ProgressError.isEmpty()) {
        // Without assessments every requirement would count as open.
        FTargetPanel->ShowProjectProgress(u"Projekt: Fortschritt nicht verfügbar. "_s + FState.ProgressError,
                                          0, false);
        RefreshTargetProgress();
        return;
    }
    const TReportSummary &summary = FState.ProjectSummary;
    // The third argument is true only when the summary counts at least one requirement.
    FTargetPanel->ShowProjectProgress(u"Projekt: "_s + TReportService::FormatSummaryText(summary),
                                      TReportService::ProgressPercent(summary),
                                      summary.TotalRequirements > 0);
    RefreshTargetProgress();
}

// Shows the active target's summary. No project gives an empty line and no target gives a prompt.
void TMainForm::RefreshTargetProgress()
{
    if (!FState.HasProject()) {
        FRequirementPanel->ShowTargetProgress(QString(), 0, false);
        return;
    }
    if (!FState.HasTarget()) {
        FRequirementPanel->ShowTargetProgress(u"Bitte Zielobjekt wählen"_s, 0, false);
        return;
    }
    const TTargetObject &target = FState.ActiveTarget;
    const QString caption = TargetObjectTypeToText(target.ObjType) + u" – "_s + target.Name;
    const auto entry = FState.SummariesByTarget.constFind(target.Id);
    // A target missing from SummariesByTarget means it has no applicable requirements, unless
    // ProgressError is set, in which case no numbers are available at all.
    if (entry == FState.SummariesByTarget.constEnd()) {
        const QString state = FState.ProgressError.isEmpty() ? u"Keine anwendbaren Anforderungen"_s
                                                             : u"Fortschritt nicht verfügbar"_s;
        FRequirementPanel->ShowTargetProgress(u"Zielobjekt \"%1\": %2"_s.arg(caption, state), 0, false);
        return;
    }
    FRequirementPanel->ShowTargetProgress(
        u"Zielobjekt \"%1\": %2"_s.arg(caption, TReportService::FormatSummaryText(entry.value())),
        TReportService::ProgressPercent(entry.value()), entry.value().TotalRequirements > 0);
}
