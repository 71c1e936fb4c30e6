#pragma once

// The project dialog: name, description, visibility and review workflow of a new or an
// existing project. It only collects input; the main window stores the record.

#include "IsmsDomain.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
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

    // True when confirmed; AProject then holds name, description, catalog version and
    // visibility of the new project. The catalog is chosen among ACatalogVersions, with
    // ADefaultVersion preselected; without versions there is no choice and the project
    // gets ADefaultVersion, or the Kompendium's version when that is empty too.
    [[nodiscard]] static bool ExecuteCreate(TProject &AProject, bool AShowVisibility,
                                            const QStringList &ACatalogVersions = {},
                                            const QString &ADefaultVersion = QString());
    // True when confirmed; AProject then holds the edited record, all other fields unchanged.
    [[nodiscard]] static bool ExecuteEdit(TProject &AProject, bool AShowVisibility, bool AShowWorkflow);

  private:
    void BuildControls();
    void ApplyLayout(bool AShowVisibility, bool AShowWorkflow, bool AShowCatalog = false);
    void FillCatalogs(const QStringList &AVersions, const QString &ADefaultVersion);
    QString ChosenCatalogVersion() const;
    QString VisibilityValue() const;
    void btnOkClick();

    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *memDescription = nullptr;
    QLabel *lblCatalog = nullptr;
    QComboBox *cboCatalog = nullptr;
    QGroupBox *rgVisibility = nullptr;
    QButtonGroup *FVisibilityButtons = nullptr;
    QCheckBox *chkWorkflow = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    TProject FProject;
    bool FEditMode = false;
    QString FDefaultCatalogVersion;
};
