// report_model XML DB
//
// Builds a large model in a new database file DB (kept afterwards) with the Kompendium
// XML: one project whose information domain holds 300 target objects of all five layers,
// nested, with mixed protection needs, 8 assigned Bausteine each, assessments on two
// thirds of the report rows and 2,000 measures. Then it times the whole-project Soll-Ist
// report and the cockpit's BuildItems, and prints how much of each went into repository
// loads. The baseline, measured in the same run on the same connection, is one SQL query
// that joins the same rows (target objects x assignments x requirements of the right
// levels, with their assessments and measure counts), read into report rows. The last
// line is the ratio of the report time to that baseline.
//
// The machine may be busy with other work, so every measurement runs several times,
// alternately, and the fastest run of each counts.

#include "BenchModel.h"
#include "BenchReport.h"
#include "CatalogRepository.h"
#include "CockpitService.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "ReportService.h"
#include "TargetObjectRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// One more run than this is made, since run 0 only warms the caches; with 5 the fastest of runs 1
// to 5 counts.
constexpr int Repeats = 5;
constexpr int TargetCount = TBenchModelBuilder::TargetCount;
constexpr int MeasureCount = TBenchModelBuilder::MeasureCount;
const QString CatalogVersion = TBenchModelBuilder::CatalogVersion;

// Converts nanoseconds to milliseconds as a double, for example 2,500,000 ns to 2.5 ms, so the
// printed figures keep their fractions.
double Milliseconds(qint64 ANanoseconds)
{
    return double(ANanoseconds) / 1e6;
}

// Sums the time spent in the repository loads that the services call.
class TLoadClock
{
  public:
    // Runs the load, adds its elapsed time to the running total and passes the load's result
    // through unchanged. The function must return a value, since that value is stored before it is
    // returned. Calls add up until Reset, so the total covers every timed load made since then.
    template <typename TFunction> auto Time(TFunction AFunction)
    {
        QElapsedTimer timer;
        timer.start();
        auto result = AFunction();
        FNanoseconds += timer.nsecsElapsed();
        return result;
    }
    void Reset() { FNanoseconds = 0; }
    double Ms() const { return Milliseconds(FNanoseconds); }

  private:
    // Shared by all four timed repositories through references, so one total collects the loads of
    // all of them.
    qint64 FNanoseconds = 0;
};

// The local repositories with a clock around every load that the report or the cockpit uses.
class TTimedCatalogRepository : public TCatalogRepository
{
  public:
    // Only the overridden loads are timed and all other calls reach the base class directly. Each
    // override only wraps the base call, so the rows a service receives are those of the untimed
    // repository.
    TTimedCatalogRepository(const QSqlDatabase &AConnection, TLoadClock &AClock)
        : TCatalogRepository(AConnection), FClock(AClock)
    {
    }
    QVector<TBaustein> LoadBausteine(TStandardType AStandard, const QString &ACatalogVersion) override
    {
        return FClock.Time([&] { return TCatalogRepository::LoadBausteine(AStandard, ACatalogVersion); });
    }
    QVector<TRequirement> LoadRequirements(int ABausteinDbId) override
    {
        return FClock.Time([&] { return TCatalogRepository::LoadRequirements(ABausteinDbId); });
    }
    QVector<TRequirement> LoadAllRequirements(TStandardType AStandard,
                                              const QString &ACatalogVersion) override
    {
        return FClock.Time(
            [&] { return TCatalogRepository::LoadAllRequirements(AStandard, ACatalogVersion); });
    }

  private:
    TLoadClock &FClock;
};

