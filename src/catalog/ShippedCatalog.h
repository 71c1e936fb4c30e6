#pragma once

// The Grundschutz++ files that come with the programs (taken from the shared inputs at build time),
// kept beside them in share/isms/catalogs/gspp of the build and of the installation, so
// that a fresh installation has a catalog without any download.

#include <QString>

class TShippedCatalog
{
  public:
    TShippedCatalog() = delete;

    // The folder relative to the running program, whether or not it exists.
    static QString Folder();
    // The "Anwenderkatalog Grundschutz++" profile in AFolder.
    static QString ProfilePath(const QString &AFolder = Folder());
    // The profile is there to be imported.
    static bool IsAvailable(const QString &AFolder = Folder());
};
