#pragma once

// The reference documents for the certification audit ("Referenzdokumente"): the user
// picks the scope (the project, or the active target object and all below it), a folder
// and the formats; the dialog builds the documents and writes them there, showing its
// progress file by file. The documents themselves come from TReferenceDocumentService.

#include "IsmsDomain.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TAppContext;
struct TReferenceFormats;

class TReferenceDocsForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TReferenceDocsForm(QWidget *AOwner = nullptr);

    // Modal, centred on AOwner. ATarget is the active target object, Id 0 when there is
    // none; then only the whole project can be chosen.
    static void Execute(QWidget *AOwner, TAppContext *AContext, const TProject &AProject,
                        const TTargetObject &ATarget);

    // While the files are written (a PDF keeps the event loop running), the dialog takes
    // no command and does not close.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent *AEvent) override;

  private:
    void BuildControls();
    void BuildButtons();
    void FillScopes(const TTargetObject &ATarget);
    TReferenceFormats ChosenFormats() const;
    // The reason the input cannot be used, empty when it can.
    QString InputProblem() const;
    void ShowProgress(int ADone, const QString &AText);
    // Builds the documents of the chosen scope and writes them in the chosen formats;
    // false with the reason.
    [[nodiscard]] bool BuildAndWrite(const QString &AFolder, TReferenceDocumentSet &ASet, QString &AError);
    void btnChooseFolderClick();
    void btnCreateClick();

    QLabel *lblHint = nullptr;
    QLabel *lblScope = nullptr;
    QComboBox *cboScope = nullptr;
    QLabel *lblFolder = nullptr;
    QLineEdit *edtFolder = nullptr;
    QPushButton *btnChooseFolder = nullptr;
    QLabel *lblFormats = nullptr;
    QCheckBox *chkPdf = nullptr;
    QCheckBox *chkHtml = nullptr;
    QCheckBox *chkCsv = nullptr;
    QProgressBar *pbProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QPushButton *btnCreate = nullptr;
    QPushButton *btnClose = nullptr;

    TAppContext *FContext = nullptr;
    TProject FProject;
    bool FWriting = false;
};
