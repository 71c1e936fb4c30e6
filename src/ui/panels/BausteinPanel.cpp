/*
 * Builds the Baustein group box: the search field, the status boxes, the highlight switch, the
 * tree and its context menu. It keeps the tree in step with a project session. Once SetSession has
 * supplied the session and the command gate, the session's target, assignment and catalog signals
 * rebuild the list through Refresh, and its active-Baustein signal reselects the node. User
 * actions on the tree, the filter and the menu pass through RunGated, so they do nothing until
 * both the session and the gate are set. FQuiet is raised while the panel itself changes the tree
 * or the boxes, so those changes are not reported back as user choices.
 */
#include "BausteinPanel.h"

#include "CommandGate.h"
#include "ControlBuilders.h"
#include "ModalSeam.h"
#include "ProjectSession.h"
#include "ReviewRules.h"
#include "SearchEditHelper.h"
#include "f_bausteinview.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// BuildFilters sets this as the hint of the label and of all four status boxes, so the five
// controls explain the filter in the same words.
const QString filterHint =
    u"Begrenzt die Bausteinliste auf die gewählten Stati. Ohne Haken werden alle Bausteine "
    "angezeigt. Mehrere Stati können kombiniert werden."_s;

// Reads the integer stored in column 0 under Qt::UserRole. Refresh stores a Baustein's Id on
// Baustein nodes and 0 on group nodes, and a null item also gives 0, so callers treat "no node"
// and "group node" alike.
int NodeData(const QTreeWidgetItem *AItem)
{
    return AItem ? AItem->data(0, Qt::UserRole).toInt() : 0;
}
} // namespace

// The order matters. BuildSearch creates the box's QVBoxLayout, which BuildFilters and the tree
// insertion below cast and append to. BuildMenu parents the menu to the tree, so the tree must
// exist first. ConnectSignals comes last because it wires all of these widgets.
TBausteinPanel::TBausteinPanel(QWidget *AParent) : QGroupBox(u"IT-Grundschutz Bausteine"_s, AParent)
{
    setObjectName(u"grpBausteine"_s);
    BuildSearch();
    BuildFilters();
    tvBausteine = Named(new TBausteinTreeView(this), u"tvBausteine"_s);
    tvBausteine->setAccessibleName(u"IT-Grundschutz Bausteine"_s);
    // Stretch factor 1 gives the tree all spare height, while the search line and the filter rows
    // keep their natural size.
    static_cast<QVBoxLayout *>(layout())->addWidget(tvBausteine, 1);
    BuildMenu();
    ConnectSignals();
}

void TBausteinPanel::BuildSearch()
{
    // Creating the layout with this as parent installs it as the group box's layout, which the
    // later builders reach through layout().
    auto *layout = new QVBoxLayout(this);
    edtBausteinSearch = Named(new QLineEdit(this), u"edtBausteinSearch"_s);
    edtBausteinSearch->setPlaceholderText(u"Bausteine durchsuchen…"_s);
    edtBausteinSearch->setAccessibleName(u"Bausteine durchsuchen"_s);
    edtBausteinSearch->setToolTip(u"Filtert die Bausteinliste.\r\nFür eine Volltextsuche über alle "
                                  "Anforderungen: Katalog → Volltextsuche… (Strg+Umschalt+F)"_s);
    FClearBausteinSearch = new TSearchClearButton(this, edtBausteinSearch);
    layout->addWidget(edtBausteinSearch);
}

void TBausteinPanel::BuildFilters()
{
    lblStatusFilter = NewLabel(u"lblStatusFilter"_s, u"Status"_s, this);
    chkFilterRequired = NewCheckBox(u"chkFilterRequired"_s, u"Benötigt"_s, this);
    chkFilterPossible = NewCheckBox(u"chkFilterPossible"_s, u"Möglicherweise"_s, this);
    chkFilterNotApplicable = NewCheckBox(u"chkFilterNotApplicable"_s, u"Nicht relevant"_s, this);
    chkFilterUndefined = NewCheckBox(u"chkFilterUndefined"_s, u"Undefiniert"_s, this);
    SetHint(
        {lblStatusFilter, chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined},
        filterHint);
    chkHighlightRecommendations =
        NewCheckBox(u"chkHighlightRecommendations"_s, u"Empfehlungen hervorheben"_s, this);
    // Ticked from the start, so Refresh asks the state for captions and marks with recommendations
    // highlighted until the user unticks it.
    chkHighlightRecommendations->setChecked(true);
    chkHighlightRecommendations->setToolTip(u"★ Kern-Empfehlung, ○ ergänzende Empfehlung"_s);

    // Two rows of two boxes, with the label only in the first cell of row 0: Required and Possible
    // on row 0, Not applicable and Undefined on row 1.
    auto *filters = new QGridLayout;
    filters->addWidget(lblStatusFilter, 0, 0);
    filters->addWidget(chkFilterRequired, 0, 1);
    filters->addWidget(chkFilterPossible, 0, 2);
    filters->addWidget(chkFilterNotApplicable, 1, 1);
    filters->addWidget(chkFilterUndefined, 1, 2);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addLayout(filters);
    layout->addWidget(chkHighlightRecommendations);
}

