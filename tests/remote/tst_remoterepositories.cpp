// The remote repositories and team services against a scripted peer: every status and
// error code an endpoint can answer, mapped to the result, the record and the error text,
// including the answers a correct server never gives (HTML pages, broken JSON, a success
// status other than the endpoint's one). The real server is tested in tst_contract_remote.

#include "ApiClient.h"
#include "DomainTexts.h"
#include "RemoteSession.h"
#include "ReviewRules.h"
#include "ScriptedPeer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

using TRoutes = TScriptedPeer::TRoutes;

namespace {

// What one operation gave: its result as text, and GetLastError of the object that ran it.
struct TOutcome
{
    QString Value;
    QString Error;
};

using TOperation = std::function<TOutcome(TRemoteSession &)>;

} // namespace

Q_DECLARE_METATYPE(TRoutes)
Q_DECLARE_METATYPE(TOperation)

namespace {

// The client's failure that every scenario starts from. It belongs to an earlier call, so
// rows that succeed expect no text in GetLastError.
const QString EarlierFailure = u"token_expired"_s;
const QString NoError;
const QString InvalidJson = u"Ungültige JSON-Antwort vom Server."_s;
const QString ReviewLocked =
    u"Dieser Baustein ist zur Prüfung oder abgenommen und kann nicht geändert werden."_s;
const QString ModelLocked = ModelLockedMessage();

QString Unexpected(int AStatus)
{
    return u"Unerwartete Antwort vom Server (HTTP %1)."_s.arg(AStatus);
}

TCannedAnswer Json(int AStatus, const std::string &ABody)
{
    return {AStatus, ABody};
}

TCannedAnswer Error(int AStatus, const std::string &ACode)
{
    return {AStatus, R"({"error":")" + ACode + R"("})"};
}

TCannedAnswer Html(int AStatus)
{
    return {AStatus, "<html><body><h1>Internal Server Error</h1></body></html>", "text/html"};
}

TCannedAnswer Empty(int AStatus)
{
    return {AStatus, {}};
}

// --- results as text ----------------------------------------------------------------------
// One line per record with the fields that tell records apart; parts left empty are left out.

QString Parts(const QStringList &AParts)
{
    QStringList filled = AParts;
    filled.removeAll(QString());
    return filled.join(u' ');
}

QString Text(bool AValue)
{
    return AValue ? u"true"_s : u"false"_s;
}

QString Text(int AValue)
{
    return QString::number(AValue);
}

QString Text(const QString &AValue)
{
    return AValue;
}

QString Text(TApplicabilityStatus AValue)
{
    return ApplicabilityStatusToText(AValue);
}

QString Ids(const QVector<int> &AIds)
{
    if (AIds.isEmpty())
        return {};
    QStringList texts;
    for (const int id : AIds)
        texts.append(QString::number(id));
    return u'[' + texts.join(u',') + u']';
}

QString Text(const TBaustein &ABaustein)
{
    return Parts({u"#%1"_s.arg(ABaustein.Id), ABaustein.ExternalId});
}

QString Text(const TRequirement &ARequirement)
{
    return Parts(
        {u"#%1"_s.arg(ARequirement.Id), u"B%1"_s.arg(ARequirement.BausteinDbId), ARequirement.ExternalId});
}

QString Text(const TProject &AProject)
{
    return Parts({u"#%1"_s.arg(AProject.Id), AProject.Name, AProject.Visibility, AProject.Role});
}

QString Text(const TTargetObject &ATarget)
{
    return Parts({u"#%1"_s.arg(ATarget.Id), TargetObjectTypeToText(ATarget.ObjType), ATarget.Name});
}

QString Keys(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    return u"%1/%2/%3"_s.arg(AProjectId).arg(ATargetObjectId).arg(ARequirementDbId);
}

QString Text(const TRequirementAssessment &AAssessment)
{
    return Parts({u"#%1"_s.arg(AAssessment.Id),
                  Keys(AAssessment.ProjectId, AAssessment.TargetObjectId, AAssessment.RequirementDbId),
                  AssessmentStatusToText(AAssessment.Status), u"v%1"_s.arg(AAssessment.Version),
                  DateToIsoDate(AAssessment.DueDate), AAssessment.Note});
}

QString Text(const TMeasure &AMeasure)
{
    return Parts({u"#%1"_s.arg(AMeasure.Id),
                  Keys(AMeasure.ProjectId, AMeasure.TargetObjectId, AMeasure.RequirementDbId), AMeasure.Title,
                  MeasureStatusToText(AMeasure.Status), u"v%1"_s.arg(AMeasure.Version),
                  DateToIsoDate(AMeasure.DueDate)});
}

QString Text(const TBausteinReview &AReview)
{
    return Parts({u"B%1"_s.arg(AReview.BausteinId), AReview.State, Ids(AReview.ReturnedRequirementIds),
                  AReview.AssignedReviewerId > 0 ? u"r%1"_s.arg(AReview.AssignedReviewerId) : QString(),
                  AReview.AssignedReviewerName});
}

QString Text(const TBausteinReviewEvent &AEvent)
{
    return Parts({u"#%1"_s.arg(AEvent.Id), AEvent.Action, AEvent.FromState + u'>' + AEvent.ToState,
                  AEvent.ActorName, AEvent.CreatedAt > 0 ? DateTimeToIsoUtc(AEvent.CreatedAt) : QString()});
}

QString Text(const TServerUser &AUser)
{
    return Parts(
        {u"#%1"_s.arg(AUser.Id), AUser.Email, AUser.DisplayName, AUser.IsAdmin ? u"admin"_s : QString()});
}

QString Text(const TProjectMember &AMember)
{
    return Parts({u"#%1"_s.arg(AMember.UserId), AMember.Email, AMember.DisplayName, AMember.Role});
}

QString Text(const TNotification &ANotification)
{
    return Parts({u"#%1"_s.arg(ANotification.Id), ANotification.Kind, ANotification.Title,
                  ANotification.Unread ? u"unread"_s : u"read"_s});
}

QString Text(const TAssessmentSaveResult &AResult)
{
    static const QStringList names{u"assOk"_s, u"assVersionConflict"_s, u"assForbidden"_s,
                                   u"assReviewLocked"_s, u"assFailed"_s};
    return names.at(AResult.Status) + u' ' + Text(AResult.Assessment);
}

QString Text(const TMeasureSaveResult &AResult)
{
    static const QStringList names{u"mssOk"_s, u"mssVersionConflict"_s, u"mssForbidden"_s,
                                   u"mssReviewLocked"_s, u"mssFailed"_s};
    return names.at(AResult.Status) + u' ' + Text(AResult.Measure);
}

QString Text(const TReviewSaveResult &AResult)
{
    static const QStringList names{u"rssOk"_s, u"rssForbidden"_s, u"rssNoteRequired"_s, u"rssInvalid"_s,
                                   u"rssFailed"_s};
    return names.at(AResult.Status) + u' ' + Text(AResult.Review);
}

template <typename TRecord> QString Text(const QVector<TRecord> &ARecords)
{
    QStringList texts;
    for (const TRecord &record : ARecords)
        texts.append(Text(record));
    return texts.join(u" | "_s);
}

template <typename TValue> QString Text(const QHash<int, TValue> &AMap)
{
    QList<int> keys = AMap.keys();
    std::sort(keys.begin(), keys.end());
    QStringList texts;
    for (const int key : keys)
        texts.append(u"%1=%2"_s.arg(key).arg(Text(AMap.value(key))));
    return texts.join(u", "_s);
}

template <typename TValue> QString Text(const std::optional<TValue> &AValue)
{
    return AValue ? Text(*AValue) : u"none"_s;
}

// An operation on one member of the set: its result as text and that member's error.
template <typename TTarget, typename TCall> TOperation On(TTarget TRemoteSession::*AMember, TCall ACall)
{
    return [AMember, ACall](TRemoteSession &ASet) {
        TTarget &target = ASet.*AMember;
        const QString value = Text(ACall(target));
        return TOutcome{value, target.GetLastError()};
    };
}

// --- fixed records ------------------------------------------------------------------------

std::string AssessmentJson(int AVersion)
{
    return R"({"id":9,"projectId":1,"targetObjectId":2,"requirementId":4,"status":"Teilweise",)"
           R"("note":"Geprüft – Größe ok","responsible":"Jörg","dueDate":"2024-03-01","version":)" +
           std::to_string(AVersion) + "}";
}

QString AssessmentText(int AVersion)
{
    return u"#9 1/2/4 Teilweise v%1 2024-03-01 Geprüft – Größe ok"_s.arg(AVersion);
}

std::string MeasureJson(int AVersion)
{
    return R"({"id":5,"projectId":1,"targetObjectId":2,"requirementId":4,"title":"Härtung",)"
           R"("status":"In Bearbeitung","version":)" +
           std::to_string(AVersion) + "}";
}

QString MeasureText(int AVersion)
{
    return u"#5 1/2/4 Härtung In Bearbeitung v%1"_s.arg(AVersion);
}

TRequirementAssessment StoredAssessment()
{
    TRequirementAssessment assessment;
    assessment.Id = 9;
    assessment.ProjectId = 1;
    assessment.TargetObjectId = 2;
    assessment.RequirementDbId = 4;
    assessment.Status = asPartial;
    assessment.Note = u"Geprüft"_s;
    assessment.Version = 3;
    return assessment;
}

TMeasure StoredMeasure()
{
    TMeasure measure;
    measure.Id = 5;
    measure.ProjectId = 1;
    measure.TargetObjectId = 2;
    measure.RequirementDbId = 4;
    measure.Title = u"Härtung"_s;
    measure.Status = msInProgress;
    measure.Version = 3;
    return measure;
}

TTargetObject ServerSued()
{
    TTargetObject target;
    target.Id = 2;
    target.ProjectId = 1;
    target.ParentId = 1;
    target.ObjType = totITSystem;
    target.Name = u"Server Süd"_s;
    return target;
}

TBausteinApplicability Assignment(TApplicabilityStatus AStatus)
{
    return {1, 2, 3, AStatus};
}

const std::string AssessmentRoute = "/api/v1/projects/1/target-objects/2/requirements/4/assessment";
const std::string BausteinRoute = "/api/v1/projects/1/target-objects/2/bausteine/3";
const std::string MeasuresRoute = "/api/v1/projects/1/target-objects/2/requirements/4/measures";
const std::string ReviewJson =
    R"({"projectId":1,"targetObjectId":2,"bausteinId":3,"state":"submitted","assignedReviewerId":6,)"
    R"("assignedReviewerName":"Jörg"})";

// A row answered on one route; the operation is expected to send exactly that request.
void AddRow(const QByteArray &AName, const std::string &ARoute, const TCannedAnswer &AAnswer,
            const TOperation &AOperation, const QString &AValue, const QString &AError)
{
    QTest::newRow(AName.constData()) << TRoutes{{ARoute, {AAnswer}}} << AOperation << AValue << AError
                                     << QStringList{QString::fromStdString(ARoute)};
}

// A row with several routes, or none, and the requests expected in their order.
void AddScenario(const char *AName, const TRoutes &ARoutes, const TOperation &AOperation,
                 const QString &AValue, const QString &AError, const QStringList &ARequests)
{
    QTest::newRow(AName) << ARoutes << AOperation << AValue << AError << ARequests;
}

// Discovery is finished first, so that its probes neither show up in the logs nor leave
// texts of their own in the client.
void PrepareClient(TApiClient &AClient)
{
    AClient.SetTimeouts({2000, 3000, 3000});
    int status = 0;
    QVERIFY(AClient.Get(u"/health"_s, status));
    AClient.SetAccessToken(u"t"_s);
    AClient.SetTokenExpiresAt(Now() + 10.0 / 86400);
    QVERIFY(!AClient.Get(u"/api/v1/projects"_s, status));
    QCOMPARE(AClient.GetLastError(), EarlierFailure);
    AClient.SetTokenExpiresAt(0);
}

QStringList LinesFrom(const TScriptedPeer &APeer, size_t AFirst)
{
    QStringList lines;
    const std::vector<std::string> all = APeer.RequestLines();
    for (size_t index = AFirst; index < all.size(); ++index)
        lines.append(QString::fromStdString(all[index]));
    return lines;
}

} // namespace

class TRemoteRepositoriesTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void catalog_data();
    void catalog() { RunScenario(); }
    void projects_data();
    void projects() { RunScenario(); }
    void versionedSaves_data();
    void versionedSaves() { RunScenario(); }
    void targetObjects_data();
    void targetObjects() { RunScenario(); }
    void applicabilityAndDeviation_data();
    void applicabilityAndDeviation() { RunScenario(); }
    void reviews_data();
    void reviews() { RunScenario(); }
    void measures_data();
    void measures() { RunScenario(); }
    void teamService_data();
    void teamService() { RunScenario(); }
    void notificationService_data();
    void notificationService() { RunScenario(); }

    void requestBodies_data();
    void requestBodies();
    void errorTextBelongsToTheLatestCall();

  private:
    static void AddScenarioColumns();
    void RunScenario();

    QTemporaryDir FTempDir;
    QString FCatalogFile;
};

void TRemoteRepositoriesTest::initTestCase()
{
    QVERIFY(FTempDir.isValid());
    FCatalogFile = FTempDir.filePath(u"XML_Kompendium_2023.xml"_s);
    QFile file(FCatalogFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kompendium/>\n");
}

void TRemoteRepositoriesTest::AddScenarioColumns()
{
    QTest::addColumn<TRoutes>("routes");
    QTest::addColumn<TOperation>("operation");
    QTest::addColumn<QString>("expectedValue");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<QStringList>("expectedRequests");
}

void TRemoteRepositoriesTest::RunScenario()
{
    QFETCH(TRoutes, routes);
    QFETCH(TOperation, operation);
    QFETCH(QString, expectedValue);
    QFETCH(QString, expectedError);
    QFETCH(QStringList, expectedRequests);

    TScriptedPeer peer(TScriptedPeer::WithHealth(routes));
    QVERIFY(peer.IsListening());
    TRemoteSession set(peer.Url());
    PrepareClient(set.Client);
    if (QTest::currentTestFailed())
        return;
    const size_t before = peer.Requests().size();

    const TOutcome outcome = operation(set);
    QCOMPARE(outcome.Value, expectedValue);
    QCOMPARE(outcome.Error, expectedError);
    QCOMPARE(LinesFrom(peer, before), expectedRequests);
}

// --- catalog and projects -------------------------------------------------------------------

void TRemoteRepositoriesTest::catalog_data()
{
    AddScenarioColumns();
    const std::string versions = "GET /api/v1/catalog/versions";
    const auto has = [](const QString &AVersion) {
        return On(&TRemoteSession::Catalog, [AVersion](THttpCatalogRepository &ARepo) {
            return ARepo.HasGrundschutzCatalog(AVersion);
        });
    };
    AddRow("has-version", versions, Json(200, R"(["2023","2022"])"), has(u"2023"_s), u"true"_s, NoError);
    AddRow("has-version-exactly-only", versions, Json(200, R"(["2023","2022"])"), has(u" 2023 "_s),
           u"false"_s, NoError);
    AddRow("versions-500-empty", versions, Empty(500), has(u"2023"_s), u"false"_s, u"HTTP 500"_s);
    AddRow("versions-object", versions, Json(200, R"({"versions":["2023"]})"), has(u"2023"_s), u"false"_s,
           Unexpected(200));

    const auto bausteine = On(&TRemoteSession::Catalog, [](THttpCatalogRepository &ARepo) {
        return ARepo.LoadBausteine(stITGrundschutz, u"2023"_s);
    });
    AddRow("bausteine", "GET /api/v1/catalog/2023/bausteine",
           Json(200, R"([{"id":3,"externalId":"ISMS.1","title":"Sicherheitsmanagement"},"x"])"), bausteine,
           u"#3 ISMS.1 | #0"_s, NoError);
    AddRow("bausteine-html", "GET /api/v1/catalog/2023/bausteine", Html(502), bausteine, QString(),
           InvalidJson);

    const auto all = On(&TRemoteSession::Catalog, [](THttpCatalogRepository &ARepo) {
        return ARepo.LoadAllRequirements(stITGrundschutz, u"2023"_s);
    });
    const std::string versionRoute = "GET /api/v1/catalog/2023/requirements";
    const std::string bausteineRoute = "GET /api/v1/catalog/2023/bausteine";
    const std::string ofBaustein3 = "GET /api/v1/catalog/bausteine/3/requirements";
    const std::string ofBaustein4 = "GET /api/v1/catalog/bausteine/4/requirements";
    const TCannedAnswer twoBausteine = Json(200, R"([{"id":3},{"id":4}])");
    const TCannedAnswer requirementOf3 = Json(200, R"([{"id":31,"bausteinId":3,"externalId":"ORP.1.A1"}])");
    const TCannedAnswer requirementOf4 = Json(200, R"([{"id":41,"bausteinId":4,"externalId":"ISMS.1.A1"}])");
    AddRow("all-requirements-in-one-request", versionRoute,
           Json(200, R"([{"id":31,"bausteinId":3,"externalId":"ORP.1.A1"},)"
                     R"({"id":41,"bausteinId":4,"externalId":"ISMS.1.A1"}])"),
           all, u"#31 B3 ORP.1.A1 | #41 B4 ISMS.1.A1"_s, NoError);
    // A server from before the route: ismsd says "not_found", a proxy may say 405.
    const QStringList perBaustein{QString::fromStdString(versionRoute),
                                  QString::fromStdString(bausteineRoute), QString::fromStdString(ofBaustein3),
                                  QString::fromStdString(ofBaustein4)};
    AddScenario("all-requirements-404-per-baustein",
                {{versionRoute, {Error(404, "not_found")}},
                 {bausteineRoute, {twoBausteine}},
                 {ofBaustein3, {requirementOf3}},
                 {ofBaustein4, {requirementOf4}}},
                all, u"#31 B3 ORP.1.A1 | #41 B4 ISMS.1.A1"_s, NoError, perBaustein);
    AddScenario("all-requirements-405-per-baustein",
                {{versionRoute, {Empty(405)}},
                 {bausteineRoute, {twoBausteine}},
                 {ofBaustein3, {requirementOf3}},
                 {ofBaustein4, {requirementOf4}}},
                all, u"#31 B3 ORP.1.A1 | #41 B4 ISMS.1.A1"_s, NoError, perBaustein);
    const auto allTwice = On(&TRemoteSession::Catalog, [](THttpCatalogRepository &ARepo) {
        (void)ARepo.LoadAllRequirements(stITGrundschutz, u"2023"_s);
        return ARepo.LoadAllRequirements(stITGrundschutz, u"2023"_s);
    });
    AddScenario("missing-route-asked-once",
                {{versionRoute, {Error(404, "not_found")}},
                 {bausteineRoute, {Json(200, R"([{"id":4}])")}},
                 {ofBaustein4, {requirementOf4}}},
                allTwice, u"#41 B4 ISMS.1.A1"_s, NoError,
                {QString::fromStdString(versionRoute), QString::fromStdString(bausteineRoute),
                 QString::fromStdString(ofBaustein4), QString::fromStdString(bausteineRoute),
                 QString::fromStdString(ofBaustein4)});
    AddRow("all-requirements-500-no-fallback", versionRoute, Error(500, "db_down"), all, QString(),
           u"db_down"_s);
    AddScenario("per-baustein-failure-gives-nothing",
                {{versionRoute, {Error(404, "not_found")}},
                 {bausteineRoute, {twoBausteine}},
                 {ofBaustein3, {Error(500, "db_down")}},
                 {ofBaustein4, {requirementOf4}}},
                all, QString(), u"db_down"_s, perBaustein.mid(0, 3));

    const std::string upload = "POST /api/v1/admin/catalog/import";
    const QString file = FCatalogFile;
    const auto replace = [](const QString &APath) {
        return On(&TRemoteSession::Catalog, [APath](THttpCatalogRepository &ARepo) {
            return ARepo.ReplaceGrundschutzCatalog({}, APath);
        });
    };
    AddRow("upload", upload, Json(200, R"({"bausteine":111})"), replace(file), u"true"_s, NoError);
    AddRow("upload-refused-with-message", upload,
           Json(403, R"({"error":"forbidden","message":"Nur für Administratoren."})"), replace(file),
           u"false"_s, u"Nur für Administratoren."_s);
    AddRow("upload-refused-with-code-only", upload, Error(413, "too_large"), replace(file), u"false"_s,
           u"too_large"_s);
    AddRow("upload-html-500", upload, Html(500), replace(file), u"false"_s, u"HTTP 500"_s);
    AddRow("upload-201", upload, Json(201, "{}"), replace(file), u"false"_s, Unexpected(201));
    AddScenario("upload-without-path-sends-nothing", {}, replace(QString()), u"false"_s,
                u"Kein Importpfad gesetzt."_s, {});
}

void TRemoteRepositoriesTest::projects_data()
{
    AddScenarioColumns();
    const auto load =
        On(&TRemoteSession::Projects, [](THttpProjectRepository &ARepo) { return ARepo.LoadProjects(); });
    AddRow("load", "GET /api/v1/projects",
           Json(200, R"([{"id":1,"name":"Müller GmbH","visibility":" Public ","role":"owner"},{"id":2}])"),
           load, u"#1 Müller GmbH public owner | #2 private"_s, NoError);
    AddRow("load-html-500", "GET /api/v1/projects", Html(500), load, QString(), InvalidJson);
    AddRow("load-malformed-json", "GET /api/v1/projects", Json(200, R"([{"id":1)"), load, QString(),
           InvalidJson);
    AddRow("load-bad-time-stamp-keeps-the-record", "GET /api/v1/projects",
           Json(200, R"([{"id":1,"name":"A","createdAt":"gestern"}])"), load, u"#1 A private"_s,
           u"Ungültiges ISO-8601-Datum: 'gestern' (Feld \"createdAt\")"_s);

    const auto create = On(&TRemoteSession::Projects, [](THttpProjectRepository &ARepo) {
        return ARepo.CreateProject(u"Müller GmbH"_s, QString(), u"2023"_s, u"Public"_s);
    });
    AddRow("create-201", "POST /api/v1/projects",
           Json(201, R"({"id":7,"name":"Müller GmbH","visibility":"public"})"), create,
           u"#7 Müller GmbH public"_s, NoError);
    AddRow("create-200-instead-of-201", "POST /api/v1/projects", Json(200, R"({"id":7})"), create, u"#0"_s,
           Unexpected(200));
    AddRow("create-403", "POST /api/v1/projects", Error(403, "forbidden"), create, u"#0"_s, u"forbidden"_s);

    const auto update = On(&TRemoteSession::Projects, [](THttpProjectRepository &ARepo) {
        TProject project;
        project.Id = 1;
        return ARepo.UpdateProject(project);
    });
    AddRow("update-200-body-not-read", "PATCH /api/v1/projects/1", Empty(200), update, u"true"_s, NoError);
    AddRow("update-204", "PATCH /api/v1/projects/1", Empty(204), update, u"false"_s, Unexpected(204));
    AddRow("update-409", "PATCH /api/v1/projects/1", Error(409, "name_taken"), update, u"false"_s,
           u"name_taken"_s);

    const auto remove =
        On(&TRemoteSession::Projects, [](THttpProjectRepository &ARepo) { return ARepo.DeleteProject(1); });
    AddRow("delete-204", "DELETE /api/v1/projects/1", Empty(204), remove, u"true"_s, NoError);
    AddRow("delete-200-instead-of-204", "DELETE /api/v1/projects/1", Json(200, "{}"), remove, u"false"_s,
           Unexpected(200));
    AddRow("delete-404-empty", "DELETE /api/v1/projects/1", Empty(404), remove, u"false"_s, u"HTTP 404"_s);

    const std::string loadAssessment = "GET " + AssessmentRoute;
    const auto assessment = On(&TRemoteSession::Projects,
                               [](THttpProjectRepository &ARepo) { return ARepo.LoadAssessment(1, 2, 4); });
    AddRow("load-assessment", loadAssessment, Json(200, AssessmentJson(4)), assessment, AssessmentText(4),
           NoError);
    AddRow("load-assessment-unknown-404", loadAssessment, Error(404, "not_found"), assessment,
           u"#0 1/2/4 Offen v0"_s, u"not_found"_s);
    AddRow("load-assessment-array", loadAssessment, Json(200, "[]"), assessment, u"#0 1/2/4 Offen v0"_s,
           Unexpected(200));

    const std::string loadAll = "GET /api/v1/projects/1/target-objects/2/assessments";
    const auto assessments = On(&TRemoteSession::Projects, [](THttpProjectRepository &ARepo) {
        return ARepo.LoadAssessments(1, 2, {4, 5});
    });
    AddRow("load-assessments-keyed-by-requirement", loadAll,
           Json(200, "[" + AssessmentJson(4) + R"(,{"id":3,"requirementId":0},7])"), assessments,
           u"4="_s + AssessmentText(4), NoError);
    AddRow("load-assessments-500", loadAll, Error(500, "db_down"), assessments, u"none"_s, u"db_down"_s);
    AddRow("load-assessments-html-502", loadAll, Html(502), assessments, u"none"_s, InvalidJson);

    // A server without the bulk route is asked one requirement at a time; it answers one
    // never assessed with an open default record.
    const std::string loadFour = loadAssessment;
    const std::string loadFive = "GET /api/v1/projects/1/target-objects/2/requirements/5/assessment";
    const TCannedAnswer neverAssessedFive = Json(
        200, R"({"id":0,"projectId":1,"targetObjectId":2,"requirementId":5,"status":"Offen","version":0})");
    const QString fourAndFive = u"4="_s + AssessmentText(4) + u", 5=#0 1/2/5 Offen v0"_s;
    const QStringList oneByOne{QString::fromStdString(loadAll), QString::fromStdString(loadFour),
                               QString::fromStdString(loadFive)};
    AddScenario("load-assessments-404-one-by-one",
                {{loadAll, {Error(404, "not_found")}},
                 {loadFour, {Json(200, AssessmentJson(4))}},
                 {loadFive, {neverAssessedFive}}},
                assessments, fourAndFive, NoError, oneByOne);
    AddScenario("load-assessments-405-one-by-one",
                {{loadAll, {Empty(405)}},
                 {loadFour, {Json(200, AssessmentJson(4))}},
                 {loadFive, {neverAssessedFive}}},
                assessments, fourAndFive, NoError, oneByOne);
    AddScenario("load-assessments-one-by-one-fails-with-any-single-load",
                {{loadAll, {Error(404, "not_found")}},
                 {loadFour, {Json(200, AssessmentJson(4))}},
                 {loadFive, {Error(500, "db_down")}}},
                assessments, u"none"_s, u"db_down"_s, oneByOne);

    const auto twice = On(&TRemoteSession::Projects, [](THttpProjectRepository &ARepo) {
        (void)ARepo.LoadAssessments(1, 2, {4});
        return ARepo.LoadAssessments(1, 2, {4});
    });
    const QString all = QString::fromStdString(loadAll);
    const QString four = QString::fromStdString(loadFour);
    AddScenario("load-assessments-remembers-the-missing-route",
                {{loadAll, {Error(404, "not_found")}}, {loadFour, {Json(200, AssessmentJson(4))}}}, twice,
                u"4="_s + AssessmentText(4), NoError, {all, four, four});
    // The same 404 comes for a target object the server does not know.
    AddScenario("load-assessments-unknown-target-is-not-taken-for-a-missing-route",
                {{loadAll, {Error(404, "not_found")}}, {loadFour, {Error(404, "not_found")}}}, twice,
                u"none"_s, u"not_found"_s, {all, four, all, four});
}

// Assessments and measures share the rules of a versioned save; every row runs on both.
void TRemoteRepositoriesTest::versionedSaves_data()
{
    AddScenarioColumns();
    struct TKind
    {
        QByteArray Name;
        std::string Route;
        TOperation Save;
        std::string (*Record)(int);
        QString (*RecordText)(int);
        QStringList Statuses;
        QString Empty;
    };
    const TKind kinds[] = {
        {"assessment",
         "PUT " + AssessmentRoute,
         On(&TRemoteSession::Projects,
            [](THttpProjectRepository &ARepo) { return ARepo.SaveAssessment(StoredAssessment()); }),
         AssessmentJson,
         AssessmentText,
         {u"assOk"_s, u"assVersionConflict"_s, u"assForbidden"_s, u"assReviewLocked"_s, u"assFailed"_s},
         u"#0 0/0/0 Offen v0"_s},
        {"measure",
         "PATCH /api/v1/measures/5",
         On(&TRemoteSession::Measures,
            [](THttpMeasureRepository &ARepo) { return ARepo.UpdateMeasure(StoredMeasure()); }),
         MeasureJson,
         MeasureText,
         {u"mssOk"_s, u"mssVersionConflict"_s, u"mssForbidden"_s, u"mssReviewLocked"_s, u"mssFailed"_s},
         u"#0 0/0/0 Offen v0"_s},
    };
    const QString changed = u"Datensatz wurde zwischenzeitlich geändert. Bitte neu laden."_s;
    for (const TKind &kind : kinds) {
        const auto row = [&kind](const char *ACase, const TCannedAnswer &AAnswer, int AStatus,
                                 const QString &ARecord, const QString &AError) {
            AddRow(kind.Name + '-' + ACase, kind.Route, AAnswer, kind.Save,
                   kind.Statuses.at(AStatus) + u' ' + ARecord, AError);
        };
        row("200-stored", Json(200, kind.Record(4)), 0, kind.RecordText(4), NoError);
        row("409-current-is-a-conflict",
            Json(409, R"({"error":"version_conflict","current":)" + kind.Record(7) + "}"), 1,
            kind.RecordText(7), NoError);
        row("409-current-wins-over-lock",
            Json(409, R"({"error":"review_locked","current":)" + kind.Record(7) + "}"), 1, kind.RecordText(7),
            NoError);
        row("403-forbidden", Error(403, "forbidden"), 2, kind.Empty, u"Keine Berechtigung zum Speichern."_s);
        row("403-without-body", Empty(403), 2, kind.Empty, u"Keine Berechtigung zum Speichern."_s);
        row("409-review-locked", Error(409, "review_locked"), 3, kind.Empty, ReviewLocked);
        row("409-current-not-an-object", Json(409, R"({"error":"version_conflict","current":7})"), 4,
            kind.Empty, changed);
        row("409-other-code", Error(409, "model_locked"), 4, kind.Empty, changed);
        row("409-html", Html(409), 4, kind.Empty, InvalidJson);
        row("500-html", Html(500), 4, kind.Empty, InvalidJson);
        row("500-empty", Empty(500), 4, kind.Empty, u"HTTP 500"_s);
        row("201-instead-of-200", Json(201, kind.Record(4)), 4, kind.Empty, Unexpected(201));
        row("200-malformed-json", Json(200, R"({"id":)"), 4, kind.Empty, InvalidJson);
        row("200-array", Json(200, "[]"), 4, kind.Empty, Unexpected(200));
    }
}

// --- target objects -------------------------------------------------------------------------

void TRemoteRepositoriesTest::targetObjects_data()
{
    AddScenarioColumns();
    const std::string list = "GET /api/v1/projects/1/target-objects";
    const auto load = On(&TRemoteSession::Targets,
                         [](THttpTargetObjectRepository &ARepo) { return ARepo.LoadTargetObjects(1); });
    AddRow("load", list, Json(200, R"([{"id":2,"projectId":1,"type":"IT-System","name":"Server Süd"},5])"),
           load, u"#2 IT-System Server Süd | #0 Informationsverbund"_s, NoError);
    AddRow("load-403", list, Error(403, "forbidden"), load, QString(), u"forbidden"_s);

    const std::string post = "POST /api/v1/projects/1/target-objects";
    const auto create = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        TTargetObject target = ServerSued();
        target.Id = 0;
        return ARepo.CreateTargetObject(target);
    });
    AddRow("create-201", post, Json(201, R"({"id":8,"type":"IT-System","name":"Server Süd"})"), create,
           u"#8 IT-System Server Süd"_s, NoError);
    AddRow("create-200-instead-of-201", post, Json(200, R"({"id":8})"), create, u"#0 Informationsverbund"_s,
           Unexpected(200));
    AddRow("create-model-locked", post, Error(409, "model_locked"), create, u"#0 Informationsverbund"_s,
           ModelLocked);
    AddRow("create-review-locked-is-not-mapped", post, Error(409, "review_locked"), create,
           u"#0 Informationsverbund"_s, u"review_locked"_s);

    const std::string patch = "PATCH /api/v1/target-objects/2";
    const auto update = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.UpdateTargetObject(ServerSued());
    });
    AddRow("update-200", patch, Empty(200), update, u"true"_s, NoError);
    AddRow("update-model-locked", patch, Error(409, "model_locked"), update, u"false"_s, ModelLocked);
    AddRow("update-review-locked", patch, Error(409, "review_locked"), update, u"false"_s, ReviewLocked);
    AddRow("update-model-locked-needs-409", patch, Error(400, "model_locked"), update, u"false"_s,
           u"model_locked"_s);
    AddRow("update-403", patch, Error(403, "forbidden"), update, u"false"_s, u"forbidden"_s);

    const std::string remove = "DELETE /api/v1/target-objects/2";
    const auto removeTarget = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.DeleteTargetObject(2);
    });
    AddRow("delete-204", remove, Empty(204), removeTarget, u"true"_s, NoError);
    AddRow("delete-200-instead-of-204", remove, Empty(200), removeTarget, u"false"_s, Unexpected(200));
    AddRow("delete-model-locked", remove, Error(409, "model_locked"), removeTarget, u"false"_s, ModelLocked);
    AddRow("delete-review-locked-is-not-mapped", remove, Error(409, "review_locked"), removeTarget,
           u"false"_s, u"review_locked"_s);

    const auto scope = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.CreateDefaultScope(1, u"Müller GmbH"_s);
    });
    AddScenario("default-scope-found-sends-nothing-more",
                {{list,
                  {Json(200, R"([{"id":2,"type":"Anwendung","name":"CRM"},)"
                             R"({"id":3,"type":"Informationsverbund","name":"Verbund"},)"
                             R"({"id":4,"type":"Informationsverbund","name":"Zweiter"}])")}}},
                scope, u"#3 Informationsverbund Verbund"_s, NoError, {QString::fromStdString(list)});
    AddScenario("default-scope-created",
                {{list, {Json(200, "[]")}}, {post, {Json(201, R"({"id":9,"name":"Müller GmbH"})")}}}, scope,
                u"#9 Informationsverbund Müller GmbH"_s, NoError,
                {QString::fromStdString(list), QString::fromStdString(post)});
}

