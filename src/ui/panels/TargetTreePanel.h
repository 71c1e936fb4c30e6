#pragma once

// The target-object area of the main window ("Zielobjekte"): the project progress, the
// tree of target objects under the information domain with one group node per layer,
// and the tree's context menu. Bound to a project session, the panel shows the session's
// active target, makes the node the user chooses the active one, and carries the commands
// on target objects (TTargetCommands, which the menu bar and the tool bar share) with the
// tree's context menu and drag and drop, all through the window's command gate.

#include "IsmsDomain.h"
#include "TargetTreeView.h"

#include <QGroupBox>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class TCommandGate;
class TProjectSession;
class TTargetCommands;

class TTargetTreePanel : public QGroupBox
{
    Q_OBJECT

  public:
    explicit TTargetTreePanel(QWidget *AParent = nullptr);

    // Neither is owned; both outlive the panel.
    void SetSession(TProjectSession *ASession, TCommandGate *AGate);
    TTargetCommands *Commands() const { return FCommands; }

    // The open project's target objects anew, with their progress; the target that becomes
    // active is APreferredId where the rules allow it.
    void Reload(int APreferredId);
    void Clear();
    // The active target's node with its progress as the session counts it now.
    void ShowActiveTargetProgress();
    // The data of the selected node; 0 without selection.
    int SelectedData() const;
    void ShowProjectProgress(const QString &AText, int APercent, bool ABarVisible);

  Q_SIGNALS:
    // "Baustein-Empfehlungen übernehmen…" from the context menu; the Baustein area does it.
    void RecommendationsRequested();

  private:
    friend class TTargetCommands;

    void BuildMenu();
    void ConnectCommands();
    // Empties the tree and builds it anew; returns whether it has nodes.
    bool Rebuild(const TTargetObjectList &AObjects);
    // The object's caption with its progress, when the session has counted it.
    QString NodeCaption(const TTargetObject &AObject) const;
    int FirstNodeData() const;
    // Selects the node of ATargetId without reporting it as the user's choice.
    void SelectNode(int ATargetId);
    // Selects the node under a position of the tree's viewport; false when there is none.
    bool SelectNodeAt(const QPoint &APosition);
    void ShowActiveTarget();
    // The user selected a node (mouse or keyboard), or clicked the active one again.
    void CurrentNodeChanged(QTreeWidgetItem *ACurrent);
    void NodeReselected(int AData);
    void ChooseTarget(int AData);

    TProjectSession *FSession = nullptr;
    TCommandGate *FGate = nullptr;
    TTargetCommands *FCommands = nullptr;
    TTargetTreeView *tvTargets = nullptr;
    QMenu *mnuTargets = nullptr;
    QAction *mniTargetAdd = nullptr;
    QAction *mniTargetEdit = nullptr;
    QAction *mniTargetMove = nullptr;
    QAction *mniTargetDelete = nullptr;
    QAction *mniTargetLock = nullptr;
    QAction *mniTargetSep = nullptr;
    QAction *mniTargetRecommendations = nullptr;

    QLabel *lblProjectProgress = nullptr;
    QProgressBar *pbProjectProgress = nullptr;
    bool FBlockSelection = false;
};
