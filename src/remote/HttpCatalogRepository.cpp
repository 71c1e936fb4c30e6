#include "HttpCatalogRepository.h"

#include "BulkRoute.h"

using namespace Qt::Literals::StringLiterals;

THttpCatalogRepository::THttpCatalogRepository(TApiClient *AClient) : FClient(AClient) {}

bool THttpCatalogRepository::ReplaceGrundschutzCatalog(const TGrundschutzImportResult &,
                                                       const QString &ASourceXmlPath)
{
    FLastError.clear();
    if (ASourceXmlPath.isEmpty()) {
        FLastError = u"Kein Importpfad gesetzt."_s;
        return false;
    }
    const TRemoteCall call =
        TRemoteCall::Upload(*FClient, u"/api/v1/admin/catalog/import"_s, u"file"_s, ASourceXmlPath);
    if (call.HasStatus(200))
        return true;
    // The server explains a refused import in "message"; its "error" is only a code.
    const std::optional<QJsonObject> refusal = call.Object();
    const QString message = refusal ? ReadJsonText(*refusal, u"message") : QString();
    FLastError = message.isEmpty() ? call.FailureText() : message;
    return false;
}

bool THttpCatalogRepository::HasGrundschutzCatalog(const QString &ACatalogVersion)
{
    return LoadCatalogVersions().contains(ACatalogVersion);
}

QStringList THttpCatalogRepository::LoadCatalogVersions()
{
    FLastError.clear();
    const std::optional<QJsonArray> versions =
        FetchArray(*FClient, u"/api/v1/catalog/versions"_s, FLastError);
    return versions ? CatalogVersionsFromJson(*versions) : QStringList();
}

QVector<TBaustein> THttpCatalogRepository::LoadBausteine(TStandardType, const QString &ACatalogVersion)
{
    FLastError.clear();
    const std::optional<QJsonArray> bausteine =
        FetchArray(*FClient, u"/api/v1/catalog/%1/bausteine"_s.arg(ACatalogVersion), FLastError);
    return bausteine ? BausteineFromJson(*bausteine) : QVector<TBaustein>();
}

QVector<TRequirement> THttpCatalogRepository::LoadRequirements(int ABausteinDbId)
{
    FLastError.clear();
    return FetchRequirements(ABausteinDbId).value_or(QVector<TRequirement>());
}

QVector<TRequirement> THttpCatalogRepository::LoadAllRequirements(TStandardType AStandard,
                                                                  const QString &ACatalogVersion)
{
    FLastError.clear();
    if (FVersionRouteMissing)
        return LoadRequirementsPerBaustein(AStandard, ACatalogVersion);
    const TRemoteCall call =
        TRemoteCall::Get(*FClient, u"/api/v1/catalog/%1/requirements"_s.arg(ACatalogVersion));
    if (const std::optional<QJsonArray> requirements = call.ArrayOn(200))
        return RequirementsFromJson(*requirements);
    if (TBulkRoute::IsMissingRoute(call)) {
        FVersionRouteMissing = true;
        return LoadRequirementsPerBaustein(AStandard, ACatalogVersion);
    }
    FLastError = call.FailureText();
    return {};
}

QVector<TRequirement> THttpCatalogRepository::LoadRequirementsPerBaustein(TStandardType AStandard,
                                                                          const QString &ACatalogVersion)
{
    QVector<TRequirement> all;
    for (const TBaustein &baustein : LoadBausteine(AStandard, ACatalogVersion)) {
        const std::optional<QVector<TRequirement>> requirements = FetchRequirements(baustein.Id);
        if (!requirements)
            return {};
        all += *requirements;
    }
    return all;
}

std::optional<QVector<TRequirement>> THttpCatalogRepository::FetchRequirements(int ABausteinDbId)
{
    const std::optional<QJsonArray> requirements =
        FetchArray(*FClient, u"/api/v1/catalog/bausteine/%1/requirements"_s.arg(ABausteinDbId), FLastError);
    if (!requirements)
        return std::nullopt;
    return RequirementsFromJson(*requirements);
}

QString THttpCatalogRepository::GetLastError() const
{
    return FLastError;
}