void TRemoteRepositoriesTest::applicabilityAndDeviation_data()
{
    AddScenarioColumns();
    const std::string mapRoute = "GET /api/v1/projects/1/target-objects/2/applicability";
    const auto map = On(&TRemoteSession::Targets,
                        [](THttpTargetObjectRepository &ARepo) { return ARepo.LoadApplicabilityMap(1, 2); });
    const TCannedAnswer twoMembers = Json(200, R"({"12":"Möglicherweise","abc":"Benötigt","-3":"Benötigt"})");
    AddRow("map-skips-names-that-are-no-id", mapRoute, twoMembers, map, u"12=Möglicherweise"_s, NoError);
    AddRow("map-empty-body", mapRoute, Empty(200), map, QString(), NoError);
    AddRow("map-null", mapRoute, Json(200, "null"), map, QString(), NoError);
    AddRow("map-array", mapRoute, Json(200, "[]"), map, QString(),
           u"Ungültige Applicability-Antwort vom Server."_s);
    AddRow("map-404", mapRoute, Error(404, "not_found"), map, QString(), u"not_found"_s);
    const auto lookup = [](int ABausteinId) {
        return On(&TRemoteSession::Targets, [ABausteinId](THttpTargetObjectRepository &ARepo) {
            return ARepo.Applicability(1, 2, ABausteinId);
        });
    };
    AddRow("lookup-assigned", mapRoute, twoMembers, lookup(12), u"Möglicherweise"_s, NoError);
    AddRow("lookup-unassigned", mapRoute, twoMembers, lookup(13), u"Undefiniert"_s, NoError);

    const std::string put = "PUT " + BausteinRoute + "/applicability";
    const std::string remove = "DELETE " + BausteinRoute + "/applicability";
    const auto save = [](TApplicabilityStatus AStatus) {
        return On(&TRemoteSession::Targets, [AStatus](THttpTargetObjectRepository &ARepo) {
            return ARepo.SaveApplicability(Assignment(AStatus));
        });
    };
    AddRow("assign-200", put, Json(200, "{}"), save(apRequired), u"true"_s, NoError);
    AddRow("assign-201", put, Json(201, "{}"), save(apRequired), u"false"_s, Unexpected(201));
    AddRow("assign-model-locked", put, Error(409, "model_locked"), save(apPossible), u"false"_s, ModelLocked);
    AddRow("assign-review-locked", put, Error(409, "review_locked"), save(apPossible), u"false"_s,
           ReviewLocked);
    AddRow("unassign-204", remove, Empty(204), save(apUndefined), u"true"_s, NoError);
    AddRow("unassign-200-instead-of-204", remove, Empty(200), save(apUndefined), u"false"_s, Unexpected(200));
    AddRow("unassign-model-locked", remove, Error(409, "model_locked"), save(apUndefined), u"false"_s,
           ModelLocked);
    AddRow("unassign-review-locked", remove, Error(409, "review_locked"), save(apUndefined), u"false"_s,
           ReviewLocked);

    const std::string deviationGet = "GET " + BausteinRoute + "/deviation";
    const std::string deviationPut = "PUT " + BausteinRoute + "/deviation";
    const auto loadDeviation = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.LoadDeviation(1, 2, 3);
    });
    AddRow("deviation", deviationGet, Json(200, R"({"note":"Abweichung – „begründet“"})"), loadDeviation,
           u"Abweichung – „begründet“"_s, NoError);
    AddRow("deviation-null-note", deviationGet, Json(200, R"({"note":null})"), loadDeviation, QString(),
           NoError);
    AddRow("deviation-404", deviationGet, Error(404, "not_found"), loadDeviation, QString(), u"not_found"_s);
    const auto saveDeviation = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.SaveDeviation(1, 2, 3, QString());
    });
    AddRow("save-deviation", deviationPut, Json(200, R"({"note":""})"), saveDeviation, u"true"_s, NoError);
    AddRow("save-deviation-review-locked", deviationPut, Error(409, "review_locked"), saveDeviation,
           u"false"_s, ReviewLocked);
    AddRow("save-deviation-model-locked", deviationPut, Error(409, "model_locked"), saveDeviation, u"false"_s,
           ModelLocked);
    AddRow("save-deviation-500-html", deviationPut, Html(500), saveDeviation, u"false"_s, InvalidJson);
}

