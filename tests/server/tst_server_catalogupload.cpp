// The catalog upload of a Grundschutz++ profile together with the catalogs it imports,
// against the real ismsd holding the Kompendium: the profile's references are matched
// only against the files sent along, whatever names the client or the profile use.

#include "RawHttpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString UploadPath = u"/api/v1/admin/catalog/import"_s;
const QString GsppFolder = QStringLiteral(ISMS_FIXTURES_DIR) + u"/gspp/control_layer/"_s;
const QString ProfilePath = GsppFolder + u"Grundschutz++/sources/profiles/Grundschutz++-profile.json"_s;
const QString MethodikPath =
    GsppFolder +
    u"Grundschutz++/sources/catalogs/Methodik-Grundschutz++/BSI-Methodik-Grundschutz++-catalog.json"_s;
const QString KernelPath =
    GsppFolder + u"Grundschutz++/sources/catalogs/Kernel/BSI-Stand-der-Technik-Kernel-catalog.json"_s;
const QString RiskPath =
    GsppFolder + u"Risikomanagement/BSI-Anforderungen-zum-Risikomanagement-catalog.json"_s;
// The names the profile refers to; the Kernel catalog under the variant's name it gives.
const QByteArray MethodikName = "BSI-Methodik-Grundschutz++-catalog.json";
const QByteArray RiskName = "BSI-Anforderungen-zum-Risikomanagement-catalog.json";
const QByteArray KernelVariantName = "BSI-Stand-der-Technik-Kernel-G0-catalog.json";
const QByteArray KernelName = "BSI-Stand-der-Technik-Kernel-catalog.json";

QByteArray Content(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TFormFile Profile(const QByteArray &AContent = Content(ProfilePath))
{
    return {"file", "Grundschutz++-profile.json", AContent};
}

TFormFile Reference(int AIndex, const QByteArray &AName, const QString &APath)
{
    return {"reference-" + QByteArray::number(AIndex), AName, Content(APath)};
}

// The real profile with every link of its back-matter pointing at the real catalogs'
// absolute paths on this machine, which is also the server's.
QByteArray ProfileReachingForServerFiles()
{
    QJsonObject root = QJsonDocument::fromJson(Content(ProfilePath)).object();
    QJsonObject profile = root.value(u"profile"_s).toObject();
    QJsonObject backMatter = profile.value(u"back-matter"_s).toObject();
    QJsonArray resources;
    for (const QJsonValue &entry : backMatter.value(u"resources"_s).toArray()) {
        QJsonObject resource = entry.toObject();
        const QString href = resource.value(u"rlinks"_s).toArray().first()[u"href"_s].toString();
        const QString absolute = href.contains(u"Methodik"_s) ? MethodikPath
                                 : href.contains(u"Kernel"_s) ? KernelPath
                                 : href.contains(u"Risiko"_s) ? RiskPath
                                                              : href;
        resource.insert(u"rlinks"_s, QJsonArray{QJsonObject{{u"href"_s, absolute}}});
        resources.append(resource);
    }
    backMatter.insert(u"resources"_s, resources);
    profile.insert(u"back-matter"_s, backMatter);
    root.insert(u"profile"_s, profile);
    return QJsonDocument(root).toJson();
}

QByteArray Json(const QJsonObject &AObject)
{
    return QJsonDocument(AObject).toJson(QJsonDocument::Compact);
}

QJsonObject Catalog(const QString &ATitle, const QJsonArray &AControls)
{
    return {{u"catalog"_s,
             QJsonObject{{u"metadata"_s, QJsonObject{{u"title"_s, ATitle}, {u"version"_s, u"2026-01-02"_s}}},
                         {u"groups"_s, QJsonArray{QJsonObject{{u"id"_s, u"P.1"_s},
                                                              {u"title"_s, u"Gruppe"_s},
                                                              {u"controls"_s, AControls}}}}}}};
}

// Two controls whose texts insert a 1 MiB parameter label 400 times each: 800 MiB of text
// from a file of 2 MiB.
QByteArray ParameterInsertedTooOften()
{
    QJsonArray controls;
    for (const QString &id : {u"P.1.1"_s, u"P.1.2"_s}) {
        const QJsonObject statement{{u"name"_s, u"statement"_s},
                                    {u"prose"_s, u"{{ insert: param, p-1 }} "_s.repeated(400)}};
        controls.append(QJsonObject{
            {u"id"_s, id},
            {u"title"_s, u"Titel"_s},
            {u"params"_s, QJsonArray{QJsonObject{{u"id"_s, u"p-1"_s}, {u"label"_s, QString(1 << 20, u'x')}}}},
            {u"parts"_s, QJsonArray{statement}}});
    }
    return Json(Catalog(u"Aufgebläht"_s, controls));
}

// The real profile with its imports repeated until there are AImports.
QByteArray ProfileWithImports(int AImports)
{
    QJsonObject root = QJsonDocument::fromJson(Content(ProfilePath)).object();
    QJsonObject profile = root.value(u"profile"_s).toObject();
    const QJsonArray published = profile.value(u"imports"_s).toArray();
    QJsonArray imports;
    while (imports.size() < AImports)
        imports.append(published.at(imports.size() % published.size()));
    profile.insert(u"imports"_s, imports);
    root.insert(u"profile"_s, profile);
    return Json(root);
}

// A legitimate catalog near the upload limit: the Kernel catalog four times under other
// identifiers, 3,604 requirements the server needs a while to read and store.
QByteArray FourKernels()
{
    const QByteArray kernel = Content(KernelPath);
    QJsonObject root = QJsonDocument::fromJson(kernel).object();
    QJsonObject catalog = root.value(u"catalog"_s).toObject();
    QJsonArray groups;
    for (const QString &copy : {u"A"_s, u"B"_s, u"C"_s, u"D"_s}) {
        // Every identifier of the copy gets its own prefix, in groups and controls alike.
        QByteArray renamed = kernel;
        renamed.replace("\"id\": \"", "\"id\": \"" + copy.toUtf8() + '-');
        renamed.replace("\"id\":\"", "\"id\":\"" + copy.toUtf8() + '-');
        for (const QJsonValue &group : QJsonDocument::fromJson(renamed)[u"catalog"_s][u"groups"_s].toArray())
            groups.append(group);
    }
    catalog.insert(u"groups"_s, groups);
    QJsonObject metadata = catalog.value(u"metadata"_s).toObject();
    metadata.insert(u"title"_s, u"Vier Kerne"_s);
    catalog.insert(u"metadata"_s, metadata);
    root.insert(u"catalog"_s, catalog);
    return Json(root);
}

// The server's upload folders in ATemporaryFolder.
QStringList UploadFolders(const QString &ATemporaryFolder)
{
    return QDir(ATemporaryFolder).entryList({u"ismsd-upload-*"_s}, QDir::Dirs);
}

} // namespace

