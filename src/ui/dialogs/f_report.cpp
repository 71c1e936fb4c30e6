/*
 * Shows the Soll-Ist report in a sortable grid with a summary line and exports it to CSV or PDF.
 * Execute fills the scope list, builds the report once with Refresh and then runs the dialog
 * modally; after that, the refresh button and every scope change rebuild it. Refresh keeps the
 * rows in FRows and the summary in FSummary, hands the rows to the grid model and re-applies the
 * user's column sort there, while both exports read FRows and FSummary directly. FExporting is set
 * only while a PDF is written, and it makes the command handlers, reject and closeEvent do
 * nothing.
 */
#include "f_report.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ExportLock.h"
#include "ModalSeam.h"
#include "ReportExporter.h"
#include "ReportRowModel.h"
#include "ReportService.h"
#include "UiFonts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// LeastClientSize goes to FitDialogToContents; StartClientSize is the floor that Execute then
// raises the fitted size to.
constexpr QSize LeastClientSize{1000, 600};
constexpr QSize StartClientSize{1100, 650};
constexpr int LeastScopeWidth = 400;
constexpr int LeastSummaryHeight = 30;
constexpr int ButtonHeight = 25;
// Windows line break between the confirmation text and the saved path.
const QString LineBreak = u"\r\n"_s;

} // namespace

TReportForm::TReportForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_report"_s);
    setWindowTitle(u"Soll-Ist-Bericht"_s);
    setFont(DefaultUiFont());
    setSizeGripEnabled(true);
    BuildControls();
    BuildButtons();
}

void TReportForm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);

    cboScope = Named(new QComboBox(this), u"cboScope"_s);
    cboScope->setMinimumWidth(LeastScopeWidth);
    lblScope = NewBuddyLabel(u"lblScope"_s, u"Berichtsumfang"_s, cboScope, this);
    btnRefresh = NewButton(u"btnRefresh"_s, u"Aktualisieren"_s, this);
    btnRefresh->setMinimumHeight(ButtonHeight);
    auto *scopeRow = new QHBoxLayout;
    scopeRow->addWidget(lblScope);
    scopeRow->addWidget(cboScope);
    scopeRow->addWidget(btnRefresh);
    scopeRow->addStretch();
    layout->addLayout(scopeRow);

    lblSummary = NewWrappedLabel(u"lblSummary"_s, QString(), LeastSummaryHeight, this);
    layout->addWidget(lblSummary);

    FRowModel = new TReportRowModel(this);
    // Nine widths, one for each grid column in column order.
    sgReport = NewGridView(u"sgReport"_s, u"Soll-Ist-Bericht"_s, FRowModel,
                           {120, 80, 90, 220, 70, 80, 120, 80, 70}, this);
    // The report's own order until the user picks a column.
    sgReport->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    sgReport->setSortingEnabled(true);
    layout->addWidget(sgReport, 1);

    connect(btnRefresh, &QPushButton::clicked, this, &TReportForm::Refresh);
}

void TReportForm::BuildButtons()
{
    btnExportCsv = NewButton(u"btnExportCsv"_s, u"Als CSV exportieren…"_s, this);
    btnExportCsv->setMinimumHeight(ButtonHeight);
    btnExportPdf = NewButton(u"btnExportPdf"_s, u"Als PDF exportieren…"_s, this);
    btnExportPdf->setMinimumHeight(ButtonHeight);
    btnClose = NewButton(u"btnClose"_s, u"Schließen"_s, this);
    btnClose->setMinimumSize(90, ButtonHeight);
    auto *row = new QHBoxLayout;
    row->addWidget(btnExportCsv);
    row->addWidget(btnExportPdf);
    row->addStretch();
    row->addWidget(btnClose);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(btnExportCsv, &QPushButton::clicked, this, &TReportForm::btnExportCsvClick);
    connect(btnExportPdf, &QPushButton::clicked, this, &TReportForm::btnExportPdfClick);
    connect(btnClose, &QPushButton::clicked, this, &TReportForm::reject);
}

void TReportForm::FillScopes(const TTargetObject &ATarget)
{
    // The item data is the id that Refresh passes to the report service; 0 is the whole-project
    // entry.
    cboScope->addItem(u"Gesamtes Projekt"_s, 0);
    if (ATarget.Id > 0) {
        cboScope->addItem(u"Aktuelles Zielobjekt: "_s + ATarget.Name, ATarget.Id);
        // With a target object, the dialog opens on that object rather than on the whole project.
        cboScope->setCurrentIndex(1);
    }
    // Connected after filling, so that opening builds the report once.
    connect(cboScope, &QComboBox::currentIndexChanged, this, &TReportForm::Refresh);
}

