#pragma once

// The project dialog: name, description, visibility and review workflow of a new or an
// existing project. It only collects input; the main window stores the record.

#include "IsmsDomain.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TProjectForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TProjectForm(QWidget *AParent = nullptr);

    // True when confirmed; AProject then holds name, description, catalog version
    // "2023" and visibility of the new project.
    [[nodiscard]] static bool ExecuteCreate(TProject &AProject, bool AShowVisibility);
    // True when confirmed; AProject then holds the edited record, all other fields unchanged.
    [[nodiscard]] static bool ExecuteEdit(TProject &AProject, bool AShowVisibility, bool AShowWorkflow);

  private:
    void BuildControls();
    void ApplyLayout(bool AShowVisibility, bool AShowWorkflow);
    QString VisibilityValue() const;
    void btnOkClick();

    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *memDescription = nullptr;
    QGroupBox *rgVisibility = nullptr;
    QButtonGroup *FVisibilityButtons = nullptr;
    QCheckBox *chkWorkflow = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    TProject FProject;
    bool FEditMode = false;
};
