/*
 * Tests the report service: the rows BuildSollIstReport produces, the summaries it builds for each
 * target object, and the static helpers for due dates, progress percentage and summary texts.
 * Tests that read through the repositories call OpenFixture, seed target objects, assignments,
 * assessments and measures through the fixture, and then read rows through Report, which builds a
 * TReportService over the fixture's four repositories. cleanup drops the fixture after every test,
 * so no test sees another's data. The pure tests on IsPastDue and the summary texts never open a
 * database. Row order and content are compared as "target/requirement" keys built by RowKeys.
 */
#include "ReportService.h"
#include "ServicesTestFixture.h"

#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// "target/requirement" per row, in report order.
QStringList RowKeys(const QVector<TReportRow> &ARows)
{
    QStringList keys;
    for (const TReportRow &row : ARows)
        keys << row.TargetObjectName + u'/' + row.RequirementExternalId;
    return keys;
}

// Aggregate initialisation: the argument order (total, open, partial, fulfilled, not applicable,
// overdue, measures) must match the member order of TReportSummary, or counts land in the wrong
// fields.
TReportSummary MakeSummary(int ATotal, int AOpen, int APartial, int AFulfilled, int ANotApplicable,
                           int AOverdue, int AMeasures)
{
    return {ATotal, AOpen, APartial, AFulfilled, ANotApplicable, AOverdue, AMeasures};
}

// Compares all seven counters. QVERIFY on the result shows only that the summaries differ, not
// which counter is wrong.
bool SameSummary(const TReportSummary &A, const TReportSummary &B)
{
    return A.TotalRequirements == B.TotalRequirements && A.OpenCount == B.OpenCount &&
           A.PartialCount == B.PartialCount && A.FulfilledCount == B.FulfilledCount &&
           A.NotApplicableCount == B.NotApplicableCount && A.OverdueCount == B.OverdueCount &&
           A.MeasureCount == B.MeasureCount;
}

} // namespace

class TestReportService : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void cleanup();

    void levelsFollowProtectionNeed_data();
    void levelsFollowProtectionNeed();
    void onlyOwnRequiredOrPossibleAssignmentsGiveRows_data();
    void onlyOwnRequiredOrPossibleAssignmentsGiveRows();
    void rowCarriesAssessment_data();
    void rowCarriesAssessment();
    void rowsSortedByTextOrder();
    void targetObjectFilter();
    void summariesPerTargetObject();
    void isPastDue_data();
    void isPastDue();
    void summaryTexts_data();
    void summaryTexts();

  private:
    // A fresh database for the tests that read through the repositories; the pure ones need none.
    bool OpenFixture();
    // Defaults to every target object of the project (id 0) and catalog version "2023".
    QVector<TReportRow> Report(int ATargetObjectId = 0, const QString &ACatalogVersion = u"2023"_s);

    // Stays null for the pure tests. Each database test replaces it through OpenFixture.
    std::unique_ptr<TServicesTestFixture> FFixture;
};

bool TestReportService::OpenFixture()
{
    // Replaces any earlier fixture, so every call starts on an empty database with the seeded
    // catalog.
    FFixture = std::make_unique<TServicesTestFixture>();
    return FFixture->Open();
}

void TestReportService::cleanup()
{
    // Resetting an empty pointer is harmless, so this also runs after the pure tests.
    FFixture.reset();
}

QVector<TReportRow> TestReportService::Report(int ATargetObjectId, const QString &ACatalogVersion)
{
    TReportService service(FFixture->Catalog.get(), FFixture->Project.get(), FFixture->Target.get(),
                           FFixture->Measure.get());
    QVector<TReportRow> rows;
    QString error;
    // qFail records the failure from inside a value-returning helper, where QVERIFY's bare return
    // cannot be used. The rows gathered so far are still returned.
    if (!service.BuildSollIstReport(FFixture->ProjectId, ATargetObjectId, ACatalogVersion, rows, error))
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return rows;
}

