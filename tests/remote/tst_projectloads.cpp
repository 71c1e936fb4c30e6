// The project-wide loads (assignments, assessments, measure counts and deviation notes of
// every target object at once), the whole-project report and the reference documents on
// both back ends: the same model goes through the repository interfaces into a local
// database and onto a real ismsd, and both must answer alike. Ids differ between the
// stores, so records are compared by target name and catalog identifier.

#include "CatalogRepository.h"
#include "DomainTexts.h"
#include "GrundschutzImporter.h"
#include "IsmsDatabase.h"
#include "IsmsdProcess.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "ReferenceDocumentExporter.h"
#include "ReferenceDocumentService.h"
#include "RemoteSession.h"
#include "ReportService.h"
#include "TargetObjectRepository.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString CatalogVersion = u"2023"_s;

// The four repository interfaces of one back end, held as base pointers so that BuildModel,
// TReportService and TReferenceDocumentService run the same code on either store. A TStore owns
// nothing: Local() takes the pointers from the test's unique_ptrs and Remote() from the session's
// members, so a TStore stays usable only until cleanupTestCase resets them.
struct TStore
{
    TCatalogRepositoryBase *Catalog = nullptr;
    TProjectRepositoryBase *Projects = nullptr;
    TTargetObjectRepositoryBase *Targets = nullptr;
    TMeasureRepositoryBase *Measures = nullptr;
};

// Names for the ids of one store.
struct TNames
{
    // Target id to target name. It holds only the five targets BuildModel creates, and value()
    // gives an empty name for any other id, so an unexpected target would show up in a view under
    // an empty prefix.
    QHash<int, QString> Targets;
    // Baustein id to external identifier, for every Baustein that the catalog loads for
    // CatalogVersion, whether or not it is assigned.
    QHash<int, QString> Bausteine;
    // Requirement id to external identifier. BuildModel inverts this map to find the ids it writes
    // against.
    QHash<int, QString> Requirements;
};

// A store's model with ids turned into names, so that two stores compare.
struct TModelView
{
    // Stays 0 when CreateProject refuses; initTestCase then fails on its check that both ids are
    // positive.
    int ProjectId = 0;
    TNames Names;
};

// Only builds the record; the caller stores it. AElevated raises protection need and
// confidentiality together, so a target is either normal on both or elevated on both.
TTargetObject NewTarget(int AProjectId, int AParentId, TTargetObjectType AType, const QString &AName,
                        bool AElevated = false)
{
    TTargetObject target;
    target.ProjectId = AProjectId;
    target.ParentId = AParentId;
    target.ObjType = AType;
    target.Name = AName;
    target.ProtectionNeed = AElevated ? pnElevated : pnNormal;
    target.Confidentiality = AElevated ? clHigh : clNormal;
    return target;
}

