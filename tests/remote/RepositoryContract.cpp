#include "RepositoryContract.h"

#include "IsmsDomain.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

template <typename TRecord> TRecord FindById(const QVector<TRecord> &ARecords, int AId)
{
    for (const TRecord &record : ARecords)
        if (record.Id == AId)
            return record;
    return {};
}

QString Stamp(TDateTime AValue)
{
    return AValue > 0 ? DateTimeToIsoUtc(AValue) : QString();
}

TRequirementAssessment Unassessed(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    TRequirementAssessment assessment;
    assessment.ProjectId = AProjectId;
    assessment.TargetObjectId = ATargetObjectId;
    assessment.RequirementDbId = ARequirementDbId;
    return assessment;
}

} // namespace

// Visibility, role, membership and workflow exist only in server mode, and the change
// time moves with every save, so they are left out.
QStringList Fields(const TProject &AProject)
{
    return {u"Id=%1"_s.arg(AProject.Id), u"Name="_s + AProject.Name, u"Description="_s + AProject.Description,
            u"CatalogVersion="_s + AProject.CatalogVersion, u"CreatedAt="_s + Stamp(AProject.CreatedAt)};
}

QStringList Fields(const TTargetObject &ATarget)
{
    return {u"Id=%1"_s.arg(ATarget.Id),
            u"ProjectId=%1"_s.arg(ATarget.ProjectId),
            u"ParentId=%1"_s.arg(ATarget.ParentId),
            u"ObjType="_s + TargetObjectTypeToText(ATarget.ObjType),
            u"ProtectionNeed="_s + ProtectionNeedToText(ATarget.ProtectionNeed),
            u"Confidentiality="_s + CiaLevelToText(ATarget.Confidentiality),
            u"Integrity="_s + CiaLevelToText(ATarget.Integrity),
            u"Availability="_s + CiaLevelToText(ATarget.Availability),
            u"InheritProtectionNeed=%1"_s.arg(ATarget.InheritProtectionNeed),
            u"ProtectionNeedNote="_s + ATarget.ProtectionNeedNote,
            u"Name="_s + ATarget.Name,
            u"Description="_s + ATarget.Description,
            u"ModelLocked=%1"_s.arg(ATarget.ModelLocked)};
}

QStringList Fields(const TRequirement &ARequirement)
{
    return {u"Id=%1"_s.arg(ARequirement.Id),
            u"BausteinDbId=%1"_s.arg(ARequirement.BausteinDbId),
            u"Standard="_s + StandardTypeToText(ARequirement.Standard),
            u"ExternalId="_s + ARequirement.ExternalId,
            u"BausteinExternalId="_s + ARequirement.BausteinExternalId,
            u"Title="_s + ARequirement.Title,
            u"Text="_s + ARequirement.Text,
            u"Level="_s + RequirementLevelToText(ARequirement.Level),
            u"ResponsibleRole="_s + ARequirement.ResponsibleRole,
            u"Withdrawn=%1"_s.arg(ARequirement.Withdrawn)};
}

// MeasureCount is filled by the windows, not by the store.
QStringList Fields(const TRequirementAssessment &AAssessment)
{
    return {u"Id=%1"_s.arg(AAssessment.Id),
            u"ProjectId=%1"_s.arg(AAssessment.ProjectId),
            u"TargetObjectId=%1"_s.arg(AAssessment.TargetObjectId),
            u"RequirementDbId=%1"_s.arg(AAssessment.RequirementDbId),
            u"Status="_s + AssessmentStatusToText(AAssessment.Status),
            u"Note="_s + AAssessment.Note,
            u"Responsible="_s + AAssessment.Responsible,
            u"DueDate="_s + DateToIsoDate(AAssessment.DueDate),
            u"Version=%1"_s.arg(AAssessment.Version)};
}

