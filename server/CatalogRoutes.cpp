#include "ApiRouter.h"
#include "CatalogProvisioning.h"
#include "CatalogRepository.h"
#include "CatalogRules.h"
#include "CatalogUpload.h"
#include "HttpJson.h"
#include "MultipartForm.h"
#include "ServerRoutes.h"
#include "ServerStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TApiAnswer CatalogVersions(const TApiRequest &ARequest)
{
    return JsonAnswer(CatalogVersionsToAnswerJson(TCatalogRepository(ARequest.Db).LoadCatalogVersions()));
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
    return JsonAnswer(RecordsToAnswerJson(
        TCatalogRepository(ARequest.Db).LoadRequirements(ARequest.PathId(1)), &RequirementToAnswerJson));
}

// The optional field "allowRemoval": how many Bausteine the administrator confirmed the
// replacement may delete; none without it.
TRefusal ReadConfirmedRemovals(const TMultipartForm &AForm, int &ACount)
{
    ACount = 0;
    const TFormPart *part = AForm.Find("allowRemoval");
    if (part == nullptr)
        return std::nullopt;
    bool ok = false;
    ACount = QString::fromUtf8(part->Content.data(), static_cast<qsizetype>(part->Content.size()))
                 .trimmed()
                 .toInt(&ok);
    if (!ok || ACount < 0)
        return ErrorAnswer(400, u"invalid_form"_s,
                           u"„allowRemoval“ muss eine nicht negative ganze Zahl sein."_s);
    return std::nullopt;
}

TApiAnswer RemovalRefusal(const TCatalogReplacementPreview &APreview)
{
    const int removed = static_cast<int>(APreview.RemovedBausteinIds.size());
    QJsonArray ids;
    for (const QString &id : APreview.RemovedBausteinIds)
        ids.append(id);
    return JsonAnswer(QJsonObject{{u"error"_s, u"catalog_removal"_s},
                                  {u"message"_s, CatalogRemovalText(removed, APreview.StoredBausteine)},
                                  {u"removedBausteine"_s, removed},
                                  {u"storedBausteine"_s, APreview.StoredBausteine},
                                  {u"removedBausteinIds"_s, ids}},
                      409);
}

// A shutdown during an upload leaves the store as it was; the client may send again.
TApiAnswer StoppingAnswer()
{
    return ErrorAnswer(503, u"server_stopping"_s,
                       u"Der Server wird beendet; der Katalog wurde nicht gespeichert."_s);
}

QJsonArray JsonStrings(const QStringList &ATexts)
{
    QJsonArray array;
    for (const QString &text : ATexts)
        array.append(text);
    return array;
}

// A profile comes with the catalogs it imports (see TCatalogUpload). The file is parsed
// before the write lock is taken, so that other writers wait only for the store step. A
// replacement that would delete more Bausteine than confirmed is answered with 409 and
// the numbers, so that the client can ask and send again. A shutdown stops the parse and
// keeps the store step from committing.
TApiAnswer ImportCatalog(const TApiRequest &ARequest)
{
    TMultipartForm form;
    std::string formError;
    if (!form.Parse(ARequest.Http.Header("Content-Type"), ARequest.Http.Body, formError))
        return ErrorAnswer(400, u"invalid_form"_s, QString::fromStdString(formError));
    TCatalogUpload upload;
    int confirmedRemovals = 0;
    if (auto refusal = upload.Save(form))
        return *refusal;
    if (auto refusal = ReadConfirmedRemovals(form, confirmedRemovals))
        return *refusal;
    TGrundschutzImportResult parsed;
    QString error;
    const auto stopping = [&ARequest] { return ARequest.Http.IsServerStopping(); };
    if (!TCatalogProvisioning::ParseUpload(upload.MainPath(), upload.References(), stopping, parsed, error))
        return stopping() ? StoppingAnswer()
                          : ErrorAnswer(400, u"invalid_catalog"_s, upload.InSentNames(error));
    TCatalogImportSummary summary;
    TWriteTransaction transaction(ARequest.Db);
    const TCatalogReplacementPreview preview = TCatalogRepository(ARequest.Db).PreviewReplacement(parsed);
    if (preview.RemovedBausteinIds.size() > confirmedRemovals)
        return RemovalRefusal(preview);
    if (!TCatalogProvisioning::Store(ARequest.Db, parsed, upload.MainPath(), summary, error,
                                     confirmedRemovals))
        return ErrorAnswer(400, u"invalid_catalog"_s, error);
    if (stopping())
        return StoppingAnswer();
    transaction.Commit();
    return JsonAnswer(QJsonObject{{u"catalogVersion"_s, summary.CatalogVersion},
                                  {u"bausteine"_s, summary.BausteinCount},
                                  {u"requirements"_s, summary.RequirementCount},
                                  {u"keptObsoleteIds"_s, JsonStrings(summary.KeptObsoleteIds)},
                                  {u"notes"_s, JsonStrings(parsed.Notes)}});
}

} // namespace

void RegisterCatalogRoutes(TApiRouter &ARouter)
{
    ARouter.Get("/api/v1/catalog/versions", &CatalogVersions, rrAnyone);
    ARouter.Get(R"(/api/v1/catalog/bausteine/(\d+)/requirements)", &Requirements, rrAnyone);
    ARouter.Get(R"(/api/v1/catalog/([^/]+)/bausteine)", &Bausteine, rrAnyone);
    ARouter.Get(R"(/api/v1/catalog/([^/]+)/requirements)", &VersionRequirements, rrAnyone);
    ARouter.PostLockingItself(TApiRouter::CatalogUploadPath, &ImportCatalog, rrAdmin);
}