// The same model in any store: nested targets, one without assignments, assignments of
// every status (ORP.1 passes from the process to its application), assessments of every
// status (one overdue, one on a Baustein no longer assigned), measures on two targets,
// deviation notes on an own and an inherited assignment. Fails the running test at the
// first refused write.
TModelView BuildModel(const TStore &AStore)
{
    TModelView view;
    const TProject project =
        AStore.Projects->CreateProject(u"Gleichstand"_s, {}, CatalogVersion, u"private"_s);
    // With no project there is nothing to hang targets on. The view goes back with ProjectId 0 and
    // empty names.
    if (project.Id <= 0)
        return view;
    view.ProjectId = project.Id;
    QHash<QString, int> bausteinIds;
    // The catalog is read from each store, because each store numbers the Bausteine itself.
    // bausteinIds maps external id to id for the writes below, and Names maps the other way for
    // reading the loads back.
    for (const TBaustein &baustein : AStore.Catalog->LoadBausteine(stITGrundschutz, CatalogVersion)) {
        bausteinIds.insert(baustein.ExternalId, baustein.Id);
        view.Names.Bausteine.insert(baustein.Id, baustein.ExternalId);
    }
    for (const TRequirement &requirement :
         AStore.Catalog->LoadAllRequirements(stITGrundschutz, CatalogVersion))
        view.Names.Requirements.insert(requirement.Id, requirement.ExternalId);

    // The default scope is the root. The process and both IT systems hang under it, and the
    // application hangs under the process, which lets ORP.1 reach the application as an inherited
    // assignment.
    const TTargetObject scope = AStore.Targets->CreateDefaultScope(project.Id, project.Name);
    const TTargetObject process =
        AStore.Targets->CreateTargetObject(NewTarget(project.Id, scope.Id, totProcess, u"Einkauf"_s));
    const TTargetObject application = AStore.Targets->CreateTargetObject(
        NewTarget(project.Id, process.Id, totApplication, u"Warenwirtschaft"_s, true));
    const TTargetObject server =
        AStore.Targets->CreateTargetObject(NewTarget(project.Id, scope.Id, totITSystem, u"Server Süd"_s));
    const TTargetObject bare =
        AStore.Targets->CreateTargetObject(NewTarget(project.Id, scope.Id, totITSystem, u"Ohne Bausteine"_s));
    // Only these five are named. "Ohne Bausteine" gets no assignments, assessments or measures, so
    // it appears in the target list but in none of the project loads.
    for (const TTargetObject &target : {scope, process, application, server, bare})
        view.Names.Targets.insert(target.Id, target.Name);

    // bausteinIds.value yields 0 for an external id missing from the catalog, and the store then
    // decides whether to refuse. A refusal records the failure with the store's last error and the
    // file and line here, and BuildModel goes on with the next write.
    const auto assign = [&](const TTargetObject &ATarget, const QString &ABaustein,
                            TApplicabilityStatus AStatus) {
        if (!AStore.Targets->SaveApplicability(
                {project.Id, ATarget.Id, bausteinIds.value(ABaustein), AStatus}))
            QTest::qFail(qPrintable(AStore.Targets->GetLastError()), __FILE__, __LINE__);
    };
    // Required on three targets, not applicable on the process, possible on the application. The
    // later apUndefined for NET.1.1 overwrites the earlier apRequired on the same target and
    // Baustein.
    assign(scope, u"ISMS.1"_s, apRequired);
    assign(process, u"ORP.1"_s, apRequired);
    assign(process, u"CON.1"_s, apNotApplicable);
    assign(application, u"APP.1.1"_s, apPossible);
    assign(server, u"SYS.1.1"_s, apRequired);
    assign(server, u"NET.1.1"_s, apRequired);
    // Assessed first, then unassigned: its assessments stay stored but give no rows.
    assign(server, u"NET.1.1"_s, apUndefined);
    // Notes are keyed by target and Baustein, the same keys as the assignments, which is why
    // DeviationView reads them with the Baustein names.
    const auto justify = [&](const TTargetObject &ATarget, const QString &ABaustein, const QString &ANote) {
        if (!AStore.Targets->SaveDeviation(project.Id, ATarget.Id, bausteinIds.value(ABaustein), ANote))
            QTest::qFail(qPrintable(AStore.Targets->GetLastError()), __FILE__, __LINE__);
    };
    // A note on the process's own CON.1, whose status is apNotApplicable.
    justify(process, u"CON.1"_s, u"Zentral geregelt; siehe Leitlinie"_s);
    // A note on the application for ORP.1, which it holds only through the process.
    // referenceDocumentsAgree looks for this row in the Modellierung CSV.
    justify(application, u"ORP.1"_s, u"Gilt über „Einkauf“"_s);

    // Inverts the requirement names to look up ids by external identifier. If two ids shared one
    // external identifier, the later insert would win.
    const QHash<QString, int> requirementIds = [&] {
        QHash<QString, int> ids;
        for (auto entry = view.Names.Requirements.cbegin(); entry != view.Names.Requirements.cend(); ++entry)
            ids.insert(entry.value(), entry.key());
        return ids;
    }();
    // Note repeats the requirement identifier, so each record's value in AssessmentView differs. A
    // load that paired a record with the wrong requirement would then change the compared text.
    // ADue stays 0 unless a date is given.
    const auto assess = [&](const TTargetObject &ATarget, const QString &ARequirement,
                            TAssessmentStatus AStatus, TDateTime ADue = 0) {
        TRequirementAssessment assessment;
        assessment.ProjectId = project.Id;
        assessment.TargetObjectId = ATarget.Id;
        assessment.RequirementDbId = requirementIds.value(ARequirement);
        assessment.Status = AStatus;
        assessment.Responsible = u"ISB"_s;
        assessment.Note = ARequirement;
        assessment.DueDate = ADue;
        if (AStore.Projects->SaveAssessment(assessment).Status != assOk)
            QTest::qFail(qPrintable(AStore.Projects->GetLastError()), __FILE__, __LINE__);
    };
    // The dates are chosen so that the 2020 date on ISMS.1.A2 lies in the past and 2999 in the
    // future. Both are asPartial, so in the report only the first can carry the overdue mark that
    // reportRowsAgree requires.
    assess(scope, u"ISMS.1.A1"_s, asFulfilled);
    assess(scope, u"ISMS.1.A2"_s, asPartial, EncodeDate(2020, 1, 15));
    assess(process, u"ORP.1.A1"_s, asNotApplicable);
    assess(application, u"APP.1.1.A1"_s, asPartial, EncodeDate(2999, 6, 1));
    assess(server, u"SYS.1.1.A1"_s, asOpen);
    // By now NET.1.1 on the server has been set to apUndefined. projectLoadsAgree checks that this
    // record still appears in the local project assessments.
    assess(server, u"NET.1.1.A1"_s, asFulfilled);

    // A measure is bound to target and requirement. CreateMeasure returning an id of 0 or less
    // counts as refused.
    const auto measure = [&](const TTargetObject &ATarget, const QString &ARequirement,
                             const QString &ATitle) {
        TMeasure record;
        record.ProjectId = project.Id;
        record.TargetObjectId = ATarget.Id;
        record.RequirementDbId = requirementIds.value(ARequirement);
        record.Title = ATitle;
        if (AStore.Measures->CreateMeasure(record).Id <= 0)
            QTest::qFail(qPrintable(AStore.Measures->GetLastError()), __FILE__, __LINE__);
    };
    // Two measures on the same requirement give "<scope name>/ISMS.1.A2" a count of 2 in
    // CountView, against 1 for "Server Süd/SYS.1.1.A1".
    measure(scope, u"ISMS.1.A2"_s, u"Leitlinie"_s);
    measure(scope, u"ISMS.1.A2"_s, u"Freigabe"_s);
    measure(server, u"SYS.1.1.A1"_s, u"Härtung"_s);
    return view;
}