QStringList Fields(const TMeasure &AMeasure)
{
    return {u"Id=%1"_s.arg(AMeasure.Id),
            u"ProjectId=%1"_s.arg(AMeasure.ProjectId),
            u"TargetObjectId=%1"_s.arg(AMeasure.TargetObjectId),
            u"RequirementDbId=%1"_s.arg(AMeasure.RequirementDbId),
            u"Title="_s + AMeasure.Title,
            u"Description="_s + AMeasure.Description,
            u"Responsible="_s + AMeasure.Responsible,
            u"DueDate="_s + DateToIsoDate(AMeasure.DueDate),
            u"Status="_s + MeasureStatusToText(AMeasure.Status),
            u"Version=%1"_s.arg(AMeasure.Version)};
}

TTargetObject TRepositoryContractTest::NewTarget(const QString &AName, TTargetObjectType AType,
                                                 int AParentId) const
{
    TTargetObject target;
    target.ProjectId = FProject.Id;
    target.ParentId = AParentId;
    target.ObjType = AType;
    target.Name = AName;
    return target;
}

void TRepositoryContractTest::initTestCase()
{
    OpenStore();
    if (QTest::currentTestFailed())
        return;
    const QString path = ContractKompendiumPath();
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QVERIFY2(Catalog().ReplaceGrundschutzCatalog(ImportFor(path), path),
             qPrintable(Catalog().GetLastError()));
    FindIsms1();
}

void TRepositoryContractTest::cleanupTestCase()
{
    CloseStore();
}

void TRepositoryContractTest::init()
{
    FProject = Projects().CreateProject(u"Vertragstest – Prüfprojekt"_s, u"Für den Vertragstest"_s, u"2023"_s,
                                        u"private"_s);
    QVERIFY2(FProject.Id > 0, qPrintable(Projects().GetLastError()));
    FScope = Targets().CreateDefaultScope(FProject.Id, FProject.Name);
    QVERIFY2(FScope.Id > 0, qPrintable(Targets().GetLastError()));
}

void TRepositoryContractTest::cleanup()
{
    if (FProject.Id > 0)
        QVERIFY2(Projects().DeleteProject(FProject.Id), qPrintable(Projects().GetLastError()));
    FProject = {};
    FScope = {};
}

void TRepositoryContractTest::FindIsms1()
{
    for (const TBaustein &baustein : Catalog().LoadBausteine(stITGrundschutz, u"2023"_s))
        if (baustein.ExternalId == u"ISMS.1")
            FBaustein = baustein;
    QVERIFY2(FBaustein.Id > 0, qPrintable(Catalog().GetLastError()));
    const QVector<TRequirement> requirements = Catalog().LoadRequirements(FBaustein.Id);
    QVERIFY2(!requirements.isEmpty(), qPrintable(Catalog().GetLastError()));
    FRequirement = requirements.first();
}

// --- catalog -----------------------------------------------------------------------------

void TRepositoryContractTest::catalogFromKompendium()
{
    QVERIFY(Catalog().HasGrundschutzCatalog(u"2023"_s));
    QVERIFY(!Catalog().HasGrundschutzCatalog(u"2022"_s));

    const QVector<TBaustein> bausteine = Catalog().LoadBausteine(stITGrundschutz, u"2023"_s);
    QCOMPARE(bausteine.size(), 111);
    QHash<QString, QString> titles;
    for (const TBaustein &baustein : bausteine)
        titles.insert(baustein.ExternalId, baustein.Title);
    QCOMPARE(titles.value(u"ISMS.1"_s), u"Sicherheitsmanagement"_s);
    QCOMPARE(titles.value(u"OPS.1.1.2"_s), u"Ordnungsgemäße IT-Administration"_s);

    const QVector<TRequirement> requirements = Catalog().LoadRequirements(FBaustein.Id);
    for (const TRequirement &requirement : requirements) {
        QCOMPARE(requirement.BausteinDbId, FBaustein.Id);
        QCOMPARE(requirement.BausteinExternalId, u"ISMS.1"_s);
        QVERIFY2(requirement.ExternalId.startsWith(u"ISMS.1.A"), qPrintable(requirement.ExternalId));
        QVERIFY(!requirement.Text.isEmpty());
    }

    const QVector<TRequirement> all = Catalog().LoadAllRequirements(stITGrundschutz, u"2023"_s);
    QVERIFY2(all.size() > 2000, qPrintable(Catalog().GetLastError()));
    QVector<TRequirement> ofIsms1;
    std::copy_if(
        all.cbegin(), all.cend(), std::back_inserter(ofIsms1),
        [this](const TRequirement &ARequirement) { return ARequirement.BausteinDbId == FBaustein.Id; });
    QCOMPARE(ofIsms1.size(), requirements.size());
    QCOMPARE(ofIsms1.first().Text, FRequirement.Text);
    QCOMPARE(ofIsms1.first().Level, FRequirement.Level);
}

