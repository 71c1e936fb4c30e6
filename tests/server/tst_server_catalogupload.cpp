// The catalog upload of a Grundschutz++ profile together with the catalogs it imports,
// against the real ismsd holding the Kompendium: the profile's references are matched
// only against the files sent along, whatever names the client or the profile use.

#include "RawHttpClient.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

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
    QTest::newRow("reference-not-a-catalog")
        << QList<TFormFile>{Profile(), Reference(1, MethodikName, ProfilePath)} << u"invalid_catalog"_s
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
    // As the profile names it, and under the published catalog's name the importer knows it by.
    QTest::newRow("variant-name") << KernelVariantName;
    QTest::newRow("published-name") << KernelName;
}

void TServerCatalogUploadTest::profileWithItsCatalogsBesideTheKompendium()
{
    QFETCH(QByteArray, kernelName);

    const THttpResult result =
        FApi->UploadFiles(UploadPath, FAdminToken,
                          {Profile(), Reference(1, MethodikName, MethodikPath),
                           Reference(2, RiskName, RiskPath), Reference(3, kernelName, KernelPath)});

    QVERIFY2(result.Status == 200, result.Body.constData());
    QCOMPARE(result.Object().value(u"catalogVersion"_s).toString(), u"GSPP-2026-07-29"_s);
    QCOMPARE(result.Object().value(u"bausteine"_s).toInt(), 140);
    QCOMPARE(result.Object().value(u"requirements"_s).toInt(), 1000);
    QCOMPARE(Versions(), (QStringList{u"2023"_s, u"GSPP-2026-07-29"_s}));
    QCOMPARE(BausteinCount(u"GSPP-2026-07-29"_s), 140);
    QCOMPARE(BausteinCount(u"2023"_s), FKompendiumBausteine);
}

QTEST_GUILESS_MAIN(TServerCatalogUploadTest)
#include "tst_server_catalogupload.moc"
