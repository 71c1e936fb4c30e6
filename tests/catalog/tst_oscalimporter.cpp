#include "CatalogImporter.h"
#include "IsmsDomain.h"
#include "OscalImporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GsppDir = QStringLiteral(ISMS_FIXTURES_DIR) + u"/gspp/control_layer"_s;
const QString ProfilePath = GsppDir + u"/Grundschutz++/sources/profiles/Grundschutz++-profile.json"_s;
const QString KernelPath =
    GsppDir + u"/Grundschutz++/sources/catalogs/Kernel/BSI-Stand-der-Technik-Kernel-catalog.json"_s;
const QString MethodikPath =
    GsppDir +
    u"/Grundschutz++/sources/catalogs/Methodik-Grundschutz++/BSI-Methodik-Grundschutz++-catalog.json"_s;
const QString RiskPath = GsppDir + u"/Risikomanagement/BSI-Anforderungen-zum-Risikomanagement-catalog.json"_s;
const QString IsoPath = GsppDir + u"/ISO27001/ISO27001-AnnexA-catalog.json"_s;
// The profile names a variant of the Kernel catalog that is not published beside it.
const QString KernelVariantName = u"BSI-Stand-der-Technik-Kernel-G0-catalog.json"_s;

QJsonObject ReadJson(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString LevelOfSecLevel(const QString &ASecLevel)
{
    if (ASecLevel == u"normal-SdT")
        return u"Standard"_s;
    if (ASecLevel == u"erhöht")
        return u"Erhöht"_s;
    return u"Unbekannt"_s;
}

QString Practice(const QString &AExternalId)
{
    return AExternalId.section(u'.', 0, 0);
}

// Counted without knowing the catalog's structure: every object anywhere in the
// document that has an id and a statement part is a control; its practice is the
// identifier up to the first dot, its level the sec_level among its props.
void CountControls(const QJsonValue &AValue, QMap<QString, int> &ACounts)
{
    if (AValue.isArray()) {
        for (const QJsonValue &element : AValue.toArray())
            CountControls(element, ACounts);
        return;
    }
    if (!AValue.isObject())
        return;
    const QJsonObject object = AValue.toObject();
    bool hasStatement = false;
    for (const QJsonValue &part : object.value(u"parts").toArray())
        hasStatement = hasStatement || part.toObject().value(u"name").toString() == u"statement";
    if (hasStatement && object.contains(u"id")) {
        QString secLevel;
        for (const QJsonValue &prop : object.value(u"props").toArray())
            if (prop.toObject().value(u"name").toString() == u"sec_level")
                secLevel = prop.toObject().value(u"value").toString();
        ++ACounts[Practice(object.value(u"id").toString()) + u' ' + LevelOfSecLevel(secLevel)];
    }
    for (const QJsonValue &child : object)
        CountControls(child, ACounts);
}

QMap<QString, int> CountImported(const QVector<TRequirement> &ARequirements)
{
    QMap<QString, int> counts;
    for (const TRequirement &requirement : ARequirements)
        ++counts[Practice(requirement.ExternalId) + u' ' + RequirementLevelToText(requirement.Level)];
    return counts;
}

QStringList ExternalIds(const QVector<TRequirement> &ARequirements, const QString &APractice)
{
    QStringList ids;
    for (const TRequirement &requirement : ARequirements)
        if (Practice(requirement.ExternalId) == APractice)
            ids.append(requirement.ExternalId);
    return ids;
}

const TRequirement *FindRequirement(const TGrundschutzImportResult &AResult, const QString &AExternalId)
{
    for (const TRequirement &requirement : AResult.Requirements)
        if (requirement.ExternalId == AExternalId)
            return &requirement;
    return nullptr;
}

void WriteFile(const QString &APath, const QByteArray &AContent)
{
    QFile file(APath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(AContent);
}

QJsonObject Prop(const QString &AName, const QString &AValue)
{
    return {{u"name"_s, AName}, {u"value"_s, AValue}};
}

QJsonObject Control(const QString &AId, const QString &ASecLevel, const QJsonArray &AChildren = {})
{
    QJsonObject control{
        {u"id"_s, AId},
        {u"title"_s, u"Titel "_s + AId},
        {u"props"_s, QJsonArray{Prop(u"sec_level"_s, ASecLevel)}},
        {u"parts"_s, QJsonArray{QJsonObject{{u"name"_s, u"statement"_s},
                                            {u"props"_s, QJsonArray{Prop(u"modal_verb"_s, u"SOLLTE"_s)}},
                                            {u"prose"_s, u"X SOLLTE "_s + AId + u" tun."_s}}}}};
    if (!AChildren.isEmpty())
        control.insert(u"controls"_s, AChildren);
    return control;
}

// A practice P with one sub-group P.1: control P.1.1 with child P.1.1.1, and P.1.2.
QJsonObject SmallCatalog()
{
    const QJsonArray controls{Control(u"P.1.1"_s, u"normal-SdT"_s, {Control(u"P.1.1.1"_s, u"erhöht"_s)}),
                              Control(u"P.1.2"_s, u"normal-SdT"_s)};
    const QJsonObject subGroup{{u"id"_s, u"P.1"_s}, {u"title"_s, u"Grundlagen"_s}, {u"controls"_s, controls}};
    const QJsonObject practice{
        {u"id"_s, u"P"_s}, {u"title"_s, u"Praktik"_s}, {u"groups"_s, QJsonArray{subGroup}}};
    return {
        {u"catalog"_s, QJsonObject{{u"metadata"_s, QJsonObject{{u"title"_s, u"Kleiner Katalog"_s},
                                                               {u"version"_s, u"2026-01-02T10:00:00Z"_s}}},
                                   {u"groups"_s, QJsonArray{practice}}}}};
}

QJsonObject ProfileOf(const QString &AHref, const QJsonObject &AImportChoice)
{
    QJsonObject import = AImportChoice;
    import.insert(u"href"_s, AHref);
    return {{u"profile"_s,
             QJsonObject{{u"metadata"_s, QJsonObject{{u"title"_s, u"Anwenderkatalog Grundschutz++"_s},
                                                     {u"version"_s, u"2026-03-04"_s}}},
                         {u"imports"_s, QJsonArray{import}}}}};
}

QByteArray Json(const QJsonObject &AObject)
{
    return QJsonDocument(AObject).toJson();
}

} // namespace

class TOscalImporterTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void catalogCountsPerPracticeAndLevel_data();
    void catalogCountsPerPracticeAndLevel();
    void kernelGroupsAreBausteineInTheirPractice();
    void profileTakesItsImports();
    void missingReferencedFileIsNamed();
    void refusesWhatIsNoCatalog_data();
    void refusesWhatIsNoCatalog();
    void mapsAControl();
    void profileSelection_data();
    void profileSelection();
    void tellsTheKindByContent();
};