// The whole version at once holds the requirements of every Baustein, each once and with
// every field; the order is each back end's own.
void TRepositoryContractTest::allRequirementsAreThoseOfEveryBaustein()
{
    QList<QStringList> perBaustein;
    for (const TBaustein &baustein : Catalog().LoadBausteine(stITGrundschutz, u"2023"_s))
        for (const TRequirement &requirement : Catalog().LoadRequirements(baustein.Id))
            perBaustein.append(Fields(requirement));
    QList<QStringList> all;
    for (const TRequirement &requirement : Catalog().LoadAllRequirements(stITGrundschutz, u"2023"_s))
        all.append(Fields(requirement));
    QVERIFY2(all.size() > 2000, qPrintable(Catalog().GetLastError()));
    std::sort(perBaustein.begin(), perBaustein.end());
    std::sort(all.begin(), all.end());
    QCOMPARE(all.size(), perBaustein.size());
    QCOMPARE(all, perBaustein);
}

// --- projects ----------------------------------------------------------------------------

void TRepositoryContractTest::projectRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("umlauts-quotes-line-break")
        << u"Prüfung „Größe“ – Süd"_s << u"Erste Zeile mit ß\nZweite Zeile: «Ärger» & <Tags>"_s;
    QTest::newRow("empty-description") << u"Nur Name"_s << QString();
}

void TRepositoryContractTest::projectRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, description);

    TProject created = Projects().CreateProject(name, description, u"2023"_s, u"private"_s);
    QVERIFY2(created.Id > 0, qPrintable(Projects().GetLastError()));
    QCOMPARE(created.Name, name);
    QCOMPARE(created.Description, description);
    QCOMPARE(created.CatalogVersion, u"2023"_s);
    QVERIFY(IsValidDate(created.CreatedAt));
    QCOMPARE(Fields(FindById(Projects().LoadProjects(), created.Id)), Fields(created));

    created.Name += u" (geändert)"_s;
    created.Description = description.isEmpty() ? u"Jetzt mit Beschreibung – ä"_s : QString();
    QVERIFY2(Projects().UpdateProject(created), qPrintable(Projects().GetLastError()));
    const TProject updated = FindById(Projects().LoadProjects(), created.Id);
    QCOMPARE(updated.Name, created.Name);
    QCOMPARE(updated.Description, created.Description);

    QVERIFY2(Projects().DeleteProject(created.Id), qPrintable(Projects().GetLastError()));
    QCOMPARE(FindById(Projects().LoadProjects(), created.Id).Id, 0);
}

// --- target objects ------------------------------------------------------------------------

// Whether a second call finds the first information domain differs between the back ends.
void TRepositoryContractTest::defaultScope()
{
    QCOMPARE(FScope.ObjType, totScope);
    QCOMPARE(FScope.Name, FProject.Name);
    QCOMPARE(FScope.ProjectId, FProject.Id);
    QCOMPARE(FScope.ParentId, 0);
    // The same action gives the same information domain in both modes: normal protection
    // need from three normal levels, so ISMS.1 lists its Standard requirements everywhere.
    QCOMPARE(FScope.ProtectionNeed, pnNormal);
    QCOMPARE(FScope.Confidentiality, clNormal);
    QCOMPARE(FScope.Integrity, clNormal);
    QCOMPARE(FScope.Availability, clNormal);
    QCOMPARE(FScope.Description, u"Informationsverbund"_s);
    const QVector<TTargetObject> targets = Targets().LoadTargetObjects(FProject.Id);
    QCOMPARE(targets.size(), 1);
    QCOMPARE(Fields(targets.first()), Fields(FScope));
}