void TBausteinPanel::BuildMenu()
{
    // Parented to the tree, so Qt destroys it with the tree. It is opened only by
    // tvBausteineContextPopup through popup().
    mnuBaustein = Named(new QMenu(tvBausteine), u"mnuBaustein"_s);
    mniBausteinView = NewMenuItem(mnuBaustein, u"mniBausteinView"_s, u"Baustein anzeigen…"_s);
    mniBausteinSep1 = Named(mnuBaustein->addSeparator(), u"mniBausteinSep1"_s);
    mniBausteinRequired = NewMenuItem(mnuBaustein, u"mniBausteinRequired"_s, u"Benötigt"_s);
    mniBausteinPossible = NewMenuItem(mnuBaustein, u"mniBausteinPossible"_s, u"Möglicherweise"_s);
    mniBausteinNotApplicable = NewMenuItem(mnuBaustein, u"mniBausteinNotApplicable"_s, u"Nicht relevant"_s);
    mniBausteinSep2 = Named(mnuBaustein->addSeparator(), u"mniBausteinSep2"_s);
    mniBausteinReset = NewMenuItem(mnuBaustein, u"mniBausteinReset"_s, u"Zurücksetzen"_s);
}

// Every command goes through the window's gate, so it waits for none beside it.
void TBausteinPanel::RunGated(const std::function<void()> &ACommand)
{
    // Without both a session and a gate, the command is dropped; this covers any user action
    // before SetSession.
    if (FGate && FSession)
        FGate->RunCommand(ACommand);
}

void TBausteinPanel::ConnectSignals()
{
    // currentItemChanged also fires when Refresh clears and refills the tree and when SelectNode
    // sets the current node. FQuiet is raised in those cases, so only a user's move reaches
    // ChooseBaustein. The id is read now and captured by value, so the command never touches the
    // item pointer itself.
    connect(tvBausteine, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *ACurrent) {
        if (!FQuiet && ACurrent)
            RunGated([this, data = NodeData(ACurrent)] { FSession->ChooseBaustein(data); });
    });
    // Clicking the node that is already current does not emit currentItemChanged. This handler
    // covers that case, and tvBausteineClick chooses the node again.
    connect(tvBausteine, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *AItem) {
        RunGated([this, data = NodeData(AItem)] { tvBausteineClick(data); });
    });
    connect(tvBausteine, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *AItem) {
        RunGated([this, data = NodeData(AItem)] { ViewBaustein(data); });
    });
    // The tree emits this for right clicks and the Menu key without changing the current node.
    // tvBausteineContextPopup decides whether a node gets selected.
    connect(tvBausteine, &TBausteinTreeView::MenuRequested, this,
            [this](QTreeWidgetItem *ANode, const QPoint &AGlobalPosition) {
                RunGated([&] { tvBausteineContextPopup(NodeData(ANode), AGlobalPosition); });
            });
    FClearBausteinSearch->SetOnSearchChange([this] { RunGated([this] { Refresh(); }); });
    // FilterControls includes the highlight switch, so toggling it also rebuilds the list with new
    // captions and colours.
    for (QWidget *control : FilterControls()) {
        // Every entry of FilterControls is a QCheckBox, and this static_cast relies on that.
        // FQuiet skips the refresh while ClearFilterWhenNothingPasses unticks boxes; otherwise
        // four unticked boxes would cause four rebuilds.
        connect(static_cast<QCheckBox *>(control), &QCheckBox::toggled, this, [this] {
            if (!FQuiet)
                RunGated([this] { Refresh(); });
        });
    }
    ConnectMenu();
}

