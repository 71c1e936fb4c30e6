#pragma once

// The Baustein area of the main window ("IT-Grundschutz Bausteine"): the search field
// with its clear button, the status filter, the recommendation marks switch and the
// catalog's Bausteine by group, with the list's context menu. Bound to a project session,
// the panel shows the Bausteine marked for the active target, follows the session's
// announcements, and carries out what the user does here itself (choosing, viewing and
// assigning a Baustein) through the window's command gate.

#include "BausteinTreeView.h"
#include "IsmsDomain.h"
#include "SessionState.h"

#include <QGroupBox>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class TCommandGate;
class TProjectSession;
class TSearchClearButton;

class TBausteinPanel : public QGroupBox
{
    Q_OBJECT

  public:
    explicit TBausteinPanel(QWidget *AParent = nullptr);

    // Neither is owned; both outlive the panel.
    void SetSession(TProjectSession *ASession, TCommandGate *AGate);
    // The list anew for the session's state, search and filter; the active Baustein stays selected.
    void Refresh();
    // Unticks the status filter when none of the active target's Bausteine passes it, and says so.
    void ClearFilterWhenNothingPasses();
    // "Baustein anzeigen…" for the selected node; a group node or none gets a hint.
    void ViewSelectedBaustein();
    QString SearchText() const;
    void ClearSearch();
    // The filter boxes and the highlight switch.
    QList<QWidget *> FilterControls() const;
    QList<QAction *> MenuActions() const;

  private:
    void BuildSearch();
    void BuildFilters();
    void BuildMenu();
    void ConnectSignals();
    void ConnectMenu();
    void RunGated(const std::function<void()> &ACommand);
    void ColourNode(QTreeWidgetItem *ANode, TBausteinMark AMark) const;
    // Selects the first node carrying AId; AQuiet suppresses the choice it would report.
    void SelectNode(int AId, bool AQuiet);
    int SelectedData() const;
    bool HighlightRecommendations() const;
    // The statuses whose boxes are ticked; empty when the filter is off.
    QSet<TApplicabilityStatus> CheckedStatuses() const;
    void ShowActiveBaustein();
    void tvBausteineClick(int AData);
    // The menu for the node carrying ANodeData opens at AGlobalPosition without blocking.
    void tvBausteineContextPopup(int ANodeData, const QPoint &AGlobalPosition);
    void ViewBaustein(int ANodeData);
    // The checks before an assignment is stored, each with its message; the reset also asks.
    bool ConfirmApplicabilityChange(TApplicabilityStatus AStatus, int ABausteinId);
    void SetApplicability(TApplicabilityStatus AStatus, int ABausteinId);

    TProjectSession *FSession = nullptr;
    TCommandGate *FGate = nullptr;
    bool FQuiet = false;
    // The Baustein the open context menu is for.
    int FContextMenuBausteinId = 0;

    QLineEdit *edtBausteinSearch = nullptr;
    TSearchClearButton *FClearBausteinSearch = nullptr;
    QLabel *lblStatusFilter = nullptr;
    QCheckBox *chkFilterRequired = nullptr;
    QCheckBox *chkFilterPossible = nullptr;
    QCheckBox *chkFilterNotApplicable = nullptr;
    QCheckBox *chkFilterUndefined = nullptr;
    QCheckBox *chkHighlightRecommendations = nullptr;
    TBausteinTreeView *tvBausteine = nullptr;
    QMenu *mnuBaustein = nullptr;
    QAction *mniBausteinView = nullptr;
    QAction *mniBausteinSep1 = nullptr;
    QAction *mniBausteinRequired = nullptr;
    QAction *mniBausteinPossible = nullptr;
    QAction *mniBausteinNotApplicable = nullptr;
    QAction *mniBausteinSep2 = nullptr;
    QAction *mniBausteinReset = nullptr;
};