void TRemoteRepositoriesTest::reviews_data()
{
    AddScenarioColumns();
    const std::string reviewList =
        R"([{"bausteinId":3,"state":"submitted"},7,{"bausteinId":0,"state":"accepted"},)"
        R"({"bausteinId":3,"state":"returned","returnedRequirementIds":[4,"9","x"]},)"
        R"({"bausteinId":8,"state":"paused"}])";
    const std::string targetReviews = "GET /api/v1/projects/1/target-objects/2/reviews";
    AddRow("target-reviews-later-one-wins", targetReviews, Json(200, reviewList),
           On(&TRemoteSession::Targets,
              [](THttpTargetObjectRepository &ARepo) { return ARepo.LoadReviews(1, 2); }),
           u"3=B3 returned [4,9,0], 8=B8 in_progress"_s, NoError);
    AddRow("target-reviews-html", targetReviews, Html(500),
           On(&TRemoteSession::Targets,
              [](THttpTargetObjectRepository &ARepo) { return ARepo.LoadReviews(1, 2); }),
           QString(), InvalidJson);
    AddRow("project-reviews-in-answer-order", "GET /api/v1/projects/1/reviews", Json(200, reviewList),
           On(&TRemoteSession::Targets,
              [](THttpTargetObjectRepository &ARepo) { return ARepo.LoadProjectReviews(1); }),
           u"B3 submitted | B3 returned [4,9,0] | B8 in_progress"_s, NoError);

    const std::string apply = "POST " + BausteinRoute + "/review";
    const auto returnReview = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.ApplyReview(1, 2, 3, u"return"_s, QString(), {});
    });
    AddRow("apply-200", apply, Json(200, ReviewJson), returnReview, u"rssOk B3 submitted r6 Jörg"_s, NoError);
    const struct
    {
        const char *Name;
        TCannedAnswer Answer;
        QString Expected;
        QString Error;
    } applyFailures[] = {
        {"apply-note-required", Error(400, "review_note_required"), u"rssNoteRequired"_s,
         u"Bitte eine Begründung für die Rückgabe eintragen."_s},
        {"apply-forbidden", Error(403, "forbidden"), u"rssForbidden"_s, u"Dafür fehlt die Berechtigung."_s},
        {"apply-403-any-code", Error(403, "review_note_required"), u"rssForbidden"_s,
         u"Bitte eine Begründung für die Rückgabe eintragen."_s},
        {"apply-403-empty", Empty(403), u"rssForbidden"_s, u"HTTP 403"_s},
        {"apply-invalid-transition", Error(409, "invalid_review_transition"), u"rssInvalid"_s,
         u"Diese Aktion ist im aktuellen Laufzettel-Zustand nicht möglich."_s},
        {"apply-workflow-disabled", Error(409, "workflow_disabled"), u"rssInvalid"_s,
         u"Der Prüfkreislauf ist für dieses Projekt ausgeschaltet."_s},
        {"apply-not-applicable", Error(409, "baustein_not_applicable"), u"rssInvalid"_s,
         u"Nur eigene, anwendbare Bausteine können eingereicht werden."_s},
        {"apply-invalid-returned", Error(400, "invalid_returned_requirements"), u"rssInvalid"_s,
         u"Bitte nur Anforderungen dieses Bausteins zurückgeben."_s},
        {"apply-invalid-reviewer-is-failed", Error(400, "invalid_reviewer"), u"rssFailed"_s,
         u"Bitte einen Prüfer oder Besitzer des Projekts zuweisen."_s},
        {"apply-review-locked", Error(409, "review_locked"), u"rssFailed"_s, ReviewLocked},
        {"apply-unknown-code", Error(422, "busy"), u"rssFailed"_s,
         u"Laufzettel konnte nicht gespeichert werden."_s},
        {"apply-500-empty", Empty(500), u"rssFailed"_s, u"HTTP 500"_s},
        {"apply-500-html", Html(500), u"rssFailed"_s, InvalidJson},
        {"apply-200-array", Json(200, "[]"), u"rssFailed"_s, Unexpected(200)},
    };
    for (const auto &failure : applyFailures)
        AddRow(failure.Name, apply, failure.Answer, returnReview, failure.Expected + u" B0"_s, failure.Error);

    const std::string reviewer = "PUT " + BausteinRoute + "/reviewer";
    const auto assign = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.AssignReviewer(1, 2, 3, 6);
    });
    AddRow("assign-200", reviewer, Json(200, ReviewJson), assign, u"rssOk B3 submitted r6 Jörg"_s, NoError);
    AddRow("assign-invalid-reviewer", reviewer, Error(400, "invalid_reviewer"), assign, u"rssInvalid B0"_s,
           u"Bitte einen Prüfer oder Besitzer des Projekts zuweisen."_s);
    AddRow("assign-not-applicable", reviewer, Error(409, "baustein_not_applicable"), assign,
           u"rssInvalid B0"_s, u"Nur eigene, anwendbare Bausteine können eingereicht werden."_s);
    AddRow("assign-transition-is-failed", reviewer, Error(409, "invalid_review_transition"), assign,
           u"rssFailed B0"_s, u"Diese Aktion ist im aktuellen Laufzettel-Zustand nicht möglich."_s);
    AddRow("assign-forbidden", reviewer, Error(403, "forbidden"), assign, u"rssForbidden B0"_s,
           u"Dafür fehlt die Berechtigung."_s);

    const std::string history = "GET " + BausteinRoute + "/review/history";
    const auto loadHistory = On(&TRemoteSession::Targets, [](THttpTargetObjectRepository &ARepo) {
        return ARepo.LoadReviewHistory(1, 2, 3);
    });
    AddRow("history-skips-non-objects", history,
           Json(200, R"([{"id":1,"action":"submit","fromState":"in_progress","toState":"submitted",)"
                     R"("actorName":"Jörg","createdAt":"2024-03-01T10:00:00.250Z"},"x"])"),
           loadHistory, u"#1 submit in_progress>submitted Jörg 2024-03-01T10:00:00Z"_s, NoError);
    AddRow("history-bad-time-stamp", history,
           Json(200, R"([{"id":2,"action":"return","createdAt":"gestern"}])"), loadHistory, u"#2 return >"_s,
           u"Ungültiges ISO-8601-Datum: 'gestern' (Feld \"createdAt\")"_s);
    // The history starts with a clear own text: after it succeeds, the client's text shows
    // again, not the repository's failure from before.
    AddScenario("history-clears-own-error",
                {{"DELETE /api/v1/target-objects/2", {Empty(200)}}, {history, {Json(200, "[]")}}},
                [](TRemoteSession &ASet) {
                    const bool deleted = ASet.Targets.DeleteTargetObject(2);
                    const QString before = ASet.Targets.GetLastError();
                    (void)ASet.Targets.LoadReviewHistory(1, 2, 3);
                    return TOutcome{Text(deleted) + u' ' + before, ASet.Targets.GetLastError()};
                },
                u"false "_s + Unexpected(200), NoError,
                {u"DELETE /api/v1/target-objects/2"_s, QString::fromStdString(history)});
}

