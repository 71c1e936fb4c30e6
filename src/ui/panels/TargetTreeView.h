#pragma once

// The tree control of the target objects. It reports a click on the node that is
// already selected (which reloads that target) and leaves every drag-and-drop decision
// to its owner: a drag starts only when the owner allows it, a drop position is
// accepted only when the owner accepts it, and a drop never moves a node by itself —
// the owner stores the move and rebuilds the tree. Only its own drags count: their data
// carry a token of this tree, which no drag from another window or program has.

#include <QTreeWidget>

#include <functional>

class TTargetTreeView : public QTreeWidget
{
    Q_OBJECT

  public:
    // The data of the node under a position, and whether there is one.
    struct TDropTarget
    {
        bool HasNode = false;
        int NodeData = 0;
    };
    using TDragStart = std::function<bool()>;
    using TDropCheck = std::function<bool(const TDropTarget &)>;

    explicit TTargetTreeView(QWidget *AParent = nullptr);

    void SetDragHandlers(TDragStart AOnStartDrag, TDropCheck AOnDragOver);
    static int NodeData(const QTreeWidgetItem *AItem);

  Q_SIGNALS:
    void NodeReselected(int ANodeData);
    void DropRequested(const TTargetTreeView::TDropTarget &ATarget);

  protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &AItems) const override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void startDrag(Qt::DropActions ASupportedActions) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

  private:
    TDropTarget DropTargetAt(const QPoint &APosition) const;
    bool IsOwnDrag(const QDropEvent *AEvent) const;

    TDragStart FOnStartDrag;
    TDropCheck FOnDragOver;
    const QByteArray FDragToken;
};
