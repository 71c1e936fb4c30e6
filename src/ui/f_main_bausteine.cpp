// The Baustein list of the main window: the catalog's Bausteine marked for the active
// target (assigned, inherited, recommended), its search and status filter, assigning
// Bausteine from its context menu, the active Baustein, and the drop-down list of the
// assigned Bausteine above the requirements.

#include "f_main.h"

#include "AppContext.h"
#include "BausteinPanel.h"
#include "BausteinRecommendationService.h"
#include "ModalSeam.h"
#include "RequirementPanel.h"
#include "StatusPanel.h"
#include "f_bausteinrecommendation.h"
#include "f_bausteinview.h"
#include "f_catalogsearch.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

// run turns a member function into a slot that copies the signal's arguments and calls the
// function inside RunCommand. Every panel event therefore stores typed input first and shows
// exceptions.
void TMainForm::ConnectBausteinPanel()
{
    TBausteinPanel *panel = FBausteinPanel;
    const auto run = [this](auto AHandler) {
        return [this, AHandler](auto... AArgs) {
            RunCommand([this, AHandler, AArgs...] { (this->*AHandler)(AArgs...); });
        };
    };
    connect(panel, &TBausteinPanel::BausteinChosen, this, run(&TMainForm::tvBausteineChange));
    connect(panel, &TBausteinPanel::BausteinClicked, this, run(&TMainForm::tvBausteineClick));
    connect(panel, &TBausteinPanel::BausteinDoubleClicked, this, run(&TMainForm::ViewBaustein));
    connect(panel, &TBausteinPanel::SearchChanged, this, run(&TMainForm::LoadBausteinTree));
    connect(panel, &TBausteinPanel::ListOptionsChanged, this, run(&TMainForm::LoadBausteinTree));
    connect(panel, &TBausteinPanel::MenuRequested, this, run(&TMainForm::tvBausteineContextPopup));
    // This signal also fires while FillAssignedBausteine rebuilds the list; the handler ignores it
    // through FSuppressAssignedBausteinChange.
    connect(FRequirementPanel->cboAssignedBausteine, &QComboBox::currentIndexChanged, this,
            run(&TMainForm::cboAssignedBausteineChange));
    // Menu actions act on FContextMenuBausteinId, which the popup sets, not on the current
    // selection.
    connect(panel->mniBausteinView, &QAction::triggered, this,
            [this] { RunCommand([this] { ViewBaustein(FContextMenuBausteinId); }); });
    // The reset item maps to apUndefined, the only status for which ConfirmApplicabilityChange
    // asks for confirmation.
    for (const auto &[item, status] : {std::pair{panel->mniBausteinRequired, apRequired},
                                       std::pair{panel->mniBausteinPossible, apPossible},
                                       std::pair{panel->mniBausteinNotApplicable, apNotApplicable},
                                       std::pair{panel->mniBausteinReset, apUndefined}}) {
        connect(item, &QAction::triggered, this, [this, status = status] {
            RunCommand([this, status] { SetApplicability(status, FContextMenuBausteinId); });
        });
    }
}

void TMainForm::LoadBausteinTree()
{
    // Read once, so the caption and the mark of every node use the same setting.
    const bool highlight = FBausteinPanel->HighlightRecommendations();
    FBausteinPanel->Rebuild(
        State().VisibleBausteine(FBausteinPanel->SearchText(), FBausteinPanel->CheckedStatuses()),
        [this, highlight](const TBaustein &ABaustein) {
            return State().BausteinCaption(ABaustein, highlight);
        },
        [this, highlight](const TBaustein &ABaustein) {
            return State().BausteinMark(ABaustein.Id, highlight);
        });
    // The rebuilt list shows the active Baustein again; its requirements have not changed.
    if (State().ActiveBausteinId > 0)
        FBausteinPanel->SelectNode(State().ActiveBausteinId, true);
}

