#pragma once

// Reads the BSI's OSCAL documents (JSON) into the same flat lists as the Kompendium
// importer: an OSCAL catalog (Grundschutz++ Kernel, Methodik, Risikomanagement, ISO
// 27001 Annex A) as a whole, or a profile such as the "Anwenderkatalog Grundschutz++"
// with its imports resolved: "include-all" takes a catalog whole, "include-controls"
// the controls named in "with-ids" (and those nested below them with
// "with-child-controls": "yes"). An import's file is found through the profile's
// back-matter and read relative to the profile's folder. Stores nothing; holds no state.
//
// The catalog version comes from the document's title and date (see CatalogVersions.h):
// the Grundschutz++ profile of 29 July 2026 gives "GSPP-2026-07-29".

#include "DomainTypes.h"

#include <QByteArray>
#include <QHash>

class TOscalImporter
{
  public:
    TOscalImporter() = delete;

    // File name a profile refers to -> the file read in its place when the referenced
    // one is missing; a relative path counts from the folder the reference points into.
    // Serves references to a variant of a catalog that is not at hand, and uploads whose
    // referenced files arrive under temporary names.
    using TReplacements = QHash<QString, QString>;
    // Where a profile's referenced files come from: beside the profile, replacements
    // standing in for missing ones; or from the replacements alone, given as absolute
    // paths, so that an uploaded profile cannot make a server read its own files.
    enum TReferenceSource { rsBesideProfile, rsReplacementsOnly };

    // A file a profile imports: the name it refers to and where it was found beside the
    // profile (empty when it is missing).
    struct TReference
    {
        QString Name;
        QString Path;
    };

    // Never throws. On failure Success is false, ErrorMessage says why in German (for a
    // missing referenced file it names that file) and both lists are empty.
    [[nodiscard]] static TGrundschutzImportResult ImportFromFile(const QString &AFilePath,
                                                                 const TReplacements &AReplacements = {},
                                                                 TReferenceSource ASource = rsBesideProfile);
    // The same for a document already in memory; AFilePath names it in messages and is the
    // place a profile's references count from.
    [[nodiscard]] static TGrundschutzImportResult
    ImportFromBytes(QByteArray AContent, const QString &AFilePath, const TReplacements &AReplacements = {});
    // The files a profile imports, found as ImportFromFile finds them; empty for a
    // catalog or a file that is no readable OSCAL profile.
    [[nodiscard]] static QList<TReference> ProfileReferences(const QString &AFilePath,
                                                             const TReplacements &AReplacements = {});
};
