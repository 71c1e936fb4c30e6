/*
 * Free helpers that create Qt controls already named, set up and, where they take input, given an
 * accessible name, so windows and dialogs build each control in one call. Each helper returns the
 * new control, owned by the given parent, menu or dialog. Both grid builders share
 * SetUpGridColumns, and the label helpers give their control its accessible name.
 */
#include "ControlBuilders.h"

#include "GridHelper.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// The widths apply to the first AWidths.size() columns in order, and each is raised to the
// header's size hint: 80 described and 120 needed gives 120.
void SetUpGridColumns(QTableView *AGrid, const QString &AAccessibleName, const QVector<int> &AWidths)
{
    SetupGrid(AGrid);
    // The described widths are the least ones: a header text never gets cut.
    for (int column = 0; column < AWidths.size(); ++column)
        AGrid->setColumnWidth(column,
                              qMax(AWidths.at(column), AGrid->horizontalHeader()->sectionSizeHint(column)));
    AGrid->setAccessibleName(AAccessibleName);
}
} // namespace

QAction *NewMenuItem(QMenu *AMenu, const QString &AName, const QString &ACaption)
{
    // addAction appends, so the order of the calls is the order in the menu.
    return Named(AMenu->addAction(ACaption), AName);
}

QLabel *NewLabel(const QString &AName, const QString &AText, QWidget *AParent)
{
    return Named(new QLabel(AText, AParent), AName);
}

QLabel *NewWrappedLabel(const QString &AName, const QString &AText, int ALeastHeight, QWidget *AParent)
{
    QLabel *label = NewLabel(AName, AText, AParent);
    label->setWordWrap(true);
    label->setMinimumHeight(ALeastHeight);
    return label;
}

QLineEdit *NewSearchEdit(const QString &AName, const QString &APlaceholder, const QString &AAccessibleName,
                         QWidget *AParent)
{
    auto *edit = Named(new QLineEdit(AParent), AName);
    edit->setPlaceholderText(APlaceholder);
    edit->setAccessibleName(AAccessibleName);
    return edit;
}

QLabel *NewBuddyLabel(const QString &AName, const QString &AText, QWidget *AControl, QWidget *AParent)
{
    QLabel *label = NewLabel(AName, AText, AParent);
    label->setBuddy(AControl);
    // Said explicitly as well, so the control keeps its name wherever the label is laid out.
    AControl->setAccessibleName(QString(AText).remove(u'&'));
    return label;
}

QLabel *AddLabelled(QVBoxLayout *ALayout, const QString &AName, const QString &AText, QWidget *AControl,
                    int AStretch)
{
    // The label takes AControl's parent; the nested pair layout keeps the two 3 px apart.
    QLabel *label = NewBuddyLabel(AName, AText, AControl, AControl->parentWidget());
    auto *pair = new QVBoxLayout;
    pair->setSpacing(3);
    pair->addWidget(label);
    pair->addWidget(AControl);
    // AStretch applies to the pair as a whole, not to the control alone.
    ALayout->addLayout(pair, AStretch);
    return label;
}

QCheckBox *NewCheckBox(const QString &AName, const QString &AText, QWidget *AParent)
{
    return Named(new QCheckBox(AText, AParent), AName);
}

QPushButton *NewButton(const QString &AName, const QString &AText, QWidget *AParent)
{
    return Named(new QPushButton(AText, AParent), AName);
}

QProgressBar *NewProgressBar(const QString &AName, const QString &AAccessibleName, QWidget *AParent)
{
    auto *bar = Named(new QProgressBar(AParent), AName);
    // Hidden until a caller shows it, as TTargetTreePanel::ShowProjectProgress does through its
    // bar flag.
    bar->setRange(0, 100);
    bar->setVisible(false);
    bar->setAccessibleName(AAccessibleName);
    return bar;
}

QTableWidget *NewGrid(const QString &AName, const QString &AAccessibleName, const QStringList &AHeaders,
                      const QVector<int> &AWidths, QWidget *AParent)
{
    // Rows start at zero; the column count comes from AHeaders.
    auto *grid = Named(new QTableWidget(0, AHeaders.size(), AParent), AName);
    grid->setHorizontalHeaderLabels(AHeaders);
    SetUpGridColumns(grid, AAccessibleName, AWidths);
    return grid;
}

QTableView *NewGridView(const QString &AName, const QString &AAccessibleName, QAbstractItemModel *AModel,
                        const QVector<int> &AWidths, QWidget *AParent)
{
    auto *grid = Named(new QTableView(AParent), AName);
    grid->setModel(AModel);
    SetUpGridColumns(grid, AAccessibleName, AWidths);
    return grid;
}

QTextEdit *NewRichText(const QString &AName, const QString &AAccessibleName, QWidget *AParent)
{
    auto *text = Named(new QTextEdit(AParent), AName);
    text->setReadOnly(true);
    // Selectable by mouse and keyboard but not editable, and Tab moves the focus on instead of
    // inserting a tab.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setTabChangesFocus(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setAccessibleName(AAccessibleName);
    return text;
}

QAction *NewEnterAction(QLineEdit *AEdit)
{
    auto *enter = new QAction(AEdit);
    // Both the main Return key and the keypad Enter trigger it; WidgetShortcut limits it to the
    // times AEdit has focus.
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enter->setShortcutContext(Qt::WidgetShortcut);
    AEdit->addAction(enter);
    return enter;
}

void ShowWholeCaptions(QTreeWidget *ATree)
{
    // Long captions scroll sideways instead of ending in "…".
    ATree->header()->setStretchLastSection(false);
    // ResizeToContents, with the last section not stretched, makes the column as wide as its
    // widest caption, so the tree scrolls sideways.
    ATree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ATree->setTextElideMode(Qt::ElideNone);
}

void SetHint(const QList<QWidget *> &AControls, const QString &AHint)
{
    for (QWidget *control : AControls)
        control->setToolTip(AHint);
}

QHBoxLayout *NewOkCancelRow(QDialog *ADialog, QPushButton *&AOk, QPushButton *&ACancel, int AButtonHeight)
{
    AOk = NewButton(u"btnOk"_s, u"OK"_s, ADialog);
    AOk->setDefault(true);
    ACancel = NewButton(u"btnCancel"_s, u"Abbrechen"_s, ADialog);
    // Only Cancel is wired here; reject closes the dialog with QDialog::Rejected.
    QObject::connect(ACancel, &QPushButton::clicked, ADialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    // The leading stretch pushes both buttons to the right edge.
    row->addStretch();
    for (QPushButton *button : {AOk, ACancel}) {
        // 85 is only the least width, so a longer caption or a larger font still widens the
        // button.
        button->setMinimumSize(85, AButtonHeight);
        row->addWidget(button);
    }
    return row;
}
