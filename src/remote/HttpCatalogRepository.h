#pragma once

// The catalog in server mode: the server's imported Kompendium, read over REST. The
// client is shared and not owned; it must outlive the repository. Loads never throw:
// a failure gives an empty result and its reason in GetLastError.

#include "RepositoryBase.h"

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
    // The server holds IT-Grundschutz only; AStandard is not sent.
    QVector<TBaustein> LoadBausteine(TStandardType AStandard, const QString &ACatalogVersion) override;
    QVector<TRequirement> LoadRequirements(int ABausteinDbId) override;
    // One request per Baustein; a failed one leaves its error and the loop goes on.
    QVector<TRequirement> LoadAllRequirements(TStandardType AStandard,
                                              const QString &ACatalogVersion) override;
    // The own text of the last failure, else the client's.
    QString GetLastError() const override;

  private:
    TApiClient *FClient;
    QString FLastError;
};