void TestReportService::levelsFollowProtectionNeed_data()
{
    QTest::addColumn<int>("Need");
    QTest::addColumn<QStringList>("Expected");

    // A5 is withdrawn and never appears; A4 has no level and always does.
    QTest::newRow("basis-only") << int(pnBasisOnly)
                                << QStringList{u"S/SYS.1.1.A1"_s, u"S/SYS.1.1.A10"_s, u"S/SYS.1.1.A4"_s};
    // The expected lists imply A1 and A10 at basis level, with normal adding A2 and elevated
    // adding A3. Keys compare by code units, so A10 sorts before A2.
    QTest::newRow("normal") << int(pnNormal)
                            << QStringList{u"S/SYS.1.1.A1"_s, u"S/SYS.1.1.A10"_s, u"S/SYS.1.1.A2"_s,
                                           u"S/SYS.1.1.A4"_s};
    QTest::newRow("elevated") << int(pnElevated)
                              << QStringList{u"S/SYS.1.1.A1"_s, u"S/SYS.1.1.A10"_s, u"S/SYS.1.1.A2"_s,
                                             u"S/SYS.1.1.A3"_s, u"S/SYS.1.1.A4"_s};
}

void TestReportService::levelsFollowProtectionNeed()
{
    QFETCH(int, Need);
    QFETCH(QStringList, Expected);
    QVERIFY(OpenFixture());
    const TTargetObject server = FFixture->AddTarget(u"S"_s, totITSystem, static_cast<TProtectionNeed>(Need));
    FFixture->Assign(server.Id, u"SYS.1.1"_s, apRequired);

    // A4 sorts last at every need, so the last row checks both the "Unbekannt" level and that ids,
    // titles and applicability are taken from the catalog and the assignment.
    const QVector<TReportRow> rows = Report();
    QCOMPARE(RowKeys(rows), Expected);
    const TReportRow &last = rows.last();
    QCOMPARE(last.Level, u"Unbekannt"_s);
    QCOMPARE(last.TargetObjectId, server.Id);
    QCOMPARE(last.BausteinDbId, FFixture->BausteinId(u"SYS.1.1"_s));
    QCOMPARE(last.BausteinExternalId, u"SYS.1.1"_s);
    QCOMPARE(last.BausteinTitle, u"Allgemeiner Server"_s);
    QCOMPARE(last.RequirementDbId, FFixture->RequirementId(u"SYS.1.1.A4"_s));
    QCOMPARE(last.RequirementTitle, u"Titel SYS.1.1.A4"_s);
    QCOMPARE(last.Applicability, apRequired);
}

void TestReportService::onlyOwnRequiredOrPossibleAssignmentsGiveRows_data()
{
    QTest::addColumn<int>("Status");
    QTest::addColumn<int>("ExpectedRows");

    // Required and possible both yield SYS.1.1's four rows at normal need (A1, A10, A2, A4). The
    // other two statuses yield none.
    QTest::newRow("required") << int(apRequired) << 4;
    QTest::newRow("possible") << int(apPossible) << 4;
    QTest::newRow("not-applicable") << int(apNotApplicable) << 0;
    QTest::newRow("not-assigned") << int(apUndefined) << 0;
}

void TestReportService::onlyOwnRequiredOrPossibleAssignmentsGiveRows()
{
    QFETCH(int, Status);
    QFETCH(int, ExpectedRows);
    QVERIFY(OpenFixture());
    // The child would inherit the parent's assignment, but inherited assignments give no rows.
    const TTargetObject server = FFixture->AddTarget(u"S"_s, totITSystem, pnNormal);
    TTargetObject vm;
    vm.ProjectId = FFixture->ProjectId;
    vm.ParentId = server.Id;
    vm.ObjType = totITSystem;
    vm.ProtectionNeed = pnNormal;
    vm.Name = u"VM"_s;
    // A stored object comes back with a positive Id. The VM is the server's child and has no
    // assignment of its own.
    QVERIFY(FFixture->Target->CreateTargetObject(vm).Id > 0);
    FFixture->Assign(server.Id, u"SYS.1.1"_s, static_cast<TApplicabilityStatus>(Status));

    const QVector<TReportRow> rows = Report();
    QCOMPARE(rows.size(), ExpectedRows);
    for (const TReportRow &row : rows) {
        QCOMPARE(row.TargetObjectId, server.Id);
        QCOMPARE(int(row.Applicability), Status);
    }
    // The same assignment read against catalog version 2022 gives no rows.
    QVERIFY(Report(0, u"2022"_s).isEmpty());
}

