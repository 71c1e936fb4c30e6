#include "ApiRouter.h"
#include "CatalogProvisioning.h"
#include "CatalogRepository.h"
#include "HttpJson.h"
#include "MultipartForm.h"
#include "ProjectAccess.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "StorageSql.h"

#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

namespace {

TApiAnswer CatalogVersions(const TApiRequest &ARequest)
{
    QSqlQuery query = ExecStatement(
        ARequest.Db, u"SELECT DISTINCT catalog_version FROM bausteine ORDER BY catalog_version"_s);
    QStringList versions;
    while (query.next())
        versions << query.value(0).toString();
    return JsonAnswer(CatalogVersionsToAnswerJson(versions));
}

QString PathVersion(const TApiRequest &ARequest)
{
    return ARequest.PathText(1);
}

TApiAnswer Bausteine(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(
        TCatalogRepository(ARequest.Db)
            .LoadBausteine(CatalogVersionStandard(PathVersion(ARequest)), PathVersion(ARequest)),
        &BausteinToAnswerJson));
}

// The whole catalog in one answer, in the order of the per-Baustein answers one after
// the other, so that a client gets the same list either way. The request's read
// transaction keeps Bausteine and requirements from one snapshot.
TApiAnswer VersionRequirements(const TApiRequest &ARequest)
{
    TCatalogRepository catalog(ARequest.Db);
    QVector<TRequirement> requirements;
    const QString version = PathVersion(ARequest);
    for (const TBaustein &baustein : catalog.LoadBausteine(CatalogVersionStandard(version), version))
        requirements += catalog.LoadRequirements(baustein.Id);
    return JsonAnswer(RecordsToAnswerJson(requirements, &RequirementToAnswerJson));
}

TApiAnswer Requirements(const TApiRequest &ARequest)
{
    const int bausteinId = ARequest.PathId(1);
    if (auto refusal = RequireBaustein(ARequest.Db, bausteinId))
        return *refusal;
    return JsonAnswer(RecordsToAnswerJson(TCatalogRepository(ARequest.Db).LoadRequirements(bausteinId),
                                          &RequirementToAnswerJson));
}

// The importer reads files; the upload goes to a private temporary file first.
TRefusal SaveUploadedFile(const TApiRequest &ARequest, QTemporaryFile &AFile)
{
    TMultipartForm form;
    std::string error;
    if (!form.Parse(ARequest.Http.Header("Content-Type"), ARequest.Http.Body, error))
        return ErrorAnswer(400, u"invalid_form"_s, QString::fromStdString(error));
    const TFormPart *part = form.Find("file");
    if (part == nullptr)
        return ErrorAnswer(400, u"missing_file"_s, u"Das Formularfeld „file“ mit der XML-Datei fehlt."_s);
    const auto size = static_cast<qint64>(part->Content.size());
    if (!AFile.open() || AFile.write(part->Content.data(), size) != size || !AFile.flush())
        return ErrorAnswer(500, u"internal_error"_s,
                           u"Die hochgeladene Datei kann nicht gespeichert werden."_s);
    return std::nullopt;
}

// The router lets only administrators' uploads through to here. The file is parsed before
// the write lock is taken, so that other writers wait only for the store step.
TApiAnswer ImportCatalog(const TApiRequest &ARequest)
{
    if (!ARequest.User.IsAdmin)
        return ForbiddenAnswer();
    QTemporaryFile file;
    if (auto refusal = SaveUploadedFile(ARequest, file))
        return *refusal;
    TGrundschutzImportResult parsed;
    QString error;
    if (!TCatalogProvisioning::ParseFile(file.fileName(), parsed, error))
        return ErrorAnswer(400, u"invalid_catalog"_s, error);
    TCatalogImportSummary summary;
    TWriteTransaction transaction(ARequest.Db);
    if (!TCatalogProvisioning::Store(ARequest.Db, parsed, file.fileName(), summary, error))
        return ErrorAnswer(400, u"invalid_catalog"_s, error);
    transaction.Commit();
    QJsonArray kept;
    for (const QString &id : summary.KeptObsoleteIds)
        kept.append(id);
    return JsonAnswer(QJsonObject{{u"catalogVersion"_s, summary.CatalogVersion},
                                  {u"bausteine"_s, summary.BausteinCount},
                                  {u"requirements"_s, summary.RequirementCount},
                                  {u"keptObsoleteIds"_s, kept}});
}

} // namespace

void RegisterCatalogRoutes(TApiRouter &ARouter)
{
    ARouter.Get("/api/v1/catalog/versions", &CatalogVersions);
    ARouter.Get(R"(/api/v1/catalog/bausteine/(\d+)/requirements)", &Requirements);
    ARouter.Get(R"(/api/v1/catalog/([^/]+)/bausteine)", &Bausteine);
    ARouter.Get(R"(/api/v1/catalog/([^/]+)/requirements)", &VersionRequirements);
    ARouter.Post(TApiRouter::CatalogUploadPath, &ImportCatalog, true);
}
