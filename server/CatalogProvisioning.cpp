#include "CatalogProvisioning.h"

#include "CatalogImporter.h"
#include "CatalogRepository.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsStored(const QSqlDatabase &AConnection, const QString &AVersion, bool &AStored, QString &AError)
{
    return RunReported(
        AError, [&] { AStored = TCatalogRepository(AConnection).LoadCatalogVersions().contains(AVersion); });
}

} // namespace

bool TCatalogProvisioning::ImportIfMissing(const QSqlDatabase &AConnection, const QString &APath,
                                           QString &AError)
{
    if (APath.isEmpty())
        return true;
    bool stored = false;
    TCatalogImportSummary summary;
    // The Kompendium's version is known without reading the large XML file.
    if (!TCatalogImporter::IsOscalFile(APath)) {
        if (!IsStored(AConnection, KompendiumCatalogVersion(), stored, AError))
            return false;
        return stored || ImportFile(AConnection, APath, summary, AError);
    }
    TGrundschutzImportResult result;
    if (!ParseFile(APath, result, AError) || !IsStored(AConnection, result.CatalogVersion, stored, AError))
        return false;
    return stored || Store(AConnection, result, APath, summary, AError);
}

bool TCatalogProvisioning::ImportFile(const QSqlDatabase &AConnection, const QString &APath,
                                      TCatalogImportSummary &ASummary, QString &AError)
{
    TGrundschutzImportResult result;
    return ParseFile(APath, result, AError) && Store(AConnection, result, APath, ASummary, AError);
}

bool TCatalogProvisioning::ParseFile(const QString &APath, TGrundschutzImportResult &AResult, QString &AError)
{
    AResult = TCatalogImporter::ImportFromFile(APath);
    if (!AResult.Success)
        AError = AResult.ErrorMessage;
    return AResult.Success;
}

bool TCatalogProvisioning::ParseUpload(const QString &APath, const QHash<QString, QString> &ASentFiles,
                                       const TImportBudget::TCancelCheck &AStopping,
                                       TGrundschutzImportResult &AResult, QString &AError)
{
    AResult = TCatalogImporter::ImportUpload(APath, ASentFiles, AStopping);
    if (!AResult.Success)
        AError = AResult.ErrorMessage;
    return AResult.Success;
}

bool TCatalogProvisioning::Store(const QSqlDatabase &AConnection, const TGrundschutzImportResult &AResult,
                                 const QString &APath, TCatalogImportSummary &ASummary, QString &AError,
                                 int AConfirmedRemovals)
{
    TCatalogRepository repository(AConnection);
    if (!repository.ReplaceGrundschutzCatalog(AResult, APath, AConfirmedRemovals)) {
        AError = repository.GetLastError();
        return false;
    }
    ASummary = {AResult.CatalogVersion, static_cast<int>(AResult.Bausteine.size()),
                static_cast<int>(AResult.Requirements.size()), repository.KeptObsoleteIds()};
    return true;
}
