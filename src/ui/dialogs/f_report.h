#pragma once

// The Soll-Ist report ("Soll-Ist-Bericht") of a project or of one target object: every
// applicable requirement with its assessment, the progress summary, and the export as
// CSV or PDF. The report is built anew on opening, on "Aktualisieren" and whenever the
// scope changes.

#include "IsmsDomain.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TAppContext;
class TReportRowModel;

class TReportForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TReportForm(QWidget *AOwner = nullptr);

    // Modal, centred on AOwner. ATarget is the active target object, Id 0 when there is
    // none; then only the whole project can be chosen.
    static void Execute(QWidget *AOwner, TAppContext *AContext, const TProject &AProject,
                        const TTargetObject &ATarget);

    // While a PDF is printed, the engine's wait handles events: the window then takes
    // no command and does not close.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent *AEvent) override;

  private:
    void BuildControls();
    void BuildButtons();
    void FillScopes(const TTargetObject &ATarget);
    void Refresh();
    // The chosen file, empty when there is nothing to export or the dialog was cancelled.
    QString AskExportPath(const QString &AFilter, const QString &AExtension);
    void ReportExport(bool ASuccess, const QString &AKind, const QString &APath, const QString &AError);
    void btnExportCsvClick();
    void btnExportPdfClick();

    QLabel *lblScope = nullptr;
    QComboBox *cboScope = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLabel *lblSummary = nullptr;
    QTableView *sgReport = nullptr;
    QPushButton *btnExportCsv = nullptr;
    QPushButton *btnExportPdf = nullptr;
    QPushButton *btnClose = nullptr;

    TAppContext *FContext = nullptr;
    TProject FProject;
    // The rows in the report's own order, which the exports keep whatever the grid's sort.
    QVector<TReportRow> FRows;
    TReportSummary FSummary;
    TReportRowModel *FRowModel = nullptr;
    bool FExporting = false;
};
