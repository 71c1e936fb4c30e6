#include "BausteinPanel.h"

#include "ControlBuilders.h"
#include "SearchEditHelper.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString filterHint =
    u"Begrenzt die Bausteinliste auf die gewählten Stati. Ohne Haken werden alle Bausteine "
    "angezeigt. Mehrere Stati können kombiniert werden."_s;

int NodeData(const QTreeWidgetItem *AItem)
{
    return AItem ? AItem->data(0, Qt::UserRole).toInt() : 0;
}
} // namespace

TBausteinPanel::TBausteinPanel(QWidget *AParent) : QGroupBox(u"IT-Grundschutz Bausteine"_s, AParent)
{
    setObjectName(u"grpBausteine"_s);
    BuildSearch();
    BuildFilters();
    tvBausteine = Named(new TBausteinTreeView(this), u"tvBausteine"_s);
    tvBausteine->setAccessibleName(u"IT-Grundschutz Bausteine"_s);
    static_cast<QVBoxLayout *>(layout())->addWidget(tvBausteine, 1);
    BuildMenu();
    ConnectSignals();
}

void TBausteinPanel::BuildSearch()
{
    auto *layout = new QVBoxLayout(this);
    edtBausteinSearch = Named(new QLineEdit(this), u"edtBausteinSearch"_s);
    edtBausteinSearch->setPlaceholderText(u"Bausteine durchsuchen…"_s);
    edtBausteinSearch->setAccessibleName(u"Bausteine durchsuchen"_s);
    edtBausteinSearch->setToolTip(u"Filtert die Bausteinliste.\r\nFür eine Volltextsuche über alle "
                                  "Anforderungen: Katalog → Volltextsuche… (Strg+Umschalt+F)"_s);
    FClearBausteinSearch = new TSearchClearButton(this, edtBausteinSearch);
    layout->addWidget(edtBausteinSearch);
}

void TBausteinPanel::BuildFilters()
{
    lblStatusFilter = NewLabel(u"lblStatusFilter"_s, u"Status"_s, this);
    chkFilterRequired = NewCheckBox(u"chkFilterRequired"_s, u"Benötigt"_s, this);
    chkFilterPossible = NewCheckBox(u"chkFilterPossible"_s, u"Möglicherweise"_s, this);
    chkFilterNotApplicable = NewCheckBox(u"chkFilterNotApplicable"_s, u"Nicht relevant"_s, this);
    chkFilterUndefined = NewCheckBox(u"chkFilterUndefined"_s, u"Undefiniert"_s, this);
    SetHint(
        {lblStatusFilter, chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined},
        filterHint);
    chkHighlightRecommendations =
        NewCheckBox(u"chkHighlightRecommendations"_s, u"Empfehlungen hervorheben"_s, this);
    chkHighlightRecommendations->setChecked(true);
    chkHighlightRecommendations->setToolTip(u"★ Kern-Empfehlung, ○ ergänzende Empfehlung"_s);

    auto *filters = new QGridLayout;
    filters->addWidget(lblStatusFilter, 0, 0);
    filters->addWidget(chkFilterRequired, 0, 1);
    filters->addWidget(chkFilterPossible, 0, 2);
    filters->addWidget(chkFilterNotApplicable, 1, 1);
    filters->addWidget(chkFilterUndefined, 1, 2);
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addLayout(filters);
    layout->addWidget(chkHighlightRecommendations);
}

void TBausteinPanel::BuildMenu()
{
    mnuBaustein = Named(new QMenu(tvBausteine), u"mnuBaustein"_s);
    mniBausteinView = NewMenuItem(mnuBaustein, u"mniBausteinView"_s, u"Baustein anzeigen…"_s);
    mniBausteinSep1 = Named(mnuBaustein->addSeparator(), u"mniBausteinSep1"_s);
    mniBausteinRequired = NewMenuItem(mnuBaustein, u"mniBausteinRequired"_s, u"Benötigt"_s);
    mniBausteinPossible = NewMenuItem(mnuBaustein, u"mniBausteinPossible"_s, u"Möglicherweise"_s);
    mniBausteinNotApplicable = NewMenuItem(mnuBaustein, u"mniBausteinNotApplicable"_s, u"Nicht relevant"_s);
    mniBausteinSep2 = Named(mnuBaustein->addSeparator(), u"mniBausteinSep2"_s);
    mniBausteinReset = NewMenuItem(mnuBaustein, u"mniBausteinReset"_s, u"Zurücksetzen"_s);
}

