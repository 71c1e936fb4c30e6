#include "CatalogImporter.h"
#include "IsmsDomain.h"
#include "OscalImporter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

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
    return QJsonDocument(AObject).toJson(QJsonDocument::Compact);
}

QJsonObject CatalogOf(const QJsonArray &AGroups)
{
    return {{u"catalog"_s, QJsonObject{{u"metadata"_s, QJsonObject{{u"title"_s, u"Katalog"_s},
                                                                   {u"version"_s, u"2026-01-02"_s}}},
                                       {u"groups"_s, AGroups}}}};
}

QJsonObject Group(const QString &AId, const QString &ATitle, const QJsonArray &AControls,
                  const QJsonArray &AGroups = {})
{
    QJsonObject group{{u"id"_s, AId}, {u"title"_s, ATitle}};
    if (!AControls.isEmpty())
        group.insert(u"controls"_s, AControls);
    if (!AGroups.isEmpty())
        group.insert(u"groups"_s, AGroups);
    return group;
}

// A control whose statement inserts parameter p-1 (labelled ALabel) ATimes.
QJsonObject ControlInserting(const QString &AId, const QString &ALabel, int ATimes)
{
    QJsonObject control = Control(AId, u"normal-SdT"_s);
    control.insert(u"params"_s, QJsonArray{QJsonObject{{u"id"_s, u"p-1"_s}, {u"label"_s, ALabel}}});
    control.insert(u"parts"_s, QJsonArray{QJsonObject{
                                   {u"name"_s, u"statement"_s},
                                   {u"prose"_s, u"Wert {{ insert: param, p-1 }}. "_s.repeated(ATimes)}}});
    return control;
}

// AInner wrapped into ALevels - 1 further objects, each holding the one inside under AKey.
QJsonObject Nested(QJsonObject AInner, int ALevels, const QString &AKey,
                   const std::function<QJsonObject(int)> &AWrapper)
{
    for (int level = ALevels - 1; level >= 1; --level) {
        QJsonObject outer = AWrapper(level);
        outer.insert(AKey, QJsonArray{AInner});
        AInner = outer;
    }
    return AInner;
}

QJsonObject SetParameter(const QString &AId, const QString &AValue)
{
    return {{u"set-parameters"_s,
             QJsonArray{QJsonObject{{u"param-id"_s, AId}, {u"values"_s, QJsonArray{AValue}}}}}};
}

