#pragma once

// The target-object dialog: name, type, protection need and texts of a new or an
// existing target object. It only collects input and applies the tree and
// protection-need rules of the domain; the main window stores the record.

#include "IsmsDomain.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class TTargetObjectForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TTargetObjectForm(QWidget *AOwner = nullptr);

    // True when confirmed; ATargetObject then holds the edited record. The caller prepares
    // it: project, parent id, proposed type, levels and inherit flag. AParent has Id 0 when
    // the object has no parent.
    [[nodiscard]] static bool ExecuteCreate(TTargetObject &ATargetObject, const TTargetObject &AParent);
    [[nodiscard]] static bool ExecuteEdit(TTargetObject &ATargetObject, const TTargetObject &AParent);

  private:
    [[nodiscard]] static bool Run(bool AEditMode, TTargetObject &ATargetObject, const TTargetObject &AParent);
    void BuildControls();
    void BuildIdentity(QVBoxLayout *ALayout);
    void BuildProtectionNeed(QVBoxLayout *ALayout);
    QComboBox *NewLevelList(const QString &AName);
    void AddButtons(QVBoxLayout *ALayout);
    void ConfigureForParent();
    void ConfigureForScopeRoot();
    void ConfigureForAllowedTypes();
    void FillTypeList(QVector<TTargetObjectType> ATypes);
    void LoadControls();
    void ShowLevels(const TTargetObject &ASource);
    bool IsInheriting() const;
    TProtectionNeed SelectedProtectionNeed() const;
    void ApplyInheritance();
    void UpdateOverall();
    void btnOkClick();

    QLabel *lblParent = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lblType = nullptr;
    QComboBox *cboType = nullptr;
    QCheckBox *chkInherit = nullptr;
    QLabel *lblConfidentiality = nullptr;
    QComboBox *cboConfidentiality = nullptr;
    QLabel *lblIntegrity = nullptr;
    QComboBox *cboIntegrity = nullptr;
    QLabel *lblAvailability = nullptr;
    QComboBox *cboAvailability = nullptr;
    QLabel *lblOverall = nullptr;
    QLabel *lblProtectionNote = nullptr;
    QPlainTextEdit *memProtectionNote = nullptr;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *memDescription = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    TTargetObject FTargetObject;
    TTargetObject FParent;
    bool FEditMode = false;
};