void TestReportService::rowCarriesAssessment_data()
{
    QTest::addColumn<bool>("Assessed");
    QTest::addColumn<int>("Status");
    QTest::addColumn<TDateTime>("DueDate");
    QTest::addColumn<bool>("Overdue");

    // Overdue is expected only for open or partial status with a due date before today. Fulfilled
    // and not-applicable stay off even with yesterday's date, and a date of 0 means none.
    const TDateTime yesterday = Today() - 1;
    QTest::newRow("never-assessed") << false << int(asOpen) << TDateTime(0) << false;
    QTest::newRow("open-yesterday") << true << int(asOpen) << yesterday << true;
    QTest::newRow("partial-long-ago") << true << int(asPartial) << EncodeDate(2001, 2, 3) << true;
    QTest::newRow("fulfilled-yesterday") << true << int(asFulfilled) << yesterday << false;
    QTest::newRow("not-applicable-yesterday") << true << int(asNotApplicable) << yesterday << false;
    // Due today is not yet overdue: the cut-off is today's start, not the current time.
    QTest::newRow("open-due-today") << true << int(asOpen) << Today() << false;
    QTest::newRow("open-without-date") << true << int(asOpen) << TDateTime(0) << false;
}

void TestReportService::rowCarriesAssessment()
{
    QFETCH(bool, Assessed);
    QFETCH(int, Status);
    QFETCH(TDateTime, DueDate);
    QFETCH(bool, Overdue);
    QVERIFY(OpenFixture());
    const TTargetObject client = FFixture->AddTarget(u"C"_s, totApplication, pnBasisOnly);
    FFixture->Assign(client.Id, u"APP.1"_s, apPossible);
    // Unassessed rows must carry an empty responsible, so the expected value is empty in that
    // case.
    const QString responsible = Assessed ? u"Erika Muster"_s : QString();
    if (Assessed)
        FFixture->Assess(client.Id, u"APP.1.A1"_s, static_cast<TAssessmentStatus>(Status), responsible,
                         DueDate);

    const QVector<TReportRow> rows = Report();
    QCOMPARE(RowKeys(rows), QStringList{u"C/APP.1.A1"_s});
    const TReportRow &row = rows.first();
    QCOMPARE(int(row.Status), Status);
    QCOMPARE(row.Responsible, responsible);
    QCOMPARE(row.DueDate, DueDate);
    QCOMPARE(row.Overdue, Overdue);
    // The client's need is basis-only, and APP.1.A1 is reported with level "Basis".
    QCOMPARE(row.Level, u"Basis"_s);
}

void TestReportService::rowsSortedByTextOrder()
{
    QVERIFY(OpenFixture());
    // Code-unit order: "Zeta" before "alpha", APP before SYS, A10 before A2.
    const TTargetObject alpha = FFixture->AddTarget(u"alpha"_s, totApplication, pnNormal);
    const TTargetObject zeta = FFixture->AddTarget(u"Zeta"_s, totITSystem, pnBasisOnly);
    FFixture->Assign(alpha.Id, u"APP.1"_s, apRequired);
    FFixture->Assign(zeta.Id, u"SYS.1.1"_s, apRequired);
    FFixture->Assign(zeta.Id, u"APP.1"_s, apPossible);

    // Sorted by target name first, then requirement id, all in code-unit order. Zeta's APP.1.A1
    // precedes its SYS.1.1 rows although SYS.1.1 was assigned first.
    QCOMPARE(RowKeys(Report()),
             (QStringList{u"Zeta/APP.1.A1"_s, u"Zeta/SYS.1.1.A1"_s, u"Zeta/SYS.1.1.A10"_s,
                          u"Zeta/SYS.1.1.A4"_s, u"alpha/APP.1.A1"_s, u"alpha/APP.1.A2"_s}));
}