// A profile at APath that imports the files at AHrefs (relative to it) whole.
void WriteProfile(const QString &APath, const QStringList &AHrefs, const QJsonObject &AModify = {})
{
    QJsonObject document = ProfileOf(AHrefs.first(), {{u"include-all"_s, QJsonObject()}});
    QJsonObject profile = document.value(u"profile"_s).toObject();
    QJsonArray imports;
    for (const QString &href : AHrefs)
        imports.append(QJsonObject{{u"href"_s, href}, {u"include-all"_s, QJsonObject()}});
    profile.insert(u"imports"_s, imports);
    if (!AModify.isEmpty())
        profile.insert(u"modify"_s, AModify);
    document.insert(u"profile"_s, profile);
    WriteFile(APath, Json(document));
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
    void resourceBounds_data();
    void resourceBounds();
    void importsOfOneFileAreReadOnce_data();
    void importsOfOneFileAreReadOnce();
    void importsAreBounded_data();
    void importsAreBounded();
    void refusesUnclearIds_data();
    void refusesUnclearIds();
    void kernelVariantIsReadWhenThere_data();
    void kernelVariantIsReadWhenThere();
    void cancelStopsTheImport_data();
    void cancelStopsTheImport();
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
        TOscalImporter::ImportFromBytes(profile, ProfilePath, TCatalogImporter::ReferencesBesideProfile());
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

// Each bound once just kept and once just exceeded. Without the bounds a 20 KB label
// inserted 400 times gives a text of 8 million characters, and deeper nesting is walked
// as deep as the JSON reader goes.
void TOscalImporterTest::resourceBounds_data()
{
    QTest::addColumn<QByteArray>("catalog");
    // Not empty: the catalog is imported through a profile with these modifications.
    QTest::addColumn<QJsonObject>("modify");
    QTest::addColumn<QString>("message");

    const QString label(20000, u'x');
    const auto oneControl = [](const QJsonObject &AControl) {
        return Json(CatalogOf({Group(u"P.1"_s, u"Grundlagen"_s, {AControl})}));
    };
    QTest::newRow("label-inserted-once")
        << oneControl(ControlInserting(u"P.1.1"_s, label, 1)) << QJsonObject() << QString();
    QTest::newRow("label-inserted-400-times")
        << oneControl(ControlInserting(u"P.1.1"_s, label, 400)) << QJsonObject()
        << u"Die Anforderungstexte wären mehr als 2-mal so lang wie die Datei (Anforderung P.1.1, Parameter "
           u"„p-1“)."_s;
    QTest::newRow("value-set-once") << oneControl(ControlInserting(u"P.1.1"_s, u"Wert"_s, 1))
                                    << SetParameter(u"p-1"_s, label) << QString();
    QTest::newRow("value-set-inserted-400-times")
        << oneControl(ControlInserting(u"P.1.1"_s, u"Wert"_s, 400)) << SetParameter(u"p-1"_s, label)
        << u"Die Anforderungstexte wären mehr als 2-mal so lang wie das Profil mit seinen Katalogen "
           u"(Anforderung P.1.1, Parameter „p-1“)."_s;

    // Every Baustein repeats the caption of the group around it.
    const auto practiceOf = [&](int ABausteine) {
        QJsonArray bausteine;
        for (int index = 1; index <= ABausteine; ++index)
            bausteine.append(
                Group(u"P.%1"_s.arg(index), u"Titel"_s, {Control(u"P.%1.1"_s.arg(index), u"erhöht"_s)}));
        return Json(CatalogOf({Group(u"P"_s, label, {}, bausteine)}));
    };
    QTest::newRow("group-caption-in-one-baustein") << practiceOf(1) << QJsonObject() << QString();
    QTest::newRow("group-caption-in-ten-bausteine")
        << practiceOf(10) << QJsonObject()
        << u"Die Anforderungstexte wären mehr als 2-mal so lang wie die Datei (Baustein P."_s;

    const auto controlsDeep = [&](int ALevels) {
        return oneControl(Nested(Control(u"C%1"_s.arg(ALevels), u"erhöht"_s), ALevels, u"controls"_s,
                                 [](int ALevel) { return Control(u"C%1"_s.arg(ALevel), u"erhöht"_s); }));
    };
    QTest::newRow("controls-8-deep") << controlsDeep(8) << QJsonObject() << QString();
    QTest::newRow("controls-9-deep") << controlsDeep(9) << QJsonObject()
                                     << u"Anforderungen sind tiefer als 8 Ebenen ineinander verschachtelt."_s;
    const auto groupsDeep = [&](int ALevels) {
        const QJsonObject inner = Group(u"G%1"_s.arg(ALevels), u"Titel"_s, {Control(u"C"_s, u"erhöht"_s)});
        return Json(CatalogOf({Nested(inner, ALevels, u"groups"_s, [](int ALevel) {
            return Group(u"G%1"_s.arg(ALevel), u"Titel"_s, {});
        })}));
    };
    QTest::newRow("groups-8-deep") << groupsDeep(8) << QJsonObject() << QString();
    QTest::newRow("groups-9-deep") << groupsDeep(9) << QJsonObject()
                                   << u"Gruppen sind tiefer als 8 Ebenen ineinander verschachtelt."_s;
    const auto partsDeep = [&](int ALevels) {
        const auto part = [](int ALevel) {
            return QJsonObject{{u"name"_s, ALevel == 1 ? u"statement"_s : u"item"_s},
                               {u"prose"_s, u"Ebene %1"_s.arg(ALevel)}};
        };
        QJsonObject control = Control(u"P.1.1"_s, u"erhöht"_s);
        control.insert(u"parts"_s, QJsonArray{Nested(part(ALevels), ALevels, u"parts"_s, part)});
        return oneControl(control);
    };
    // Storing a record costs far more than its bytes in the file: a Baustein with 9,999 controls
    // fits, with 10,000 it does not.
    const auto minimalControls = [](int ACount) {
        QJsonArray controls;
        for (int index = 1; index <= ACount; ++index)
            controls.append(QJsonObject{{u"id"_s, u"C%1"_s.arg(index)}});
        return Json(CatalogOf({Group(u"P.1"_s, u"Grundlagen"_s, controls)}));
    };
    QTest::newRow("10000-records") << minimalControls(9999) << QJsonObject() << QString();
    QTest::newRow("10001-records") << minimalControls(10000) << QJsonObject()
                                   << u"Die Datei enthält mehr als 10000 Bausteine und Anforderungen."_s;
    // Values the importer never looks at still cost the JSON reader its time and memory.
    const auto withFiller = [&](const QByteArray &AFiller) {
        QByteArray document = oneControl(Control(u"P.1.1"_s, u"erhöht"_s));
        return document.insert(document.indexOf('{', 1) + 1, "\"filler\":[" + AFiller + "],");
    };
    const QString tooManyValues =
        u"enthält mehr als 200000 JSON-Objekte und -Listen oder mehr als 1000000 Werte; "
        u"so viele hat kein Katalog."_s;
    QTest::newRow("nearly-200000-objects")
        << withFiller(QByteArray("{},").repeated(199980) + "{}") << QJsonObject() << QString();
    QTest::newRow("200001-objects") << withFiller(QByteArray("{},").repeated(200000) + "{}") << QJsonObject()
                                    << tooManyValues;
    QTest::newRow("1000001-values") << withFiller(QByteArray("0,").repeated(1000000) + "0") << QJsonObject()
                                    << tooManyValues;
    QTest::newRow("parts-8-deep") << partsDeep(8) << QJsonObject() << QString();
    QTest::newRow("parts-9-deep") << partsDeep(9) << QJsonObject()
                                  << u"Textteile sind tiefer als 8 Ebenen ineinander verschachtelt."_s;
}

void TOscalImporterTest::resourceBounds()
{
    QFETCH(QByteArray, catalog);
    QFETCH(QJsonObject, modify);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dir.filePath(u"katalog.json"_s);
    WriteFile(path, catalog);
    if (!modify.isEmpty()) {
        path = dir.filePath(u"profil.json"_s);
        WriteProfile(path, {u"katalog.json"_s}, modify);
    }

    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(path);

    QVERIFY2(result.Success == message.isEmpty(), qPrintable(result.ErrorMessage));
    QVERIFY2(result.ErrorMessage.contains(message), qPrintable(result.ErrorMessage));
    if (!result.Success)
        QVERIFY(result.Bausteine.isEmpty() && result.Requirements.isEmpty());
}

// Several imports of one file, however the profile writes its path, read it once and take
// what any of them selects, each control once and in the catalog's order.
void TOscalImporterTest::importsOfOneFileAreReadOnce_data()
{
    QTest::addColumn<QJsonArray>("imports");
    QTest::addColumn<QStringList>("ids");
    const auto import = [](const QString &AHref, const QStringList &AIds, const QString &AChildren) {
        return QJsonObject{
            {u"href"_s, AHref},
            {u"include-controls"_s, QJsonArray{QJsonObject{{u"with-ids"_s, QJsonArray::fromStringList(AIds)},
                                                           {u"with-child-controls"_s, AChildren}}}}};
    };
    QTest::newRow("one-file-three-ways")
        << QJsonArray{import(u"kataloge/klein.json"_s, {u"P.1.2"_s}, u"no"_s),
                      import(u"./kataloge/../kataloge/klein.json"_s, {u"P.1.1"_s}, u"yes"_s),
                      import(u"kataloge/klein.json"_s, {u"P.1.1"_s}, u"no"_s)}
        << QStringList{u"P.1.1"_s, u"P.1.1.1"_s, u"P.1.2"_s};
    QTest::newRow("children-only-where-asked")
        << QJsonArray{import(u"kataloge/klein.json"_s, {u"P.1.1"_s}, u"no"_s),
                      import(u"kataloge/klein.json"_s, {u"P.1.2"_s}, u"yes"_s)}
        << QStringList{u"P.1.1"_s, u"P.1.2"_s};
    QTest::newRow("whole-and-part") << QJsonArray{QJsonObject{{u"href"_s, u"kataloge/klein.json"_s},
                                                              {u"include-all"_s, QJsonObject()}},
                                                  import(u"kataloge/klein.json"_s, {u"P.1.2"_s}, u"no"_s)}
                                    << QStringList{u"P.1.1"_s, u"P.1.1.1"_s, u"P.1.2"_s};
}

void TOscalImporterTest::importsOfOneFileAreReadOnce()
{
    QFETCH(QJsonArray, imports);
    QFETCH(QStringList, ids);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"kataloge"_s));
    WriteFile(dir.filePath(u"kataloge/klein.json"_s), Json(SmallCatalog()));
    QJsonObject document = ProfileOf(u"kataloge/klein.json"_s, {});
    QJsonObject profile = document.value(u"profile"_s).toObject();
    profile.insert(u"imports"_s, imports);
    document.insert(u"profile"_s, profile);
    WriteFile(dir.filePath(u"profil.json"_s), Json(document));

    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(dir.filePath(u"profil.json"_s));

    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QCOMPARE(ExternalIds(result.Requirements, u"P"_s), ids);
    QCOMPARE(result.Bausteine.size(), 1);
}

