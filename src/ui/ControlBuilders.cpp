#include "ControlBuilders.h"

#include "GridHelper.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

QLabel *NewLabel(const QString &AName, const QString &AText, QWidget *AParent)
{
    return Named(new QLabel(AText, AParent), AName);
}

QLabel *NewBuddyLabel(const QString &AName, const QString &AText, QWidget *AControl, QWidget *AParent)
{
    QLabel *label = NewLabel(AName, AText, AParent);
    label->setBuddy(AControl);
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
    bar->setRange(0, 100);
    bar->setVisible(false);
    bar->setAccessibleName(AAccessibleName);
    return bar;
}

QTreeWidget *NewTree(const QString &AName, const QString &AAccessibleName, QWidget *AParent)
{
    auto *tree = Named(new QTreeWidget(AParent), AName);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setAccessibleName(AAccessibleName);
    ShowWholeCaptions(tree);
    return tree;
}

QTableWidget *NewGrid(const QString &AName, const QString &AAccessibleName, const QStringList &AHeaders,
                      const QVector<int> &AWidths, QWidget *AParent)
{
    auto *grid = Named(new QTableWidget(0, AHeaders.size(), AParent), AName);
    grid->setHorizontalHeaderLabels(AHeaders);
    SetupGrid(grid);
    // The described widths are the least ones: a header text never gets cut.
    for (int column = 0; column < AWidths.size(); ++column)
        grid->setColumnWidth(column,
                             qMax(AWidths.at(column), grid->horizontalHeader()->sectionSizeHint(column)));
    grid->setAccessibleName(AAccessibleName);
    return grid;
}

void ShowWholeCaptions(QTreeWidget *ATree)
{
    // Long captions scroll sideways instead of ending in "…".
    ATree->header()->setStretchLastSection(false);
    ATree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ATree->setTextElideMode(Qt::ElideNone);
}

void SetHint(const QList<QWidget *> &AControls, const QString &AHint)
{
    for (QWidget *control : AControls)
        control->setToolTip(AHint);
}