void TOscalImporterTest::catalogCountsPerPracticeAndLevel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("standard");
    QTest::newRow("kernel") << KernelPath << 901 << u"BSI-Stand-der-Technik-Kernel-2026-07-29"_s
                            << int(stITGrundschutz);
    QTest::newRow("methodik") << MethodikPath << 95 << u"BSI-Methodik-Grundschutz-2026-07-29"_s
                              << int(stITGrundschutz);
    QTest::newRow("risikomanagement")
        << RiskPath << 10 << u"BSI-Anforderungen-zum-Risikomanagement-2026-07-29"_s << int(stITGrundschutz);
    QTest::newRow("iso-27001") << IsoPath << 93 << u"ISO-IEC-27001-2022-Annex-A-Catalog-2026-07-27"_s
                               << int(stISO27001);
}

void TOscalImporterTest::catalogCountsPerPracticeAndLevel()
{
    QFETCH(QString, path);
    QFETCH(int, total);
    QFETCH(QString, version);
    QFETCH(int, standard);
    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(path);
    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QCOMPARE(result.CatalogVersion, version);
    QCOMPARE(result.Requirements.size(), total);

    QMap<QString, int> expected;
    CountControls(ReadJson(path), expected);
    QCOMPARE(CountImported(result.Requirements), expected);
    for (const TRequirement &requirement : result.Requirements) {
        QCOMPARE(int(requirement.Standard), standard);
        QVERIFY2(!requirement.Text.isEmpty() && !requirement.Text.contains(u"{{"_s),
                 qPrintable(requirement.ExternalId));
    }
}

