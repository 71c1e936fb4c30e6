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
    int Stored = 0;
    if (!RunReported(AError, [&] {
            QSqlQuery Query = ExecStatement(AConnection, u"SELECT COUNT(*) FROM bausteine"_s);
            Stored = Query.next() ? Query.value(0).toInt() : 0;
        }))
        return false;
    if (Stored > 0)
        return true;
    TCatalogImportSummary Summary;
    return ImportFile(AConnection, AXmlPath, Summary, AError);
}

bool TCatalogProvisioning::ImportFile(const QSqlDatabase &AConnection, const QString &AXmlPath,
                                      TCatalogImportSummary &ASummary, QString &AError)
{
    const TGrundschutzImportResult Result = TGrundschutzImporter::ImportFromFile(AXmlPath);
    if (!Result.Success) {
        AError = Result.ErrorMessage;
        return false;
    }
    TCatalogRepository Repository(AConnection);
    if (!Repository.ReplaceGrundschutzCatalog(Result, AXmlPath)) {
        AError = Repository.GetLastError();
        return false;
    }
    ASummary = {Result.CatalogVersion, static_cast<int>(Result.Bausteine.size()),
                static_cast<int>(Result.Requirements.size()), Repository.KeptObsoleteIds()};
    return true;
}
