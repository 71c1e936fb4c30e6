#pragma once

// The routing slip ("Laufzettel") of the active Baustein in server mode: its state,
// the reviewer and the buttons that submit, return or accept it and show its history.
// Hidden in local mode. Bound to a project session, the panel follows the session's
// announcements and carries out its commands itself, through the window's command gate.

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TCommandGate;
class TProjectSession;
struct TReviewPanelView;

class TReviewPanel : public QWidget
{
    Q_OBJECT

  public:
    explicit TReviewPanel(QWidget *AParent = nullptr);

    // Neither is owned; both outlive the panel.
    void SetSession(TProjectSession *ASession, TCommandGate *AGate);
    QList<QWidget *> Controls() const;
    // Shows the session's routing slip as it is now.
    void Refresh();

  private:
    void BuildControls();
    void ConnectCommands();
    void RunGated(const std::function<void()> &ACommand);
    // Shows the routing slip; filling the reviewer list reports no choice.
    void ShowView(const TReviewPanelView &AView);
    void cboReviewerActivated(int AIndex);
    void ApplyAction(const QString &AAction, const QString &AReason = {},
                     const QVector<int> &ARequirementIds = {});
    void btnReviewReturnClick();
    void btnReviewHistoryClick();

    TProjectSession *FSession = nullptr;
    TCommandGate *FGate = nullptr;
    QLabel *lblReview = nullptr;
    QLabel *lblReviewer = nullptr;
    QComboBox *cboReviewer = nullptr;
    QPushButton *btnReviewHistory = nullptr;
    QPushButton *btnReviewSubmit = nullptr;
    QPushButton *btnReviewReturn = nullptr;
    QPushButton *btnReviewAccept = nullptr;
};