void TBausteinPanel::ConnectMenu()
{
    // All menu items act on FContextMenuBausteinId, the node the menu was opened for, and not on
    // whatever node is current when the item is triggered.
    connect(mniBausteinView, &QAction::triggered, this,
            [this] { RunGated([this] { ViewBaustein(FContextMenuBausteinId); }); });
    // The reset item maps to apUndefined, which ConfirmApplicabilityChange treats as removing the
    // assignment and confirms with the user first.
    for (const auto &[item, status] :
         {std::pair{mniBausteinRequired, apRequired}, std::pair{mniBausteinPossible, apPossible},
          std::pair{mniBausteinNotApplicable, apNotApplicable}, std::pair{mniBausteinReset, apUndefined}}) {
        // Before C++20 a structured binding cannot be captured directly, hence the init-capture
        // that copies status into the lambda.
        connect(item, &QAction::triggered, this, [this, status = status] {
            RunGated([this, status] { SetApplicability(status, FContextMenuBausteinId); });
        });
    }
}

// activeBausteinChanged only reselects the node, while the other three signals rebuild the whole
// list. The final Refresh shows the session's current state at once.
void TBausteinPanel::SetSession(TProjectSession *ASession, TCommandGate *AGate)
{
    FSession = ASession;
    FGate = AGate;
    for (const auto signal : {&TProjectSession::activeTargetChanged, &TProjectSession::assignmentsChanged,
                              &TProjectSession::catalogChanged})
        connect(FSession, signal, this, &TBausteinPanel::Refresh);
    connect(FSession, &TProjectSession::activeBausteinChanged, this, &TBausteinPanel::ShowActiveBaustein);
    Refresh();
}

// Rebuilds the whole tree. Each Baustein that VisibleBausteine lets through for the search text
// and the ticked statuses goes under a group node keyed by GroupName, created the first time that
// name appears. Example: Bausteine from groups A, B, A give two group nodes, A with two children
// and B with one, in that order.
void TBausteinPanel::Refresh()
{
    if (!FSession)
        return;
    const TSessionState &state = FSession->State();
    const bool highlight = HighlightRecommendations();
    // FQuiet stays raised until the method returns. This covers clear(), the refill and the
    // reselection in ShowActiveBaustein, so none of the resulting currentItemChanged signals
    // choose a Baustein.
    const QScopedValueRollback quiet(FQuiet, true);
    // Repaints pause while nodes are removed and inserted, and resume before the active node is
    // reselected.
    tvBausteine->setUpdatesEnabled(false);
    tvBausteine->clear();
    QHash<QString, QTreeWidgetItem *> groups;
    for (const TBaustein &baustein : state.VisibleBausteine(SearchText(), CheckedStatuses())) {
        QTreeWidgetItem *group = groups.value(baustein.GroupName);
        if (!group) {
            group = new QTreeWidgetItem(tvBausteine, QStringList{baustein.GroupName});
            // The 0 on a group node is what SelectedData, the context popup and ViewBaustein treat
            // as "no Baustein".
            group->setData(0, Qt::UserRole, 0);
            groups.insert(baustein.GroupName, group);
        }
        auto *node = new QTreeWidgetItem(group, QStringList{state.BausteinCaption(baustein, highlight)});
        node->setData(0, Qt::UserRole, baustein.Id);
        ColourNode(node, state.BausteinMark(baustein.Id, highlight));
    }
    tvBausteine->expandAll();
    tvBausteine->setUpdatesEnabled(true);
    // The rebuilt list shows the active Baustein again; its requirements have not changed.
    ShowActiveBaustein();
}

void TBausteinPanel::ShowActiveBaustein()
{
    // An id of 0 or below means there is no active Baustein, and the selection is left as it is.
    if (const int active = FSession->State().ActiveBausteinId; active > 0)
        SelectNode(active, true);
}

QList<QWidget *> TBausteinPanel::FilterControls() const
{
    return {chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined,
            chkHighlightRecommendations};
}

// bmPlain keeps the default foreground. Not-applicable nodes take the tree palette's disabled text
// colour, so they follow the current style.
void TBausteinPanel::ColourNode(QTreeWidgetItem *ANode, TBausteinMark AMark) const
{
    switch (AMark) {
    case bmCoreRecommendation: ANode->setForeground(0, QColor(0, 102, 153)); break;
    case bmSupplementaryRecommendation: ANode->setForeground(0, QColor(0, 128, 96)); break;
    case bmRequired: ANode->setForeground(0, QColor(128, 0, 0)); break;
    case bmPossible: ANode->setForeground(0, QColor(0, 128, 0)); break;
    case bmNotApplicable:
        ANode->setForeground(0, tvBausteine->palette().color(QPalette::Disabled, QPalette::Text));
        break;
    case bmPlain: break;
    }
}

