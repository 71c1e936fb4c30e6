/*
 * Shows a modal task list for one project. Execute sets the user's identity in the filter, and
 * LoadItems has the cockpit service build every item once into FAllItems. Each change of a combo
 * box, check box or the person field reruns ApplyFilter, which narrows FAllItems into the grid
 * model and rewrites the summary. OpenSelected copies the chosen row into FChosen and accepts, and
 * Execute hands that copy to the caller. The order of the combo items must stay in step with the
 * enum arrays in ApplyFilter, which map each index to a filter value.
 */
#include "f_cockpit.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "CockpitItemModel.h"
#include "CockpitService.h"
#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Lower bound for fitting; StartClientSize then enlarges the fitted size to at least 1100×650.
constexpr QSize LeastClientSize{1000, 600};
constexpr QSize StartClientSize{1100, 650};
constexpr int LeastSummaryHeight = 30;
constexpr int LeastListWidth = 160;
constexpr int ButtonHeight = 25;

// Builds a named combo box holding AItems in the given order; ApplyFilter reads only the index of
// the chosen item.
QComboBox *NewList(const QString &AName, const QStringList &AItems, QWidget *AParent)
{
    auto *list = Named(new QComboBox(AParent), AName);
    list->addItems(AItems);
    list->setMinimumWidth(LeastListWidth);
    return list;
}
} // namespace

TCockpitForm::TCockpitForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_cockpit"_s);
    setWindowTitle(u"Aufgaben-Cockpit"_s);
    setFont(DefaultUiFont());
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    // Each Build step appends to this layout, so the order here is the top-to-bottom order of
    // filters, grid and buttons.
    BuildFilters();
    BuildGrid();
    BuildButtons();
}