// Times both the per-target assessment load and the whole-project one, so the figure holds
// whichever of the two a service uses.
class TTimedProjectRepository : public TProjectRepository
{
  public:
    TTimedProjectRepository(const QSqlDatabase &AConnection, TLoadClock &AClock)
        : TProjectRepository(AConnection), FClock(AClock)
    {
    }
    std::optional<QHash<int, TRequirementAssessment>>
    LoadAssessments(int AProjectId, int ATargetObjectId, const QVector<int> &ARequirementIds) override
    {
        return FClock.Time([&] {
            return TProjectRepository::LoadAssessments(AProjectId, ATargetObjectId, ARequirementIds);
        });
    }
    std::optional<TProjectAssessments>
    LoadProjectAssessments(int AProjectId, const QHash<int, QVector<int>> &ARequirementIds) override
    {
        return FClock.Time(
            [&] { return TProjectRepository::LoadProjectAssessments(AProjectId, ARequirementIds); });
    }

  private:
    TLoadClock &FClock;
};

// Both per-target and whole-project applicability loads are wrapped, as are the project's target
// objects and reviews.
class TTimedTargetObjectRepository : public TTargetObjectRepository
{
  public:
    TTimedTargetObjectRepository(const QSqlDatabase &AConnection, TLoadClock &AClock)
        : TTargetObjectRepository(AConnection), FClock(AClock)
    {
    }
    QVector<TTargetObject> LoadTargetObjects(int AProjectId) override
    {
        return FClock.Time([&] { return TTargetObjectRepository::LoadTargetObjects(AProjectId); });
    }
    QHash<int, TApplicabilityStatus> LoadApplicabilityMap(int AProjectId, int ATargetObjectId) override
    {
        return FClock.Time(
            [&] { return TTargetObjectRepository::LoadApplicabilityMap(AProjectId, ATargetObjectId); });
    }
    std::optional<TProjectApplicability> LoadProjectApplicability(int AProjectId) override
    {
        return FClock.Time([&] { return TTargetObjectRepository::LoadProjectApplicability(AProjectId); });
    }
    QVector<TBausteinReview> LoadProjectReviews(int AProjectId) override
    {
        return FClock.Time([&] { return TTargetObjectRepository::LoadProjectReviews(AProjectId); });
    }

  private:
    TLoadClock &FClock;
};

// Wraps the measure list and both kinds of measure counts, per target object and for the whole
// project.
class TTimedMeasureRepository : public TMeasureRepository
{
  public:
    TTimedMeasureRepository(const QSqlDatabase &AConnection, TLoadClock &AClock)
        : TMeasureRepository(AConnection), FClock(AClock)
    {
    }
    QVector<TMeasure> LoadProjectMeasures(int AProjectId) override
    {
        return FClock.Time([&] { return TMeasureRepository::LoadProjectMeasures(AProjectId); });
    }
    QHash<int, int> MeasureCounts(int AProjectId, int ATargetObjectId) override
    {
        return FClock.Time([&] { return TMeasureRepository::MeasureCounts(AProjectId, ATargetObjectId); });
    }
    std::optional<TProjectMeasureCounts> ProjectMeasureCounts(int AProjectId) override
    {
        return FClock.Time([&] { return TMeasureRepository::ProjectMeasureCounts(AProjectId); });
    }

  private:
    TLoadClock &FClock;
};

// Clock is declared before the repositories, so it is constructed first and outlives them; the
// repositories keep a reference to it, so this order of fields must stay.
struct TRepositories
{
    explicit TRepositories(const QSqlDatabase &AConnection)
        : Catalog(AConnection, Clock), Project(AConnection, Clock), Target(AConnection, Clock),
          Measure(AConnection, Clock)
    {
    }
    TLoadClock Clock;
    TTimedCatalogRepository Catalog;
    TTimedProjectRepository Project;
    TTimedTargetObjectRepository Target;
    TTimedMeasureRepository Measure;

    // The pointers point into this object, so the returned set is valid only as long as this
    // object lives.
    TBenchRepositories Bases() { return {&Catalog, &Project, &Target, &Measure}; }
};

