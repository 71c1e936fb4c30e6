#pragma once

// The routing slip ("Laufzettel") of the active Baustein in server mode: its state,
// the reviewer and the buttons that submit, return or accept it and show its history.
// Hidden in local mode.

#include "RequirementView.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

class TReviewPanel : public QWidget
{
    Q_OBJECT

  public:
    explicit TReviewPanel(QWidget *AParent = nullptr);

    QList<QWidget *> Controls() const;
    // Shows the routing slip; filling the reviewer list reports no choice.
    void ShowView(const TReviewPanelView &AView);

    QLabel *lblReview = nullptr;
    QLabel *lblReviewer = nullptr;
    QComboBox *cboReviewer = nullptr;
    QPushButton *btnReviewHistory = nullptr;
    QPushButton *btnReviewSubmit = nullptr;
    QPushButton *btnReviewReturn = nullptr;
    QPushButton *btnReviewAccept = nullptr;

  Q_SIGNALS:
    // The user chose a reviewer (0 for none).
    void ReviewerChosen(int AUserId);
    void SubmitRequested();
    void ReturnRequested();
    void AcceptRequested();
    void HistoryRequested();
};