// "target/Baustein" -> status text.
QMap<QString, QString> ApplicabilityView(const TProjectApplicability &AApplicability, const TNames &ANames)
{
    // Turns ids into names, so keys match across stores. The QMap sorts the keys, so the
    // comparison does not depend on the order of the store's hashes. For example, the server's
    // SYS.1.1 entry becomes "Server Süd/SYS.1.1" mapped to the text of apRequired.
    QMap<QString, QString> view;
    for (auto target = AApplicability.cbegin(); target != AApplicability.cend(); ++target)
        for (auto entry = target->cbegin(); entry != target->cend(); ++entry)
            view.insert(ANames.Targets.value(target.key()) + u'/' + ANames.Bausteine.value(entry.key()),
                        ApplicabilityStatusToText(entry.value()));
    return view;
}

// "target/requirement" -> status, responsible, note and due date.
QMap<QString, QString> AssessmentView(const TProjectAssessments &AAssessments, const TNames &ANames)
{
    // The key takes the target from the record's own TargetObjectId, not from the outer hash key.
    // The first arg fills %1 to %3 with the three strings, and the second fills the remaining %4
    // with the due date. For example, the process's record becomes "Einkauf/ORP.1.A1" with value
    // "<status text>|ISB|ORP.1.A1|0".
    QMap<QString, QString> view;
    for (auto target = AAssessments.cbegin(); target != AAssessments.cend(); ++target)
        for (const TRequirementAssessment &assessment : *target)
            view.insert(
                ANames.Targets.value(assessment.TargetObjectId) + u'/' +
                    ANames.Requirements.value(assessment.RequirementDbId),
                u"%1|%2|%3|%4"_s
                    .arg(AssessmentStatusToText(assessment.Status), assessment.Responsible, assessment.Note)
                    .arg(assessment.DueDate));
    return view;
}

