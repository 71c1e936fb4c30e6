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
    const TGrundschutzImportResult result = TGrundschutzImporter::ImportFromFile(AXmlPath);
    if (!result.Success) {
        AError = result.ErrorMessage;
        return false;
    }
    TCatalogRepository repository(AConnection);
    if (!repository.ReplaceGrundschutzCatalog(result, AXmlPath)) {
        AError = repository.GetLastError();
        return false;
    }
    ASummary = {result.CatalogVersion, static_cast<int>(result.Bausteine.size()),
                static_cast<int>(result.Requirements.size()), repository.KeptObsoleteIds()};
    return true;
}
