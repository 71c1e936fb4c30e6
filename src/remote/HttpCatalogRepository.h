#pragma once

// The catalog in server mode: the server's imported Kompendium, read over REST. The
// client is shared and not owned; it must outlive the repository. Loads never throw:
// a failure gives an empty result and its reason in GetLastError.

#include "RepositoryBase.h"

#include <optional>

class TApiClient;

class THttpCatalogRepository : public TCatalogRepositoryBase
{
  public:
    explicit THttpCatalogRepository(TApiClient *AClient);

    // Uploads the file at ASourceXmlPath unchanged; the server parses it itself, so
    // AImportResult is not used.
    [[nodiscard]] bool ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                 const QString &ASourceXmlPath) override;
    // Exact comparison with the server's version texts.
    bool HasGrundschutzCatalog(const QString &ACatalogVersion) override;
    QStringList LoadCatalogVersions() override;
    // The server holds IT-Grundschutz only; AStandard is not sent.
    QVector<TBaustein> LoadBausteine(TStandardType AStandard, const QString &ACatalogVersion) override;
    QVector<TRequirement> LoadRequirements(int ABausteinDbId) override;
    // One request for the whole version, in Baustein order. A server without that route
    // (404 or 405) is asked once per Baustein instead, from then on straight away. Any
    // other failure, also of a single Baustein, gives an empty list, never a partial one.
    QVector<TRequirement> LoadAllRequirements(TStandardType AStandard,
                                              const QString &ACatalogVersion) override;
    // Why the latest call failed; empty after a call that succeeded (or, after a load, the
    // notes about values it could not read).
    QString GetLastError() const override;

  private:
    QVector<TRequirement> LoadRequirementsPerBaustein(TStandardType AStandard,
                                                      const QString &ACatalogVersion);
    // None when the server did not give the list; FLastError says why.
    std::optional<QVector<TRequirement>> FetchRequirements(int ABausteinDbId);

    TApiClient *FClient;
    QString FLastError;
    bool FVersionRouteMissing = false;
};