Q_DECLARE_METATYPE(TFormFile)

class TServerCatalogUploadTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void refusedUploadsChangeNothing_data();
    void refusedUploadsChangeNothing();
    void profileWithItsCatalogsBesideTheKompendium_data();
    void profileWithItsCatalogsBesideTheKompendium();
    void leftoverUploadFoldersGoAtStart();
    void shutdownStopsAnUploadInProgress();

  private:
    QStringList Versions() const;
    int BausteinCount(const QString &AVersion) const;

    QTemporaryDir FFolder;
    TIsmsdProcess FServer;
    std::unique_ptr<TRawHttpClient> FApi;
    QString FAdminToken;
    int FKompendiumBausteine = 0;
};

void TServerCatalogUploadTest::initTestCase()
{
    QVERIFY(FFolder.isValid());
    QString error;
    QVERIFY2(FServer.StartInFolder(
                 FFolder.path(),
                 {u"--catalog-xml"_s, QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")}, error),
             qPrintable(error));
    FApi = std::make_unique<TRawHttpClient>(FServer);
    FAdminToken = FApi->Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword());
    QVERIFY(!FAdminToken.isEmpty());
    FKompendiumBausteine = BausteinCount(u"2023"_s);
    QCOMPARE(FKompendiumBausteine, 111);
}

QStringList TServerCatalogUploadTest::Versions() const
{
    QStringList versions;
    for (const QJsonValue &version : FApi->Get(u"/api/v1/catalog/versions"_s, FAdminToken).Array())
        versions << version.toString();
    return versions;
}

int TServerCatalogUploadTest::BausteinCount(const QString &AVersion) const
{
    return int(FApi->Get(u"/api/v1/catalog/%1/bausteine"_s.arg(AVersion), FAdminToken).Array().size());
}

void TServerCatalogUploadTest::refusedUploadsChangeNothing_data()
{
    QTest::addColumn<QList<TFormFile>>("files");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("message");

    const TFormFile methodik = Reference(1, MethodikName, MethodikPath);
    const TFormFile kernel = Reference(3, KernelVariantName, KernelPath);
    QTest::newRow("reference-not-sent")
        << QList<TFormFile>{Profile(), methodik, kernel} << u"invalid_catalog"_s
        << u"Die vom Profil verwiesene Datei fehlt: %1 (nicht mitgesendet)"_s.arg(
               QString::fromUtf8(RiskName));
    // The client's file name is a key, never a path: sent under a path, the file matches nothing.
    QTest::newRow("reference-under-a-path")
        << QList<TFormFile>{Profile(), methodik,
                            Reference(2, "../../../Risikomanagement/" + RiskName, RiskPath), kernel}
        << u"invalid_catalog"_s
        << u"Die vom Profil verwiesene Datei fehlt: %1 (nicht mitgesendet)"_s.arg(
               QString::fromUtf8(RiskName));
    // The catalogs exist at these paths on the server's machine; it must not read them.
    QTest::newRow("profile-reaches-for-server-files")
        << QList<TFormFile>{Profile(ProfileReachingForServerFiles())} << u"invalid_catalog"_s
        << u"Die vom Profil verwiesene Datei fehlt: %1 (nicht mitgesendet)"_s.arg(
               QString::fromUtf8(MethodikName));
    QTest::newRow("reference-sent-twice")
        << QList<TFormFile>{Profile(), methodik, Reference(2, MethodikName, MethodikPath)}
        << u"invalid_form"_s
        << u"Die Datei „%1“ wurde mehrfach gesendet."_s.arg(QString::fromUtf8(MethodikName));
    QTest::newRow("reference-without-name")
        << QList<TFormFile>{Profile(), Reference(1, "", MethodikPath)} << u"invalid_form"_s
        << u"Das Formularfeld „reference-1“ nennt keinen Dateinamen."_s;
    // The stored copies' paths do not show: a refusal names the files as they were sent.
    QTest::newRow("parameter-inserted-too-often")
        << QList<TFormFile>{{"file", "aufgebläht.json", ParameterInsertedTooOften()}} << u"invalid_catalog"_s
        << u"Die Anforderungstexte wären mehr als 2-mal so lang wie die Datei (Anforderung P.1.1, Parameter "
           u"„p-1“)."_s;
    QTest::newRow("profile-with-3000-imports")
        << QList<TFormFile>{Profile(ProfileWithImports(3000)), methodik, Reference(2, RiskName, RiskPath),
                            kernel}
        << u"invalid_catalog"_s << u"Das Profil hat 3000 Importe; mehr als 64 werden nicht gelesen."_s;
    // Every referenced file is found before any is read.
    QTest::newRow("reference-not-a-catalog")
        << QList<TFormFile>{Profile(), Reference(1, MethodikName, ProfilePath),
                            Reference(2, RiskName, RiskPath), kernel}
        << u"invalid_catalog"_s
        << u"Die vom Profil verwiesene Datei ist kein OSCAL-Katalog: %1"_s.arg(
               QString::fromUtf8(MethodikName));
}

void TServerCatalogUploadTest::refusedUploadsChangeNothing()
{
    QFETCH(QList<TFormFile>, files);
    QFETCH(QString, errorCode);
    QFETCH(QString, message);
    // A name that would land beside the server's temporary folder if it were taken as a path.
    const QString probe = u"isms-upload-probe-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    files.append({"reference-9", "../" + probe.toUtf8(), "{}"});

    const THttpResult result = FApi->UploadFiles(UploadPath, FAdminToken, files);

    QCOMPARE(result.Status, 400);
    QCOMPARE(result.ErrorCode(), errorCode);
    QCOMPARE(result.Object().value(u"message"_s).toString(), message);
    QCOMPARE(Versions(), QStringList{u"2023"_s});
    QCOMPARE(BausteinCount(u"2023"_s), FKompendiumBausteine);
    for (const QString &folder : {QDir::tempPath(), QDir(QDir::tempPath() + u"/.."_s).absolutePath()})
        QVERIFY2(!QFileInfo::exists(folder + u'/' + probe), qPrintable(folder));
}

void TServerCatalogUploadTest::profileWithItsCatalogsBesideTheKompendium_data()
{
    QTest::addColumn<QByteArray>("kernelName");
    QTest::addColumn<QStringList>("notes");
    // As the profile names it, and under the published catalog's name, which stands in for it.
    QTest::newRow("variant-name") << KernelVariantName << QStringList();
    QTest::newRow("published-name")
        << KernelName
        << QStringList{u"Die vom Profil verwiesene Datei %1 fehlt; an ihrer Stelle wurde %2 gelesen."_s.arg(
               QString::fromUtf8(KernelVariantName), QString::fromUtf8(KernelName))};
}

void TServerCatalogUploadTest::profileWithItsCatalogsBesideTheKompendium()
{
    QFETCH(QByteArray, kernelName);
    QFETCH(QStringList, notes);

    const THttpResult result =
        FApi->UploadFiles(UploadPath, FAdminToken,
                          {Profile(), Reference(1, MethodikName, MethodikPath),
                           Reference(2, RiskName, RiskPath), Reference(3, kernelName, KernelPath)});

    QVERIFY2(result.Status == 200, result.Body.constData());
    QCOMPARE(result.Object().value(u"catalogVersion"_s).toString(), u"GSPP-2026-07-29"_s);
    QCOMPARE(result.Object().value(u"bausteine"_s).toInt(), 140);
    QCOMPARE(result.Object().value(u"requirements"_s).toInt(), 1000);
    QStringList answeredNotes;
    for (const QJsonValue &note : result.Object().value(u"notes"_s).toArray())
        answeredNotes << note.toString();
    QCOMPARE(answeredNotes, notes);
    QCOMPARE(Versions(), (QStringList{u"2023"_s, u"GSPP-2026-07-29"_s}));
    QCOMPARE(BausteinCount(u"GSPP-2026-07-29"_s), 140);
    QCOMPARE(BausteinCount(u"2023"_s), FKompendiumBausteine);
}

// An upload folder of a server killed before it could remove it goes at the next start; the
// folders of running servers and everything else in the temporary folder stay.
void TServerCatalogUploadTest::leftoverUploadFoldersGoAtStart()
{
    QTemporaryDir folder;
    const QString temporary = folder.filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(temporary));
    QProcess ended;
    ended.start(u"sleep"_s, {u"60"_s});
    QVERIFY(ended.waitForStarted());
    const qint64 endedId = ended.processId();
    ended.kill();
    QVERIFY(ended.waitForFinished());
    const QStringList kept{u"ismsd-upload-%1-Zq3xYw"_s.arg(QCoreApplication::applicationPid()),
                           u"ismsd-upload-von-jemandem"_s, u"andere-dateien"_s};
    const QString leftover = u"ismsd-upload-%1-Ab12Cd"_s.arg(endedId);
    for (const QString &name : kept + QStringList{leftover}) {
        QVERIFY(QDir(temporary).mkpath(name + u"/inhalt"_s));
        QFile file(temporary + u'/' + name + u"/catalog"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    TIsmsdProcess server;
    server.SetEnvironment(u"TMPDIR"_s, temporary);
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));

    QStringList left = QDir(temporary).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);
}