// AQuiet || FQuiet keeps an outer quiet scope, such as the one in Refresh, in force even when the
// caller passes false; the rollback restores the old value on return. The walk is depth-first over
// all nodes and stops at the first match. An id that is not found leaves the current node
// unchanged.
void TBausteinPanel::SelectNode(int AId, bool AQuiet)
{
    const QScopedValueRollback quiet(FQuiet, AQuiet || FQuiet);
    for (QTreeWidgetItemIterator it(tvBausteine); *it; ++it) {
        if (NodeData(*it) == AId) {
            tvBausteine->setCurrentItem(*it);
            return;
        }
    }
}

int TBausteinPanel::SelectedData() const
{
    return NodeData(tvBausteine->currentItem());
}

QString TBausteinPanel::SearchText() const
{
    return edtBausteinSearch->text();
}

void TBausteinPanel::ClearSearch()
{
    edtBausteinSearch->clear();
}

bool TBausteinPanel::HighlightRecommendations() const
{
    return chkHighlightRecommendations->isChecked();
}

QSet<TApplicabilityStatus> TBausteinPanel::CheckedStatuses() const
{
    QSet<TApplicabilityStatus> statuses;
    for (const auto &[box, status] :
         {std::pair{chkFilterRequired, apRequired}, std::pair{chkFilterPossible, apPossible},
          std::pair{chkFilterNotApplicable, apNotApplicable}, std::pair{chkFilterUndefined, apUndefined}}) {
        if (box->isChecked())
            statuses.insert(status);
    }
    return statuses;
}

// Returns without change when no box is ticked, when the state does not show target assignments,
// or when at least one Baustein passes the ticked statuses.
void TBausteinPanel::ClearFilterWhenNothingPasses()
{
    const TSessionState &state = FSession->State();
    const QSet<TApplicabilityStatus> filter = CheckedStatuses();
    if (filter.isEmpty() || !state.ShowsTargetAssignments() || state.AnyBausteinPasses(filter))
        return;
    {
        // The four status boxes are unticked under FQuiet, so their toggled handlers skip four
        // separate refreshes. The single Refresh after the block rebuilds once. The highlight
        // switch stays as it is.
        const QScopedValueRollback quiet(FQuiet, true);
        for (QCheckBox *box :
             {chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined})
            box->setChecked(false);
    }
    Refresh();
    FGate->ShowTransientStatus(
        u"Statusfilter deaktiviert: Für \"%1 – %2\" gibt es keine Bausteine mit den gewählten "
        "Stati. Ohne Haken werden alle Bausteine angezeigt."_s.arg(
            TargetObjectTypeToText(state.ActiveTarget.ObjType), state.ActiveTarget.Name),
        8000);
}

QList<QAction *> TBausteinPanel::MenuActions() const
{
    return mnuBaustein->actions();
}

// Chooses the Baustein again only when the clicked node is also the current one. A group node (0)
// does nothing, and so does a click that did not make the node current.
void TBausteinPanel::tvBausteineClick(int AData)
{
    if (AData != 0 && SelectedData() == AData)
        FSession->ChooseBaustein(AData);
}

// Only a Baustein node gets a menu. Its items act on that node, whatever the selection
// reaction makes of the list.
void TBausteinPanel::tvBausteineContextPopup(int ANodeData, const QPoint &AGlobalPosition)
{
    const TSessionState &state = FSession->State();
    // Cleared first, so a refused popup leaves no id from an earlier menu behind.
    FContextMenuBausteinId = 0;
    if (!state.ShowsTargetAssignments() || ANodeData <= 0)
        return;
    FContextMenuBausteinId = ANodeData;
    // This call is not quiet: the node becomes current and the session chooses it, as a user's
    // selection would.
    SelectNode(ANodeData, false);
    tvBausteine->setFocus();
    // Without structure editing, only the view item shows. The reset item and its separator also
    // hide for an inherited Baustein, whose assignment cannot be removed here.
    const bool structure = state.CanEditStructure();
    for (QAction *item :
         {mniBausteinRequired, mniBausteinPossible, mniBausteinNotApplicable, mniBausteinSep1})
        item->setVisible(structure);
    for (QAction *item : {mniBausteinReset, mniBausteinSep2})
        item->setVisible(structure && !state.IsInheritedBaustein(ANodeData));
    // popup() returns at once, and the triggered handlers read FContextMenuBausteinId later.
    mnuBaustein->popup(AGlobalPosition);
}

