/*
 * Implements the Baustein tree: it has no header and cannot be edited, right presses are swallowed
 * so the current node stays, and context menu events become MenuRequested with a node and a global
 * position.
 */
#include "BausteinTreeView.h"

#include "ControlBuilders.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

TBausteinTreeView::TBausteinTreeView(QWidget *AParent) : QTreeWidget(AParent)
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShowWholeCaptions(this);
}

void TBausteinTreeView::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::RightButton) {
        AEvent->accept();
        return;
    }
    QTreeWidget::mousePressEvent(AEvent);
}

void TBausteinTreeView::contextMenuEvent(QContextMenuEvent *AEvent)
{
    AEvent->accept();
    if (AEvent->reason() != QContextMenuEvent::Keyboard) {
        Q_EMIT MenuRequested(itemAt(AEvent->pos()), AEvent->globalPos());
        return;
    }
    QTreeWidgetItem *focused = currentItem();
    if (!focused) {
        Q_EMIT MenuRequested(nullptr, QPoint());
        return;
    }
    // For the Menu key, the node is scrolled into view first, and the menu opens at the centre of
    // its row.
    scrollToItem(focused);
    Q_EMIT MenuRequested(focused, viewport()->mapToGlobal(visualItemRect(focused).center()));
}
