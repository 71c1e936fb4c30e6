// What the window derives from its state: permissions, enabling, title, status texts
// and progress.

#include "f_main.h"

#include "AppContext.h"
#include "DomainTexts.h"
#include "ReportService.h"
#include "ReviewRules.h"
#include "TargetTree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString COwnerRole = u"owner"_s;
const QString CEditorRole = u"editor"_s;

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

bool TMainForm::HasProject() const
{
    return FActiveProject.Id > 0;
}

bool TMainForm::IsRemote() const
{
    return FContext && FContext->IsRemote();
}

bool TMainForm::CanEditProject() const
{
    return !IsRemote() || !HasProject() || FActiveProject.Role == COwnerRole ||
           FActiveProject.Role == CEditorRole;
}

QString TMainForm::EffectiveRole() const
{
    return IsRemote() ? FActiveProject.Role : COwnerRole;
}

bool TMainForm::IsProjectOwner() const
{
    return HasProject() && (!IsRemote() || FActiveProject.Role == COwnerRole);
}

bool TMainForm::CanManageMembers() const
{
    return IsRemote() && HasProject() && FActiveProject.Role == COwnerRole;
}

bool TMainForm::CanLockModel() const
{
    return HasProject() && CanToggleModelLock(EffectiveRole(), IsRemote());
}

bool TMainForm::CanEditStructure() const
{
    return CanEditProject() && CanChangeTargetModel(FActiveTarget.ModelLocked, EffectiveRole(), IsRemote());
}

bool TMainForm::CanMoveOrDeleteTarget() const
{
    return CanEditProject() && FActiveTarget.Id > 0 && !IsScopeRoot(FActiveTarget);
}

bool TMainForm::IsViewer() const
{
    return IsRemote() && FActiveProject.Role.compare(u"viewer"_s, Qt::CaseInsensitive) == 0;
}

void TMainForm::UpdateUiState()
{
    UpdateCommandEnabling();
    DisableUnbuiltControls();
    UpdateDetailEnabling();
    UpdateWindowTitle();
    RefreshTargetProgress();
    UpdateProjectStatus();
}

void TMainForm::UpdateCommandEnabling()
{
    const bool hasProject = HasProject();
    const bool hasTarget = FActiveTarget.Id > 0;
    SetActionsEnabled({mnuCloseProject, mnuRefreshProject, mnuSollIst, mnuCockpit}, hasProject);
    btnToolRefresh->setEnabled(hasProject);
    mnuEditProject->setEnabled(hasProject && CanEditProject());
    mnuManageMembers->setEnabled(CanManageMembers());
    mnuNotifications->setVisible(IsRemote());
    mnuNotifications->setEnabled(IsRemote());
    mnuDeleteProject->setEnabled(hasProject && IsProjectOwner());
    mnuAddTarget->setEnabled(hasProject && CanEditStructure());
    btnToolAddTarget->setEnabled(hasProject && CanEditStructure());
    SetActionsEnabled({mnuEditTarget, mnuApplyRecommendations},
                      hasProject && CanEditStructure() && hasTarget);
    SetActionsEnabled({mnuMoveTarget, mnuDeleteTarget}, CanMoveOrDeleteTarget() && CanEditStructure());
    mnuLockTarget->setEnabled(hasProject && CanLockModel() && hasTarget);
    mnuLockTarget->setText(hasTarget && FActiveTarget.ModelLocked ? u"Modell lösen"_s
                                                                  : u"Modell festziehen"_s);
    mnuRelogin->setEnabled(IsRemote());
    SetActionsEnabled({mnuSwitchUser, mnuViewBaustein, mnuCatalogSearch}, true);
    SetControlsEnabled({btnToolNewProject, btnToolOpenProject, btnToolImportCatalog}, true);
    SetControlsEnabled({chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined,
                        chkHighlightRecommendations, chkReqFilterOpen, chkReqFilterPartial,
                        chkReqFilterFulfilled, chkReqFilterNotApplicable},
                       hasProject && hasTarget);
    const bool entryCarriesBaustein = cboAssignedBausteine->currentData().toInt() > 0;
    cboAssignedBausteine->setEnabled(hasProject && CanEditStructure() && hasTarget && entryCarriesBaustein);
}