void TBausteinPanel::ViewSelectedBaustein()
{
    ViewBaustein(SelectedData());
}

void TBausteinPanel::ViewBaustein(int ANodeData)
{
    const TSessionState &state = FSession->State();
    // Negative ids are clamped to 0. The Id check below relies on FindCatalogBaustein returning Id
    // 0 when nothing matches, which covers a group node and an empty selection.
    const TBaustein baustein = state.FindCatalogBaustein(qMax(0, ANodeData));
    if (baustein.Id == 0) {
        TModalSeam::ShowInformation(window(),
                                    u"Bitte zuerst einen Baustein in der Bausteinliste auswählen."_s);
        return;
    }
    TBausteinViewForm::Execute(window(), baustein, state.RequirementsOfBaustein(baustein.Id),
                               SearchText().trimmed(), 0);
}

// The checks run in a fixed order, so the user hears about the first missing precondition:
// project, target, Baustein, edit right, structure lock, review lock, inheritance. Only the reset
// (apUndefined) leads to a confirmation dialog; any other status passes once the checks hold.
bool TBausteinPanel::ConfirmApplicabilityChange(TApplicabilityStatus AStatus, int ABausteinId)
{
    const TSessionState &state = FSession->State();
    QWidget *owner = window();
    if (!state.HasProject()) {
        TModalSeam::ShowInformation(owner, u"Bitte zuerst ein Projekt öffnen."_s);
        return false;
    }
    if (!state.HasTarget()) {
        TModalSeam::ShowInformation(owner, u"Bitte zuerst ein Zielobjekt wählen."_s);
        return false;
    }
    if (ABausteinId <= 0) {
        TModalSeam::ShowInformation(owner, u"Bitte zuerst einen Baustein wählen."_s);
        return false;
    }
    if (!state.CanEditProject()) {
        TModalSeam::ShowWarning(owner, u"Keine Berechtigung zum Bearbeiten dieses Projekts."_s);
        return false;
    }
    if (!state.CanEditStructure()) {
        TModalSeam::ShowInformation(owner, ModelLockedMessage());
        return false;
    }
    if (state.IsBausteinLocked(ABausteinId)) {
        TModalSeam::ShowInformation(owner, ReviewLockMessage(QString()));
        return false;
    }
    if (state.IsInheritedBaustein(ABausteinId)) {
        TModalSeam::ShowInformation(
            owner,
            u"Die Zuweisung ist vom übergeordneten Zielobjekt geerbt und kann hier nicht entfernt werden."_s);
        return false;
    }
    if (AStatus != apUndefined)
        return true;
    const TBaustein baustein = state.FindCatalogBaustein(ABausteinId);
    return TModalSeam::Confirm(
        owner, u"Die Zuweisung von \"%1 %2\" zum Zielobjekt \"%3 – %4\" wirklich entfernen?"_s.arg(
                   baustein.ExternalId, baustein.Title, TargetObjectTypeToText(state.ActiveTarget.ObjType),
                   state.ActiveTarget.Name));
}

void TBausteinPanel::SetApplicability(TApplicabilityStatus AStatus, int ABausteinId)
{
    // A positive ABausteinId comes from the context menu. Otherwise the current node's id is used,
    // and a group node's 0 makes ConfirmApplicabilityChange refuse with its hint.
    const int bausteinId = ABausteinId > 0 ? ABausteinId : qMax(0, SelectedData());
    if (!ConfirmApplicabilityChange(AStatus, bausteinId))
        return;
    QString error;
    // A failed save is reported twice: in an error dialog and through the gate's ShowStatus.
    if (!FSession->SetApplicability(bausteinId, AStatus, error)) {
        TModalSeam::ShowError(window(), u"Speichern fehlgeschlagen: "_s + error);
        FGate->ShowStatus(error);
        return;
    }
    // The state is read after the save to build the message, which also says whether it was stored
    // on the server or locally.
    const TSessionState &state = FSession->State();
    const TBaustein baustein = state.FindCatalogBaustein(bausteinId);
    FGate->ShowStatus(u"%1 %2 als %3 für %4 gespeichert (%5)"_s.arg(
        baustein.ExternalId, baustein.Title, ApplicabilityStatusToText(AStatus), state.ActiveTarget.Name,
        state.IsRemote() ? u"Server"_s : u"lokal"_s));
}
