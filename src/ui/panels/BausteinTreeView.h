#pragma once

// The tree control of the catalog's Bausteine. A right click leaves the current node
// alone: Qt would make the node under the pointer current on the press, before the menu
// is asked for, and selecting a chapter node closes the active Baustein. The owner
// decides on the menu request which node, if any, is selected. The request names the
// node it is for: the one under the pointer, or the focused one for the Menu key.

#include <QTreeWidget>

class TBausteinTreeView : public QTreeWidget
{
    Q_OBJECT

  public:
    explicit TBausteinTreeView(QWidget *AParent = nullptr);

  Q_SIGNALS:
    // ANode is nullptr when the pointer is over no node; the menu opens at AGlobalPosition.
    void MenuRequested(QTreeWidgetItem *ANode, const QPoint &AGlobalPosition);

  protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;
};
