#pragma once

// The Baustein view: one Baustein with its requirements, a filter over them and the
// highlighted text of the chosen requirement. Opened from the main window and from the
// catalog search.

#include "IsmsDomain.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class QTextEdit;
class TRequirementRowModel;
class TSearchClearButton;

class TBausteinViewForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TBausteinViewForm(QWidget *AOwner = nullptr);

    // Shows the window modally. ARequirements are the Baustein's, in the order to list;
    // AInitialSearch filters them; AInitialRequirementId (when above 0 and shown) is
    // selected instead of the first row.
    static void Execute(QWidget *AOwner, const TBaustein &ABaustein,
                        const QVector<TRequirement> &ARequirements, const QString &AInitialSearch,
                        int AInitialRequirementId);

  private:
    void BuildControls();
    void ShowBaustein(const TBaustein &ABaustein);
    void RunFilter();
    void SelectRequirement(int ARequirementId);
    void SelectRow(int ARow);
    void sgRequirementsCurrentChange(const QModelIndex &ACurrent);

    QLabel *lblHeader = nullptr;
    QLineEdit *edtSearch = nullptr;
    QTableView *sgRequirements = nullptr;
    QTextEdit *reRequirementText = nullptr;
    QPushButton *btnClose = nullptr;

    QVector<TRequirement> FRequirements;
    // The shown requirements, one per grid row.
    TRequirementRowModel *FRows = nullptr;
    TSearchClearButton *FClearSearch = nullptr;
};