void TestReportService::targetObjectFilter()
{
    QVERIFY(OpenFixture());
    const TTargetObject client = FFixture->AddTarget(u"C"_s, totApplication, pnNormal);
    const TTargetObject server = FFixture->AddTarget(u"S"_s, totITSystem, pnBasisOnly);
    // Belongs to the fixture's other project. Asking for it returns no rows and no error, since
    // Report would otherwise fail the test.
    const TTargetObject foreign = FFixture->AddTarget(u"F"_s, totScope, pnNormal, FFixture->OtherProjectId);
    FFixture->Assign(client.Id, u"APP.1"_s, apRequired);
    FFixture->Assign(server.Id, u"SYS.1.1"_s, apRequired);

    // Client has 2 rows (APP.1, normal) and server has 3 (SYS.1.1, basis-only: A1, A10, A4),
    // giving 5 without a filter.
    QCOMPARE(RowKeys(Report(client.Id)), (QStringList{u"C/APP.1.A1"_s, u"C/APP.1.A2"_s}));
    QCOMPARE(Report(0).size(), 5);
    QVERIFY(Report(foreign.Id).isEmpty());
}

void TestReportService::summariesPerTargetObject()
{
    QVERIFY(OpenFixture());
    const TTargetObject server = FFixture->AddTarget(u"S"_s, totITSystem, pnNormal);
    const TTargetObject client = FFixture->AddTarget(u"C"_s, totApplication, pnNormal);
    const TTargetObject idle = FFixture->AddTarget(u"I"_s, totNetwork, pnNormal);
    FFixture->Assign(server.Id, u"SYS.1.1"_s, apRequired);
    FFixture->Assign(client.Id, u"APP.1"_s, apPossible);
    FFixture->Assess(server.Id, u"SYS.1.1.A1"_s, asFulfilled);
    FFixture->Assess(server.Id, u"SYS.1.1.A2"_s, asPartial);
    // A10 is not applicable with a past date and is not overdue. A4 is open with the same date and
    // is the one overdue row.
    FFixture->Assess(server.Id, u"SYS.1.1.A10"_s, asNotApplicable, {}, Today() - 3);
    FFixture->Assess(server.Id, u"SYS.1.1.A4"_s, asOpen, {}, Today() - 3);
    FFixture->AddMeasure(server.Id, u"SYS.1.1.A1"_s, u"Härten"_s);
    FFixture->AddMeasure(server.Id, u"SYS.1.1.A1"_s, u"Prüfen"_s);
    FFixture->AddMeasure(server.Id, u"SYS.1.1.A2"_s, u"Planen"_s);
    // Measures of requirements without a row count nowhere.
    FFixture->AddMeasure(server.Id, u"SYS.1.1.A3"_s, u"Erhöht"_s);
    // NET.1.A1 belongs to no assigned Baustein, and SYS.1.1.A3 has no row at normal need.
    FFixture->AddMeasure(server.Id, u"NET.1.A1"_s, u"Netz"_s);

    TReportService service(FFixture->Catalog.get(), FFixture->Project.get(), FFixture->Target.get(),
                           FFixture->Measure.get());
    QHash<int, TReportSummary> summaries;
    QString error;
    QVERIFY2(service.SummarizeByTargetObjectForProject(FFixture->ProjectId, u"2023"_s, summaries, error),
             qPrintable(error));
    // The idle network has no assignment, so it gets no entry rather than an all-zero one.
    QCOMPARE(summaries.size(), 2);
    QVERIFY(!summaries.contains(idle.Id));
    // Server rows: A1 fulfilled, A2 partial, A10 not applicable, A4 open and overdue; measures are
    // 2 on A1 plus 1 on A2. The client's two APP.1 rows are unassessed and so open.
    QVERIFY(SameSummary(summaries.value(server.Id), MakeSummary(4, 1, 1, 1, 1, 1, 3)));
    QVERIFY(SameSummary(summaries.value(client.Id), MakeSummary(2, 2, 0, 0, 0, 0, 0)));
    // Summarizing all rows at once equals the two summaries added up: 4+2 total, 1+2 open.
    QVERIFY(SameSummary(TReportService::Summarize(Report()), MakeSummary(6, 3, 1, 1, 1, 1, 3)));
    // Done means fulfilled plus not applicable: (1+1)/4 = 50%. Only the non-zero counts follow the
    // dash.
    QCOMPARE(TReportService::FormatSummaryText(summaries.value(server.Id)),
             u"50% abgeschlossen (2/4 Anforderungen) — 1 offen, 1 teilweise, 1 überfällig, 3 Maßnahmen"_s);
    QCOMPARE(TReportService::FormatTreeProgressSuffix(summaries.value(server.Id)), u" · 50%, 1 überfällig"_s);
}

