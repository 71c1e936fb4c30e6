#pragma once

// Builders for the controls of windows and dialogs. Every control carries its
// documented name as objectName, so that tests find it, and every interactive control
// gets an accessible name (from a buddy label or given explicitly), so that screen
// readers announce it.

#include <QString>
#include <QStringList>
#include <QVector>

class QAbstractItemModel;
class QAction;
class QAction;
class QCheckBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QMenu;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

template <typename TControl> TControl *Named(TControl *AControl, const QString &AName)
{
    AControl->setObjectName(AName);
    return AControl;
}

// An item at the end of AMenu, named for tests.
QAction *NewMenuItem(QMenu *AMenu, const QString &AName, const QString &ACaption);
QLabel *NewLabel(const QString &AName, const QString &AText, QWidget *AParent);
// Word-wrapped, at least ALeastHeight high.
QLabel *NewWrappedLabel(const QString &AName, const QString &AText, int ALeastHeight, QWidget *AParent);
// A search field: APlaceholder stands in it while empty; AAccessibleName names it, as no label does.
QLineEdit *NewSearchEdit(const QString &AName, const QString &APlaceholder, const QString &AAccessibleName,
                         QWidget *AParent);
// A label that names AControl for screen readers (as buddy and as accessible name); its
// mnemonic moves the focus there.
QLabel *NewBuddyLabel(const QString &AName, const QString &AText, QWidget *AControl, QWidget *AParent);
// The buddy label above AControl, both in a pair of their own at the end of ALayout; AStretch
// is the pair's share of spare height. The label gets AControl's parent.
QLabel *AddLabelled(QVBoxLayout *ALayout, const QString &AName, const QString &AText, QWidget *AControl,
                    int AStretch = 0);
QCheckBox *NewCheckBox(const QString &AName, const QString &AText, QWidget *AParent);
QPushButton *NewButton(const QString &AName, const QString &AText, QWidget *AParent);
// Range 0–100, hidden at first.
QProgressBar *NewProgressBar(const QString &AName, const QString &AAccessibleName, QWidget *AParent);
// A read-only grid set up as every grid of the program (see GridHelper.h).
QTableWidget *NewGrid(const QString &AName, const QString &AAccessibleName, const QStringList &AHeaders,
                      const QVector<int> &AWidths, QWidget *AParent);
// The same grid as a view over AModel, for grids that may hold thousands of rows.
QTableView *NewGridView(const QString &AName, const QString &AAccessibleName, QAbstractItemModel *AModel,
                        const QVector<int> &AWidths, QWidget *AParent);
// Read-only rich text that the keyboard can reach, select and scroll; Tab leaves it.
QTextEdit *NewRichText(const QString &AName, const QString &AAccessibleName, QWidget *AParent);
// Triggered by Enter in AEdit. The key goes no further, so it does not reach the
// dialog's default button.
QAction *NewEnterAction(QLineEdit *AEdit);
// The tree's single column as wide as its longest caption, with a horizontal scroll bar.
void ShowWholeCaptions(QTreeWidget *ATree);
void SetHint(const QList<QWidget *> &AControls, const QString &AHint);
// The closing row of a dialog: "OK" (default) and "Abbrechen" (rejects the dialog) at the
// right, each at least 85 wide and AButtonHeight high. The caller connects "OK".
QHBoxLayout *NewOkCancelRow(QDialog *ADialog, QPushButton *&AOk, QPushButton *&ACancel, int AButtonHeight);
