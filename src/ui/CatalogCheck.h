#pragma once

// After a start or a change of user: the catalog of the context's version must exist;
// the Kompendium shipped with the program fills an empty local store.

class QWidget;
class TAppContext;

// Imports the shipped Kompendium when the catalog is missing; otherwise warns with the
// reason and how to load one in this mode. True when a catalog is there.
bool EnsureCatalogOrWarn(TAppContext &AContext, QWidget *AParent);