void TBausteinPanel::ConnectSignals()
{
    connect(tvBausteine, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *ACurrent) {
        if (!FQuiet && ACurrent)
            Q_EMIT BausteinChosen(NodeData(ACurrent));
    });
    connect(tvBausteine, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *AItem) { Q_EMIT BausteinClicked(NodeData(AItem)); });
    connect(tvBausteine, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *AItem) { Q_EMIT BausteinDoubleClicked(NodeData(AItem)); });
    connect(tvBausteine, &TBausteinTreeView::MenuRequested, this,
            [this](QTreeWidgetItem *ANode, const QPoint &AGlobalPosition) {
                Q_EMIT MenuRequested(NodeData(ANode), AGlobalPosition);
            });
    FClearBausteinSearch->SetOnSearchChange([this] { Q_EMIT SearchChanged(); });
    for (QWidget *control : FilterControls()) {
        connect(static_cast<QCheckBox *>(control), &QCheckBox::toggled, this, [this] {
            if (!FQuiet)
                Q_EMIT ListOptionsChanged();
        });
    }
}

QList<QWidget *> TBausteinPanel::FilterControls() const
{
    return {chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined,
            chkHighlightRecommendations};
}

void TBausteinPanel::Rebuild(const QVector<TBaustein> &ABausteine, const TCaption &ACaption,
                             const TMarkOf &AMark)
{
    const QScopedValueRollback quiet(FQuiet, true);
    tvBausteine->setUpdatesEnabled(false);
    tvBausteine->clear();
    QHash<QString, QTreeWidgetItem *> groups;
    for (const TBaustein &baustein : ABausteine) {
        QTreeWidgetItem *group = groups.value(baustein.GroupName);
        if (!group) {
            group = new QTreeWidgetItem(tvBausteine, QStringList{baustein.GroupName});
            group->setData(0, Qt::UserRole, 0);
            groups.insert(baustein.GroupName, group);
        }
        auto *node = new QTreeWidgetItem(group, QStringList{ACaption(baustein)});
        node->setData(0, Qt::UserRole, baustein.Id);
        ColourNode(node, AMark(baustein));
    }
    tvBausteine->expandAll();
    tvBausteine->setUpdatesEnabled(true);
}

void TBausteinPanel::ColourNode(QTreeWidgetItem *ANode, TBausteinMark AMark) const
{
    switch (AMark) {
    case bmCoreRecommendation: ANode->setForeground(0, QColor(0, 102, 153)); break;
    case bmSupplementaryRecommendation: ANode->setForeground(0, QColor(0, 128, 96)); break;
    case bmRequired: ANode->setForeground(0, QColor(128, 0, 0)); break;
    case bmPossible: ANode->setForeground(0, QColor(0, 128, 0)); break;
    case bmNotApplicable:
        ANode->setForeground(0, tvBausteine->palette().color(QPalette::Disabled, QPalette::Text));
        break;
    case bmPlain: break;
    }
}

void TBausteinPanel::SelectNode(int AId, bool AQuiet)
{
    const QScopedValueRollback quiet(FQuiet, AQuiet || FQuiet);
    for (QTreeWidgetItemIterator it(tvBausteine); *it; ++it) {
        if (NodeData(*it) == AId) {
            tvBausteine->setCurrentItem(*it);
            return;
        }
    }
}

int TBausteinPanel::SelectedData() const
{
    return NodeData(tvBausteine->currentItem());
}

QString TBausteinPanel::SearchText() const
{
    return edtBausteinSearch->text();
}

void TBausteinPanel::ClearSearch()
{
    edtBausteinSearch->clear();
}

bool TBausteinPanel::HighlightRecommendations() const
{
    return chkHighlightRecommendations->isChecked();
}

QSet<TApplicabilityStatus> TBausteinPanel::CheckedStatuses() const
{
    QSet<TApplicabilityStatus> statuses;
    for (const auto &[box, status] :
         {std::pair{chkFilterRequired, apRequired}, std::pair{chkFilterPossible, apPossible},
          std::pair{chkFilterNotApplicable, apNotApplicable}, std::pair{chkFilterUndefined, apUndefined}}) {
        if (box->isChecked())
            statuses.insert(status);
    }
    return statuses;
}

void TBausteinPanel::ClearFilterQuietly()
{
    const QScopedValueRollback quiet(FQuiet, true);
    for (QCheckBox *box : {chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined})
        box->setChecked(false);
}
