#pragma once

// The notifications of the signed-in user (review submitted, returned, accepted). The
// dialog only reports the choice; the main window opens the notification's Baustein or
// marks everything read.

#include "IsmsDomain.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

enum TNotificationChoice { ncClose, ncOpen, ncMarkAllRead };

class TNotificationsForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TNotificationsForm(QWidget *AOwner = nullptr);

    // Centred on AOwner, one row per notification in the given order; unread ones in bold.
    // ASelectedIndex is the row chosen with ncOpen (an index into ANotifications), -1 with
    // any other choice.
    [[nodiscard]] static TNotificationChoice
    Execute(QWidget *AOwner, const QVector<TNotification> &ANotifications, int &ASelectedIndex);

  private:
    void BuildControls();
    void ShowNotifications(const QVector<TNotification> &ANotifications);
    int SelectedRow() const;
    void UpdateButtons();
    void Choose(TNotificationChoice AChoice);
    void btnOpenClick();

    QTableWidget *sgNotifications = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnMarkAllRead = nullptr;
    QPushButton *btnClose = nullptr;

    bool FHasNotifications = false;
    TNotificationChoice FChoice = ncClose;
    int FSelectedIndex = -1;
};