// Maps "target/Baustein" to the stored note text. From BuildModel's model it holds the two keys
// "Einkauf/CON.1" and "Warenwirtschaft/ORP.1".
QMap<QString, QString> DeviationView(const TProjectDeviations &ADeviations, const TNames &ANames)
{
    QMap<QString, QString> view;
    for (auto target = ADeviations.cbegin(); target != ADeviations.cend(); ++target)
        for (auto entry = target->cbegin(); entry != target->cend(); ++entry)
            view.insert(ANames.Targets.value(target.key()) + u'/' + ANames.Bausteine.value(entry.key()),
                        entry.value());
    return view;
}

// Maps "target/requirement" to the number of measures. As with the other views, two ids that map
// to the same names would collapse into one key.
QMap<QString, int> CountView(const TProjectMeasureCounts &ACounts, const TNames &ANames)
{
    QMap<QString, int> view;
    for (auto target = ACounts.cbegin(); target != ACounts.cend(); ++target)
        for (auto entry = target->cbegin(); entry != target->cend(); ++entry)
            view.insert(ANames.Targets.value(target.key()) + u'/' + ANames.Requirements.value(entry.key()),
                        entry.value());
    return view;
}

// Every column of the rows except the store's ids, in the report's order.
QStringList RowView(const QVector<TReportRow> &ARows)
{
    // Keeps the rows in list order, so comparing two results also checks that the report orders
    // its rows alike. Overdue rows carry "überfällig", the word reportRowsAgree searches for.
    QStringList view;
    for (const TReportRow &row : ARows)
        view << QStringList{row.TargetObjectName,
                            row.BausteinExternalId,
                            row.BausteinTitle,
                            row.RequirementExternalId,
                            row.RequirementTitle,
                            row.Level,
                            ApplicabilityStatusToText(row.Applicability),
                            AssessmentStatusToText(row.Status),
                            row.Responsible,
                            QString::number(row.DueDate),
                            QString::number(row.MeasureCount),
                            row.Overdue ? u"überfällig"_s : u"-"_s}
                    .join(u'|');
    return view;
}

} // namespace

// initTestCase builds the same model once in a local database and once on a started ismsd. Each
// test then reads both stores and compares their answers through the name-keyed views.
class TProjectLoadsTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void projectLoadsAgree();
    void projectLoadsJoinTargetLoads_data();
    void projectLoadsJoinTargetLoads();
    void reportRowsAgree_data();
    void reportRowsAgree();
    void referenceDocumentsAgree_data();
    void referenceDocumentsAgree();

  private:
    // Pointers into the unique_ptrs below, so they are valid only between initTestCase and
    // cleanupTestCase.
    TStore Local() const
    {
        return {FLocalCatalog.get(), FLocalProjects.get(), FLocalTargets.get(), FLocalMeasures.get()};
    }
    TStore Remote() const
    {
        // Addresses of the session's own repository members, so they live as long as FRemote.
        return {&FRemote->Catalog, &FRemote->Projects, &FRemote->Targets, &FRemote->Measures};
    }
    TStore Store(bool ARemote) const { return ARemote ? Remote() : Local(); }
    // Returns the model built in the store that Store(ARemote) selects, so ids and names stay
    // paired with the same back end.
    const TModelView &View(bool ARemote) const { return ARemote ? FRemoteModel : FLocalModel; }

    // Holds both the server's folder and the local database file. It is declared first and so
    // destroyed last, after everything that uses files inside it.
    QTemporaryDir FDir;
    TIsmsdProcess FServer;
    std::unique_ptr<TRemoteSession> FRemote;
    std::unique_ptr<TIsmsDatabase> FDatabase;
    std::unique_ptr<TCatalogRepository> FLocalCatalog;
    std::unique_ptr<TProjectRepository> FLocalProjects;
    std::unique_ptr<TTargetObjectRepository> FLocalTargets;
    std::unique_ptr<TMeasureRepository> FLocalMeasures;
    // Filled by initTestCase and only read by the tests, so their order does not matter.
    TModelView FLocalModel;
    TModelView FRemoteModel;
};