void TMainForm::AutoClearStatusFilter()
{
    const QSet<TApplicabilityStatus> filter = FBausteinPanel->CheckedStatuses();
    // The filter is cleared only when it is set, the target's assignments are shown, and no
    // Baustein passes it. Example: the filter {Required} on a target without a required Baustein
    // is cleared.
    if (filter.isEmpty() || !State().ShowsTargetAssignments() || State().AnyBausteinPasses(filter))
        return;
    FBausteinPanel->ClearFilterQuietly();
    // The list is reloaded explicitly after the quiet clear; the message stays for 8000 ms.
    LoadBausteinTree();
    ShowTransientStatus(
        u"Statusfilter deaktiviert: Für \"%1 – %2\" gibt es keine Bausteine mit den gewählten "
        "Stati. Ohne Haken werden alle Bausteine angezeigt."_s.arg(
            TargetObjectTypeToText(State().ActiveTarget.ObjType), State().ActiveTarget.Name),
        8000);
}

void TMainForm::tvBausteineChange(int AData)
{
    SelectBaustein(AData);
}

void TMainForm::tvBausteineClick(int AData)
{
    // A click re-runs the selection only on the node that is already selected, such as a click on
    // the active Baustein. Data 0 is ignored.
    if (AData != 0 && FBausteinPanel->SelectedData() == AData)
        SelectBaustein(AData);
}

// The requirements of the active Baustein fill the requirements grid; choosing another
// Baustein starts at its first requirement. An unassigned Baustein only gets the hint:
// the list stays on it, so that the keyboard moves on and its menu can assign it, while
// the active Baustein keeps its requirements.
void TMainForm::SelectBaustein(int ABausteinId)
{
    // A positive id does nothing while no target assignments are shown; id 0 still clears below.
    if (ABausteinId > 0 && !State().ShowsTargetAssignments())
        return;
    if (ABausteinId > 0 && !State().IsAssignedBaustein(ABausteinId)) {
        ShowUnassignedHint(State().StatusOf(ABausteinId));
        return;
    }
    // Re-choosing the active Baustein reloads its requirements without changing the session.
    if (ABausteinId > 0 && ABausteinId == State().ActiveBausteinId) {
        LoadRequirements(ABausteinId);
        FillAssignedBausteine();
        return;
    }
    if (ABausteinId > 0) {
        FSession->SelectBaustein(ABausteinId);
        LoadRequirements(ABausteinId);
    } else {
        // Clearing when nothing is active returns early, without refreshing the UI.
        if (State().ActiveBausteinId == 0)
            return;
        FSession->SelectBaustein(0);
        ClearRequirementView();
    }
    FillAssignedBausteine();
    UpdateUiState();
}

void TMainForm::ShowUnassignedHint(TApplicabilityStatus AStatus)
{
    const QString type = TargetObjectTypeToText(State().ActiveTarget.ObjType);
    const QString name = State().ActiveTarget.Name;
    // Not-applicable gets a short note; any other unassigned status gets instructions on how to
    // assign it.
    const QString hint =
        AStatus == apNotApplicable
            ? u"Dieser Baustein ist für das Zielobjekt \"%1 – %2\" als \"Nicht relevant\" markiert."_s.arg(
                  type, name)
            : u"Der Baustein ist für \"%1 – %2\" noch nicht als anwendbar markiert.\r\n\r\nBitte zuerst per "
              "Rechtsklick auf den Baustein \"Benötigt\" oder \"Möglicherweise\" wählen. Erst dann können "
              "Anforderungen und Maßnahmen für dieses Zielobjekt bearbeitet werden."_s.arg(type, name);
    FRequirementPanel->reRequirementText->setPlainText(hint);
}

// Only a Baustein node gets a menu. Its items act on that node, whatever the selection
// reaction makes of the list.
void TMainForm::tvBausteineContextPopup(int ANodeData, const QPoint &AGlobalPosition)
{
    // Reset first, so an early return leaves no stale id for the menu actions.
    FContextMenuBausteinId = 0;
    if (!State().ShowsTargetAssignments() || ANodeData <= 0)
        return;
    FContextMenuBausteinId = ANodeData;
    TBausteinPanel &panel = *FBausteinPanel;
    panel.SelectNode(ANodeData, false);
    panel.tvBausteine->setFocus();
    const bool structure = State().CanEditStructure();
    // Without structure rights only the view item stays. Reset and its separator are also hidden
    // for an inherited assignment.
    for (QAction *item : {panel.mniBausteinRequired, panel.mniBausteinPossible,
                          panel.mniBausteinNotApplicable, panel.mniBausteinSep1})
        item->setVisible(structure);
    for (QAction *item : {panel.mniBausteinReset, panel.mniBausteinSep2})
        item->setVisible(structure && !State().IsInheritedBaustein(ANodeData));
    panel.mnuBaustein->popup(AGlobalPosition);
}