// The protection need agrees with the levels in every row; both back ends derive it from them.
void TRepositoryContractTest::targetObjectRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("need");
    QTest::addColumn<int>("confidentiality");
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("availability");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("it-system-elevated-umlauts")
        << int(totITSystem) << int(pnElevated) << int(clHigh) << int(clVeryHigh) << int(clNormal)
        << u"Höherer Bedarf wegen „Personaldaten“ – siehe §4"_s << u"Server Süd"_s << u"Raum 1.04\nKeller"_s;
    QTest::newRow("process-empty-texts") << int(totProcess) << int(pnNormal) << int(clNormal) << int(clNormal)
                                         << int(clNormal) << QString() << u"Ä"_s << QString();
    QTest::newRow("network-basis-only")
        << int(totNetwork) << int(pnBasisOnly) << int(clNormal) << int(clNormal) << int(clNormal) << u"ß"_s
        << u"LAN – Verwaltung"_s << u" Leerzeichen "_s;
}

void TRepositoryContractTest::targetObjectRoundTrip()
{
    QFETCH(int, type);
    QFETCH(int, need);
    QFETCH(int, confidentiality);
    QFETCH(int, integrity);
    QFETCH(int, availability);
    QFETCH(QString, note);
    QFETCH(QString, name);
    QFETCH(QString, description);

    TTargetObject target = NewTarget(name, TTargetObjectType(type), FScope.Id);
    target.ProtectionNeed = TProtectionNeed(need);
    target.Confidentiality = TCiaLevel(confidentiality);
    target.Integrity = TCiaLevel(integrity);
    target.Availability = TCiaLevel(availability);
    target.ProtectionNeedNote = note;
    target.Description = description;
    const TTargetObject created = Targets().CreateTargetObject(target);
    QVERIFY2(created.Id > 0, qPrintable(Targets().GetLastError()));
    target.Id = created.Id;
    QCOMPARE(Fields(created), Fields(target));
    QCOMPARE(Fields(FindById(Targets().LoadTargetObjects(FProject.Id), created.Id)), Fields(target));

    target.Name += u" – geändert"_s;
    target.Description = description.isEmpty() ? u"neu: „ü“"_s : QString();
    target.ProtectionNeedNote = QString();
    target.ModelLocked = true;
    QVERIFY2(Targets().UpdateTargetObject(target), qPrintable(Targets().GetLastError()));
    QCOMPARE(Fields(FindById(Targets().LoadTargetObjects(FProject.Id), created.Id)), Fields(target));

    QVERIFY2(Targets().DeleteTargetObject(created.Id), qPrintable(Targets().GetLastError()));
    QCOMPARE(FindById(Targets().LoadTargetObjects(FProject.Id), created.Id).Id, 0);
}

void TRepositoryContractTest::deleteRemovesSubtree()
{
    const TTargetObject process =
        Targets().CreateTargetObject(NewTarget(u"Einkauf"_s, totProcess, FScope.Id));
    QVERIFY2(process.Id > 0, qPrintable(Targets().GetLastError()));
    const TTargetObject application =
        Targets().CreateTargetObject(NewTarget(u"CRM"_s, totApplication, process.Id));
    QVERIFY2(application.Id > 0, qPrintable(Targets().GetLastError()));

    QVERIFY2(Targets().DeleteTargetObject(process.Id), qPrintable(Targets().GetLastError()));
    const QVector<TTargetObject> left = Targets().LoadTargetObjects(FProject.Id);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().Id, FScope.Id);
}

// --- assignments and deviations --------------------------------------------------------------