// --- measures ----------------------------------------------------------------------------------

void TRemoteRepositoriesTest::measures_data()
{
    AddScenarioColumns();
    const std::string list = "GET " + MeasuresRoute;
    const auto load = On(&TRemoteSession::Measures,
                         [](THttpMeasureRepository &ARepo) { return ARepo.LoadMeasures(1, 2, 4); });
    AddRow("load", list, Json(200, "[" + MeasureJson(2) + R"(,"x"])"), load,
           MeasureText(2) + u" | #0 0/0/0 Offen v0"_s, NoError);
    AddRow("load-bad-due-date-keeps-the-measure", list,
           Json(200, R"([{"id":5,"title":"Härtung","dueDate":"01.03.2024"}])"), load,
           u"#5 0/0/0 Härtung Offen v0"_s, u"Ungültiges ISO-8601-Datum: '01.03.2024' (Feld \"dueDate\")"_s);
    AddRow("load-project-measures", "GET /api/v1/projects/1/measures", Json(200, "[" + MeasureJson(2) + "]"),
           On(&TRemoteSession::Measures,
              [](THttpMeasureRepository &ARepo) { return ARepo.LoadProjectMeasures(1); }),
           MeasureText(2), NoError);

    const std::string countsRoute = "GET /api/v1/projects/1/target-objects/2/measure-counts";
    const auto counts = On(&TRemoteSession::Measures,
                           [](THttpMeasureRepository &ARepo) { return ARepo.MeasureCounts(1, 2); });
    AddRow("counts-name-not-an-id-gives-key-0", countsRoute, Json(200, R"({"17":2,"x":5,"18":"3"})"), counts,
           u"0=5, 17=2, 18=3"_s, NoError);
    AddRow("counts-array", countsRoute, Json(200, "[2]"), counts, QString(), Unexpected(200));
    AddRow("counts-401", countsRoute, Error(401, "invalid_token"), counts, QString(), u"invalid_token"_s);

    const std::string post = "POST " + MeasuresRoute;
    const auto create = On(&TRemoteSession::Measures, [](THttpMeasureRepository &ARepo) {
        TMeasure measure = StoredMeasure();
        measure.Id = 0;
        return ARepo.CreateMeasure(measure);
    });
    AddRow("create-201", post, Json(201, MeasureJson(1)), create, MeasureText(1), NoError);
    AddRow("create-200-instead-of-201", post, Json(200, MeasureJson(1)), create, u"#0 0/0/0 Offen v0"_s,
           Unexpected(200));
    AddRow("create-review-locked", post, Error(409, "review_locked"), create, u"#0 0/0/0 Offen v0"_s,
           ReviewLocked);
    AddRow("create-403-shows-the-code", post, Error(403, "forbidden"), create, u"#0 0/0/0 Offen v0"_s,
           u"forbidden"_s);

    const std::string remove = "DELETE /api/v1/measures/5";
    const auto removeMeasure =
        On(&TRemoteSession::Measures, [](THttpMeasureRepository &ARepo) { return ARepo.DeleteMeasure(5); });
    AddRow("delete-204", remove, Empty(204), removeMeasure, u"true"_s, NoError);
    AddRow("delete-200-instead-of-204", remove, Empty(200), removeMeasure, u"false"_s, Unexpected(200));
    AddRow("delete-review-locked", remove, Error(409, "review_locked"), removeMeasure, u"false"_s,
           ReviewLocked);
    AddRow("delete-404", remove, Error(404, "not_found"), removeMeasure, u"false"_s, u"not_found"_s);
}