// SIGTERM while the server reads a large upload: the server ends without waiting for the
// import, stores nothing of it and leaves no upload folder behind.
void TServerCatalogUploadTest::shutdownStopsAnUploadInProgress()
{
    QTemporaryDir folder;
    const QString temporary = folder.filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(temporary));
    TIsmsdProcess server;
    server.SetEnvironment(u"TMPDIR"_s, temporary);
    QString error;
    QVERIFY2(server.StartInFolder(folder.path(), {}, error), qPrintable(error));
    const TRawHttpClient api(server);
    const QString token =
        api.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword());
    QVERIFY(!token.isEmpty());
    const QByteArray catalog = FourKernels();
    QVERIFY(catalog.size() < 16 * 1024 * 1024);

    THttpResult answer;
    std::thread upload([&] {
        answer = api.UploadFiles(UploadPath, token, {{"file", "vier.json", catalog}});
    });
    // The folder appears when the body has arrived and the import begins.
    QTRY_VERIFY_WITH_TIMEOUT(!UploadFolders(temporary).isEmpty(), 60000);
    const bool endedByItself = server.Terminate(10000);
    upload.join();

    // An answer could only be sent while the server still ran, i.e. before the signal.
    if (answer.Status == 200)
        QSKIP("The import was done before the signal arrived; this run cannot tell.");
    QVERIFY(endedByItself);
    QVERIFY2(answer.Status == 0 || answer.Status == 503, answer.Body.constData());
    QCOMPARE(UploadFolders(temporary), QStringList());
    TIsmsdProcess restarted;
    QVERIFY2(restarted.StartOnDatabase(server.Database(), folder.filePath(u"again.log"_s), {}, error),
             qPrintable(error));
    const QJsonArray versions =
        TRawHttpClient(restarted)
            .Get(u"/api/v1/catalog/versions"_s,
                 TRawHttpClient(restarted).Login(TIsmsdProcess::DefaultAdminEmail(),
                                                 TIsmsdProcess::DefaultAdminPassword()))
            .Array();
    QCOMPARE(versions, QJsonArray());
}

QTEST_GUILESS_MAIN(TServerCatalogUploadTest)
#include "tst_server_catalogupload.moc"
