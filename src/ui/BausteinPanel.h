#pragma once

// The Baustein area of the main window ("IT-Grundschutz Bausteine"): the search field
// with its clear button, the status filter, the recommendation marks switch and the
// catalog's Bausteine by group, with the list's context menu. The panel owns these
// widgets and builds the nodes; the window decides what they show and mean.

#include "IsmsDomain.h"

#include <QGroupBox>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class TSearchClearButton;

class TBausteinPanel : public QGroupBox
{
    Q_OBJECT

  public:
    using TCaption = std::function<QString(const TBaustein &)>;

    explicit TBausteinPanel(QWidget *AParent = nullptr);

    // The Bausteine below one node per group, in catalog order; AActiveId becomes current.
    void Rebuild(const QVector<TBaustein> &ABausteine, const TCaption &ACaption, int AActiveId);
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
    QTreeWidget *tvBausteine = nullptr;
    QMenu *mnuBaustein = nullptr;

  private:
    void BuildSearch();
    void BuildFilters();
    void BuildMenu();
};
