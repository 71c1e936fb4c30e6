#include "ApiRouter.h"
#include "CatalogProvisioning.h"
#include "CatalogRepository.h"
#include "HttpJson.h"
#include "ProjectAccess.h"
#include "ServerRoutes.h"
#include "StorageSql.h"

#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

namespace {

TApiAnswer CatalogVersions(const TApiRequest &ARequest)
{
    QSqlQuery Query = ExecStatement(
        ARequest.Db, u"SELECT DISTINCT catalog_version FROM bausteine ORDER BY catalog_version"_s);
    QStringList Versions;
    while (Query.next())
        Versions << Query.value(0).toString();
    return JsonAnswer(CatalogVersionsToAnswerJson(Versions));
}

TApiAnswer Bausteine(const TApiRequest &ARequest)
{
    const QString Version = QString::fromStdString(ARequest.Http.matches[1].str());
    return JsonAnswer(RecordsToAnswerJson(
        TCatalogRepository(ARequest.Db).LoadBausteine(stITGrundschutz, Version), &BausteinToAnswerJson));
}

TApiAnswer Requirements(const TApiRequest &ARequest)
{
    const int BausteinId = ARequest.PathId(1);
    if (auto Refusal = RequireBaustein(ARequest.Db, BausteinId))
        return *Refusal;
    return JsonAnswer(RecordsToAnswerJson(TCatalogRepository(ARequest.Db).LoadRequirements(BausteinId),
                                          &RequirementToAnswerJson));
}

// The router lets only administrators' uploads through to here.
TApiAnswer ImportCatalog(const TApiRequest &ARequest)
{
    if (!ARequest.User.IsAdmin)
        return ForbiddenAnswer();
    if (!ARequest.Http.has_file("file"))
        return ErrorAnswer(400, u"missing_file"_s, u"Das Formularfeld „file“ mit der XML-Datei fehlt."_s);
    const std::string Content = ARequest.Http.get_file_value("file").content;
    QTemporaryFile File;
    if (!File.open() ||
        File.write(Content.data(), static_cast<qint64>(Content.size())) !=
            static_cast<qint64>(Content.size()) ||
        !File.flush())
        return ErrorAnswer(500, u"internal_error"_s,
                           u"Die hochgeladene Datei kann nicht gespeichert werden."_s);
    TCatalogImportSummary Summary;
    QString Error;
    if (!TCatalogProvisioning::ImportFile(ARequest.Db, File.fileName(), Summary, Error))
        return ErrorAnswer(400, u"invalid_catalog"_s, Error);
    QJsonArray Kept;
    for (const QString &Id : Summary.KeptObsoleteIds)
        Kept.append(Id);
    return JsonAnswer(QJsonObject{{u"catalogVersion"_s, Summary.CatalogVersion},
                                  {u"bausteine"_s, Summary.BausteinCount},
                                  {u"requirements"_s, Summary.RequirementCount},
                                  {u"keptObsoleteIds"_s, Kept}});
}

} // namespace

void RegisterCatalogRoutes(TApiRouter &ARouter)
{
    ARouter.Get("/api/v1/catalog/versions", &CatalogVersions);
    ARouter.Get(R"(/api/v1/catalog/bausteine/(\d+)/requirements)", &Requirements);
    ARouter.Get(R"(/api/v1/catalog/([^/]+)/bausteine)", &Bausteine);
    ARouter.Post(TApiRouter::CatalogUploadPath, &ImportCatalog);
}
