#pragma once

// The target-object area of the main window ("Zielobjekte"): the project progress, the
// tree of target objects under the information domain with one group node per layer,
// and the tree's context menu. The panel owns these widgets and builds the nodes. Bound to
// a project session, it shows the session's active target and makes the node the user
// chooses the active one, through the window's command gate; what a menu item or a drop
// means is decided by the window that owns it.

#include "IsmsDomain.h"
#include "TargetTreeView.h"

#include <QGroupBox>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class TCommandGate;
class TProjectSession;

class TTargetTreePanel : public QGroupBox
{
    Q_OBJECT

  public:
    using TCaption = std::function<QString(const TTargetObject &)>;

    explicit TTargetTreePanel(QWidget *AParent = nullptr);

    // Neither is owned; both outlive the panel.
    void SetSession(TProjectSession *ASession, TCommandGate *AGate);

    // Empties the tree and builds it anew; returns whether it has nodes.
    bool Rebuild(const TTargetObjectList &AObjects, const TCaption &ACaption);
    void Clear();
    int FirstNodeData() const;
    // Selects the node of ATargetId without reporting it as the user's choice.
    void SelectNode(int ATargetId);
    // Renames the node of ATargetId, if there is one.
    void SetNodeCaption(int ATargetId, const QString &ACaption);
    // The data of the selected node; 0 without selection.
    int SelectedData() const;
    // Selects the node under a position of the tree's viewport; false when there is none.
    bool SelectNodeAt(const QPoint &APosition);
    void ShowProjectProgress(const QString &AText, int APercent, bool ABarVisible);

    TTargetTreeView *tvTargets = nullptr;
    QMenu *mnuTargets = nullptr;
    QAction *mniTargetAdd = nullptr;
    QAction *mniTargetEdit = nullptr;
    QAction *mniTargetMove = nullptr;
    QAction *mniTargetDelete = nullptr;
    QAction *mniTargetLock = nullptr;
    QAction *mniTargetSep = nullptr;
    QAction *mniTargetRecommendations = nullptr;

  private:
    void BuildMenu();
    void ShowActiveTarget();
    // The user selected a node (mouse or keyboard), or clicked the active one again.
    void CurrentNodeChanged(QTreeWidgetItem *ACurrent);
    void NodeReselected(int AData);
    void ChooseTarget(int AData);

    TProjectSession *FSession = nullptr;
    TCommandGate *FGate = nullptr;

    QLabel *lblProjectProgress = nullptr;
    QProgressBar *pbProjectProgress = nullptr;
    bool FBlockSelection = false;
};
