#pragma once

// What an import must hold to replace the stored catalog, and the words for what a
// replacement would remove. A catalog is written only as a whole, so a file that holds
// no catalog must never reach the store: it would remove every Baustein not in use.

#include "DomainTypes.h"

// Empty when the result holds Bausteine and requirements; otherwise the German reason
// why it is no catalog.
QString CatalogContentProblem(const TGrundschutzImportResult &AResult);

// How many of the stored Bausteine a replacement would delete, for confirmations and
// refusals; Bausteine that project data refers to are kept and not counted.
QString CatalogRemovalText(int ARemoved, int AStored);