// The report's rows in one statement: the same joins, the same level and withdrawn filter,
// the same order, every value read into a report row as the repositories read them.
QString BaselineSql()
{
    // The level filter always keeps levels other than standard and elevated. It keeps standard
    // rows unless the target object's protection need is basis-only, and elevated rows only at the
    // elevated need; a basis-only object thus gets its remaining levels alone. The LEFT JOINs keep
    // rows without an assessment or measures; the grouped subquery counts measures once per target
    // object and requirement.
    return u"SELECT t.id AS target_id, t.name AS target_name, b.id AS baustein_id, "
           "r.baustein_external_id, b.title AS baustein_title, r.id AS requirement_id, "
           "r.external_id AS requirement_external_id, r.title AS requirement_title, r.level, "
           "a.status AS applicability, ra.status, ra.responsible, ra.due_date, mc.cnt AS measure_count "
           "FROM target_objects t "
           "JOIN baustein_applicability a ON a.project_id = t.project_id AND a.target_object_id = t.id "
           "AND a.status IN (:required, :possible) "
           "JOIN bausteine b ON b.id = a.baustein_id AND b.standard = :std AND b.catalog_version = :ver "
           "JOIN requirements r ON r.baustein_id = b.id AND r.withdrawn = 0 "
           "LEFT JOIN requirement_assessments ra ON ra.project_id = t.project_id "
           "AND ra.target_object_id = t.id AND ra.requirement_id = r.id "
           "LEFT JOIN (SELECT target_object_id, requirement_id, COUNT(*) AS cnt FROM measures "
           "WHERE project_id = :pid GROUP BY target_object_id, requirement_id) mc "
           "ON mc.target_object_id = t.id AND mc.requirement_id = r.id "
           "WHERE t.project_id = :pid AND (r.level NOT IN (:standard, :elevated) "
           "OR (r.level = :standard AND t.protection_need <> :basisOnly) "
           "OR (r.level = :elevated AND t.protection_need = :elevatedNeed)) "
           "ORDER BY t.name, r.baustein_external_id, r.external_id"_s;
}

// The column numbers follow the order of the SELECT list, so a change there must be made in both
// places. A NULL count or status from the LEFT JOINs reads as 0 or as empty text. The level goes
// through its enum and back, so its text matches what the report's rows carry.
TReportRow BaselineRow(const QSqlQuery &AQuery, TDateTime AToday)
{
    TReportRow row;
    row.TargetObjectId = AQuery.value(0).toInt();
    row.TargetObjectName = AQuery.value(1).toString();
    row.BausteinDbId = AQuery.value(2).toInt();
    row.BausteinExternalId = AQuery.value(3).toString();
    row.BausteinTitle = AQuery.value(4).toString();
    row.RequirementDbId = AQuery.value(5).toInt();
    row.RequirementExternalId = AQuery.value(6).toString();
    row.RequirementTitle = AQuery.value(7).toString();
    row.Level = RequirementLevelToText(TextToRequirementLevel(AQuery.value(8).toString()));
    row.Applicability = TextToApplicabilityStatus(AQuery.value(9).toString());
    row.Status = TextToAssessmentStatus(AQuery.value(10).toString());
    row.Responsible = AQuery.value(11).toString();
    const QString due = AQuery.value(12).toString();
    // Rows without an assessment have no due date, and they get 0 as the repositories give it.
    row.DueDate = due.isEmpty() ? 0 : IsoDateToDate(due);
    row.MeasureCount = AQuery.value(13).toInt();
    // A row is overdue only when its due date is past and it is neither fulfilled nor not
    // applicable; a fulfilled row past its date is not overdue.
    row.Overdue = TReportService::IsPastDue(row.DueDate, AToday) && row.Status != asFulfilled &&
                  row.Status != asNotApplicable;
    return row;
}

