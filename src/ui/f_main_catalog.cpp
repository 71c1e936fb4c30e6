// The catalog of the window: loading it, importing a Kompendium file and the list of
// its Bausteine by group.

#include "f_main.h"

#include "AppContext.h"
#include "AppPaths.h"
#include "BausteinPanel.h"
#include "BusyCursor.h"
#include "ModalSeam.h"

using namespace Qt::Literals::StringLiterals;

void TMainForm::ReloadCatalog()
{
    TAppContext *context = FState.Context;
    const QString version = context->CatalogVersion();
    FState.CatalogBausteine = context->CatalogRepository()->LoadBausteine(stITGrundschutz, version);
    FState.CatalogRequirements = context->CatalogRepository()->LoadAllRequirements(stITGrundschutz, version);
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
        imported = FState.Context->ImportCatalogFile(path);
    }
    if (!imported) {
        TModalSeam::ShowError(this, u"Import fehlgeschlagen: "_s + FState.Context->LastError());
        return;
    }
    ReloadCatalog();
    TModalSeam::ShowInformation(this, u"Katalog erfolgreich importiert."_s);
}

QString TMainForm::BausteinNodeCaption(const TBaustein &ABaustein) const
{
    const QString caption = ABaustein.ExternalId + u' ' + ABaustein.Title;
    if (!FState.HasProject() || !FState.HasTarget())
        return caption;
    switch (FState.ApplicabilityMap.value(ABaustein.Id, apUndefined)) {
    case apRequired: return u"✓ "_s + caption;
    case apPossible: return u"◐ "_s + caption;
    case apUndefined:
    case apNotApplicable: break;
    }
    return caption;
}

void TMainForm::LoadBausteinTree()
{
    FBausteinPanel->Rebuild(
        FState.CatalogBausteine,
        [this](const TBaustein &ABaustein) { return BausteinNodeCaption(ABaustein); },
        FState.ActiveBausteinId);
}