void TOscalImporterTest::kernelGroupsAreBausteineInTheirPractice()
{
    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(KernelPath);
    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QCOMPARE(result.Bausteine.size(), 103);
    const TBaustein &first = result.Bausteine.first();
    QCOMPARE(first.ExternalId, u"ASST.1"_s);
    QCOMPARE(first.Title, u"Grundlagen"_s);
    QCOMPARE(first.GroupName, u"ASST Informationen und Assets"_s);
    QCOMPARE(first.CatalogVersion, result.CatalogVersion);

    // Nested controls belong to the Baustein of the control they are nested in.
    const TRequirement *nested = FindRequirement(result, u"ASST.1.1.1"_s);
    QVERIFY(nested);
    QCOMPARE(nested->BausteinExternalId, u"ASST.1"_s);
    QCOMPARE(nested->Title, u"Dokumentation (MUSS)"_s);
    QCOMPARE(nested->Level, rlStandard);
    QVERIFY(nested->Text.startsWith(u"Informationen und Assets MUSS die Verfahren und Regelungen "
                                    u"dokumentieren.\r\n\r\nOhne eine Dokumentation"_s));
    // A parameter without a value set reads as its label.
    const TRequirement *withParameter = FindRequirement(result, u"ASST.1.1.2"_s);
    QVERIFY(withParameter);
    QVERIFY(withParameter->Text.contains(u"Aufgaben zuständigen Personen oder Rollen zuweisen."_s));
}

void TOscalImporterTest::profileTakesItsImports()
{
    // The published Kernel catalog stands in for the variant the profile names.
    const TGrundschutzImportResult result = TCatalogImporter::ImportFromFile(ProfilePath);
    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QCOMPARE(result.CatalogVersion, u"GSPP-2026-07-29"_s);
    QCOMPARE(CatalogVersionTitle(result.CatalogVersion), u"Grundschutz++ (Stand 29.07.2026)"_s);

    QCOMPARE(ExternalIds(result.Requirements, u"RISK"_s),
             (QStringList{u"RISK.1.1"_s, u"RISK.1.3"_s, u"RISK.1.5"_s, u"RISK.1.10"_s}));
    const TGrundschutzImportResult methodik = TOscalImporter::ImportFromFile(MethodikPath);
    const TGrundschutzImportResult kernel = TOscalImporter::ImportFromFile(KernelPath);
    QCOMPARE(result.Requirements.size(), methodik.Requirements.size() + 4 + kernel.Requirements.size());
    QCOMPARE(result.Bausteine.size(), methodik.Bausteine.size() + 1 + kernel.Bausteine.size());

    // The profile sets this parameter; the catalog's label would read "einem anerkannten Standard".
    const TRequirement *governance = FindRequirement(result, u"GC.1.1"_s);
    QVERIFY(governance);
    QVERIFY(governance->Text.contains(u"eines ISMS nach BSI Grundschutz++ verankern."_s));

    // From memory, the references count from the path the document is given under.
    QFile file(ProfilePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray profile = file.readAll();
    const TGrundschutzImportResult fromMemory =
        TOscalImporter::ImportFromBytes(profile, ProfilePath, TCatalogImporter::PublishedReplacements());
    QVERIFY2(fromMemory.Success, qPrintable(fromMemory.ErrorMessage));
    QCOMPARE(fromMemory.CatalogVersion, result.CatalogVersion);
    QCOMPARE(ExternalIds(fromMemory.Requirements, u"RISK"_s), ExternalIds(result.Requirements, u"RISK"_s));
    QCOMPARE(fromMemory.Requirements.size(), result.Requirements.size());
    QTemporaryDir elsewhere;
    const TGrundschutzImportResult alone =
        TOscalImporter::ImportFromBytes(profile, elsewhere.filePath(u"profil.json"_s));
    QVERIFY(alone.ErrorMessage.contains(u"BSI-Methodik-Grundschutz++-catalog.json"_s));
}

void TOscalImporterTest::missingReferencedFileIsNamed()
{
    const TGrundschutzImportResult variantMissing = TOscalImporter::ImportFromFile(ProfilePath);
    QVERIFY(!variantMissing.Success);
    QVERIFY2(variantMissing.ErrorMessage.startsWith(u"Die vom Profil verwiesene Datei fehlt: "_s +
                                                    KernelVariantName + u" (erwartet unter "_s),
             qPrintable(variantMissing.ErrorMessage));
    QVERIFY(variantMissing.Bausteine.isEmpty() && variantMissing.Requirements.isEmpty());

    // The profile alone, away from its catalogs: the first import already names its file.
    QTemporaryDir dir;
    const QString lonelyProfile = dir.filePath(u"profil.json"_s);
    QVERIFY(QFile::copy(ProfilePath, lonelyProfile));
    const TGrundschutzImportResult alone = TCatalogImporter::ImportFromFile(lonelyProfile);
    QVERIFY(!alone.Success);
    QVERIFY2(alone.ErrorMessage.startsWith(
                 u"Die vom Profil verwiesene Datei fehlt: BSI-Methodik-Grundschutz++-catalog.json"_s),
             qPrintable(alone.ErrorMessage));
}

void TOscalImporterTest::refusesWhatIsNoCatalog_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QByteArray kernelStart = [] {
        QFile file(KernelPath);
        return file.open(QIODevice::ReadOnly) ? file.read(50000) : QByteArray();
    }();
    QTest::newRow("cut-off") << kernelStart << u"ist kein gültiges JSON"_s;
    QTest::newRow("trailing-comma") << QByteArray("{\"catalog\": {\"groups\": [],}}")
                                    << u"ist kein gültiges JSON"_s;
    QTest::newRow("reason-in-german") << QByteArray("{\"catalog\": {\"groups\": []")
                                      << u"(Ein Objekt ist nicht abgeschlossen bei Zeichen "_s;
    QTest::newRow("array") << QByteArray("[1, 2]") << u"weder ein OSCAL-Katalog noch ein OSCAL-Profil"_s;
    QTest::newRow("other-document") << QByteArray("{\"component-definition\": {}}")
                                    << u"weder ein OSCAL-Katalog noch ein OSCAL-Profil"_s;
    QTest::newRow("no-controls")
        << QByteArray("{\"catalog\": {\"metadata\": {\"title\": \"Leer\", \"version\": \"2026-01-01\"}, "
                      "\"groups\": [{\"id\": \"A\", \"title\": \"Leer\"}]}}")
        << u"enthält keine Anforderungen"_s;
    QTest::newRow("no-date") << QByteArray("{\"catalog\": {\"metadata\": {\"title\": \"Ohne Datum\"}}}")
                             << u"nennt kein Datum"_s;
}