// --- services ----------------------------------------------------------------------------------

void TRemoteRepositoriesTest::teamService_data()
{
    AddScenarioColumns();
    const auto me = On(&TRemoteSession::Team, [](THttpTeamService &AService) {
        TServerUser user;
        user.Id = 99;
        const bool found = AService.FetchCurrentUser(user);
        return Text(found) + u' ' + Text(user);
    });
    AddRow("me", "GET /api/v1/auth/me",
           Json(200, R"({"id":1,"email":"admin@example.de","displayName":"Jörg Ärger","isAdmin":true})"), me,
           u"true #1 admin@example.de Jörg Ärger admin"_s, NoError);
    AddRow("me-401", "GET /api/v1/auth/me", Error(401, "invalid_token"), me, u"false #0"_s,
           u"invalid_token"_s);
    AddRow("me-200-malformed", "GET /api/v1/auth/me", Json(200, R"({"id":)"), me, u"false #0"_s, InvalidJson);
    AddRow("me-200-array", "GET /api/v1/auth/me", Json(200, "[]"), me, u"false #0"_s, Unexpected(200));

    const auto users =
        On(&TRemoteSession::Team, [](THttpTeamService &AService) { return AService.ListUsers(); });
    AddRow("users", "GET /api/v1/admin/users", Json(200, R"([{"id":1,"email":"a@b.de"},3])"), users,
           u"#1 a@b.de | #0"_s, NoError);
    AddRow("users-of-non-admin", "GET /api/v1/admin/users", Error(403, "forbidden"), users, QString(),
           u"forbidden"_s);
    AddRow("users-message-only", "GET /api/v1/admin/users", Json(403, R"({"message":"Nur für Admins"})"),
           users, QString(), u"Nur für Admins"_s);
    AddRow("users-html", "GET /api/v1/admin/users", Html(500), users, QString(), InvalidJson);

    const std::string members = "/api/v1/projects/1/members";
    AddRow("members", "GET " + members, Json(200, R"([{"userId":6,"email":"j@b.de","role":"reviewer"}])"),
           On(&TRemoteSession::Team, [](THttpTeamService &AService) { return AService.ListMembers(1); }),
           u"#6 j@b.de reviewer"_s, NoError);
    const auto add = On(&TRemoteSession::Team, [](THttpTeamService &AService) {
        return AService.AddMember(1, u" j@b.de "_s, u"reviewer"_s);
    });
    AddRow("add-201", "POST " + members, Json(201, R"({"userId":6,"email":"j@b.de","role":"reviewer"})"), add,
           u"#6 j@b.de reviewer"_s, NoError);
    AddRow("add-200-instead-of-201", "POST " + members, Json(200, R"({"userId":6})"), add, u"#0"_s,
           Unexpected(200));
    AddRow("add-error-before-message", "POST " + members,
           Json(409, R"({"error":"already_member","message":"Schon Mitglied"})"), add, u"#0"_s,
           u"already_member"_s);
    AddRow("add-error-not-repaired", "POST " + members, Error(404, "GeschÃ¤ft"), add, u"#0"_s,
           u"GeschÃ¤ft"_s);
    AddRow("add-error-number", "POST " + members, Json(400, R"({"error":42})"), add, u"#0"_s, u"42"_s);

    const auto role = On(&TRemoteSession::Team, [](THttpTeamService &AService) {
        return AService.UpdateMemberRole(1, 6, u"editor"_s);
    });
    AddRow("role-200", "PATCH " + members + "/6", Json(200, R"({"userId":6,"role":"editor"})"), role,
           u"#6 editor"_s, NoError);
    AddRow("role-last-owner", "PATCH " + members + "/6", Error(409, "last_owner"), role, u"#0"_s,
           u"last_owner"_s);

    const auto remove =
        On(&TRemoteSession::Team, [](THttpTeamService &AService) { return AService.RemoveMember(1, 6); });
    AddRow("remove-204", "DELETE " + members + "/6", Empty(204), remove, u"true"_s, NoError);
    AddRow("remove-200-instead-of-204", "DELETE " + members + "/6", Empty(200), remove, u"false"_s,
           Unexpected(200));
    AddRow("remove-404", "DELETE " + members + "/6", Error(404, "not_found"), remove, u"false"_s,
           u"not_found"_s);

    const auto createUser = On(&TRemoteSession::Team, [](THttpTeamService &AService) {
        return AService.CreateUser(u"neu@b.de"_s, u"Neu"_s, u"geheim123"_s, false);
    });
    AddRow("create-user-201", "POST /api/v1/admin/users", Json(201, R"({"id":12,"email":"neu@b.de"})"),
           createUser, u"#12 neu@b.de"_s, NoError);
    AddRow("create-user-duplicate", "POST /api/v1/admin/users", Error(409, "duplicate_email"), createUser,
           u"#0"_s, u"duplicate_email"_s);
}

