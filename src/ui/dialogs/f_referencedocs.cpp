/*
 * Runs the modal dialog that writes a project's audit reference documents into a folder, one file
 * per document and format. Execute hands over the app context and the project and fills the scope
 * list. btnCreateClick checks the input and then, under an export lock and a busy cursor, lets
 * BuildAndWrite build the document set through the reference document service and write it through
 * the exporter, moving the progress bar on with each file. While FWriting is set, reject and
 * closeEvent refuse to close the dialog. The outcome is shown either as an error or as a summary
 * of every built document.
 */
#include "f_referencedocs.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ExportLock.h"
#include "ModalSeam.h"
#include "ReferenceDocumentExporter.h"
#include "ReferenceDocumentService.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{560, 300};
constexpr int LeastInputWidth = 360;
constexpr int ButtonHeight = 25;
constexpr int LeastStatusHeight = 20;
// Separates the lines of the final message box.
const QString LineBreak = u"\r\n"_s;
} // namespace

TReferenceDocsForm::TReferenceDocsForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_referencedocs"_s);
    setWindowTitle(u"Referenzdokumente"_s);
    setFont(DefaultUiFont());
    BuildControls();
    BuildButtons();
}

void TReferenceDocsForm::BuildControls()
{
    // Rows 0 to 5 hold the controls, row 6 takes the spare height and row 7 receives the button
    // row from BuildButtons.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);

    lblHint = NewWrappedLabel(
        u"lblHint"_s,
        u"Erstellt die Referenzdokumente für das Zertifizierungsaudit, je Dokument und Format eine Datei: "
        u"A.1 Strukturanalyse, A.2 Schutzbedarfsfeststellung, A.3 Modellierung, A.4 IT-Grundschutz-Check "
        u"und A.6 Realisierungsplan. A.5 Risikoanalyse wird nicht erstellt, da das Modell noch keine "
        u"Risikoanalyse enthält."_s,
        0, this);
    grid->addWidget(lblHint, 0, 0, 1, 3);

    cboScope = Named(new QComboBox(this), u"cboScope"_s);
    cboScope->setMinimumWidth(LeastInputWidth);
    lblScope = NewBuddyLabel(u"lblScope"_s, u"Umfang"_s, cboScope, this);
    grid->addWidget(lblScope, 1, 0);
    grid->addWidget(cboScope, 1, 1, 1, 2);

    edtFolder = Named(new QLineEdit(this), u"edtFolder"_s);
    edtFolder->setMinimumWidth(LeastInputWidth);
    lblFolder = NewBuddyLabel(u"lblFolder"_s, u"Zielordner"_s, edtFolder, this);
    btnChooseFolder = NewButton(u"btnChooseFolder"_s, u"Durchsuchen…"_s, this);
    btnChooseFolder->setAccessibleName(u"Zielordner wählen"_s);
    grid->addWidget(lblFolder, 2, 0);
    grid->addWidget(edtFolder, 2, 1);
    grid->addWidget(btnChooseFolder, 2, 2);

    lblFormats = NewLabel(u"lblFormats"_s, u"Formate"_s, this);
    chkPdf = NewCheckBox(u"chkPdf"_s, u"PDF"_s, this);
    chkHtml = NewCheckBox(u"chkHtml"_s, u"HTML"_s, this);
    chkCsv = NewCheckBox(u"chkCsv"_s, u"CSV"_s, this);
    auto *formats = new QHBoxLayout;
    // All three formats start out checked.
    for (QCheckBox *format : {chkPdf, chkHtml, chkCsv}) {
        format->setChecked(true);
        formats->addWidget(format);
    }
    formats->addStretch();
    grid->addWidget(lblFormats, 3, 0);
    grid->addLayout(formats, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    pbProgress = NewProgressBar(u"pbProgress"_s, u"Fortschritt"_s, this);
    pbProgress->setVisible(true);
    pbProgress->setValue(0);
    lblProgress = NewWrappedLabel(u"lblProgress"_s, QString(), LeastStatusHeight, this);
    grid->addWidget(pbProgress, 4, 0, 1, 3);
    grid->addWidget(lblProgress, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);

    connect(btnChooseFolder, &QPushButton::clicked, this, &TReferenceDocsForm::btnChooseFolderClick);
}

void TReferenceDocsForm::BuildButtons()
{
    btnCreate = NewButton(u"btnCreate"_s, u"Erstellen"_s, this);
    btnCreate->setDefault(true);
    btnClose = NewButton(u"btnClose"_s, u"Schließen"_s, this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : {btnCreate, btnClose}) {
        button->setMinimumSize(85, ButtonHeight);
        row->addWidget(button);
    }
    // Relies on BuildControls having installed a grid layout, so BuildButtons must run after it.
    static_cast<QGridLayout *>(layout())->addLayout(row, 7, 0, 1, 3);
    connect(btnCreate, &QPushButton::clicked, this, &TReferenceDocsForm::btnCreateClick);
    // Close goes through the overridden reject, which does nothing while files are being written.
    connect(btnClose, &QPushButton::clicked, this, &TReferenceDocsForm::reject);
}

void TReferenceDocsForm::FillScopes(const TTargetObject &ATarget)
{
    // Data 0 means the whole project; with a current target object (Id > 0), its id becomes the
    // scope and is preselected. BuildAndWrite passes this data to the service.
    cboScope->addItem(u"Gesamtes Projekt"_s, 0);
    if (ATarget.Id > 0) {
        cboScope->addItem(u"Aktuelles Zielobjekt mit allen darunter: "_s + ATarget.Name, ATarget.Id);
        cboScope->setCurrentIndex(1);
    }
}

TReferenceFormats TReferenceDocsForm::ChosenFormats() const
{
    return {chkCsv->isChecked(), chkHtml->isChecked(), chkPdf->isChecked()};
}

QString TReferenceDocsForm::InputProblem() const
{
    // Only the first problem is reported, the folder before the formats; an empty string means the
    // input is complete.
    if (edtFolder->text().trimmed().isEmpty())
        return u"Bitte einen Zielordner wählen."_s;
    if (!ChosenFormats().Any())
        return u"Bitte mindestens ein Format wählen."_s;
    return {};
}

// Painted at once: between two files no event is handled, except while a PDF is printed.
void TReferenceDocsForm::ShowProgress(int ADone, const QString &AText)
{
    pbProgress->setValue(ADone);
    lblProgress->setText(AText);
    pbProgress->repaint();
    lblProgress->repaint();
}

bool TReferenceDocsForm::BuildAndWrite(const QString &AFolder, TReferenceDocumentSet &ASet, QString &AError)
{
    // Loading counts as a single step. Once the set is built, the range becomes 1 plus the number
    // of files: if FileCount gives 10, the range is 0 to 11, and each written file advances done
    // by one until the tenth file reaches 11.
    pbProgress->setRange(0, 1);
    ShowProgress(0, u"Daten werden geladen…"_s);
    TReferenceDocumentService service(FContext->CatalogRepository(), FContext->ProjectRepository(),
                                      FContext->TargetObjectRepository(), FContext->MeasureRepository());
    if (!service.Build(FProject.Id, cboScope->currentData().toInt(), ASet, AError))
        return false;
    const TReferenceFormats formats = ChosenFormats();
    int done = 1;
    pbProgress->setRange(0, done + TReferenceDocumentExporter::FileCount(ASet, formats));
    ShowProgress(done, QString());
    return TReferenceDocumentExporter::ExportSet(
        ASet, AFolder, formats,
        [&](const QString &APath) { ShowProgress(++done, QFileInfo(APath).fileName() + u" geschrieben"_s); },
        AError);
}

void TReferenceDocsForm::btnChooseFolderClick()
{
    // The dialog starts in the typed folder; an empty result leaves the field as it is.
    const QString folder = TModalSeam::GetExistingDirectory(this, edtFolder->text().trimmed());
    if (!folder.isEmpty())
        edtFolder->setText(QDir::toNativeSeparators(folder));
}

void TReferenceDocsForm::btnCreateClick()
{
    // Guards against a second start while files are still being written.
    if (FWriting)
        return;
    if (const QString problem = InputProblem(); !problem.isEmpty()) {
        TModalSeam::ShowInformation(this, problem);
        return;
    }
    // The field shows native separators; they are converted back before the path is used.
    const QString folder = QDir::fromNativeSeparators(edtFolder->text().trimmed());
    TReferenceDocumentSet set;
    QString error;
    bool written = false;
    // An exception from building or writing turns into the error text; lock and busy cursor end
    // with the block, before any message box appears.
    try {
        // The window shows the progress but takes no input until the files are written.
        TExportLock lock(*this, FWriting);
        TBusyCursor busy;
        written = BuildAndWrite(folder, set, error);
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (!written) {
        // Resets the bar after a failure.
        ShowProgress(0, QString());
        TModalSeam::ShowError(this, u"Referenzdokumente nicht erstellt: "_s + error);
        return;
    }
    QStringList summaries;
    // One summary line for each built document.
    for (const TReferenceDocument &document : set.Documents)
        summaries << TReferenceDocumentService::DocumentSummary(document);
    lblProgress->setText(u"Fertig"_s);
    TModalSeam::ShowInformation(this, u"Referenzdokumente wurden gespeichert:"_s + LineBreak +
                                          QDir::toNativeSeparators(folder) + LineBreak + LineBreak +
                                          summaries.join(LineBreak));
}

void TReferenceDocsForm::reject()
{
    // While files are written, Escape and Close are ignored.
    if (!FWriting)
        QDialog::reject();
}

void TReferenceDocsForm::closeEvent(QCloseEvent *AEvent)
{
    if (FWriting) {
        // Ignoring the event keeps the window open until writing has finished.
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
}

void TReferenceDocsForm::Execute(QWidget *AOwner, TAppContext *AContext, const TProject &AProject,
                                 const TTargetObject &ATarget)
{
    // The form lives on the stack; the result of ExecDialog is not used, because the files are
    // already written when the dialog closes.
    TReferenceDocsForm form(AOwner);
    form.FContext = AContext;
    form.FProject = AProject;
    form.FillScopes(ATarget);
    FitDialogToContents(form, LeastClientSize);
    TModalSeam::ExecDialog(form);
}