void TMainForm::DisableUnbuiltControls()
{
    // Commands and filters whose behaviour is not built yet stay disabled, so that no
    // control pretends to work. Each entry leaves this list with its command.
    SetActionsEnabled({mnuManageMembers, mnuNotifications, mnuSwitchUser, mnuRelogin, mnuAddTarget,
                       mnuEditTarget, mnuMoveTarget, mnuDeleteTarget, mnuLockTarget, mnuApplyRecommendations,
                       mnuSollIst, mnuCockpit, mnuViewBaustein, mnuCatalogSearch},
                      false);
    SetControlsEnabled({btnToolAddTarget, edtBausteinSearch, chkFilterRequired, chkFilterPossible,
                        chkFilterNotApplicable, chkFilterUndefined, chkHighlightRecommendations,
                        chkReqFilterOpen, chkReqFilterPartial, chkReqFilterFulfilled,
                        chkReqFilterNotApplicable, cboAssignedBausteine},
                       false);
}

void TMainForm::UpdateDetailEnabling()
{
    // Assessments and measures are edited once a requirement can be chosen in the grid.
    SetControlsEnabled({cboAssessmentStatus, edtResponsible, chkHasDueDate, dtpDueDate, btnExpandNote,
                        memAssessmentNote, btnAddMeasure, btnEditMeasure, btnDeleteMeasure},
                       false);
}

void TMainForm::ClearRequirementView()
{
    FActiveRequirementId = 0;
    sgRequirements->setRowCount(0);
    reRequirementText->clear();
    cboAssessmentStatus->setCurrentIndex(0);
    edtResponsible->clear();
    chkHasDueDate->setChecked(false);
    memAssessmentNote->clear();
    sgMeasures->setRowCount(0);
}

void TMainForm::UpdateWindowTitle()
{
    // Until a context is bound there is no catalog to count: the window keeps its caption.
    if (!FContext)
        return;
    const QString version = FContext->CatalogVersion();
    const QString count = QString::number(FCatalogRequirements.size());
    if (!HasProject()) {
        setWindowTitle(
            u"ISMS Werkzeug – IT-Grundschutz %1 (%2 Anforderungen im Katalog)"_s.arg(version, count));
        lblProjectProgress->setText(u"Kein Projekt geöffnet"_s);
        pbProjectProgress->setVisible(false);
    } else if (IsRemote()) {
        setWindowTitle(
            u"ISMS Werkzeug – IT-Grundschutz %1 – Projekt: %2 (#%3, %4 Anforderungen im Katalog)"_s.arg(
                version, FActiveProject.Name, QString::number(FActiveProject.Id), count));
    } else {
        setWindowTitle(u"ISMS Werkzeug – IT-Grundschutz %1 – Projekt: %2 (%3 Anforderungen im Katalog)"_s.arg(
            version, FActiveProject.Name, count));
    }
}

void TMainForm::UpdateModeStatus()
{
    if (!IsRemote()) {
        FStatusMode->setText(u"Lokaler Modus"_s);
        return;
    }
    const QString serverUrl = FContext->Settings().ServerUrl;
    const QString email = FContext->RemoteUser().Email.trimmed();
    FStatusMode->setText(email.isEmpty() ? u"Server: "_s + serverUrl : email + u" · "_s + serverUrl);
}