void TRemoteRepositoriesTest::notificationService_data()
{
    AddScenarioColumns();
    const auto list = On(&TRemoteSession::Notifications,
                         [](THttpNotificationService &AService) { return AService.List(); });
    AddRow("list", "GET /api/v1/notifications",
           Json(200, R"([{"id":7,"kind":"review_submitted","title":"Zur Prüfung: ISMS.1","readAt":null},)"
                     R"({"id":8,"kind":"custom","readAt":"2024-03-01T10:00:00Z"},{"id":9,"readAt":""}])"),
           list, u"#7 review_submitted Zur Prüfung: ISMS.1 unread | #8 custom read | #9 unread"_s, NoError);
    AddRow("list-500-empty", "GET /api/v1/notifications", Empty(500), list, QString(), u"HTTP 500"_s);

    const auto markRead = [](int AId) {
        return On(&TRemoteSession::Notifications,
                  [AId](THttpNotificationService &AService) { return AService.MarkRead(AId); });
    };
    AddRow("read-204", "POST /api/v1/notifications/7/read", Empty(204), markRead(7), u"true"_s, NoError);
    AddRow("read-200", "POST /api/v1/notifications/7/read", Json(200, "{}"), markRead(7), u"true"_s, NoError);
    AddRow("read-404", "POST /api/v1/notifications/7/read", Error(404, "not_found"), markRead(7), u"false"_s,
           u"not_found"_s);
    AddScenario("read-id-0-sends-nothing", {}, markRead(0), u"false"_s,
                u"Ungültige Benachrichtigungs-ID: 0"_s, {});
    const auto markAll = On(&TRemoteSession::Notifications,
                            [](THttpNotificationService &AService) { return AService.MarkAllRead(); });
    AddRow("read-all-200", "POST /api/v1/notifications/read-all", Empty(200), markAll, u"true"_s, NoError);
    AddRow("read-all-html", "POST /api/v1/notifications/read-all", Html(502), markAll, u"false"_s,
           InvalidJson);
}

// --- request bodies --------------------------------------------------------------------------

