// Feeds any bytes through the catalog import, told apart by content as the program does:
// a JSON document goes to the OSCAL importer, anything else to the Kompendium importer.
// Both read from memory. A profile's references are read from the small catalogs that
// collect-catalog-seeds.py cuts from the BSI's files, in the folder that
// ISMS_FUZZ_OSCAL_REFERENCES names; without it every reference is missing. The importers
// promise never to throw and to hand out records only on success; anything else aborts.

#include "CatalogImporter.h"
#include "CatalogRules.h"
#include "GrundschutzImporter.h"

#include <QBuffer>
#include <QDir>
#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where a profile given as input stands: its references count from this folder, laid out
// as in the BSI's repository.
QString ProfilePath()
{
    static const QString path = QDir(qEnvironmentVariable("ISMS_FUZZ_OSCAL_REFERENCES", u"/nonexistent"_s))
                                    .absoluteFilePath(u"Grundschutz++/sources/profiles/fuzz-profile.json"_s);
    return path;
}

// Every requirement hangs on a Baustein of the same result; the store relies on it.
bool RequirementsHaveBausteine(const TGrundschutzImportResult &AResult)
{
    QSet<QString> bausteinIds;
    for (const TBaustein &baustein : AResult.Bausteine)
        bausteinIds.insert(baustein.ExternalId);
    return std::all_of(AResult.Requirements.begin(), AResult.Requirements.end(),
                       [&](const TRequirement &ARequirement) {
                           return bausteinIds.contains(ARequirement.BausteinExternalId);
                       });
}

// A success holds a catalog and no reason; a failure a reason and no records.
void CheckResult(const TGrundschutzImportResult &AResult)
{
    const bool holdsCatalog = AResult.Success && AResult.ErrorMessage.isEmpty() &&
                              CatalogContentProblem(AResult).isEmpty() && RequirementsHaveBausteine(AResult);
    const bool failedCleanly = !AResult.Success && !AResult.ErrorMessage.isEmpty() &&
                               AResult.Bausteine.isEmpty() && AResult.Requirements.isEmpty();
    if (!holdsCatalog && !failedCleanly)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    QByteArray bytes(reinterpret_cast<const char *>(AData), static_cast<qsizetype>(ASize));
    if (TCatalogImporter::IsOscalContent(bytes)) {
        CheckResult(TOscalImporter::ImportFromBytes(std::move(bytes), ProfilePath(),
                                                    TCatalogImporter::ReferencesBesideProfile()));
        return 0;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CheckResult(TGrundschutzImporter::ImportFromDevice(buffer));
    return 0;
}
