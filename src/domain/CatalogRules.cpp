#include "CatalogRules.h"

using namespace Qt::Literals::StringLiterals;

QString CatalogContentProblem(const TGrundschutzImportResult &AResult)
{
    if (AResult.Bausteine.isEmpty())
        return u"Die Datei enthält keinen IT-Grundschutz-Katalog: Es wurden keine Bausteine gefunden."_s;
    if (AResult.Requirements.isEmpty())
        return u"Die Datei enthält keinen IT-Grundschutz-Katalog: Es wurden keine Anforderungen gefunden."_s;
    return {};
}

QString CatalogRemovalText(int ARemoved, int AStored)
{
    return u"Der neue Katalog entfernt %1 von %2 Bausteinen aus dem gespeicherten Katalog (Bausteine mit "
           "Projektdaten bleiben erhalten)."_s.arg(ARemoved)
               .arg(AStored);
}
