#include "CatalogProvisioning.h"

#include "CatalogRepository.h"
#include "GrundschutzImporter.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

bool TCatalogProvisioning::ImportIfEmpty(const QSqlDatabase &AConnection, const QString &AXmlPath,
                                         QString &AError)
{
    if (AXmlPath.isEmpty())
        return true;
    int stored = 0;
    if (!RunReported(AError, [&] {
            QSqlQuery query = ExecStatement(AConnection, u"SELECT COUNT(*) FROM bausteine"_s);
            stored = query.next() ? query.value(0).toInt() : 0;
        }))
        return false;
    if (stored > 0)
        return true;
    TCatalogImportSummary summary;
    return ImportFile(AConnection, AXmlPath, summary, AError);
}

bool TCatalogProvisioning::ImportFile(const QSqlDatabase &AConnection, const QString &AXmlPath,
                                      TCatalogImportSummary &ASummary, QString &AError)
{
    TGrundschutzImportResult result;
    return ParseFile(AXmlPath, result, AError) && Store(AConnection, result, AXmlPath, ASummary, AError);
}

bool TCatalogProvisioning::ParseFile(const QString &AXmlPath, TGrundschutzImportResult &AResult,
                                     QString &AError)
{
    AResult = TGrundschutzImporter::ImportFromFile(AXmlPath);
    if (!AResult.Success)
        AError = AResult.ErrorMessage;
    return AResult.Success;
}

bool TCatalogProvisioning::Store(const QSqlDatabase &AConnection, const TGrundschutzImportResult &AResult,
                                 const QString &AXmlPath, TCatalogImportSummary &ASummary, QString &AError)
{
    TCatalogRepository repository(AConnection);
    if (!repository.ReplaceGrundschutzCatalog(AResult, AXmlPath)) {
        AError = repository.GetLastError();
        return false;
    }
    ASummary = {AResult.CatalogVersion, static_cast<int>(AResult.Bausteine.size()),
                static_cast<int>(AResult.Requirements.size()), repository.KeptObsoleteIds()};
    return true;
}
