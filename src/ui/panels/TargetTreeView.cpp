/*
 * A QTreeWidget that accepts only its own drags and leaves every decision to the handlers set by
 * SetDragHandlers. startDrag asks the start handler, dragMoveEvent asks the check handler, and
 * dropEvent only emits a queued DropRequested without moving an item. mousePressEvent adds
 * NodeReselected for a left click on the current item.
 */
#include "TargetTreeView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CDragTokenFormat = u"application/x-isms-target-tree"_s;
} // namespace

// A fresh UUID for each instance, so a drag from another instance of this view carries a different
// token.
TTargetTreeView::TTargetTreeView(QWidget *AParent)
    : QTreeWidget(AParent), FDragToken(QUuid::createUuid().toByteArray())
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TTargetTreeView::SetDragHandlers(TDragStart AOnStartDrag, TDropCheck AOnDragOver)
{
    FOnStartDrag = std::move(AOnStartDrag);
    FOnDragOver = std::move(AOnDragOver);
}

int TTargetTreeView::NodeData(const QTreeWidgetItem *AItem)
{
    return AItem ? AItem->data(0, Qt::UserRole).toInt() : 0;
}

QMimeData *TTargetTreeView::mimeData(const QList<QTreeWidgetItem *> &AItems) const
{
    QMimeData *data = QTreeWidget::mimeData(AItems);
    if (data)
        data->setData(CDragTokenFormat, FDragToken);
    return data;
}

void TTargetTreeView::mousePressEvent(QMouseEvent *AEvent)
{
    // Computed before the base call, which may change the current item; only a left press on the
    // item that is already current counts.
    QTreeWidgetItem *pressed = itemAt(AEvent->position().toPoint());
    const bool wasCurrent = pressed && pressed == currentItem() && AEvent->button() == Qt::LeftButton;
    QTreeWidget::mousePressEvent(AEvent);
    if (wasCurrent)
        Q_EMIT NodeReselected(NodeData(pressed));
}

void TTargetTreeView::startDrag(Qt::DropActions ASupportedActions)
{
    // Without a start handler no drag begins.
    if (FOnStartDrag && FOnStartDrag())
        QTreeWidget::startDrag(ASupportedActions);
}

void TTargetTreeView::dragEnterEvent(QDragEnterEvent *AEvent)
{
    if (IsOwnDrag(AEvent))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TTargetTreeView::dragMoveEvent(QDragMoveEvent *AEvent)
{
    // The base class draws the drop indicator and scrolls near the edges.
    QTreeWidget::dragMoveEvent(AEvent);
    // This verdict overrides whatever the base call decided. A position over empty space still
    // goes to the check handler, with HasNode false.
    const bool accepted =
        IsOwnDrag(AEvent) && FOnDragOver && FOnDragOver(DropTargetAt(AEvent->position().toPoint()));
    if (accepted)
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TTargetTreeView::dropEvent(QDropEvent *AEvent)
{
    if (!IsOwnDrag(AEvent)) {
        AEvent->ignore();
        return;
    }
    // The owner stores the move and rebuilds the tree; Qt must not move the node itself.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    // Messages and the rebuilt tree come after the drag has ended, not inside it.
    const TDropTarget target = DropTargetAt(AEvent->position().toPoint());
    // Queued, so DropRequested is emitted after the drag loop has returned; the target is captured
    // by value from the drop position.
    QMetaObject::invokeMethod(
        this, [this, target] { Q_EMIT DropRequested(target); }, Qt::QueuedConnection);
}

TTargetTreeView::TDropTarget TTargetTreeView::DropTargetAt(const QPoint &APosition) const
{
    const QTreeWidgetItem *item = itemAt(APosition);
    // Over empty space HasNode is false and NodeData is 0.
    return TDropTarget{item != nullptr, NodeData(item)};
}

bool TTargetTreeView::IsOwnDrag(const QDropEvent *AEvent) const
{
    return AEvent->mimeData() && AEvent->mimeData()->data(CDragTokenFormat) == FDragToken;
}
