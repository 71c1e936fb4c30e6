#pragma once

// The measure dialog: title, description, responsible person, due date and status of a
// new, an existing or a read-only measure. It only collects input; the main window
// stores the record.

#include "IsmsDomain.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class TMeasureForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TMeasureForm(QWidget *AOwner = nullptr);

    // True when confirmed; AMeasure then holds the entered texts, due date and status, all
    // other fields unchanged. A new measure starts empty whatever AMeasure holds.
    [[nodiscard]] static bool ExecuteCreate(TMeasure &AMeasure);
    [[nodiscard]] static bool ExecuteEdit(TMeasure &AMeasure);
    // Shows AMeasure without letting it change; true when closed with "Schließen".
    static bool ExecuteView(const TMeasure &AMeasure);

  private:
    [[nodiscard]] static bool Run(const QString &ACaption, bool AEditMode, bool AReadOnly,
                                  TMeasure &AMeasure);
    void BuildControls();
    void BuildDueDate(QVBoxLayout *ALayout);
    void AddButtons(QVBoxLayout *ALayout);
    void LoadControls();
    void ApplyReadOnly();
    void UpdateDueDatePicker();
    void btnOkClick();

    QLabel *lblTitle = nullptr;
    QLineEdit *edtTitle = nullptr;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *memDescription = nullptr;
    QLabel *lblResponsible = nullptr;
    QLineEdit *edtResponsible = nullptr;
    QLabel *lblDueDate = nullptr;
    QCheckBox *chkHasDueDate = nullptr;
    QDateEdit *dtpDueDate = nullptr;
    QLabel *lblStatus = nullptr;
    QComboBox *cboStatus = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    TMeasure FMeasure;
    bool FEditMode = false;
    bool FReadOnly = false;
};
