#pragma once

// The return dialog of the review workflow: the reviewer ticks the requirements that go
// back for rework (none: the whole Baustein goes back) and gives the reason. It only
// collects the input; the main window sends the return.

#include "IsmsDomain.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TReviewReturnForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TReviewReturnForm(QWidget *AOwner = nullptr);

    // Centred on AOwner. ARequirements are listed in their order; those in AReturnedIds start
    // ticked. True when confirmed: AReason is the trimmed, non-empty reason and
    // ARequirementIds the ticked requirements in list order. Both outputs are empty otherwise.
    [[nodiscard]] static bool Execute(QWidget *AOwner, const QVector<TRequirement> &ARequirements,
                                      const QVector<int> &AReturnedIds, QString &AReason,
                                      QVector<int> &ARequirementIds);

  private:
    void BuildControls();
    void ShowRequirements(const QVector<TRequirement> &ARequirements, const QVector<int> &AReturnedIds);
    void btnOkClick();

    QLabel *lblHint = nullptr;
    QListWidget *lstRequirements = nullptr;
    QLabel *lblReason = nullptr;
    QPlainTextEdit *memReason = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    QString FReason;
    QVector<int> FRequirementIds;
};