void TRepositoryContractTest::applicabilityRoundTrip()
{
    const int project = FProject.Id;
    const int scope = FScope.Id;
    QCOMPARE(Targets().Applicability(project, scope, FBaustein.Id), apUndefined);
    QVERIFY(Targets().LoadApplicabilityMap(project, scope).isEmpty());

    for (const TApplicabilityStatus status : {apRequired, apPossible, apNotApplicable}) {
        QVERIFY2(Targets().SaveApplicability({project, scope, FBaustein.Id, status}),
                 qPrintable(Targets().GetLastError()));
        QCOMPARE(Targets().Applicability(project, scope, FBaustein.Id), status);
        QCOMPARE(Targets().LoadApplicabilityMap(project, scope),
                 (QHash<int, TApplicabilityStatus>{{FBaustein.Id, status}}));
    }

    QVERIFY2(Targets().SaveApplicability({project, scope, FBaustein.Id, apUndefined}),
             qPrintable(Targets().GetLastError()));
    QCOMPARE(Targets().Applicability(project, scope, FBaustein.Id), apUndefined);
    QVERIFY(Targets().LoadApplicabilityMap(project, scope).isEmpty());
}

void TRepositoryContractTest::deviationRoundTrip_data()
{
    QTest::addColumn<QString>("note");
    QTest::newRow("umlauts-quotes-line-break")
        << u"Abweichung – „begründet“\nZweite Zeile: Maßnahme später."_s;
    QTest::newRow("single-character") << u"ä"_s;
}

void TRepositoryContractTest::deviationRoundTrip()
{
    QFETCH(QString, note);
    QCOMPARE(Targets().LoadDeviation(FProject.Id, FScope.Id, FBaustein.Id), QString());
    QVERIFY2(Targets().SaveDeviation(FProject.Id, FScope.Id, FBaustein.Id, note),
             qPrintable(Targets().GetLastError()));
    QCOMPARE(Targets().LoadDeviation(FProject.Id, FScope.Id, FBaustein.Id), note);
    QCOMPARE(Targets().LoadProjectDeviations(FProject.Id, {}).value(),
             (TProjectDeviations{{FScope.Id, {{FBaustein.Id, note}}}}));

    // A blank note removes the deviation.
    QVERIFY2(Targets().SaveDeviation(FProject.Id, FScope.Id, FBaustein.Id, u" \t"_s),
             qPrintable(Targets().GetLastError()));
    QCOMPARE(Targets().LoadDeviation(FProject.Id, FScope.Id, FBaustein.Id), QString());
    QCOMPARE(Targets().LoadProjectDeviations(FProject.Id, {}).value(), TProjectDeviations());
}

// --- assessments and measures --------------------------------------------------------------

void TRepositoryContractTest::assessmentRoundTrip_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("responsible");
    QTest::addColumn<TDateTime>("dueDate");
    QTest::newRow("umlauts-and-leap-day") << int(asPartial) << u"Prüfung „offen“ – Größe\nZeile 2"_s
                                          << u"Jörg Müller"_s << EncodeDate(2024, 2, 29);
    QTest::newRow("empty-texts-no-date") << int(asFulfilled) << QString() << QString() << TDateTime(0);
    QTest::newRow("not-applicable") << int(asNotApplicable) << u"entfällt, weil ausgelagert"_s << u"ß"_s
                                    << EncodeDate(2031, 12, 31);
}