// Order matters here. The server starts in its own subfolder with the Kompendium XML, and the
// session must log in before any remote repository call. The local database then gets the catalog
// imported from the same file, so both stores hold the same catalog before BuildModel runs against
// either.
void TProjectLoadsTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    // ISMS_FIXTURES_DIR is a string macro, presumably set by the build, that points at the test
    // fixtures.
    const QString kompendium = QStringLiteral(ISMS_FIXTURES_DIR) + u"/XML_Kompendium_2023.xml"_s;
    QString error;
    QVERIFY(QDir().mkpath(FDir.filePath(u"server"_s)));
    QVERIFY2(FServer.StartInFolder(FDir.filePath(u"server"_s), {u"--catalog-xml"_s, kompendium}, error),
             qPrintable(error));
    // The session connects to whatever URL the started server reports. Login uses the process's
    // default admin account.
    FRemote = std::make_unique<TRemoteSession>(FServer.Url());
    QVERIFY2(FRemote->Client.Login(TIsmsdProcess::DefaultAdminEmail(), TIsmsdProcess::DefaultAdminPassword(),
                                   error),
             qPrintable(error));

    FDatabase = std::make_unique<TIsmsDatabase>(FDir.filePath(u"isms.db"_s));
    QVERIFY2(FDatabase->Open(), qPrintable(FDatabase->LastError()));
    // All four local repositories share the one connection of FDatabase, which is why
    // cleanupTestCase resets them before it.
    FLocalCatalog = std::make_unique<TCatalogRepository>(FDatabase->Connection());
    FLocalProjects = std::make_unique<TProjectRepository>(FDatabase->Connection());
    FLocalTargets = std::make_unique<TTargetObjectRepository>(FDatabase->Connection());
    FLocalMeasures = std::make_unique<TMeasureRepository>(FDatabase->Connection());
    // The file path is passed along with the imported catalog, which is not otherwise checked
    // here.
    QVERIFY(FLocalCatalog->ReplaceGrundschutzCatalog(TGrundschutzImporter::ImportFromFile(kompendium),
                                                     kompendium));

    // Both models are built before any test runs. A failed write marks initTestCase failed, and
    // QtTest then skips the tests.
    FLocalModel = BuildModel(Local());
    FRemoteModel = BuildModel(Remote());
    QVERIFY(FLocalModel.ProjectId > 0 && FRemoteModel.ProjectId > 0);
}

// The repositories go before the database whose connection they use.
void TProjectLoadsTest::cleanupTestCase()
{
    FLocalMeasures.reset();
    FLocalTargets.reset();
    FLocalProjects.reset();
    FLocalCatalog.reset();
    FDatabase.reset();
    // The session is released before the server it talks to is stopped.
    FRemote.reset();
    FServer.Stop();
}

// For each of the four project loads, the remote result is checked first with the remote store's
// last error as the message, then the local one, and the two name views are compared.
void TProjectLoadsTest::projectLoadsAgree()
{
    const TStore local = Local();
    const TStore remote = Remote();
    const std::optional<TProjectApplicability> localApplicability =
        local.Targets->LoadProjectApplicability(FLocalModel.ProjectId);
    const std::optional<TProjectApplicability> remoteApplicability =
        remote.Targets->LoadProjectApplicability(FRemoteModel.ProjectId);
    QVERIFY2(remoteApplicability, qPrintable(remote.Targets->GetLastError()));
    QVERIFY(localApplicability);
    QCOMPARE(ApplicabilityView(*remoteApplicability, FRemoteModel.Names),
             ApplicabilityView(*localApplicability, FLocalModel.Names));

    const std::optional<TProjectAssessments> localAssessments =
        local.Projects->LoadProjectAssessments(FLocalModel.ProjectId, {});
    const std::optional<TProjectAssessments> remoteAssessments =
        remote.Projects->LoadProjectAssessments(FRemoteModel.ProjectId, {});
    QVERIFY2(remoteAssessments, qPrintable(remote.Projects->GetLastError()));
    QVERIFY(localAssessments);
    QCOMPARE(AssessmentView(*remoteAssessments, FRemoteModel.Names),
             AssessmentView(*localAssessments, FLocalModel.Names));

    const std::optional<TProjectMeasureCounts> localCounts =
        local.Measures->ProjectMeasureCounts(FLocalModel.ProjectId);
    const std::optional<TProjectMeasureCounts> remoteCounts =
        remote.Measures->ProjectMeasureCounts(FRemoteModel.ProjectId);
    QVERIFY2(remoteCounts, qPrintable(remote.Measures->GetLastError()));
    QVERIFY(localCounts);
    QCOMPARE(CountView(*remoteCounts, FRemoteModel.Names), CountView(*localCounts, FLocalModel.Names));
    const std::optional<TProjectDeviations> localDeviations =
        local.Targets->LoadProjectDeviations(FLocalModel.ProjectId, {});
    const std::optional<TProjectDeviations> remoteDeviations =
        remote.Targets->LoadProjectDeviations(FRemoteModel.ProjectId, {});
    QVERIFY2(remoteDeviations, qPrintable(remote.Targets->GetLastError()));
    QVERIFY(localDeviations);
    QCOMPARE(DeviationView(*remoteDeviations, FRemoteModel.Names),
             DeviationView(*localDeviations, FLocalModel.Names));
    // Two notes are expected, one per justify call in BuildModel. This keeps the comparison above
    // from passing on two empty maps.
    QCOMPARE(DeviationView(*localDeviations, FLocalModel.Names).size(), 2);
    // The model's unassigned Baustein keeps its assessment; a vacuous match would miss it.
    QVERIFY(AssessmentView(*localAssessments, FLocalModel.Names).contains(u"Server Süd/NET.1.1.A1"_s));
}