void TMainForm::UpdateProjectStatus()
{
    if (!HasProject()) {
        FStatusProject->setText(u"Kein Projekt geöffnet"_s);
        return;
    }
    if (FActiveTarget.Id > 0) {
        QString text = u"Projekt \"%1\" – Zielobjekt: %2 – %3  (%4)"_s.arg(
            FActiveProject.Name, TargetObjectTypeToText(FActiveTarget.ObjType), FActiveTarget.Name,
            CiaSummaryText(FActiveTarget));
        if (IsViewer())
            text += u" — Nur Lesen"_s;
        FStatusProject->setText(text);
        return;
    }
    QString text = u"Projekt \"%1\" – bitte Zielobjekt wählen"_s.arg(FActiveProject.Name);
    if (IsViewer())
        text += u" (Nur Lesen)"_s;
    FStatusProject->setText(text);
}

void TMainForm::ShowTransientStatus(const QString &AText, int ADurationMs)
{
    if (AText.isEmpty())
        return;
    FStatusPreviousMessage = FStatusMessage->text();
    FStatusMessage->setText(AText);
    FStatusTimer->setInterval(ADurationMs);
    FStatusTimer->stop();
    FStatusTimer->start();
}

void TMainForm::StatusTimerFired()
{
    FStatusTimer->stop();
    FStatusMessage->setText(FStatusPreviousMessage);
}

void TMainForm::RefreshProjectProgress()
{
    if (!HasProject()) {
        pbProjectProgress->setVisible(false);
        lblProjectProgress->setText(u"Kein Projekt geöffnet"_s);
        FSummariesByTarget.clear();
        RefreshTargetProgress();
        return;
    }
    TReportService service(FContext->CatalogRepository(), FContext->ProjectRepository(),
                           FContext->TargetObjectRepository(), FContext->MeasureRepository());
    QVector<TReportRow> rows;
    if (!service.BuildSollIstReport(FActiveProject.Id, 0, FContext->CatalogVersion(), rows, FProgressError)) {
        // Without assessments every requirement would count as open.
        FSummariesByTarget.clear();
        lblProjectProgress->setText(u"Projekt: Fortschritt nicht verfügbar. "_s + FProgressError);
        pbProjectProgress->setVisible(false);
        RefreshTargetProgress();
        return;
    }
    const TReportSummary summary = TReportService::Summarize(rows);
    FSummariesByTarget = TReportService::SummarizeByTargetObject(rows);
    lblProjectProgress->setText(u"Projekt: "_s + TReportService::FormatSummaryText(summary));
    pbProjectProgress->setValue(TReportService::ProgressPercent(summary));
    pbProjectProgress->setVisible(summary.TotalRequirements > 0);
    RefreshTargetProgress();
}

void TMainForm::RefreshTargetProgress()
{
    if (!HasProject()) {
        lblTargetProgress->clear();
        pbTargetProgress->setVisible(false);
        return;
    }
    if (FActiveTarget.Id <= 0) {
        lblTargetProgress->setText(u"Bitte Zielobjekt wählen"_s);
        pbTargetProgress->setValue(0);
        pbTargetProgress->setVisible(false);
        return;
    }
    const QString caption = TargetObjectTypeToText(FActiveTarget.ObjType) + u" – "_s + FActiveTarget.Name;
    const auto entry = FSummariesByTarget.constFind(FActiveTarget.Id);
    if (entry == FSummariesByTarget.constEnd()) {
        const QString state = FProgressError.isEmpty() ? u"Keine anwendbaren Anforderungen"_s
                                                       : u"Fortschritt nicht verfügbar"_s;
        lblTargetProgress->setText(u"Zielobjekt \"%1\": %2"_s.arg(caption, state));
        pbTargetProgress->setValue(0);
        pbTargetProgress->setVisible(false);
        return;
    }
    lblTargetProgress->setText(
        u"Zielobjekt \"%1\": %2"_s.arg(caption, TReportService::FormatSummaryText(entry.value())));
    pbTargetProgress->setValue(TReportService::ProgressPercent(entry.value()));
    pbTargetProgress->setVisible(entry.value().TotalRequirements > 0);
}
