#pragma once

// The move dialog: offers the valid new parents of a target object (MoveDestinations of
// the domain) and returns the chosen one. The main window performs the move.

#include "IsmsDomain.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TMoveTargetForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TMoveTargetForm(QWidget *AOwner = nullptr);

    // True when a destination was chosen; AParentId is then its parent id, otherwise 0.
    // Without any valid destination it shows a message instead of the dialog.
    [[nodiscard]] static bool Execute(const TTargetObjectList &AObjects, const TTargetObject &AMoving,
                                      int &AParentId);

  private:
    void BuildControls();
    void ShowMoving(const TTargetObject &AMoving);
    void ShowDestinations(const QVector<TTargetMoveDestination> &ADestinations);
    void btnOkClick();

    QLabel *lblHint = nullptr;
    QListWidget *lstDestinations = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    int FParentId = 0;
};