// The checks before an assignment is stored, each with its message; the reset also asks.
bool TMainForm::ConfirmApplicabilityChange(TApplicabilityStatus AStatus, int ABausteinId)
{
    // The first failing check shows its message and stops, so the order decides which message the
    // user sees.
    if (!State().HasProject()) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst ein Projekt öffnen."_s);
        return false;
    }
    if (!State().HasTarget()) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst ein Zielobjekt wählen."_s);
        return false;
    }
    if (ABausteinId <= 0) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst einen Baustein wählen."_s);
        return false;
    }
    if (!State().CanEditProject()) {
        TModalSeam::ShowWarning(this, u"Keine Berechtigung zum Bearbeiten dieses Projekts."_s);
        return false;
    }
    if (!State().CanEditStructure()) {
        TModalSeam::ShowInformation(this, ModelLockedMessage());
        return false;
    }
    if (State().IsBausteinLocked(ABausteinId)) {
        TModalSeam::ShowInformation(this, ReviewLockMessage(QString()));
        return false;
    }
    if (State().IsInheritedBaustein(ABausteinId)) {
        TModalSeam::ShowInformation(
            this,
            u"Die Zuweisung ist vom übergeordneten Zielobjekt geerbt und kann hier nicht entfernt werden."_s);
        return false;
    }
    if (AStatus != apUndefined)
        return true;
    const TBaustein baustein = State().FindCatalogBaustein(ABausteinId);
    return TModalSeam::Confirm(
        this, u"Die Zuweisung von \"%1 %2\" zum Zielobjekt \"%3 – %4\" wirklich entfernen?"_s.arg(
                  baustein.ExternalId, baustein.Title, TargetObjectTypeToText(State().ActiveTarget.ObjType),
                  State().ActiveTarget.Name));
}

void TMainForm::SetApplicability(TApplicabilityStatus AStatus, int ABausteinId)
{
    // Without an explicit id, the list selection is used, and negative data becomes 0, which is
    // rejected as "no Baustein chosen".
    const int bausteinId = ABausteinId > 0 ? ABausteinId : qMax(0, FBausteinPanel->SelectedData());
    if (!ConfirmApplicabilityChange(AStatus, bausteinId))
        return;
    QString error;
    // A failure appears both as a dialog and in the status message.
    if (!FSession->SetApplicability(bausteinId, AStatus, error)) {
        TModalSeam::ShowError(this, u"Speichern fehlgeschlagen: "_s + error);
        SetStatusMessage(error);
        return;
    }
    const TBaustein baustein = State().FindCatalogBaustein(bausteinId);
    SetStatusMessage(u"%1 %2 als %3 für %4 gespeichert (%5)"_s.arg(
        baustein.ExternalId, baustein.Title, ApplicabilityStatusToText(AStatus), State().ActiveTarget.Name,
        State().IsRemote() ? u"Server"_s : u"lokal"_s));
    // The list, the drop-down, the progress and the active Baustein's requirements are refreshed;
    // the changed Baustein need not be the active one.
    LoadBausteinTree();
    FillAssignedBausteine();
    ShowProgress();
    LoadRequirements(State().ActiveBausteinId);
    UpdateUiState();
}

void TMainForm::FillAssignedBausteine()
{
    // Sets the flag for this scope and restores its earlier value on every return, so the index
    // changes from clear and addItem are ignored.
    const QScopedValueRollback suppress(FSuppressAssignedBausteinChange, true);
    QComboBox *list = FRequirementPanel->cboAssignedBausteine;
    list->clear();
    if (!State().ShowsTargetAssignments()) {
        list->addItem(u"— Kein Zielobjekt gewählt —"_s, 0);
        list->setCurrentIndex(0);
        return;
    }
    for (const int id : State().AssignedBausteinIds()) {
        const TBaustein baustein = State().FindCatalogBaustein(id);
        QString text = u"%1 %2 (%3)"_s.arg(baustein.ExternalId, baustein.Title,
                                           ApplicabilityStatusToText(State().StatusOf(id)));
        if (State().IsInheritedBaustein(id))
            text = u"↓ "_s + text;
        list->addItem(text, id);
    }
    if (list->count() == 0) {
        // An empty list is labelled as a failed load when the repository reports a non-blank
        // error, otherwise as having no assignments.
        const bool failed = !State().Context->TargetObjectRepository()->GetLastError().trimmed().isEmpty();
        list->addItem(failed ? u"— Zuweisungen nicht geladen —"_s : u"— Keine Bausteine zugewiesen —"_s, 0);
        list->setCurrentIndex(0);
        return;
    }
    // findData gives -1 if the active Baustein is not listed, which leaves no current item; with
    // no active Baustein, the first entry is chosen.
    list->setCurrentIndex(State().ActiveBausteinId > 0 ? list->findData(State().ActiveBausteinId) : 0);
}

