#include "AppContext.h"

#include "AppPaths.h"
#include "CatalogRepository.h"
#include "GrundschutzImporter.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "TargetObjectRepository.h"

#include <QFileInfo>

namespace {
const QString CDefaultCatalogVersion = QStringLiteral("2023");
}

TAppContext::TAppContext()
    : FCatalogVersion(CDefaultCatalogVersion)
{
}

TAppContext::~TAppContext()
{
    ReleaseServices();
}

void TAppContext::ReleaseServices()
{
    // Repositories use the connection, so they go before the database that owns it.
    FMeasureRepo.reset();
    FTargetRepo.reset();
    FProjectRepo.reset();
    FCatalogRepo.reset();
    FDatabase.reset();
    FRemote = false;
    FRemoteUser = TServerUser();
}

TAppSettings TAppContext::LoadSettingsForLocalMode()
{
    // Local mode needs nothing of the server session, so a damaged token expiry
    // in the settings file must not keep the user from their local data.
    TAppSettings settings;
    try {
        settings = TAppSettings::Load();
    } catch (const EConvertError &) {
        settings = TAppSettings();
    }
    settings.UseRemote = false;
    return settings;
}

bool TAppContext::InitializeLocal()
{
    QString databasePath;
    try {
        databasePath = DatabasePath();
    } catch (const std::exception &error) {
        ReleaseServices();
        FLastError = QString::fromUtf8(error.what());
        return false;
    }
    return InitializeLocalAt(databasePath);
}

bool TAppContext::InitializeLocalAt(const QString &ADatabasePath)
{
    ReleaseServices();
    FRemote = false;
    FSettings = LoadSettingsForLocalMode();

    FDatabase = std::make_unique<TIsmsDatabase>(ADatabasePath);
    if (!FDatabase->Open()) {
        FLastError = FDatabase->LastError();
        return false;
    }
    const QSqlDatabase connection = FDatabase->Connection();
    FCatalogRepo = std::make_unique<TCatalogRepository>(connection);
    FProjectRepo = std::make_unique<TProjectRepository>(connection);
    FTargetRepo = std::make_unique<TTargetObjectRepository>(connection);
    FMeasureRepo = std::make_unique<TMeasureRepository>(connection);
    return true;
}

bool TAppContext::EnsureGrundschutzCatalog(const QString &AXmlPath)
{
    if (!FCatalogRepo) {
        FLastError = QStringLiteral("Kein Datenspeicher geöffnet.");
        return false;
    }
    if (FCatalogRepo->HasGrundschutzCatalog(FCatalogVersion))
        return true;
    if (QFileInfo(AXmlPath).isFile())
        return ImportCatalogFile(AXmlPath);
    FLastError = QStringLiteral("IT-Grundschutz-Katalog nicht gefunden.");
    return false;
}

bool TAppContext::ImportCatalogFile(const QString &AXmlPath)
{
    if (!FCatalogRepo) {
        FLastError = QStringLiteral("Kein Datenspeicher geöffnet.");
        return false;
    }
    return ImportCatalogFileLocal(AXmlPath);
}

bool TAppContext::ImportCatalogFileLocal(const QString &AXmlPath)
{
    const TGrundschutzImportResult result = TGrundschutzImporter::ImportFromFile(AXmlPath);
    if (!result.Success) {
        FLastError = result.ErrorMessage;
        return false;
    }
    if (!FCatalogRepo->ReplaceGrundschutzCatalog(result, QString())) {
        FLastError = FCatalogRepo->GetLastError();
        return false;
    }
    FCatalogVersion = result.CatalogVersion;
    return true;
}