void TestReportService::isPastDue_data()
{
    QTest::addColumn<TDateTime>("DueDate");
    QTest::addColumn<bool>("Expected");

    // Due dates are day numbers with fractions as time of day. Any value before today's start is
    // past.
    QTest::newRow("yesterday") << Today() - 1 << true;
    QTest::newRow("yesterday-noon") << Today() - 0.5 << true;
    QTest::newRow("today-midnight") << Today() << false;
    QTest::newRow("today-with-time") << Today() + 0.75 << false;
    QTest::newRow("tomorrow") << Today() + 1 << false;
    // Zero and negative values both count as "no date" and are never past due.
    QTest::newRow("no-date") << TDateTime(0) << false;
    QTest::newRow("negative-is-no-date") << TDateTime(-5) << false;
}

void TestReportService::isPastDue()
{
    QFETCH(TDateTime, DueDate);
    QFETCH(bool, Expected);
    // Today() is passed in explicitly, so the result depends only on the two arguments.
    QCOMPARE(TReportService::IsPastDue(DueDate, Today()), Expected);
}

void TestReportService::summaryTexts_data()
{
    QTest::addColumn<TReportSummary>("Summary");
    QTest::addColumn<int>("Percent");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("TreeSuffix");

    // With no requirements the percentage is 0, the text says so, and the tree suffix is empty.
    QTest::newRow("no-requirements") << MakeSummary(0, 0, 0, 0, 0, 0, 0) << 0
                                     << u"Keine anwendbaren Anforderungen"_s << QString();
    // 1 of 8 is 12.5%, which rounds to the even 12. Below, 2 fulfilled plus 1 not applicable gives
    // 3 of 8 = 37.5%, which rounds to the even 38.
    QTest::newRow("one-of-eight-rounds-half-to-even")
        << MakeSummary(8, 7, 0, 1, 0, 0, 0) << 12 << u"12% abgeschlossen (1/8 Anforderungen) — 7 offen"_s
        << u" · 12%"_s;
    QTest::newRow("three-of-eight-rounds-half-to-even")
        << MakeSummary(8, 0, 5, 2, 1, 2, 4) << 38
        << u"38% abgeschlossen (3/8 Anforderungen) — 5 teilweise, 2 überfällig, 4 Maßnahmen"_s
        << u" · 38%, 2 überfällig"_s;
    // With no open, partial, overdue or measure counts the text ends after the parentheses,
    // without a dash.
    QTest::newRow("all-done-no-dash") << MakeSummary(2, 0, 0, 1, 1, 0, 0) << 100
                                      << u"100% abgeschlossen (2/2 Anforderungen)"_s << u" · 100%"_s;
    // A measure count alone is enough to bring in the dash and its list.
    QTest::newRow("measures-alone-get-dash")
        << MakeSummary(1, 0, 0, 1, 0, 0, 1) << 100
        << u"100% abgeschlossen (1/1 Anforderungen) — 1 Maßnahmen"_s << u" · 100%"_s;
}

void TestReportService::summaryTexts()
{
    QFETCH(TReportSummary, Summary);
    QFETCH(int, Percent);
    QFETCH(QString, Text);
    QFETCH(QString, TreeSuffix);
    QCOMPARE(TReportService::ProgressPercent(Summary), Percent);
    QCOMPARE(TReportService::FormatSummaryText(Summary), Text);
    QCOMPARE(TReportService::FormatTreeProgressSuffix(Summary), TreeSuffix);
}

QTEST_GUILESS_MAIN(TestReportService)
#include "tst_reportservice.moc"