void TOscalImporterTest::refusesWhatIsNoCatalog()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"katalog.json"_s);
    WriteFile(path, content);
    const TGrundschutzImportResult result = TCatalogImporter::ImportFromFile(path);
    QVERIFY(!result.Success);
    QVERIFY2(result.ErrorMessage.contains(message), qPrintable(result.ErrorMessage));
    QVERIFY(result.Bausteine.isEmpty() && result.Requirements.isEmpty());
}

void TOscalImporterTest::mapsAControl()
{
    QJsonObject document = SmallCatalog();
    QJsonObject catalog = document.value(u"catalog").toObject();
    QJsonObject practice = catalog.value(u"groups").toArray().first().toObject();
    QJsonObject subGroup = practice.value(u"groups").toArray().first().toObject();
    QJsonObject control{
        {u"id"_s, u"P.1.3"_s},
        {u"title"_s, u"Rollen"_s},
        {u"props"_s, QJsonArray{Prop(u"sec_level"_s, u"erhöht"_s), Prop(u"status"_s, u"withdrawn"_s),
                                Prop(u"responsible_role"_s, u" ISB "_s)}},
        {u"params"_s, QJsonArray{QJsonObject{{u"id"_s, u"p-1"_s}, {u"label"_s, u"regelmäßig"_s}}}},
        {u"parts"_s,
         QJsonArray{QJsonObject{{u"name"_s, u"guidance"_s}, {u"prose"_s, u"Hinweis."_s}},
                    QJsonObject{{u"name"_s, u"statement"_s},
                                {u"props"_s, QJsonArray{Prop(u"modal_verb"_s, u"MUSS"_s)}},
                                {u"prose"_s, u"X MUSS {{ insert: param, p-1 }} prüfen."_s},
                                {u"parts"_s, QJsonArray{QJsonObject{{u"name"_s, u"item"_s},
                                                                    {u"prose"_s, u"a) Punkt"_s}}}}}}}};
    QJsonArray controls = subGroup.value(u"controls").toArray();
    controls.append(control);
    subGroup.insert(u"controls"_s, controls);
    practice.insert(u"groups"_s, QJsonArray{subGroup});
    catalog.insert(u"groups"_s, QJsonArray{practice});
    document.insert(u"catalog"_s, catalog);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"klein.json"_s);
    WriteFile(path, Json(document));
    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(path);
    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QCOMPARE(result.CatalogVersion, u"Kleiner-Katalog-2026-01-02"_s);
    QCOMPARE(result.Bausteine.size(), 1);
    QCOMPARE(result.Bausteine.first().GroupName, u"P Praktik"_s);
    const TRequirement *mapped = FindRequirement(result, u"P.1.3"_s);
    QVERIFY(mapped);
    QCOMPARE(mapped->BausteinExternalId, u"P.1"_s);
    QCOMPARE(mapped->Title, u"Rollen (MUSS) [ISB]"_s);
    QCOMPARE(mapped->ResponsibleRole, u"ISB"_s);
    QCOMPARE(mapped->Text, u"X MUSS regelmäßig prüfen.\r\n\r\na) Punkt\r\n\r\nHinweis."_s);
    QCOMPARE(mapped->Level, rlErhoeht);
    QVERIFY(mapped->Withdrawn);
}