void TMainForm::cboAssignedBausteineChange(int AIndex)
{
    QComboBox *list = FRequirementPanel->cboAssignedBausteine;
    // Rebuilds, a missing index and placeholder entries with data 0 are ignored.
    if (FSuppressAssignedBausteinChange || AIndex < 0 || list->itemData(AIndex).toInt() <= 0)
        return;
    const int id = list->itemData(AIndex).toInt();
    FSession->SelectBaustein(id);
    FBausteinPanel->SelectNode(id, true);
    LoadRequirements(id);
    UpdateUiState();
}

void TMainForm::DoApplyRecommendations()
{
    // Unlike ConfirmApplicabilityChange, the rights are checked here before the target.
    if (!State().HasProject()) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst ein Projekt öffnen."_s);
        return;
    }
    if (!State().CanEditProject()) {
        TModalSeam::ShowWarning(this, u"Keine Berechtigung zum Bearbeiten dieses Projekts."_s);
        return;
    }
    if (!State().CanEditStructure()) {
        TModalSeam::ShowInformation(this, ModelLockedMessage());
        return;
    }
    if (!State().HasTarget()) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst ein Zielobjekt wählen."_s);
        return;
    }
    const TTargetObject &target = State().ActiveTarget;
    const QString catalogVersion = State().CatalogVersion();
    const QVector<TBausteinRecommendation> recommendations =
        TBausteinRecommendationService::BuildRecommendations(State().CatalogBausteine, target);
    // A catalog without rules gets the window with its hint, which says why the list is empty.
    if (recommendations.isEmpty() && TBausteinRecommendationService::HasRulesForCatalog(catalogVersion)) {
        TModalSeam::ShowInformation(
            this, u"Für Zielobjekt \"%1\" (%2, %3) sind keine Baustein-Empfehlungen hinterlegt."_s.arg(
                      target.Name, TargetObjectTypeToText(target.ObjType),
                      ProtectionNeedToText(target.ProtectionNeed)));
        return;
    }
    QVector<TBausteinRecommendationSelection> selections;
    // Cancelling does nothing. Confirming with no selection gives only a transient 5000 ms
    // message.
    if (!TBausteinRecommendationForm::Execute(recommendations, State().ApplicabilityMap, target,
                                              catalogVersion, selections))
        return;
    if (selections.isEmpty()) {
        ShowTransientStatus(u"Keine Baustein-Empfehlungen übernommen"_s, 5000);
        return;
    }
    SetStatusMessage(
        u"%1 Baustein-Empfehlungen übernommen"_s.arg(FSession->StoreRecommendations(selections)));
    LoadBausteinTree();
    FillAssignedBausteine();
    RefreshProjectProgress();
    LoadRequirements(State().ActiveBausteinId);
}

void TMainForm::DoViewBaustein()
{
    ViewBaustein(FBausteinPanel->SelectedData());
}

void TMainForm::ViewBaustein(int ANodeData)
{
    // Negative node data is clamped to 0; a result with Id 0 gets the hint.
    const TBaustein baustein = State().FindCatalogBaustein(qMax(0, ANodeData));
    if (baustein.Id == 0) {
        TModalSeam::ShowInformation(this, u"Bitte zuerst einen Baustein in der Bausteinliste auswählen."_s);
        return;
    }
    // The search text is passed trimmed.
    TBausteinViewForm::Execute(this, baustein, State().RequirementsOfBaustein(baustein.Id),
                               FBausteinPanel->SearchText().trimmed(), 0);
}

void TMainForm::DoCatalogSearch()
{
    // The catalog search gets the context, the whole loaded catalog and the trimmed search text.
    TCatalogSearchForm::Execute(this, State().Context, State().CatalogBausteine, State().CatalogRequirements,
                                FBausteinPanel->SearchText().trimmed());
}
