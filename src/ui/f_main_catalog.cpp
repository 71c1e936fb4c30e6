// The catalog of the window: loading it, importing a Kompendium file and the list of
// its Bausteine by group.

#include "f_main.h"

#include "AppContext.h"
#include "AppPaths.h"
#include "BusyCursor.h"
#include "ModalSeam.h"

#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

void TMainForm::ReloadCatalog()
{
    const QString version = FContext->CatalogVersion();
    FCatalogBausteine = FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, version);
    FCatalogRequirements = FContext->CatalogRepository()->LoadAllRequirements(stITGrundschutz, version);
    LoadBausteinTree();
    UpdateUiState();
}

void TMainForm::DoImportCatalog()
{
    const QString path = TModalSeam::GetOpenFileName(this, u"XML-Dateien (*.xml);;Alle Dateien (*.*)"_s,
                                                     DefaultKompendiumPath());
    if (path.isEmpty())
        return;
    bool imported = false;
    {
        const TBusyCursor busy;
        imported = FContext->ImportCatalogFile(path);
    }
    if (!imported) {
        TModalSeam::ShowError(this, u"Import fehlgeschlagen: "_s + FContext->LastError());
        return;
    }
    ReloadCatalog();
    TModalSeam::ShowInformation(this, u"Katalog erfolgreich importiert."_s);
}

QString TMainForm::BausteinNodeCaption(const TBaustein &ABaustein) const
{
    QString caption = ABaustein.ExternalId + QLatin1Char(' ') + ABaustein.Title;
    if (!HasProject() || FActiveTarget.Id <= 0)
        return caption;
    switch (FApplicabilityMap.value(ABaustein.Id, apUndefined)) {
    case apRequired: return u"✓ "_s + caption;
    case apPossible: return u"◐ "_s + caption;
    case apUndefined:
    case apNotApplicable: break;
    }
    return caption;
}

void TMainForm::LoadBausteinTree()
{
    tvBausteine->setUpdatesEnabled(false);
    tvBausteine->clear();
    QHash<QString, QTreeWidgetItem *> groups;
    for (const TBaustein &baustein : std::as_const(FCatalogBausteine)) {
        QTreeWidgetItem *group = groups.value(baustein.GroupName);
        if (!group) {
            group = new QTreeWidgetItem(tvBausteine, QStringList{baustein.GroupName});
            group->setData(0, Qt::UserRole, 0);
            groups.insert(baustein.GroupName, group);
        }
        auto *node = new QTreeWidgetItem(group, QStringList{BausteinNodeCaption(baustein)});
        node->setData(0, Qt::UserRole, baustein.Id);
        if (baustein.Id == FActiveBausteinId)
            tvBausteine->setCurrentItem(node);
    }
    tvBausteine->expandAll();
    tvBausteine->setUpdatesEnabled(true);
}
