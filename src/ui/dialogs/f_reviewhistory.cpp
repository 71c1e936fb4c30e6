/*
 * Shows a Baustein's review events read-only in a four-column table of time, action, actor and
 * reason. Execute builds the form, fills the table with ShowEvents and fits the window before
 * running it modally. ShowEvents turns each event's note and returned requirement ids into the
 * reason text through ReasonText, which looks each id up in the given requirements.
 */
#include "f_reviewhistory.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int TimeColumn = 0;
// Also the least width of the time column once it has been fitted to its contents.
constexpr int TimeColumnWidth = 120;
constexpr QSize LeastClientSize{720, 360};
constexpr int LeastGridHeight = 300;
// Index of "Begründung" in the header list passed to NewGrid; the reason tooltip goes on this
// column.
constexpr int ReasonColumn = 3;
const QString PartialReturnLabel = u"Teilrückgabe:"_s;

// Linear search in which the first requirement with a matching Id wins.
QString RequirementCaption(int AId, const QVector<TRequirement> &ARequirements)
{
    for (const TRequirement &requirement : ARequirements) {
        if (requirement.Id == AId)
            return requirement.ExternalId;
    }
    // A requirement no longer in the catalogue still shows which one it was.
    return QString::number(AId);
}
} // namespace

TReviewHistoryForm::TReviewHistoryForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_reviewhistory"_s);
    BuildControls();
}

void TReviewHistoryForm::BuildControls()
{
    setWindowTitle(u"Prüfhistorie"_s);
    setFont(DefaultUiFont());
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    sgHistory =
        NewGrid(u"sgHistory"_s, u"Prüfhistorie"_s, {u"Zeit"_s, u"Aktion"_s, u"Von"_s, u"Begründung"_s},
                {TimeColumnWidth, 110, 140, 300}, this);
    sgHistory->setMinimumHeight(LeastGridHeight);
    sgHistory->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(sgHistory, 1);

    btnClose = NewButton(u"btnClose"_s, u"Schließen"_s, this);
    // Default button, so Enter closes the dialog too.
    btnClose->setDefault(true);
    btnClose->setMinimumSize(90, 25);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnClose);
    layout->addLayout(row);
    // Escape closes as well, through QDialog's reject.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

QString TReviewHistoryForm::ReasonText(const TBausteinReviewEvent &AEvent,
                                       const QVector<TRequirement> &ARequirements)
{
    // Worked example: note "Bitte prüfen" with ids 5 and 7, where only 5 is listed (as A1), gives
    // "Bitte prüfen", a line break, then "Teilrückgabe: A1, 7". With an empty note the first id
    // starts the text, giving "Teilrückgabe: A1, 7".
    QString text = AEvent.Note;
    for (const int id : AEvent.ReturnedRequirementIds) {
        const QString caption = RequirementCaption(id, ARequirements);
        if (text.isEmpty())
            text = PartialReturnLabel + u' ' + caption;
        else if (text.contains(PartialReturnLabel))
            text += u", "_s + caption;
        else
            text += u"\r\n"_s + PartialReturnLabel + u' ' + caption;
    }
    return text;
}

void TReviewHistoryForm::ShowEvents(const QVector<TBausteinReviewEvent> &AEvents,
                                    const QVector<TRequirement> &ARequirements)
{
    if (AEvents.isEmpty()) {
        // A single row holds the placeholder, and setSpan joins it across all four columns.
        sgHistory->setRowCount(1);
        // Not a record: nothing to select; it may run across the empty columns.
        auto *placeholder = new QTableWidgetItem(u"Noch keine Einträge."_s);
        // Enabled only, so the placeholder can be neither selected nor edited.
        placeholder->setFlags(Qt::ItemIsEnabled);
        sgHistory->setItem(0, 0, placeholder);
        sgHistory->setSpan(0, 0, 1, sgHistory->columnCount());
        return;
    }
    // The rows follow AEvents one to one, in their given order.
    sgHistory->setRowCount(static_cast<int>(AEvents.size()));
    for (int row = 0; row < sgHistory->rowCount(); ++row) {
        const TBausteinReviewEvent &event = AEvents.at(row);
        const QString reason = ReasonText(event, ARequirements);
        // Same order as the header labels passed to NewGrid.
        const QStringList texts{DateTimeToGermanText(event.CreatedAt), ReviewActionToText(event.Action),
                                event.ActorName, reason};
        for (int column = 0; column < texts.size(); ++column)
            sgHistory->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        // A long or several-line reason can be read in full without widening the column.
        sgHistory->item(row, ReasonColumn)->setToolTip(reason);
    }
    // A time stamp is never cut off, whatever the font.
    sgHistory->resizeColumnToContents(TimeColumn);
    // Fit to the contents first, then raise to TimeColumnWidth if narrower: a 95-pixel fit becomes
    // 120, while a 130-pixel fit stays 130.
    sgHistory->setColumnWidth(TimeColumn, qMax(TimeColumnWidth, sgHistory->columnWidth(TimeColumn)));
    // Rows grow to show every line of their reason; none gets lower than the grid's rows.
    const int leastRowHeight = sgHistory->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < sgHistory->rowCount(); ++row) {
        sgHistory->resizeRowToContents(row);
        sgHistory->setRowHeight(row, qMax(leastRowHeight, sgHistory->rowHeight(row)));
    }
    // The first event becomes current, so keyboard navigation starts at the top.
    sgHistory->setCurrentCell(0, 0);
}

void TReviewHistoryForm::Execute(QWidget *AOwner, const QVector<TBausteinReviewEvent> &AEvents,
                                 const QVector<TRequirement> &ARequirements)
{
    TReviewHistoryForm form(AOwner);
    // Filled before fitting, so FitDialogToContents sees the filled table.
    form.ShowEvents(AEvents, ARequirements);
    FitDialogToContents(form, LeastClientSize);
    TModalSeam::ExecDialog(form);
}
