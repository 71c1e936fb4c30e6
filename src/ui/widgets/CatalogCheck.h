#pragma once

// After a start or a change of user: the catalog of the context's version must exist;
// the Kompendium in the documents folder fills an empty local store, or else, when the
// user agrees, the Grundschutz++ catalog that comes with the program.

class QWidget;
class TAppContext;

// Imports the Kompendium or offers the shipped Grundschutz++ when the catalog is missing;
// otherwise warns with the reason and how to load one in this mode. True when a catalog
// is there.
bool EnsureCatalogOrWarn(TAppContext &AContext, QWidget *AParent);
