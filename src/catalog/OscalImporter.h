#pragma once

// Reads the BSI's OSCAL documents (JSON) into the same flat lists as the Kompendium
// importer: an OSCAL catalog (Grundschutz++ Kernel, Methodik, Risikomanagement, ISO
// 27001 Annex A) as a whole, or a profile such as the "Anwenderkatalog Grundschutz++"
// with its imports resolved: "include-all" takes a catalog whole, "include-controls"
// the controls named in "with-ids" (and those nested below them with
// "with-child-controls": "yes"). An import's file is found through the profile's
// back-matter and read relative to the profile's folder; several imports of one file
// read it once and take what any of them selects. Stores nothing; holds no state.
//
// The bounds of TImportBudget apply to the document and the files a profile reads
// together; a profile has at most MaxProfileImports imports. Every Baustein and
// requirement must have an identifier of its own: the store and the projects' data
// find them by it.
//
// The catalog version comes from the document's title and date (see CatalogVersions.h):
// the Grundschutz++ profile of 29 July 2026 gives "GSPP-2026-07-29".

#include "DomainTypes.h"
#include "ImportBudget.h"

#include <QByteArray>
#include <QHash>

// Where the files a profile imports are found.
struct TOscalReferenceFiles
{
    // Beside the profile, relative to its folder. An uploaded profile finds its files
    // only among Given, so that it cannot make a server read files of its own.
    bool BesideProfile = true;
    // Referenced file name -> absolute path of the file given for it (an upload's
    // files, stored under names of the server's own).
    QHash<QString, QString> Given;
    // Referenced file name -> the name of the file read in its place when none of that
    // name is found (a relative path counts from the folder the reference points into).
    // The import's Notes say so.
    QHash<QString, QString> StandIns;
};

class TOscalImporter
{
  public:
    TOscalImporter() = delete;

    static constexpr int MaxProfileImports = 64;

    // A file a profile imports: the name it refers to and the file found for it, possibly
    // a stand-in (empty when it is missing).
    struct TReference
    {
        QString Name;
        QString Path;
    };

    // Never throws. On failure Success is false, ErrorMessage says why in German (for a
    // missing referenced file it names that file) and both lists are empty.
    [[nodiscard]] static TGrundschutzImportResult
    ImportFromFile(const QString &AFilePath, const TOscalReferenceFiles &AFiles = {},
                   const TImportBudget::TCancelCheck &ACancelCheck = {});
    // The same for a document already in memory; AFilePath names it in messages and is the
    // place a profile's references count from.
    [[nodiscard]] static TGrundschutzImportResult
    ImportFromBytes(QByteArray AContent, const QString &AFilePath, const TOscalReferenceFiles &AFiles = {});
    // The files a profile imports, found as ImportFromFile finds them; empty for a
    // catalog or a file that is no readable OSCAL profile.
    [[nodiscard]] static QList<TReference> ProfileReferences(const QString &AFilePath,
                                                             const TOscalReferenceFiles &AFiles = {});
};
