#pragma once

// The Baustein area of the main window ("IT-Grundschutz Bausteine"): the search field
// with its clear button, the status filter, the recommendation marks switch and the
// catalog's Bausteine by group, with the list's context menu. The panel owns these
// widgets, builds the nodes and reports what the user does; what a Baustein shows and
// what a choice means is decided by the window.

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
class TSearchClearButton;

class TBausteinPanel : public QGroupBox
{
    Q_OBJECT

  public:
    using TCaption = std::function<QString(const TBaustein &)>;
    using TMarkOf = std::function<TBausteinMark(const TBaustein &)>;

    explicit TBausteinPanel(QWidget *AParent = nullptr);

    // The Bausteine below one node per group (groups in the order they first occur).
    void Rebuild(const QVector<TBaustein> &ABausteine, const TCaption &ACaption, const TMarkOf &AMark);
    // Selects the first node carrying AId; AQuiet suppresses the change report.
    void SelectNode(int AId, bool AQuiet);
    int SelectedData() const;
    QString SearchText() const;
    void ClearSearch();
    bool HighlightRecommendations() const;
    // The statuses whose boxes are ticked; empty when the filter is off.
    QSet<TApplicabilityStatus> CheckedStatuses() const;
    // Unticks every box without reporting a filter change.
    void ClearFilterQuietly();
    // The filter boxes and the highlight switch.
    QList<QWidget *> FilterControls() const;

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

  Q_SIGNALS:
    void BausteinChosen(int AData);
    void BausteinClicked(int AData);
    void BausteinDoubleClicked(int AData);
    // The list's menu is asked for: AData of the node it is for (0 for a group or no node).
    void MenuRequested(int AData, const QPoint &AGlobalPosition);
    void SearchChanged();
    // A filter box or the highlight switch was clicked by the user.
    void ListOptionsChanged();

  private:
    void BuildSearch();
    void BuildFilters();
    void BuildMenu();
    void ConnectSignals();
    void ColourNode(QTreeWidgetItem *ANode, TBausteinMark AMark) const;

    bool FQuiet = false;
};
