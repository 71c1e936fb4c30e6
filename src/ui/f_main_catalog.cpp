// The catalog of the window: loading it and importing a Kompendium file.

#include "f_main.h"

#include "AppContext.h"
#include "AppPaths.h"
#include "BusyCursor.h"
#include "ModalSeam.h"

using namespace Qt::Literals::StringLiterals;

// Loads the IT-Grundschutz Bausteine and all of their requirements for the context's current
// catalog version into FState, and then refreshes the recommendations. It rebuilds the Baustein
// tree and the UI state only after both lists have been replaced, so those views are built from
// the newly loaded data.
void TMainForm::ReloadCatalog()
{
    TAppContext *context = FState.Context;
    const QString version = context->CatalogVersion();
    FState.CatalogBausteine = context->CatalogRepository()->LoadBausteine(stITGrundschutz, version);
    FState.CatalogRequirements = context->CatalogRepository()->LoadAllRequirements(stITGrundschutz, version);
    FState.RefreshRecommendations();
    LoadBausteinTree();
    UpdateUiState();
}

void TMainForm::DoImportCatalog()
{
    const QString path = TModalSeam::GetOpenFileName(this, u"XML-Dateien (*.xml);;Alle Dateien (*.*)"_s,
                                                     DefaultKompendiumPath());
    if (path.isEmpty())
        return;
    // Set inside the callback. It lets the code after the import tell a refusal by the user apart
    // from a failed import, so a refusal shows no error message.
    bool declined = false;
    const auto confirmRemoval = [this, &declined](int ARemoved, int AStored) {
        // Holds a TBusyCursorPause for as long as the confirmation question is open, because the
        // callback runs while the TBusyCursor below is still in scope.
        const TBusyCursorPause asking;
        declined = !TModalSeam::Confirm(this, CatalogRemovalText(ARemoved, AStored) +
                                                  u"\n\nTrotzdem importieren?"_s);
        return !declined;
    };
    bool imported = false;
    {
        // The inner block ends the TBusyCursor scope before any of the message boxes that follow.
        const TBusyCursor busy;
        imported = FState.Context->ImportCatalogFile(path, confirmRemoval);
    }
    // The user said no; the catalog is as it was.
    if (declined)
        return;
    // Checked only after the refusal case. A declined import is treated as not imported, so
    // without the earlier check it would be shown as a failure.
    if (!imported) {
        TModalSeam::ShowError(this, u"Import fehlgeschlagen: "_s + FState.Context->LastError());
        return;
    }
    ReloadCatalog();
    TModalSeam::ShowInformation(this, u"Katalog erfolgreich importiert."_s);
}