// Runs the same check once against each store.
void TProjectLoadsTest::projectLoadsJoinTargetLoads_data()
{
    QTest::addColumn<bool>("remote");
    QTest::newRow("local") << false;
    QTest::newRow("server") << true;
}

// Each project load holds exactly the per-target loads of every target object.
void TProjectLoadsTest::projectLoadsJoinTargetLoads()
{
    // Rebuilds each project load by hand from the per-target loads over LoadTargetObjects. Empty
    // per-target results are left out; since the views flatten to keys, an empty inner hash would
    // add nothing anyway.
    QFETCH(bool, remote);
    const TStore store = Store(remote);
    const int projectId = View(remote).ProjectId;
    TProjectApplicability applicability;
    TProjectAssessments assessments;
    TProjectMeasureCounts counts;
    for (const TTargetObject &target : store.Targets->LoadTargetObjects(projectId)) {
        const QHash<int, TApplicabilityStatus> map =
            store.Targets->LoadApplicabilityMap(projectId, target.Id);
        if (!map.isEmpty())
            applicability.insert(target.Id, map);
        const std::optional<QHash<int, TRequirementAssessment>> ofTarget =
            store.Projects->LoadAssessments(projectId, target.Id, {});
        // Checked before dereferencing, so a failed per-target load stops the test here.
        QVERIFY(ofTarget);
        if (!ofTarget->isEmpty())
            assessments.insert(target.Id, *ofTarget);
        const QHash<int, int> targetCounts = store.Measures->MeasureCounts(projectId, target.Id);
        if (!targetCounts.isEmpty())
            counts.insert(target.Id, targetCounts);
    }
    const TNames &names = View(remote).Names;
    // value() throws std::bad_optional_access if a project load returns nothing. projectLoadsAgree
    // covers those failures with messages.
    QCOMPARE(ApplicabilityView(store.Targets->LoadProjectApplicability(projectId).value(), names),
             ApplicabilityView(applicability, names));
    QCOMPARE(AssessmentView(store.Projects->LoadProjectAssessments(projectId, {}).value(), names),
             AssessmentView(assessments, names));
    QCOMPARE(CountView(store.Measures->ProjectMeasureCounts(projectId).value(), names),
             CountView(counts, names));
}

void TProjectLoadsTest::reportRowsAgree_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("whole-project") << QString();
    QTest::newRow("one-target") << u"Server Süd"_s;
    QTest::newRow("target-without-assignments") << u"Ohne Bausteine"_s;
}

