#include "BausteinPanel.h"

#include "ControlBuilders.h"
#include "SearchEditHelper.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString filterHint =
    u"Begrenzt die Bausteinliste auf die gewählten Stati. Ohne Haken werden alle Bausteine "
    "angezeigt. Mehrere Stati können kombiniert werden."_s;

QAction *AddItem(QMenu *AMenu, const QString &AName, const QString &ACaption)
{
    return Named(AMenu->addAction(ACaption), AName);
}
} // namespace

TBausteinPanel::TBausteinPanel(QWidget *AParent) : QGroupBox(u"IT-Grundschutz Bausteine"_s, AParent)
{
    setObjectName(u"grpBausteine"_s);
    BuildSearch();
    BuildFilters();
    tvBausteine = NewTree(u"tvBausteine"_s, u"IT-Grundschutz Bausteine"_s, this);
    static_cast<QVBoxLayout *>(layout())->addWidget(tvBausteine, 1);
    BuildMenu();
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
    AddItem(mnuBaustein, u"mniBausteinView"_s, u"Baustein anzeigen…"_s);
    Named(mnuBaustein->addSeparator(), u"mniBausteinSep1"_s);
    AddItem(mnuBaustein, u"mniBausteinRequired"_s, u"Benötigt"_s);
    AddItem(mnuBaustein, u"mniBausteinPossible"_s, u"Möglicherweise"_s);
    AddItem(mnuBaustein, u"mniBausteinNotApplicable"_s, u"Nicht relevant"_s);
    Named(mnuBaustein->addSeparator(), u"mniBausteinSep2"_s);
    AddItem(mnuBaustein, u"mniBausteinReset"_s, u"Zurücksetzen"_s);
}

QList<QWidget *> TBausteinPanel::FilterControls() const
{
    return {chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined,
            chkHighlightRecommendations};
}

void TBausteinPanel::Rebuild(const QVector<TBaustein> &ABausteine, const TCaption &ACaption, int AActiveId)
{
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
        if (baustein.Id == AActiveId)
            tvBausteine->setCurrentItem(node);
    }
    tvBausteine->expandAll();
    tvBausteine->setUpdatesEnabled(true);
}
