#pragma once

// The task cockpit ("Aufgaben-Cockpit"): every assessment and measure of a project as a
// task, narrowed by kind, due date, review state, person and done state as the user
// changes the filters. The dialog only reports the chosen item; the main window opens it.

#include "IsmsDomain.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TAppContext;
class TCockpitItemModel;

class TCockpitForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TCockpitForm(QWidget *AOwner = nullptr);

    // Modal, centred on AOwner. The user's name, e-mail and id serve "Nur meine" and
    // "Mir zugewiesen"; "Nur meine" is off without a name or e-mail. True with the chosen
    // item in AItem; false with an empty AItem when closed.
    [[nodiscard]] static bool Execute(QWidget *AOwner, TAppContext *AContext, const TProject &AProject,
                                      const QString &AUserName, const QString &AUserEmail, int AUserId,
                                      TCockpitItem &AItem);

  private:
    void BuildFilters();
    void BuildGrid();
    void BuildButtons();
    void LoadItems(TAppContext *AContext, const TProject &AProject);
    void ApplyFilter();
    void OpenSelected();

    QLabel *lblKind = nullptr;
    QComboBox *cboKind = nullptr;
    QLabel *lblDue = nullptr;
    QComboBox *cboDue = nullptr;
    QCheckBox *chkHideDone = nullptr;
    QCheckBox *chkMine = nullptr;
    QLabel *lblPerson = nullptr;
    QLineEdit *edtPerson = nullptr;
    QLabel *lblReview = nullptr;
    QComboBox *cboReview = nullptr;
    QLabel *lblSummary = nullptr;
    QTableView *sgItems = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnClose = nullptr;

    QVector<TCockpitItem> FAllItems;
    TCockpitFilter FFilter;
    TCockpitItemModel *FItemModel = nullptr;
    TCockpitItem FChosen;
};