void TCockpitForm::BuildFilters()
{
    // Index order must match Kinds in ApplyFilter: 0 all, 1 assessments, 2 measures.
    cboKind = NewList(u"cboKind"_s, {u"Alle"_s, u"Bewertungen"_s, u"Maßnahmen"_s}, this);
    lblKind = NewBuddyLabel(u"lblKind"_s, u"Art"_s, cboKind, this);
    // Five entries, matched by index to Dues in ApplyFilter.
    cboDue = NewList(u"cboDue"_s,
                     {u"Alle Fristen"_s, u"Überfällig"_s, u"Diese Woche"_s, u"Mit Frist"_s, u"Ohne Frist"_s},
                     this);
    lblDue = NewBuddyLabel(u"lblDue"_s, u"Frist"_s, cboDue, this);
    // Five entries, matched by index to Reviews in ApplyFilter.
    cboReview = NewList(
        u"cboReview"_s,
        {u"Alle"_s, u"Zur Prüfung"_s, u"Zurückgegeben"_s, u"Mir zugewiesen"_s, u"Ohne Prüfer"_s}, this);
    lblReview = NewBuddyLabel(u"lblReview"_s, u"Laufzettel"_s, cboReview, this);
    edtPerson = Named(new QLineEdit(this), u"edtPerson"_s);
    edtPerson->setMinimumWidth(LeastListWidth);
    lblPerson = NewBuddyLabel(u"lblPerson"_s, u"Verantwortlich"_s, edtPerson, this);
    chkHideDone = NewCheckBox(u"chkHideDone"_s, u"Erledigte ausblenden"_s, this);
    // Set before the signals are connected at the end of this method, so it triggers no filtering
    // here.
    chkHideDone->setChecked(true);
    chkMine = NewCheckBox(u"chkMine"_s, u"Nur meine"_s, this);

    // Two rows of label and control pairs; the empty column 6 takes all stretch, so the filters
    // stay at the left.
    auto *filters = new QGridLayout;
    filters->addWidget(lblKind, 0, 0);
    filters->addWidget(cboKind, 0, 1);
    filters->addWidget(lblDue, 0, 2);
    filters->addWidget(cboDue, 0, 3);
    filters->addWidget(chkHideDone, 0, 4);
    filters->addWidget(chkMine, 0, 5);
    filters->addWidget(lblPerson, 1, 0);
    filters->addWidget(edtPerson, 1, 1);
    filters->addWidget(lblReview, 1, 2);
    filters->addWidget(cboReview, 1, 3);
    filters->setColumnStretch(6, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(filters);

    lblSummary = NewWrappedLabel(u"lblSummary"_s, QString(), LeastSummaryHeight, this);
    layout()->addWidget(lblSummary);

    // Every filter control reruns ApplyFilter at once; the person field does so on each keystroke.
    for (QComboBox *list : {cboKind, cboDue, cboReview})
        connect(list, &QComboBox::currentIndexChanged, this, &TCockpitForm::ApplyFilter);
    for (QCheckBox *check : {chkHideDone, chkMine})
        connect(check, &QCheckBox::toggled, this, &TCockpitForm::ApplyFilter);
    connect(edtPerson, &QLineEdit::textChanged, this, &TCockpitForm::ApplyFilter);
}

void TCockpitForm::BuildGrid()
{
    FItemModel = new TCockpitItemModel(this);
    // The ten numbers are the widths of the grid's columns.
    sgItems = NewGridView(u"sgItems"_s, u"Aufgaben"_s, FItemModel,
                          {90, 140, 80, 100, 200, 90, 110, 120, 120, 90}, this);
    static_cast<QVBoxLayout *>(layout())->addWidget(sgItems, 1);
    connect(sgItems, &QTableView::doubleClicked, this, &TCockpitForm::OpenSelected);
    // Enter in the grid opens the item and goes no further.
    auto *enter = new QAction(sgItems);
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // WidgetShortcut limits the keys to the grid while it has focus; elsewhere Enter reaches the
    // default button btnOpen, which calls the same slot.
    enter->setShortcutContext(Qt::WidgetShortcut);
    sgItems->addAction(enter);
    connect(enter, &QAction::triggered, this, &TCockpitForm::OpenSelected);
}

void TCockpitForm::BuildButtons()
{
    btnOpen = NewButton(u"btnOpen"_s, u"Im Projekt öffnen"_s, this);
    btnOpen->setMinimumHeight(ButtonHeight);
    btnOpen->setDefault(true);
    btnClose = NewButton(u"btnClose"_s, u"Schließen"_s, this);
    btnClose->setMinimumSize(90, ButtonHeight);
    auto *row = new QHBoxLayout;
    row->addWidget(btnOpen);
    row->addStretch();
    row->addWidget(btnClose);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(btnOpen, &QPushButton::clicked, this, &TCockpitForm::OpenSelected);
    // Escape rejects as well.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TCockpitForm::LoadItems(TAppContext *AContext, const TProject &AProject)
{
    QString error;
    bool built = false;
    {
        // The busy cursor and the service are scoped to this block, so both are destroyed before
        // any error box appears.
        TBusyCursor busy;
        TCockpitService service(AContext->CatalogRepository(), AContext->ProjectRepository(),
                                AContext->TargetObjectRepository(), AContext->MeasureRepository());
        // Fills FAllItems for the project's id and catalog version; on failure, error receives the
        // message.
        built = service.BuildItems(AProject.Id, ProjectCatalogVersion(AProject), FAllItems, error);
    }
    if (!built)
        TModalSeam::ShowError(this, error);
    // Runs even after a failure, so the grid and summary show whatever FAllItems holds.
    ApplyFilter();
}

void TCockpitForm::ApplyFilter()
{
    static constexpr TCockpitKindFilter Kinds[] = {ckfAll, ckfAssessments, ckfMeasures};
    static constexpr TCockpitDueFilter Dues[] = {cdfAll, cdfOverdue, cdfThisWeek, cdfHasDate, cdfNoDate};
    static constexpr TCockpitReviewFilter Reviews[] = {crfAll, crfSubmitted, crfReturned, crfAssignedToMe,
                                                       crfUnassigned};
    // qBound keeps each index inside its array; e.g. currentIndex -1 of a combo without a current
    // item becomes 0, the "all" entry.
    FFilter.Kind = Kinds[qBound(0, cboKind->currentIndex(), 2)];
    FFilter.Due = Dues[qBound(0, cboDue->currentIndex(), 4)];
    FFilter.Review = Reviews[qBound(0, cboReview->currentIndex(), 4)];
    FFilter.HideDone = chkHideDone->isChecked();
    // A disabled "Nur meine" counts as off even when it is checked.
    FFilter.MineOnly = chkMine->isEnabled() && chkMine->isChecked();
    FFilter.ResponsibleNeedle = TrimControl(edtPerson->text());
    // Filters the full list each time, so successive filter changes never compound.
    const QVector<TCockpitItem> visible = TCockpitService::ApplyFilter(FAllItems, FFilter);
    // The review counts tell what waits in the whole project, whatever the filters hide.
    TCockpitSummary summary = TCockpitService::Summarize(visible);
    // With 3 submitted items in the project and 1 of them visible, the summary still reports 3
    // submitted, while its other counts come from the visible items.
    const TCockpitSummary whole = TCockpitService::Summarize(FAllItems);
    summary.SubmittedCount = whole.SubmittedCount;
    summary.ReturnedCount = whole.ReturnedCount;
    lblSummary->setText(TCockpitService::FormatSummary(summary));
    FItemModel->SetRecords(visible);
}

void TCockpitForm::OpenSelected()
{
    const QModelIndexList selected = sgItems->selectionModel()->selectedRows();
    // The first selected row, or -1 when nothing is selected, so that Record returns null.
    const TCockpitItem *item = FItemModel->Record(selected.isEmpty() ? -1 : selected.constFirst().row());
    // Only items with a requirement can be opened; otherwise the user is told and the dialog stays
    // open.
    if (!item || item->RequirementDbId == 0) {
        TModalSeam::ShowInformation(this, u"Bitte einen Eintrag mit Anforderung wählen."_s);
        return;
    }
    // Copied, so the result outlives the dialog and its model.
    FChosen = *item;
    accept();
}

bool TCockpitForm::Execute(QWidget *AOwner, TAppContext *AContext, const TProject &AProject,
                           const QString &AUserName, const QString &AUserEmail, int AUserId,
                           TCockpitItem &AItem)
{
    // Cleared first, so a cancelled dialog leaves AItem empty.
    AItem = TCockpitItem();
    TCockpitForm form(AOwner);
    // ApplyFilter overwrites kind, due, review, done, mine and person from the controls; the user
    // id, name and e-mail set here are kept.
    form.FFilter = DefaultCockpitFilter();
    form.FFilter.CurrentUserId = AUserId;
    form.FFilter.CurrentUserName = AUserName;
    form.FFilter.CurrentUserEmail = AUserEmail;
    // Must precede LoadItems, whose ApplyFilter reads chkMine's enabled state.
    form.chkMine->setEnabled(!TrimControl(AUserName).isEmpty() || !TrimControl(AUserEmail).isEmpty());
    form.LoadItems(AContext, AProject);
    FitDialogToContents(form, LeastClientSize);
    // Fitted first, then grown, so the window opens at least 1100×650 but larger if the contents
    // need it.
    form.resize(form.size().expandedTo(StartClientSize));
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AItem = form.FChosen;
    return true;
}
