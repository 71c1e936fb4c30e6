#pragma once

// The one object that owns the active storage back end for the whole run.
// Windows and services reach data only through the four repository properties,
// typed as the abstract repositories, and learn the mode only through IsRemote.
// The context owns the database and the repositories; callers never free them
// and must not keep them across a re-initialisation, which replaces them.
// No widgets here: dialogs are asked for through callbacks installed by the GUI.

#include "AppSettings.h"
#include "IsmsDomain.h"
#include "RepositoryBase.h"

#include <memory>

class TIsmsDatabase;

class TAppContext
{
public:
    TAppContext();
    ~TAppContext();
    TAppContext(const TAppContext &) = delete;
    TAppContext &operator=(const TAppContext &) = delete;

    // Switches to local mode on the database file in the per-user data folder.
    [[nodiscard]] bool InitializeLocal();
    // Same, on the given database file (used by the command line and tests).
    [[nodiscard]] bool InitializeLocalAt(const QString &ADatabasePath);

    // Makes sure a catalog of CatalogVersion() exists, importing AXmlPath when needed.
    [[nodiscard]] bool EnsureGrundschutzCatalog(const QString &AXmlPath);
    [[nodiscard]] bool ImportCatalogFile(const QString &AXmlPath);

    QString CatalogVersion() const { return FCatalogVersion; }
    bool IsRemote() const { return FRemote; }
    QString LastError() const { return FLastError; }
    TServerUser RemoteUser() const { return FRemoteUser; }
    TAppSettings Settings() const { return FSettings; }

    TCatalogRepositoryBase *CatalogRepository() const { return FCatalogRepo.get(); }
    TProjectRepositoryBase *ProjectRepository() const { return FProjectRepo.get(); }
    TTargetObjectRepositoryBase *TargetObjectRepository() const { return FTargetRepo.get(); }
    TMeasureRepositoryBase *MeasureRepository() const { return FMeasureRepo.get(); }

private:
    void ReleaseServices();
    bool ImportCatalogFileLocal(const QString &AXmlPath);
    static TAppSettings LoadSettingsForLocalMode();

    std::unique_ptr<TIsmsDatabase> FDatabase;
    std::unique_ptr<TCatalogRepositoryBase> FCatalogRepo;
    std::unique_ptr<TProjectRepositoryBase> FProjectRepo;
    std::unique_ptr<TTargetObjectRepositoryBase> FTargetRepo;
    std::unique_ptr<TMeasureRepositoryBase> FMeasureRepo;
    QString FCatalogVersion;
    QString FLastError;
    bool FRemote = false;
    TServerUser FRemoteUser;
    TAppSettings FSettings;
};