// The bodies the repositories build themselves, byte for byte as they go over the wire.
void TRemoteRepositoriesTest::requestBodies_data()
{
    QTest::addColumn<TOperation>("operation");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("expectedBody");

    const auto row = [](const char *AName, const std::string &ARoute, const TOperation &AOperation,
                        const QByteArray &ABody) {
        QTest::newRow(AName) << AOperation << QString::fromStdString(ARoute) << ABody;
    };
    row("create-project-normalises-visibility", "POST /api/v1/projects",
        On(&TRemoteSession::Projects,
           [](THttpProjectRepository &ARepo) {
               return ARepo.CreateProject(u"Müller GmbH"_s, QString(), u"2023"_s, u"Public"_s);
           }),
        R"({"name":"M\u00FCller GmbH","description":"","catalogVersion":"2023","visibility":"public"})");
    row("create-project-unknown-visibility-is-private", "POST /api/v1/projects",
        On(&TRemoteSession::Projects,
           [](THttpProjectRepository &ARepo) {
               return ARepo.CreateProject(u"A"_s, u"B"_s, u"2023"_s, QString());
           }),
        R"({"name":"A","description":"B","catalogVersion":"2023","visibility":"private"})");
    row("update-project-without-catalog-version", "PATCH /api/v1/projects/1",
        On(&TRemoteSession::Projects,
           [](THttpProjectRepository &ARepo) {
               TProject project;
               project.Id = 1;
               project.Name = u"Neu"_s;
               project.CatalogVersion = u"2023"_s;
               project.Visibility = u"PUBLIC"_s;
               project.WorkflowEnabled = true;
               return ARepo.UpdateProject(project);
           }),
        R"({"name":"Neu","description":"","visibility":"public","workflowEnabled":true})");
    row("save-assessment-without-due-date", "PUT " + AssessmentRoute,
        On(&TRemoteSession::Projects,
           [](THttpProjectRepository &ARepo) { return ARepo.SaveAssessment(StoredAssessment()); }),
        R"({"status":"Teilweise","note":"Gepr\u00FCft","responsible":"","version":3})");
    row("default-scope-has-local-defaults", "POST /api/v1/projects/1/target-objects",
        On(&TRemoteSession::Targets,
           [](THttpTargetObjectRepository &ARepo) { return ARepo.CreateDefaultScope(1, u"Müller"_s); }),
        R"x({"parentId":0,"type":"Informationsverbund","protectionNeed":"Normal (Basis + Standard)",)x"
        R"("confidentiality":"normal","integrity":"normal","availability":"normal","inheritProtectionNeed":false,)"
        R"("protectionNeedNote":"","name":"M\u00FCller","description":"Informationsverbund"})");
    row("update-target-with-model-lock", "PATCH /api/v1/target-objects/2",
        On(&TRemoteSession::Targets,
           [](THttpTargetObjectRepository &ARepo) {
               TTargetObject target = ServerSued();
               target.ModelLocked = true;
               return ARepo.UpdateTargetObject(target);
           }),
        R"({"parentId":1,"type":"IT-System","protectionNeed":"Basis-Anforderungen","confidentiality":"normal",)"
        R"("integrity":"normal","availability":"normal","inheritProtectionNeed":false,"protectionNeedNote":"",)"
        R"("name":"Server S\u00FCd","description":"","modelLocked":true})");
    row("assign-baustein", "PUT " + BausteinRoute + "/applicability",
        On(&TRemoteSession::Targets,
           [](THttpTargetObjectRepository &ARepo) {
               return ARepo.SaveApplicability(Assignment(apRequired));
           }),
        R"({"status":"Ben\u00F6tigt"})");
    row("empty-deviation-is-sent", "PUT " + BausteinRoute + "/deviation",
        On(&TRemoteSession::Targets,
           [](THttpTargetObjectRepository &ARepo) { return ARepo.SaveDeviation(1, 2, 3, QString()); }),
        R"({"note":""})");
    row("return-with-requirements", "POST " + BausteinRoute + "/review",
        On(&TRemoteSession::Targets,
           [](THttpTargetObjectRepository &ARepo) {
               return ARepo.ApplyReview(1, 2, 3, u"return"_s, u"Bitte prüfen"_s, {9, 4});
           }),
        R"({"action":"return","note":"Bitte pr\u00FCfen","requirementIds":[9,4]})");
    row("submit-without-requirements", "POST " + BausteinRoute + "/review",
        On(&TRemoteSession::Targets,
           [](THttpTargetObjectRepository &ARepo) {
               return ARepo.ApplyReview(1, 2, 3, u"submit"_s, QString(), {});
           }),
        R"({"action":"submit","note":""})");
    row("unassign-reviewer", "PUT " + BausteinRoute + "/reviewer",
        On(&TRemoteSession::Targets,
           [](THttpTargetObjectRepository &ARepo) { return ARepo.AssignReviewer(1, 2, 3, 0); }),
        R"({"assignedReviewerId":0})");
    row("create-measure-without-due-date", "POST " + MeasuresRoute,
        On(&TRemoteSession::Measures,
           [](THttpMeasureRepository &ARepo) { return ARepo.CreateMeasure(StoredMeasure()); }),
        R"({"title":"H\u00E4rtung","description":"","responsible":"","status":"In Bearbeitung"})");
    row("update-measure-with-version", "PATCH /api/v1/measures/5",
        On(&TRemoteSession::Measures,
           [](THttpMeasureRepository &ARepo) {
               TMeasure measure = StoredMeasure();
               measure.DueDate = EncodeDate(2024, 12, 31);
               return ARepo.UpdateMeasure(measure);
           }),
        R"({"title":"H\u00E4rtung","description":"","responsible":"","dueDate":"2024-12-31",)"
        R"("status":"In Bearbeitung","version":3})");
    row("add-member-trims-email-only", "POST /api/v1/projects/1/members",
        On(&TRemoteSession::Team,
           [](THttpTeamService &AService) { return AService.AddMember(1, u"  j@b.de\t"_s, u" reviewer"_s); }),
        R"({"email":"j@b.de","role":" reviewer"})");
    row("change-role", "PATCH /api/v1/projects/1/members/6",
        On(&TRemoteSession::Team,
           [](THttpTeamService &AService) { return AService.UpdateMemberRole(1, 6, u"editor"_s); }),
        R"({"role":"editor"})");
    row("create-user-keeps-password", "POST /api/v1/admin/users",
        On(&TRemoteSession::Team,
           [](THttpTeamService &AService) {
               return AService.CreateUser(u" neu@b.de "_s, u" Jörg "_s, u" geheim 1 "_s, true);
           }),
        R"({"email":"neu@b.de","displayName":"J\u00F6rg","password":" geheim 1 ","isAdmin":true})");
    row("mark-read", "POST /api/v1/notifications/7/read",
        On(&TRemoteSession::Notifications,
           [](THttpNotificationService &AService) { return AService.MarkRead(7); }),
        "{}");
    row("mark-all-read", "POST /api/v1/notifications/read-all",
        On(&TRemoteSession::Notifications,
           [](THttpNotificationService &AService) { return AService.MarkAllRead(); }),
        "{}");
}

void TRemoteRepositoriesTest::requestBodies()
{
    QFETCH(TOperation, operation);
    QFETCH(QString, route);
    QFETCH(QByteArray, expectedBody);

    TScriptedPeer peer(TScriptedPeer::WithHealth(
        {{"GET /api/v1/projects/1/target-objects", {Json(200, "[]")}}, {route.toStdString(), {Empty(500)}}}));
    TRemoteSession set(peer.Url());
    PrepareClient(set.Client);
    (void)operation(set);
    const std::vector<TPeerRequest> sent = peer.RequestsTo(route.toStdString());
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(QByteArray::fromStdString(sent.front().Body), expectedBody);
    QCOMPARE(sent.front().Header("Content-Type"), std::string("application/json; charset=utf-8"));
    QCOMPARE(sent.front().Header("Authorization"), std::string("Bearer t"));
}

// A repository's own failure text stays until the next failure; the client's later
// successes and failures of other objects do not touch it.
// The error text speaks of the latest call of that object: a success after a failure leaves
// none, and an object without a failure shows no other object's.
void TRemoteRepositoriesTest::errorTextBelongsToTheLatestCall()
{
    TScriptedPeer peer(TScriptedPeer::WithHealth({{"PUT " + AssessmentRoute, {Error(403, "forbidden")}},
                                                  {"GET /api/v1/projects", {Json(200, "[]")}},
                                                  {"DELETE /api/v1/measures/5", {Error(404, "not_found")}}}));
    TRemoteSession set(peer.Url());
    PrepareClient(set.Client);
    QCOMPARE(set.Projects.SaveAssessment(StoredAssessment()).Status, assForbidden);
    QCOMPARE(set.Projects.GetLastError(), u"Keine Berechtigung zum Speichern."_s);
    QVERIFY(set.Projects.LoadProjects().isEmpty());
    QCOMPARE(set.Projects.GetLastError(), NoError);
    QVERIFY(!set.Measures.DeleteMeasure(5));
    QCOMPARE(set.Measures.GetLastError(), u"not_found"_s);
    QCOMPARE(set.Targets.GetLastError(), NoError);
}

QTEST_GUILESS_MAIN(TRemoteRepositoriesTest)
#include "tst_remoterepositories.moc"