void TRepositoryContractTest::assessmentRoundTrip()
{
    QFETCH(int, status);
    QFETCH(QString, note);
    QFETCH(QString, responsible);
    QFETCH(TDateTime, dueDate);

    const TRequirementAssessment before = Projects().LoadAssessment(FProject.Id, FScope.Id, FRequirement.Id);
    QCOMPARE(Fields(before), Fields(Unassessed(FProject.Id, FScope.Id, FRequirement.Id)));

    TRequirementAssessment assessment = before;
    assessment.Status = TAssessmentStatus(status);
    assessment.Note = note;
    assessment.Responsible = responsible;
    assessment.DueDate = dueDate;
    const TAssessmentSaveResult saved = Projects().SaveAssessment(assessment);
    QVERIFY2(saved.Status == assOk, qPrintable(Projects().GetLastError()));
    QVERIFY(saved.Assessment.Id > 0);
    assessment.Id = saved.Assessment.Id;
    assessment.Version = saved.Assessment.Version;
    QCOMPARE(Fields(saved.Assessment), Fields(assessment));
    QCOMPARE(Fields(Projects().LoadAssessment(FProject.Id, FScope.Id, FRequirement.Id)), Fields(assessment));

    // The second save of the same keys updates the one assessment.
    assessment.Note += u" – ergänzt"_s;
    assessment.Status = asOpen;
    const TAssessmentSaveResult resaved = Projects().SaveAssessment(assessment);
    QVERIFY2(resaved.Status == assOk, qPrintable(Projects().GetLastError()));
    QCOMPARE(resaved.Assessment.Id, assessment.Id);
    assessment.Version = resaved.Assessment.Version;
    QCOMPARE(Fields(resaved.Assessment), Fields(assessment));

    const std::optional<QHash<int, TRequirementAssessment>> all =
        Projects().LoadAssessments(FProject.Id, FScope.Id, {FRequirement.Id});
    QVERIFY2(all, qPrintable(Projects().GetLastError()));
    QCOMPARE(all->keys(), QList<int>{FRequirement.Id});
    QCOMPARE(Fields(all->value(FRequirement.Id)), Fields(assessment));
}

void TRepositoryContractTest::measureRoundTrip_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("responsible");
    QTest::addColumn<TDateTime>("dueDate");
    QTest::addColumn<int>("status");
    QTest::newRow("umlauts-and-date") << u"Härtung „Süd“"_s << u"Schritt 1 – prüfen\nSchritt 2: Maßnahme"_s
                                      << u"Jörg"_s << EncodeDate(2025, 1, 31) << int(msInProgress);
    QTest::newRow("empty-texts-no-date") << u"M"_s << QString() << QString() << TDateTime(0) << int(msOpen);
}

void TRepositoryContractTest::measureRoundTrip()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, responsible);
    QFETCH(TDateTime, dueDate);
    QFETCH(int, status);

    TMeasure measure;
    measure.ProjectId = FProject.Id;
    measure.TargetObjectId = FScope.Id;
    measure.RequirementDbId = FRequirement.Id;
    measure.Title = title;
    measure.Description = description;
    measure.Responsible = responsible;
    measure.DueDate = dueDate;
    measure.Status = TMeasureStatus(status);
    const TMeasure created = Measures().CreateMeasure(measure);
    QVERIFY2(created.Id > 0, qPrintable(Measures().GetLastError()));
    measure.Id = created.Id;
    measure.Version = created.Version;
    QCOMPARE(Fields(created), Fields(measure));

    const QVector<TMeasure> listed = Measures().LoadMeasures(FProject.Id, FScope.Id, FRequirement.Id);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(Fields(listed.first()), Fields(measure));
    QCOMPARE(Fields(FindById(Measures().LoadProjectMeasures(FProject.Id), created.Id)), Fields(measure));
    QCOMPARE(Measures().MeasureCounts(FProject.Id, FScope.Id), (QHash<int, int>{{FRequirement.Id, 1}}));

    measure.Title += u" (überarbeitet)"_s;
    measure.Description = description.isEmpty() ? u"jetzt beschrieben"_s : QString();
    measure.DueDate = dueDate > 0 ? 0 : EncodeDate(2026, 6, 30);
    measure.Status = msDone;
    const TMeasureSaveResult updated = Measures().UpdateMeasure(measure);
    QVERIFY2(updated.Status == mssOk, qPrintable(Measures().GetLastError()));
    measure.Version = updated.Measure.Version;
    QCOMPARE(Fields(updated.Measure), Fields(measure));
    QCOMPARE(Fields(FindById(Measures().LoadMeasures(FProject.Id, FScope.Id, FRequirement.Id), created.Id)),
             Fields(measure));

    QVERIFY2(Measures().DeleteMeasure(created.Id), qPrintable(Measures().GetLastError()));
    QVERIFY(Measures().LoadMeasures(FProject.Id, FScope.Id, FRequirement.Id).isEmpty());
    QVERIFY(Measures().MeasureCounts(FProject.Id, FScope.Id).isEmpty());
}
