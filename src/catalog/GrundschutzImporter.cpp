#include "GrundschutzImporter.h"

#include "CatalogVersions.h"
#include "KompendiumWalker.h"
#include "XmlTokenSource.h"

#include <QFile>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

// A well-formed book without Bausteine or requirements holds no catalog; stored, it
// would empty the catalog.
void TakeCatalog(TKompendiumWalker &AWalker, TGrundschutzImportResult &AResult)
{
    TGrundschutzImportResult walked;
    AWalker.MoveListsInto(walked);
    AResult.ErrorMessage = CatalogContentProblem(walked);
    if (!AResult.ErrorMessage.isEmpty())
        return;
    AResult.Bausteine = std::move(walked.Bausteine);
    AResult.Requirements = std::move(walked.Requirements);
    AResult.Success = true;
}

void ReadKompendium(QIODevice &ADevice, const TImportBudget::TCancelCheck &ACancelCheck,
                    TGrundschutzImportResult &AResult)
{
    TXmlTokenSource source(&ADevice);
    TImportBudget budget(ADevice.size(), u"die Datei"_s, ACancelCheck);
    TKompendiumWalker walker(source, AResult.CatalogVersion, budget);
    const QString rootName = source.ReadDocumentElement();
    const bool isBook = rootName == u"book"_s;
    if (isBook)
        walker.WalkDocumentElement();
    // The whole document must be well-formed, also after the walk or behind a wrong root.
    source.ReadToEnd();

    if (budget.IsCancelled())
        AResult.ErrorMessage = TImportBudget::CancelledText();
    else if (source.HasError())
        AResult.ErrorMessage = source.ErrorMessage();
    else if (!isBook)
        AResult.ErrorMessage = u"Unerwartete Wurzel: "_s + rootName;
    else
        TakeCatalog(walker, AResult);
}

// Every Kompendium is read as the 2023 edition.
TGrundschutzImportResult KompendiumResult()
{
    TGrundschutzImportResult result;
    result.CatalogVersion = KompendiumCatalogVersion();
    return result;
}

} // namespace

TGrundschutzImportResult TGrundschutzImporter::ImportFromFile(const QString &AFilePath,
                                                              const TImportBudget::TCancelCheck &ACancelCheck)
{
    QFile file(AFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        TGrundschutzImportResult result = KompendiumResult();
        result.ErrorMessage = u"Datei konnte nicht geöffnet werden: "_s + AFilePath;
        return result;
    }
    return ImportFromDevice(file, ACancelCheck);
}

TGrundschutzImportResult
TGrundschutzImporter::ImportFromDevice(QIODevice &ADevice, const TImportBudget::TCancelCheck &ACancelCheck)
{
    TGrundschutzImportResult result = KompendiumResult();
    try {
        ReadKompendium(ADevice, ACancelCheck, result);
    } catch (const std::exception &e) {
        // Only running out of memory gets here; nothing half-read is handed out.
        result.Bausteine.clear();
        result.Requirements.clear();
        result.ErrorMessage =
            u"Der Katalog konnte nicht gelesen werden: "_s + QString::fromLocal8Bit(e.what());
    }
    return result;
}
