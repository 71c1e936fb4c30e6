#include "CatalogCheck.h"

#include "AppContext.h"
#include "AppPaths.h"
#include "BusyCursor.h"
#include "ModalSeam.h"
#include "ShippedCatalog.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Without the Kompendium a local store can start with the Grundschutz++ catalog that
// comes with the program; the user decides. A Kompendium that is there but cannot be
// imported is reported with its reason instead.
bool OfferShippedCatalog(TAppContext &AContext, QWidget *AParent)
{
    if (AContext.IsRemote() || QFileInfo::exists(DefaultKompendiumPath()) || !TShippedCatalog::IsAvailable())
        return false;
    if (!TModalSeam::Confirm(AParent, u"Die Datei „XML_Kompendium_2023.xml“ wurde nicht gefunden.\r\n\r\n"
                                      "Mit dem Programm wird der Katalog Grundschutz++ des BSI geliefert "
                                      "(CC BY-SA 4.0). Soll er jetzt geladen werden?"_s))
        return false;
    bool imported = false;
    {
        const TBusyCursor busy;
        imported = AContext.ImportShippedCatalog();
    }
    if (!imported)
        TModalSeam::ShowError(AParent, u"Import fehlgeschlagen: "_s + AContext.LastError());
    return imported;
}

} // namespace

bool EnsureCatalogOrWarn(TAppContext &AContext, QWidget *AParent)
{
    if (AContext.EnsureGrundschutzCatalog(DefaultKompendiumPath()))
        return true;
    if (OfferShippedCatalog(AContext, AParent))
        return true;
    const QString hint =
        AContext.IsRemote()
            ? u"Bitte den Katalog als Admin über \"Datei → IT-Grundschutz XML importieren\" auf den Server laden."_s
            : u"Sie können den Katalog später über \"Datei → IT-Grundschutz XML importieren\" laden."_s;
    TModalSeam::ShowWarning(AParent, AContext.LastError() + u"\r\n\r\n"_s + hint);
    return false;
}