// A failed prepare or exec returns no rows, and main then stops on the differing row count.
QVector<TReportRow> RunBaseline(const QSqlDatabase &AConnection, int AProjectId)
{
    QSqlQuery query(AConnection);
    // Forward-only reading lets the driver drop each row once it has been read, since the rows are
    // read only once, in order.
    query.setForwardOnly(true);
    query.prepare(BaselineSql());
    query.bindValue(u":required"_s, ApplicabilityStatusToText(apRequired));
    query.bindValue(u":possible"_s, ApplicabilityStatusToText(apPossible));
    query.bindValue(u":std"_s, StandardTypeToText(stITGrundschutz));
    query.bindValue(u":ver"_s, CatalogVersion);
    query.bindValue(u":pid"_s, AProjectId);
    query.bindValue(u":standard"_s, RequirementLevelToText(rlStandard));
    query.bindValue(u":elevated"_s, RequirementLevelToText(rlErhoeht));
    query.bindValue(u":basisOnly"_s, ProtectionNeedToText(pnBasisOnly));
    query.bindValue(u":elevatedNeed"_s, ProtectionNeedToText(pnElevated));
    QVector<TReportRow> rows;
    if (!query.exec())
        return rows;
    // The day is taken once, so every row of one run is compared with the same day.
    const TDateTime currentDay = Today();
    while (query.next())
        rows.append(BaselineRow(query, currentDay));
    return rows;
}

struct TFigures
{
    // The maximum of double as a start makes the first measured run the smallest so far; the load
    // shares are stored only together with a new fastest total.
    double BaselineMs = std::numeric_limits<double>::max();
    double ReportMs = std::numeric_limits<double>::max();
    double ReportLoadMs = 0;
    double CockpitMs = std::numeric_limits<double>::max();
    double CockpitLoadMs = 0;
    qsizetype BaselineRows = 0;
    qsizetype ReportRows = 0;
    qsizetype CockpitItems = 0;
};

double TimeMs(const QElapsedTimer &ATimer)
{
    return Milliseconds(ATimer.nsecsElapsed());
}

// Run 0 only warms the caches; the fastest of the others counts, with its load share.
void MeasureServices(const QSqlDatabase &AConnection, TRepositories &ARepositories, int AProjectId,
                     TFigures &AFigures)
{
    for (int run = 0; run <= Repeats; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The baseline, report and cockpit run one after the other in each run, so a busy spell on
        // the machine slows all three rather than one alone.
        AFigures.BaselineRows = RunBaseline(AConnection, AProjectId).size();
        const double baselineMs = TimeMs(timer);

        // A new service in each run, over the same timed repositories and connection as the
        // baseline.
        TReportService report(&ARepositories.Catalog, &ARepositories.Project, &ARepositories.Target,
                              &ARepositories.Measure);
        // The clock is reset before each service, so it holds only that service's loads.
        ARepositories.Clock.Reset();
        timer.restart();
        QVector<TReportRow> reportRows;
        QString error;
        // qFatal ends the whole program, so a failed report never leaves partial figures.
        if (!report.BuildSollIstReport(AProjectId, 0, CatalogVersion, reportRows, error))
            qFatal("report failed: %s", qPrintable(error));
        AFigures.ReportRows = reportRows.size();
        const double reportMs = TimeMs(timer);
        const double reportLoadMs = ARepositories.Clock.Ms();

        TCockpitService cockpit(&ARepositories.Catalog, &ARepositories.Project, &ARepositories.Target,
                                &ARepositories.Measure);
        ARepositories.Clock.Reset();
        timer.restart();
        QVector<TCockpitItem> cockpitItems;
        if (!cockpit.BuildItems(AProjectId, CatalogVersion, cockpitItems, error))
            qFatal("cockpit failed: %s", qPrintable(error));
        AFigures.CockpitItems = cockpitItems.size();
        const double cockpitMs = TimeMs(timer);
        const double cockpitLoadMs = ARepositories.Clock.Ms();
        // Run 0 is skipped only for the timings; its row and item counts are overwritten by the
        // later runs anyway.
        if (run == 0)
            continue;

        AFigures.BaselineMs = std::min(AFigures.BaselineMs, baselineMs);
        // The load share is kept from the same run as the fastest total, so compute equals total
        // minus load within one run. For example, 40 ms with 25 ms of loads gives 15 ms of
        // compute.
        if (reportMs < AFigures.ReportMs) {
            AFigures.ReportMs = reportMs;
            AFigures.ReportLoadMs = reportLoadMs;
        }
        if (cockpitMs < AFigures.CockpitMs) {
            AFigures.CockpitMs = cockpitMs;
            AFigures.CockpitLoadMs = cockpitLoadMs;
        }
    }
}