// The same report from both stores, column by column; the whole project's one goes
// through the project loads, a single target's through the per-target loads, and both
// must agree with the local rows.
void TProjectLoadsTest::reportRowsAgree()
{
    // An empty name means the whole project, which the report is asked for with target id 0.
    QFETCH(QString, target);
    QHash<bool, QStringList> rowsByMode;
    for (const bool remote : {false, true}) {
        const TStore store = Store(remote);
        const TModelView &view = View(remote);
        // QHash::key searches the values and returns 0 when the name is missing, which the next
        // check catches. The model's target names are distinct, so the first match is the right
        // one.
        const int targetId = target.isEmpty() ? 0 : view.Names.Targets.key(target);
        QVERIFY(target.isEmpty() || targetId > 0);
        TReportService service(store.Catalog, store.Projects, store.Targets, store.Measures);
        QVector<TReportRow> rows;
        QString error;
        QVERIFY2(service.BuildSollIstReport(view.ProjectId, targetId, CatalogVersion, rows, error),
                 qPrintable(error));
        // A successful build must also leave the error text empty.
        QVERIFY(error.isEmpty());
        rowsByMode.insert(remote, RowView(rows));
    }
    // The local rows are the reference: remote rows must match them in order and in every column.
    QCOMPARE(rowsByMode.value(true), rowsByMode.value(false));
    // The whole project's rows are its targets' rows: every target's report is a part of it.
    if (target.isEmpty()) {
        // Every named target's report, built from the local store, is joined, and both lists are
        // sorted because the whole report may order rows differently. Equality then means no row
        // is lost or added; "Ohne Bausteine" contributes no rows to either side.
        QStringList joined;
        const TModelView &view = View(false);
        for (const QString &name : view.Names.Targets) {
            TReportService service(Local().Catalog, Local().Projects, Local().Targets, Local().Measures);
            QVector<TReportRow> rows;
            QString error;
            QVERIFY(service.BuildSollIstReport(view.ProjectId, view.Names.Targets.key(name), CatalogVersion,
                                               rows, error));
            joined += RowView(rows);
        }
        joined.sort();
        QStringList whole = rowsByMode.value(false);
        whole.sort();
        QCOMPARE(whole, joined);
        // The ISMS.1.A2 assessment, due in 2020, must come out as overdue.
        QVERIFY(!whole.filter(u"überfällig"_s).isEmpty());
    }
}

void TProjectLoadsTest::referenceDocumentsAgree_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("whole-project") << QString();
    QTest::newRow("subtree") << u"Einkauf"_s;
}

// Byte for byte the same files from both stores, once they carry the same time of creation.
void TProjectLoadsTest::referenceDocumentsAgree()
{
    // An empty name builds the documents for the whole project; "Einkauf" limits them to the
    // process and the application below it.
    QFETCH(QString, target);
    QHash<bool, TReferenceDocumentSet> setByMode;
    for (const bool remote : {false, true}) {
        const TStore store = Store(remote);
        const TModelView &view = View(remote);
        TReferenceDocumentService service(store.Catalog, store.Projects, store.Targets, store.Measures);
        TReferenceDocumentSet set;
        QString error;
        QVERIFY2(
            service.Build(view.ProjectId, target.isEmpty() ? 0 : view.Names.Targets.key(target), set, error),
            qPrintable(error));
        setByMode.insert(remote, set);
    }
    TReferenceDocumentSet &local = setByMode[false];
    TReferenceDocumentSet &remote = setByMode[true];
    // The creation time is the only field expected to differ, so the remote set takes the local
    // one before exporting.
    remote.CreatedAt = local.CreatedAt;
    // The documents are paired by position, so both stores must produce them in the same order as
    // well as the same number.
    QCOMPARE(remote.Documents.size(), local.Documents.size());
    for (int index = 0; index < local.Documents.size(); ++index) {
        QCOMPARE(TReferenceDocumentExporter::CsvDocument(remote, remote.Documents.at(index)),
                 TReferenceDocumentExporter::CsvDocument(local, local.Documents.at(index)));
        QCOMPARE(TReferenceDocumentExporter::HtmlDocument(remote, remote.Documents.at(index)),
                 TReferenceDocumentExporter::HtmlDocument(local, local.Documents.at(index)));
    }
    // The Modellierung carries the inherited assignment with its justification.
    QVERIFY(TReferenceDocumentExporter::CsvDocument(local, local.Documents.at(2))
                .contains(u"Warenwirtschaft;ORP.1;"_s));
}

// Runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TProjectLoadsTest)
#include "tst_projectloads.moc"