void TOscalImporterTest::importsAreBounded_data()
{
    QTest::addColumn<int>("imports");
    QTest::addColumn<QString>("message");
    QTest::newRow("64") << 64 << QString();
    QTest::newRow("65") << 65 << u"Das Profil hat 65 Importe; mehr als 64 werden nicht gelesen."_s;
}

void TOscalImporterTest::importsAreBounded()
{
    QFETCH(int, imports);
    QFETCH(QString, message);
    QTemporaryDir dir;
    WriteFile(dir.filePath(u"klein.json"_s), Json(SmallCatalog()));
    WriteProfile(dir.filePath(u"profil.json"_s), QStringList(imports, u"klein.json"_s));

    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(dir.filePath(u"profil.json"_s));

    QCOMPARE(result.ErrorMessage, message);
    QCOMPARE(result.Requirements.size(), message.isEmpty() ? 3 : 0);
}

// Without the check, an empty identifier was stored, a repeated control kept only its last
// copy while the count named both, and a repeated group took the last title for both.
void TOscalImporterTest::refusesUnclearIds_data()
{
    QTest::addColumn<QByteArray>("catalog");
    // Not empty: a profile imports both catalogs.
    QTest::addColumn<QByteArray>("secondCatalog");
    QTest::addColumn<QString>("message");

    const auto inGroup = [](const QJsonArray &AControls) {
        return Json(CatalogOf({Group(u"P.1"_s, u"Grundlagen"_s, AControls)}));
    };
    const QJsonObject second = Control(u"P.1.2"_s, u"erhöht"_s);
    QTest::newRow("empty-control-id") << inGroup({Control(QString(), u"erhöht"_s), second}) << QByteArray()
                                      << u"Eine Anforderung hat keine Kennung: „Titel (SOLLTE)“."_s;
    QTest::newRow("blank-control-id") << inGroup({Control(u" "_s, u"erhöht"_s), second}) << QByteArray()
                                      << u"Eine Anforderung hat keine Kennung: „Titel (SOLLTE)“."_s;
    QTest::newRow("empty-baustein-id") << Json(CatalogOf({Group(QString(), u"Grundlagen"_s, {second})}))
                                       << QByteArray() << u"Ein Baustein hat keine Kennung: „Grundlagen“."_s;
    QTest::newRow("repeated-control-id") << inGroup({second, second}) << QByteArray()
                                         << u"Mehrere Anforderungen haben dieselbe Kennung: P.1.2."_s;
    QTest::newRow("nested-control-repeats-its-parent")
        << inGroup({Control(u"P.1.2"_s, u"erhöht"_s, {second})}) << QByteArray()
        << u"Mehrere Anforderungen haben dieselbe Kennung: P.1.2."_s;
    QTest::newRow("repeated-group-id")
        << Json(CatalogOf({Group(u"P.1"_s, u"Erster"_s, {Control(u"P.1.1"_s, u"erhöht"_s)}),
                           Group(u"P.1"_s, u"Zweiter"_s, {second})}))
        << QByteArray() << u"Mehrere Bausteine haben dieselbe Kennung: P.1."_s;
    QTest::newRow("repeated-across-catalogs")
        << Json(SmallCatalog()) << Json(CatalogOf({Group(u"Q.1"_s, u"Andere"_s, {second})}))
        << u"Mehrere Anforderungen haben dieselbe Kennung: P.1.2."_s;
    QJsonArray twelve;
    for (int index = 1; index <= 12; ++index)
        twelve.append(Control(u"C%1"_s.arg(index), u"erhöht"_s));
    QJsonArray twice = twelve;
    for (const QJsonValue &control : twelve)
        twice.append(control);
    QTest::newRow("many-named-briefly")
        << inGroup(twice) << QByteArray()
        << u"Mehrere Anforderungen haben dieselbe Kennung: C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, …."_s;
}