void TReportForm::Refresh()
{
    // A scope change or refresh click that arrives while a PDF is written is dropped.
    if (FExporting)
        return;
    QString error;
    bool built = false;
    {
        // The error box is shown only after this block closes, so the busy scope has ended before
        // the modal message appears.
        TBusyCursor busy;
        TReportService service(FContext->CatalogRepository(), FContext->ProjectRepository(),
                               FContext->TargetObjectRepository(), FContext->MeasureRepository());
        built = service.BuildSollIstReport(FProject.Id, cboScope->currentData().toInt(),
                                           ProjectCatalogVersion(FProject), FRows, error);
        // On failure the grid, the summary and both exports all see an empty report rather than
        // stale rows.
        if (!built)
            FRows.clear();
        FSummary = TReportService::Summarize(FRows);
        FRowModel->SetRecords(FRows);
        const QHeaderView *header = sgReport->horizontalHeader();
        // Section -1 means no column has been picked, so the rows stay in report order; otherwise
        // the new records are sorted the way the header already shows.
        if (header->sortIndicatorSection() >= 0)
            FRowModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
        lblSummary->setText(TReportService::FormatSummaryText(FSummary));
    }
    if (!built)
        TModalSeam::ShowError(this, error);
}

QString TReportForm::AskExportPath(const QString &AFilter, const QString &AExtension)
{
    // With no rows the user gets a notice and no file dialog, and the empty result makes both
    // export handlers stop.
    if (FRows.isEmpty()) {
        TModalSeam::ShowInformation(this, u"Keine Daten für den Export vorhanden."_s);
        return QString();
    }
    // Suggested file name: for example, project "Alpha" with ".csv" gives "soll-ist-Alpha.csv".
    return TModalSeam::GetSaveFileName(this, AFilter, u"soll-ist-"_s + FProject.Name + AExtension);
}

void TReportForm::ReportExport(bool ASuccess, const QString &AKind, const QString &APath,
                               const QString &AError)
{
    if (ASuccess)
        TModalSeam::ShowInformation(this, AKind + u" wurde gespeichert:"_s + LineBreak + APath);
    else
        TModalSeam::ShowError(this, u"Export fehlgeschlagen: "_s + AError);
}

void TReportForm::btnExportCsvClick()
{
    // Also ignored while a PDF is being written, since this handler can run from the event loop
    // that the PDF export keeps going.
    if (FExporting)
        return;
    const QString path = AskExportPath(u"CSV-Dateien (*.csv)"_s, u".csv"_s);
    if (path.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        TBusyCursor busy;
        written = TReportExporter::ExportCsv(path, FRows, error);
    }
    ReportExport(written, u"CSV"_s, path, error);
}

void TReportForm::btnExportPdfClick()
{
    if (FExporting)
        return;
    const QString path = AskExportPath(u"PDF-Dateien (*.pdf)"_s, u".pdf"_s);
    if (path.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        // The exporter keeps the event loop running until the engine is done; the lock
        // keeps the user's clicks, keys and close requests from starting anything meanwhile.
        TExportLock lock(*this, FExporting);
        // ReportExport runs after this block, outside both the lock and the busy scope.
        TBusyCursor busy;
        written = TReportExporter::ExportPdf(path, FProject, FSummary, FRows, error);
    }
    ReportExport(written, u"PDF"_s, path, error);
}

void TReportForm::reject()
{
    // Escape and the close button both come through here.
    if (!FExporting)
        QDialog::reject();
}

void TReportForm::closeEvent(QCloseEvent *AEvent)
{
    if (FExporting) {
        // Ignoring the event keeps the window open when its title-bar close is used during a PDF
        // export.
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
}

void TReportForm::Execute(QWidget *AOwner, TAppContext *AContext, const TProject &AProject,
                          const TTargetObject &ATarget)
{
    // The form lives on the stack and is gone once ExecDialog returns.
    TReportForm form(AOwner);
    form.FContext = AContext;
    form.FProject = AProject;
    // Scopes come before Refresh because Refresh reads the chosen scope's id; FillScopes connects
    // the combo only after filling it, so this explicit call is the only build on opening.
    form.FillScopes(ATarget);
    form.Refresh();
    FitDialogToContents(form, LeastClientSize);
    // Each dimension only grows: a fitted 1000 x 700 becomes 1100 x 700.
    form.resize(form.size().expandedTo(StartClientSize));
    TModalSeam::ExecDialog(form);
}