void PrintFigures(const TBenchModel &AModel, double ABuildMs, const TFigures &AFigures)
{
    std::printf("target_objects=%d assignments=%d report_rows=%lld assessments=%d measures=%d\n", TargetCount,
                AModel.Assignments, qlonglong(AFigures.ReportRows), AModel.Assessments, MeasureCount);
    std::printf("model_build_ms=%.1f\n", ABuildMs);
    std::printf("report_ms=%.2f\n", AFigures.ReportMs);
    std::printf("report_load_ms=%.2f\n", AFigures.ReportLoadMs);
    std::printf("report_compute_ms=%.2f\n", AFigures.ReportMs - AFigures.ReportLoadMs);
    std::printf("cockpit_items=%lld\n", qlonglong(AFigures.CockpitItems));
    std::printf("cockpit_ms=%.2f\n", AFigures.CockpitMs);
    std::printf("cockpit_load_ms=%.2f\n", AFigures.CockpitLoadMs);
    std::printf("cockpit_compute_ms=%.2f\n", AFigures.CockpitMs - AFigures.CockpitLoadMs);
    std::printf("baseline_rows=%lld\n", qlonglong(AFigures.BaselineRows));
    std::printf("baseline_query_ms=%.2f\n", AFigures.BaselineMs);
    // Report time over baseline time, for example 12 ms over 4 ms gives 3.00.
    std::printf("ratio=%.2f\n", AFigures.ReportMs / AFigures.BaselineMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Exactly two arguments, as the program's name is the first entry.
    if (arguments.size() != 3)
        return Fail(u"Aufruf: report_model XML DB"_s);
    const QString xmlPath = arguments.at(1);
    const QString dbPath = arguments.at(2);
    // An existing file is refused, so the model is always built into a new database.
    if (QFile::exists(dbPath))
        return Fail(u"Die Datenbank gibt es schon, bitte einen neuen Pfad angeben: "_s + dbPath);

    TIsmsDatabase database(dbPath);
    if (!database.Open())
        return Fail(database.LastError());
    // The catalog import and the model build go through the same timed repositories; the clock is
    // reset before each measurement, so their loads do not count.
    TRepositories repositories(database.Connection());
    TBenchModel model;
    QString error;
    if (!TBenchModelBuilder::ImportCatalog(xmlPath, repositories.Catalog, error))
        return Fail(error);
    // The build time covers only the filling of the model, not the catalog import before it.
    QElapsedTimer buildTimer;
    buildTimer.start();
    if (!TBenchModelBuilder::FillInTransaction(database.Connection(), repositories.Bases(), model, error))
        return Fail(error);
    const double buildMs = TimeMs(buildTimer);

    TFigures figures;
    // The measurements run on the same connection as the build, so the baseline and the services
    // read the same committed data.
    MeasureServices(database.Connection(), repositories, model.ProjectId, figures);
    // A baseline over other rows than the report's would compare nothing.
    if (figures.BaselineRows != figures.ReportRows || figures.ReportRows != model.Rows.size())
        return Fail(u"Zeilenzahl weicht ab: Bericht %1, Abfrage %2, Modell %3"_s.arg(figures.ReportRows)
                        .arg(figures.BaselineRows)
                        .arg(model.Rows.size()));
    // Printed only after the row counts of the query, the report and the model agree.
    PrintFigures(model, buildMs, figures);
    return 0;
}
