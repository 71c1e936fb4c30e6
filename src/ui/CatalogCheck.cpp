#include "CatalogCheck.h"

#include "AppContext.h"
#include "AppPaths.h"
#include "ModalSeam.h"

using namespace Qt::Literals::StringLiterals;

bool EnsureCatalogOrWarn(TAppContext &AContext, QWidget *AParent)
{
    if (AContext.EnsureGrundschutzCatalog(DefaultKompendiumPath()))
        return true;
    const QString hint =
        AContext.IsRemote()
            ? u"Bitte den Katalog als Admin über \"Datei → IT-Grundschutz XML importieren\" auf den Server laden."_s
            : u"Sie können den Katalog später über \"Datei → IT-Grundschutz XML importieren\" laden."_s;
    TModalSeam::ShowWarning(AParent, AContext.LastError() + u"\r\n\r\n"_s + hint);
    return false;
}
