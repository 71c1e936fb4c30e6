/*
 * Shows the user's notifications in a four-column grid and reports which of three choices closed
 * the dialog. Execute fills the grid through ShowNotifications, runs the dialog modally and
 * returns FChoice. For ncOpen it also returns FSelectedIndex. Each button and the double click go
 * through Choose, which records the choice and accepts; a rejected dialog yields ncClose. An empty
 * list shows a single placeholder row, and FHasNotifications keeps that row from counting as a
 * selection, so UpdateButtons disables both action buttons.
 */
#include "f_notifications.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int TimeColumn = 0;
// The column indices follow the header order given to NewGrid: time, kind, project, text.
constexpr int TextColumn = 3;
// This is also the least width the time column keeps after it is fitted to its contents.
constexpr int TimeColumnWidth = 120;
constexpr QSize LeastClientSize{780, 380};
constexpr int LeastGridHeight = 310;
constexpr int ButtonHeight = 25;
} // namespace

TNotificationsForm::TNotificationsForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_notifications"_s);
    BuildControls();
}

void TNotificationsForm::BuildControls()
{
    setWindowTitle(u"Mitteilungen"_s);
    setFont(DefaultUiFont());
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    sgNotifications =
        NewGrid(u"sgNotifications"_s, u"Mitteilungen"_s, {u"Zeit"_s, u"Art"_s, u"Projekt"_s, u"Text"_s},
                {TimeColumnWidth, 120, 160, 330}, this);
    sgNotifications->setMinimumHeight(LeastGridHeight);
    // The text column takes any width the grid gains when the resizable dialog grows.
    sgNotifications->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(sgNotifications, 1);

    btnOpen = NewButton(u"btnOpen"_s, u"Öffnen"_s, this);
    btnOpen->setMinimumSize(90, ButtonHeight);
    btnMarkAllRead = NewButton(u"btnMarkAllRead"_s, u"Alle gelesen"_s, this);
    btnMarkAllRead->setMinimumSize(110, ButtonHeight);
    btnClose = NewButton(u"btnClose"_s, u"Schließen"_s, this);
    btnClose->setMinimumSize(90, ButtonHeight);
    btnClose->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addWidget(btnOpen);
    row->addWidget(btnMarkAllRead);
    row->addStretch();
    row->addWidget(btnClose);
    layout->addLayout(row);

    connect(btnOpen, &QPushButton::clicked, this, &TNotificationsForm::btnOpenClick);
    connect(btnMarkAllRead, &QPushButton::clicked, this, [this] { Choose(ncMarkAllRead); });
    // Escape rejects, which leaves the choice at ncClose.
    connect(btnClose, &QPushButton::clicked, this, [this] { Choose(ncClose); });
    // The row under the pointer is opened, whatever the selection was before.
    connect(sgNotifications, &QTableWidget::cellDoubleClicked, this, [this](int ARow) {
        // The placeholder row of an empty list must not count as a notification.
        if (FHasNotifications && ARow >= 0) {
            // Rows are filled in list order, so the row number is also the index into the
            // notification list.
            FSelectedIndex = ARow;
            Choose(ncOpen);
        }
    });
    // Every change of selection checks again whether Open can be used.
    connect(sgNotifications->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TNotificationsForm::UpdateButtons);
}

void TNotificationsForm::ShowNotifications(const QVector<TNotification> &ANotifications)
{
    FHasNotifications = !ANotifications.isEmpty();
    if (!FHasNotifications) {
        sgNotifications->setRowCount(1);
        // Not a record: nothing to select or open; it may run across the empty columns.
        auto *placeholder = new QTableWidgetItem(u"Keine Mitteilungen."_s);
        // The placeholder is enabled but not selectable, so a click does not select it.
        placeholder->setFlags(Qt::ItemIsEnabled);
        sgNotifications->setItem(0, 0, placeholder);
        // Spanning every column lets the placeholder text run across the whole grid.
        sgNotifications->setSpan(0, 0, 1, sgNotifications->columnCount());
        UpdateButtons();
        return;
    }
    // There is one row per notification, in the given order, so a row number maps directly to an
    // index in ANotifications.
    sgNotifications->setRowCount(static_cast<int>(ANotifications.size()));
    for (int row = 0; row < sgNotifications->rowCount(); ++row) {
        const TNotification &notification = ANotifications.at(row);
        const QStringList texts{DateTimeToGermanText(notification.CreatedAt),
                                NotificationKindToText(notification.Kind), notification.ProjectName,
                                notification.Body};
        for (int column = 0; column < texts.size(); ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            if (notification.Unread) {
                // Unread rows use the grid's own font made bold, so they differ from the other
                // rows only in weight.
                QFont bold = sgNotifications->font();
                bold.setBold(true);
                item->setFont(bold);
                // Bold is not announced; the description says it for screen readers.
                item->setData(Qt::AccessibleDescriptionRole, u"Ungelesen"_s);
            }
            sgNotifications->setItem(row, column, item);
        }
        // The body can be longer than the column, and the tool tip shows it in full.
        sgNotifications->item(row, TextColumn)->setToolTip(notification.Body);
    }
    // A time stamp is never cut off, not even in bold.
    sgNotifications->resizeColumnToContents(TimeColumn);
    // qMax keeps at least the configured width. For example, a fitted width of 95 still gives 120.
    sgNotifications->setColumnWidth(TimeColumn,
                                    qMax(TimeColumnWidth, sgNotifications->columnWidth(TimeColumn)));
    // Preselecting the first row makes Open usable at once.
    sgNotifications->selectRow(0);
    UpdateButtons();
}

int TNotificationsForm::SelectedRow() const
{
    // The placeholder row can never be a selection.
    if (!FHasNotifications)
        return -1;
    const QModelIndexList rows = sgNotifications->selectionModel()->selectedRows();
    // When several rows are selected, the first one in the selection model's list is taken.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// Opening needs a selected notification; marking all read only needs one at all.
void TNotificationsForm::UpdateButtons()
{
    btnOpen->setEnabled(SelectedRow() >= 0);
    btnMarkAllRead->setEnabled(FHasNotifications);
}

// Every exit with a choice passes through here, so FChoice is set before the dialog is accepted.
void TNotificationsForm::Choose(TNotificationChoice AChoice)
{
    FChoice = AChoice;
    accept();
}

void TNotificationsForm::btnOpenClick()
{
    // The field is set even when it is -1, but Execute reads it only with ncOpen.
    FSelectedIndex = SelectedRow();
    if (FSelectedIndex >= 0)
        Choose(ncOpen);
}

TNotificationChoice TNotificationsForm::Execute(QWidget *AOwner, const QVector<TNotification> &ANotifications,
                                                int &ASelectedIndex)
{
    // The reset comes first, so every choice other than ncOpen leaves -1.
    ASelectedIndex = -1;
    TNotificationsForm form(AOwner);
    form.ShowNotifications(ANotifications);
    FitDialogToContents(form, LeastClientSize);
    // Escape or the window's close button rejects the dialog, which counts as ncClose.
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return ncClose;
    if (form.FChoice == ncOpen)
        ASelectedIndex = form.FSelectedIndex;
    return form.FChoice;
}