void TOscalImporterTest::refusesUnclearIds()
{
    QFETCH(QByteArray, catalog);
    QFETCH(QByteArray, secondCatalog);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dir.filePath(u"a.json"_s);
    WriteFile(path, catalog);
    if (!secondCatalog.isEmpty()) {
        WriteFile(dir.filePath(u"b.json"_s), secondCatalog);
        path = dir.filePath(u"profil.json"_s);
        WriteProfile(path, {u"a.json"_s, u"b.json"_s});
    }

    const TGrundschutzImportResult result = TOscalImporter::ImportFromFile(path);

    QVERIFY(!result.Success);
    QCOMPARE(result.ErrorMessage, message);
    QVERIFY(result.Bausteine.isEmpty() && result.Requirements.isEmpty());
}

// The profile names the Kernel catalog's G0 variant, which the BSI does not publish; a small
// copy made here stands for it. Only when it is missing is the published Kernel read, and the
// import says so.
void TOscalImporterTest::kernelVariantIsReadWhenThere_data()
{
    QTest::addColumn<bool>("variantThere");
    QTest::newRow("variant-there") << true;
    QTest::newRow("variant-missing") << false;
}

void TOscalImporterTest::kernelVariantIsReadWhenThere()
{
    QFETCH(bool, variantThere);
    QTemporaryDir dir;
    const QString kernelFolder = u"Grundschutz++/sources/catalogs/Kernel/"_s;
    for (const QString &path : {ProfilePath, MethodikPath, RiskPath, KernelPath}) {
        const QString copy = dir.filePath(QDir(GsppDir).relativeFilePath(path));
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(QFile::copy(path, copy));
    }
    if (variantThere) {
        const QJsonObject variant =
            CatalogOf({Group(u"ASST.1"_s, u"Grundlagen"_s, {Control(u"ASST.1.1"_s, u"normal-SdT"_s)})});
        WriteFile(dir.filePath(kernelFolder + KernelVariantName), Json(variant));
    }

    const TGrundschutzImportResult result =
        TCatalogImporter::ImportFromFile(dir.filePath(QDir(GsppDir).relativeFilePath(ProfilePath)));

    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    const QStringList kernelIds =
        ExternalIds(TOscalImporter::ImportFromFile(KernelPath).Requirements, u"ASST"_s);
    QCOMPARE(ExternalIds(result.Requirements, u"ASST"_s),
             variantThere ? QStringList{u"ASST.1.1"_s} : kernelIds);
    QCOMPARE(result.Notes,
             variantThere ? QStringList()
                          : QStringList{u"Die vom Profil verwiesene Datei %1 fehlt; an ihrer Stelle wurde "
                                        u"BSI-Stand-der-Technik-Kernel-catalog.json gelesen."_s.arg(
                                            KernelVariantName)});
}

// Asked between records, a cancel stops the Kompendium, a catalog and a profile alike.
void TOscalImporterTest::cancelStopsTheImport_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("kompendium") << QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml");
    QTest::newRow("catalog") << KernelPath;
    QTest::newRow("profile") << ProfilePath;
}

void TOscalImporterTest::cancelStopsTheImport()
{
    QFETCH(QString, path);
    int asked = 0;

    const TGrundschutzImportResult result =
        TCatalogImporter::ImportFromFile(path, [&] { return ++asked > 20; });

    QCOMPARE(result.ErrorMessage, u"Der Import wurde abgebrochen."_s);
    QVERIFY(!result.Success);
    QVERIFY(result.Bausteine.isEmpty() && result.Requirements.isEmpty());
}

QTEST_GUILESS_MAIN(TOscalImporterTest)
#include "tst_oscalimporter.moc"