void TOscalImporterTest::profileSelection_data()
{
    QTest::addColumn<QJsonObject>("choice");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("error");
    const auto withIds = [](const QStringList &AIds, const QString &AChildren) {
        QJsonObject entry{{u"with-ids"_s, QJsonArray::fromStringList(AIds)}};
        if (!AChildren.isEmpty())
            entry.insert(u"with-child-controls"_s, AChildren);
        return QJsonObject{{u"include-controls"_s, QJsonArray{entry}}};
    };
    QTest::newRow("include-all") << QJsonObject{{u"include-all"_s, QJsonObject()}}
                                 << QStringList{u"P.1.1"_s, u"P.1.1.1"_s, u"P.1.2"_s} << QString();
    QTest::newRow("ids-without-children")
        << withIds({u"P.1.1"_s}, u"no"_s) << QStringList{u"P.1.1"_s} << QString();
    QTest::newRow("ids-with-children")
        << withIds({u"P.1.1"_s}, u"yes"_s) << QStringList{u"P.1.1"_s, u"P.1.1.1"_s} << QString();
    QTest::newRow("child-alone") << withIds({u"P.1.1.1"_s}, QString()) << QStringList{u"P.1.1.1"_s}
                                 << QString();
    QTest::newRow("unknown-id") << withIds({u"P.1.2"_s, u"P.9.9"_s}, QString()) << QStringList()
                                << u"nicht enthält: P.9.9"_s;
    QTest::newRow("nothing-chosen") << QJsonObject() << QStringList() << u"wählt aus klein.json nichts aus"_s;
}

void TOscalImporterTest::profileSelection()
{
    QFETCH(QJsonObject, choice);
    QFETCH(QStringList, ids);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"kataloge"_s));
    WriteFile(dir.filePath(u"kataloge/klein.json"_s), Json(SmallCatalog()));
    WriteFile(dir.filePath(u"profil.json"_s), Json(ProfileOf(u"kataloge/klein.json"_s, choice)));
    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(dir.filePath(u"profil.json"_s));
    if (!error.isEmpty()) {
        QVERIFY(!result.Success);
        QVERIFY2(result.ErrorMessage.contains(error), qPrintable(result.ErrorMessage));
        return;
    }
    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QCOMPARE(result.CatalogVersion, u"GSPP-2026-03-04"_s);
    QCOMPARE(ExternalIds(result.Requirements, u"P"_s), ids);
}

void TOscalImporterTest::tellsTheKindByContent()
{
    QTemporaryDir dir;
    const QString xmlPath = dir.filePath(u"katalog.json"_s);
    WriteFile(xmlPath, "<book><chapter><title>SYS IT-Systeme</title><section><title>SYS.1.1 Server</title>"
                       "<section><title>SYS.1.1.A1 Planung (B)</title><para>Text.</para></section>"
                       "</section></chapter></book>");
    const TGrundschutzImportResult kompendium = TCatalogImporter::ImportFromFile(xmlPath);
    QVERIFY2(kompendium.Success, qPrintable(kompendium.ErrorMessage));
    QCOMPARE(kompendium.CatalogVersion, u"2023"_s);

    const QString jsonPath = dir.filePath(u"katalog.xml"_s);
    WriteFile(jsonPath, "\xEF\xBB\xBF\n  " + Json(SmallCatalog()));
    const TGrundschutzImportResult oscal = TCatalogImporter::ImportFromFile(jsonPath);
    QVERIFY2(oscal.Success, qPrintable(oscal.ErrorMessage));
    QCOMPARE(oscal.Requirements.size(), 3);
}

QTEST_GUILESS_MAIN(TOscalImporterTest)
#include "tst_oscalimporter.moc"
