/*
 * Tests TCockpitService in two ways. BuildItems reads a project through the repositories of a
 * fresh TServicesTestFixture, while ApplyFilter, SortItems, Summarize and FormatSummary are pure
 * functions fed hand-made items. OpenFixture places a TReviewingTargetObjectRepository in the
 * fixture before Open and keeps a raw pointer to it, so a test can set the reviews the service
 * will read. cleanup drops that pointer and the fixture after every test function. Item lists are
 * compared as title or kind-and-title strings, so a failure shows the whole order.
 */
#include "CockpitService.h"
#include "ServicesTestFixture.h"

#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// Items below name only the fields a case needs; the rest keep the record's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The local store has no review workflow; this one answers LoadProjectReviews the way
// the server would, so that the merge of review states into the items can be checked.
class TReviewingTargetObjectRepository : public TTargetObjectRepository
{
  public:
    using TTargetObjectRepository::TTargetObjectRepository;

    // The project id is ignored; whatever a test put in Reviews comes back unchanged.
    QVector<TBausteinReview> LoadProjectReviews(int /*AProjectId*/) override { return Reviews; }

    QVector<TBausteinReview> Reviews;
};

// "kind:title" per item, in list order.
QStringList ItemKeys(const QVector<TCockpitItem> &AItems)
{
    QStringList keys;
    for (const TCockpitItem &item : AItems)
        keys << (item.Kind == ckMeasure ? u"M:"_s : u"A:"_s) + item.Title;
    return keys;
}

const TCockpitItem *FindItem(const QVector<TCockpitItem> &AItems, const QString &ATitle)
{
    for (const TCockpitItem &item : AItems) {
        if (item.Title == ATitle)
            return &item;
    }
    return nullptr;
}

// One item per filter concern; the titles say what each is for.
QVector<TCockpitItem> SampleItems()
{
    // Due dates are relative to today, so the due-window rows hold on any run day; one unit is one
    // day, as in-six-days at now + 6 shows.
    const TDateTime now = Today();
    return {
        {.Kind = ckAssessment,
         .TargetObjectId = 1,
         .BausteinDbId = 10,
         .Title = u"open"_s,
         .Responsible = u"Erika Muster"_s},
        {.Kind = ckAssessment,
         .TargetObjectId = 1,
         .BausteinDbId = 10,
         .Title = u"fulfilled"_s,
         .Responsible = u" erika muster "_s,
         .AssessmentStatus = asFulfilled},
        {.Kind = ckAssessment,
         .TargetObjectId = 1,
         .BausteinDbId = 10,
         .Title = u"overdue"_s,
         .Responsible = u"Max"_s,
         .DueDate = now - 1,
         .Overdue = true,
         .AssessmentStatus = asPartial},
        {.Kind = ckAssessment,
         .TargetObjectId = 1,
         .BausteinDbId = 10,
         .Title = u"in-six-days"_s,
         .DueDate = now + 6},
        {.Kind = ckMeasure,
         .TargetObjectId = 1,
         .BausteinDbId = 10,
         .Title = u"in-seven-days"_s,
         .Responsible = u"Jörg Ölmann"_s,
         .DueDate = now + 7,
         .MeasureId = 1},
        {.Kind = ckMeasure,
         .TargetObjectId = 2,
         .BausteinDbId = 20,
         .Title = u"done-submitted-to-me"_s,
         .DueDate = now,
         .MeasureId = 2,
         .MeasureStatus = msDone,
         .ReviewState = u"submitted"_s,
         .AssignedReviewerId = 7},
        {.Kind = ckAssessment,
         .TargetObjectId = 2,
         .BausteinDbId = 30,
         .Title = u"submitted-unassigned"_s,
         .ReviewState = u"submitted"_s},
        {.Kind = ckAssessment,
         .TargetObjectId = 2,
         .BausteinDbId = 40,
         .Title = u"returned-to-me"_s,
         .ReviewState = u"returned"_s,
         .AssignedReviewerId = 7},
        {.Kind = ckAssessment,
         .TargetObjectId = 2,
         .BausteinDbId = 50,
         .Title = u"accepted-to-me"_s,
         .ReviewState = u"accepted"_s,
         .AssignedReviewerId = 7},
    };
}

TCockpitFilter ShowingDone()
{
    TCockpitFilter filter = DefaultCockpitFilter();
    filter.HideDone = false;
    return filter;
}

QStringList Titles(const QVector<TCockpitItem> &AItems)
{
    QStringList result;
    for (const TCockpitItem &item : AItems)
        result << item.Title;
    return result;
}

} // namespace

class TestCockpit : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void cleanup();

    void buildItemsFromReportAndMeasures();
    void measuresOutsideCatalogVersionKeepNoBaustein();
    void reviewStatesJoinTheirBaustein();
    void applyFilter_data();
    void applyFilter();
    void sortItems();
    void summarize();
    void formatSummary_data();
    void formatSummary();

  private:
    // A fresh database for the tests that read through the repositories; the pure ones need none.
    bool OpenFixture();
    QVector<TCockpitItem> BuildItems(const QString &ACatalogVersion = u"2023"_s);

    std::unique_ptr<TServicesTestFixture> FFixture;
    TReviewingTargetObjectRepository *FReviewing = nullptr;
};

bool TestCockpit::OpenFixture()
{
    FFixture = std::make_unique<TServicesTestFixture>();
    // The repository is built on the fixture's connection before Open and must be in place by
    // then, because Open only creates a Target when none is set.
    auto reviewing = std::make_unique<TReviewingTargetObjectRepository>(FFixture->Connection());
    FReviewing = reviewing.get();
    FFixture->Target = std::move(reviewing);
    return FFixture->Open();
}

void TestCockpit::cleanup()
{
    // The pointer is cleared with the fixture because the fixture owns the object it points to;
    // the pure tests never open a fixture, and resetting an empty pointer does nothing.
    FReviewing = nullptr;
    FFixture.reset();
}

QVector<TCockpitItem> TestCockpit::BuildItems(const QString &ACatalogVersion)
{
    // The service gets the fixture's repositories as raw pointers; the fixture keeps owning them.
    TCockpitService service(FFixture->Catalog.get(), FFixture->Project.get(), FFixture->Target.get(),
                            FFixture->Measure.get());
    QVector<TCockpitItem> items;
    QString error;
    // qFail records the failure, but the function still returns, so the calling test goes on
    // comparing whatever items were filled.
    if (!service.BuildItems(FFixture->ProjectId, ACatalogVersion, items, error))
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return items;
}

void TestCockpit::buildItemsFromReportAndMeasures()
{
    QVERIFY(OpenFixture());
    // A normal protection need is expected to give SYS.1.1 items for A1, A2, A10 and A4: A3
    // (Erhöht) and the withdrawn A5 do not appear.
    const TTargetObject server = FFixture->AddTarget(u"S"_s, totITSystem, pnNormal);
    const TTargetObject foreign = FFixture->AddTarget(u"F"_s, totScope, pnNormal, FFixture->OtherProjectId);
    FFixture->Assign(server.Id, u"SYS.1.1"_s, apRequired);
    FFixture->Assess(server.Id, u"SYS.1.1.A1"_s, asFulfilled);
    FFixture->Assess(server.Id, u"SYS.1.1.A2"_s, asPartial, u"Erika"_s, Today() - 1);
    const TMeasure planned =
        FFixture->AddMeasure(server.Id, u"SYS.1.1.A2"_s, u"Planen"_s, msInProgress, Today() + 1, u"Max"_s);
    FFixture->AddMeasure(server.Id, u"NET.1.A1"_s, u"Netz trennen"_s, msDone);
    // A measure naming a target object the project does not have shows that object's id.
    FFixture->AddMeasure(foreign.Id, u"APP.1.A1"_s, u"Fremd"_s);

    // BuildItems does not filter, so the fulfilled A1 and the done NET.1 measure are both in the
    // list.
    const QVector<TCockpitItem> items = BuildItems();
    // Overdue first, then by due day, then target name ("<id>" before "S"), Baustein, kind, requirement.
    QCOMPARE(ItemKeys(items),
             (QStringList{u"A:Titel SYS.1.1.A2"_s, u"M:Planen"_s, u"M:Fremd"_s, u"M:Netz trennen"_s,
                          u"A:Titel SYS.1.1.A1"_s, u"A:Titel SYS.1.1.A10"_s, u"A:Titel SYS.1.1.A4"_s}));

    // The overdue item is the A2 assessment, due yesterday, and an assessment item carries no
    // measure: id 0 and the default msOpen.
    const TCockpitItem &overdue = items.at(0);
    QCOMPARE(overdue.StatusText, u"Teilweise"_s);
    QCOMPARE(overdue.Responsible, u"Erika"_s);
    QVERIFY(overdue.Overdue);
    QCOMPARE(overdue.MeasureId, 0);
    QCOMPARE(overdue.MeasureStatus, msOpen);

    const TCockpitItem &measure = items.at(1);
    QCOMPARE(measure.TargetObjectId, server.Id);
    QCOMPARE(measure.TargetObjectName, u"S"_s);
    QCOMPARE(measure.BausteinDbId, FFixture->BausteinId(u"SYS.1.1"_s));
    QCOMPARE(measure.BausteinExternalId, u"SYS.1.1"_s);
    QCOMPARE(measure.RequirementDbId, FFixture->RequirementId(u"SYS.1.1.A2"_s));
    QCOMPARE(measure.RequirementExternalId, u"SYS.1.1.A2"_s);
    QCOMPARE(measure.StatusText, u"In Bearbeitung"_s);
    QCOMPARE(measure.Responsible, u"Max"_s);
    QCOMPARE(measure.DueDate, Today() + 1);
    QVERIFY(!measure.Overdue);
    QCOMPARE(measure.MeasureId, planned.Id);
    // The measure takes the assessment status of the same requirement on the same target object,
    // here partial from A2.
    QCOMPARE(measure.AssessmentStatus, asPartial);
    QCOMPARE(measure.MeasureStatus, msInProgress);
    QVERIFY(measure.ReviewState.isEmpty());

    // The foreign object is not in the main project, so its item shows the object's id as its
    // name; its Baustein still comes from the requirement, although APP.1 is assigned nowhere.
    QCOMPARE(items.at(2).TargetObjectName, QString::number(foreign.Id));
    QCOMPARE(items.at(2).BausteinExternalId, u"APP.1"_s);
    QCOMPARE(items.at(3).BausteinDbId, FFixture->BausteinId(u"NET.1"_s));
    // No assessment exists for NET.1.A1, so the status stays open, while the text shows the
    // measure's done status.
    QCOMPARE(items.at(3).AssessmentStatus, asOpen);
    QCOMPARE(items.at(3).StatusText, u"Erledigt"_s);
}

void TestCockpit::measuresOutsideCatalogVersionKeepNoBaustein()
{
    QVERIFY(OpenFixture());
    const TTargetObject server = FFixture->AddTarget(u"S"_s, totITSystem, pnNormal);
    FFixture->Assign(server.Id, u"SYS.1.1"_s, apRequired);
    FFixture->AddMeasure(server.Id, u"SYS.1.1.A1"_s, u"Härten"_s, msOpen, Today() - 2);
    // This review names SYS.1.1 on the server, but the item built for version 2099 has Baustein id
    // 0, so the review does not attach.
    FReviewing->Reviews = {
        {FFixture->ProjectId, server.Id, FFixture->BausteinId(u"SYS.1.1"_s), u"submitted"_s}};

    // Neither report rows nor requirements exist in this version.
    const QVector<TCockpitItem> items = BuildItems(u"2099"_s);
    QCOMPARE(ItemKeys(items), QStringList{u"M:Härten"_s});
    const TCockpitItem &item = items.first();
    QCOMPARE(item.BausteinDbId, 0);
    QVERIFY(item.BausteinExternalId.isEmpty());
    QVERIFY(item.RequirementExternalId.isEmpty());
    QCOMPARE(item.AssessmentStatus, asOpen);
    QVERIFY(item.Overdue);
    QVERIFY(item.ReviewState.isEmpty());
}

void TestCockpit::reviewStatesJoinTheirBaustein()
{
    QVERIFY(OpenFixture());
    // With a basis-only need, the server yields three SYS.1.1 assessment items, the count the
    // submitted filter below expects.
    const TTargetObject server = FFixture->AddTarget(u"S"_s, totITSystem, pnBasisOnly);
    const TTargetObject client = FFixture->AddTarget(u"C"_s, totApplication, pnBasisOnly);
    FFixture->Assign(server.Id, u"SYS.1.1"_s, apRequired);
    FFixture->Assign(client.Id, u"APP.1"_s, apRequired);
    FFixture->Assess(server.Id, u"SYS.1.1.A1"_s, asFulfilled);
    FFixture->AddMeasure(server.Id, u"NET.1.A1"_s, u"Netz"_s);
    const int sys = FFixture->BausteinId(u"SYS.1.1"_s);
    // The state is written with blanks around it; the items are expected to show it trimmed.
    TBausteinReview submitted{FFixture->ProjectId, server.Id, sys, u" submitted "_s};
    submitted.AssignedReviewerId = 7;
    submitted.AssignedReviewerName = u"Rita"_s;
    // SYS.1.1 is returned on the client, which has no item of that Baustein: reviews match
    // by target object and Baustein together.
    FReviewing->Reviews = {submitted,
                           {FFixture->ProjectId, server.Id, FFixture->BausteinId(u"NET.1"_s), u"Weird"_s},
                           {FFixture->ProjectId, client.Id, sys, u"returned"_s}};

    const QVector<TCockpitItem> items = BuildItems();
    for (const TCockpitItem &item : items) {
        const bool serverSys = item.TargetObjectId == server.Id && item.BausteinDbId == sys;
        // The submitted review reaches only the server's SYS.1.1 items; the NET.1 measure, whose
        // review carries the unrecognised state, is expected to show "in_progress", and the
        // client's APP.1 items get no state.
        QCOMPARE(item.ReviewState, serverSys                ? u"submitted"_s
                                   : item.Kind == ckMeasure ? u"in_progress"_s
                                                            : QString());
        QCOMPARE(item.AssignedReviewerId, serverSys ? 7 : 0);
        QCOMPARE(item.AssignedReviewerName, serverSys ? u"Rita"_s : QString());
    }
    // Three submitted requirements of one Baustein on one target object count once.
    QCOMPARE(TCockpitService::Summarize(items).SubmittedCount, 1);
    // The client's returned review matches no item, so nothing counts as returned.
    QCOMPARE(TCockpitService::Summarize(items).ReturnedCount, 0);

    // The default filter hides the fulfilled requirement; the review filter brings it back.
    QVERIFY(!FindItem(TCockpitService::ApplyFilter(items, DefaultCockpitFilter()), u"Titel SYS.1.1.A1"_s));
    TCockpitFilter filter = DefaultCockpitFilter();
    filter.Review = crfSubmitted;
    // The submitted filter keeps the three SYS.1.1 items on the server, even though the default
    // filter hides fulfilled ones.
    QCOMPARE(TCockpitService::ApplyFilter(items, filter).size(), 3);
    QVERIFY(FindItem(TCockpitService::ApplyFilter(items, filter), u"Titel SYS.1.1.A1"_s));
}

void TestCockpit::applyFilter_data()
{
    QTest::addColumn<TCockpitFilter>("Filter");
    QTest::addColumn<QStringList>("Expected");

    const QStringList all = Titles(SampleItems());
    TCockpitFilter filter = DefaultCockpitFilter();
    // Only the fulfilled assessment and the done measure are missing: the default filter hides
    // both kinds of finished work.
    QTest::newRow("default-hides-done") << filter << QStringList{u"open"_s,
                                                                 u"overdue"_s,
                                                                 u"in-six-days"_s,
                                                                 u"in-seven-days"_s,
                                                                 u"submitted-unassigned"_s,
                                                                 u"returned-to-me"_s,
                                                                 u"accepted-to-me"_s};
    QTest::newRow("show-done") << ShowingDone() << all;

    filter = ShowingDone();
    filter.Kind = ckfMeasures;
    QTest::newRow("measures-only") << filter << QStringList{u"in-seven-days"_s, u"done-submitted-to-me"_s};
    filter.Kind = ckfAssessments;
    filter.Due = cdfOverdue;
    QTest::newRow("overdue-assessments") << filter << QStringList{u"overdue"_s};

    const auto dueFilter = [](TCockpitDueFilter ADue) {
        TCockpitFilter result = ShowingDone();
        result.Due = ADue;
        return result;
    };
    // The window covers today through today + 6: now + 6 and now are in, while now + 7 and
    // yesterday are out; the done measure stays because HideDone is off.
    QTest::newRow("this-week-rolling-seven-days")
        << dueFilter(cdfThisWeek) << QStringList{u"in-six-days"_s, u"done-submitted-to-me"_s};
    QTest::newRow("has-date") << dueFilter(cdfHasDate)
                              << QStringList{u"overdue"_s, u"in-six-days"_s, u"in-seven-days"_s,
                                             u"done-submitted-to-me"_s};
    QTest::newRow("no-date") << dueFilter(cdfNoDate)
                             << QStringList{u"open"_s, u"fulfilled"_s, u"submitted-unassigned"_s,
                                            u"returned-to-me"_s, u"accepted-to-me"_s};

    const auto reviewFilter = [](TCockpitReviewFilter AReview, int AUserId) {
        TCockpitFilter result = DefaultCockpitFilter();
        result.Review = AReview;
        result.CurrentUserId = AUserId;
        return result;
    };
    // This filter starts from the default with HideDone on, yet the done measure is kept, so the
    // review filter overrides hiding.
    QTest::newRow("submitted-ignores-hide-done")
        << reviewFilter(crfSubmitted, 0) << QStringList{u"done-submitted-to-me"_s, u"submitted-unassigned"_s};
    QTest::newRow("returned") << reviewFilter(crfReturned, 0) << QStringList{u"returned-to-me"_s};
    QTest::newRow("assigned-to-me-not-accepted")
        << reviewFilter(crfAssignedToMe, 7) << QStringList{u"done-submitted-to-me"_s, u"returned-to-me"_s};
    // With user id 0, no item counts as assigned to the user, although unassigned items also carry
    // 0.
    QTest::newRow("assigned-to-nobody-signed-in") << reviewFilter(crfAssignedToMe, 0) << QStringList{};
    // Only the submitted item without a reviewer counts; items with no review state are not
    // unassigned.
    QTest::newRow("unassigned") << reviewFilter(crfUnassigned, 7) << QStringList{u"submitted-unassigned"_s};

    const auto personFilter = [](bool AMineOnly, const QString &AName, const QString &AEmail,
                                 const QString &ANeedle) {
        TCockpitFilter result = ShowingDone();
        result.MineOnly = AMineOnly;
        result.CurrentUserName = AName;
        result.CurrentUserEmail = AEmail;
        result.ResponsibleNeedle = ANeedle;
        return result;
    };
    // After trimming, the upper-case ASCII needle matches both spellings of the same responsible
    // name.
    QTest::newRow("needle-trimmed-ascii-case")
        << personFilter(false, {}, {}, u" ERIKA "_s) << QStringList{u"open"_s, u"fulfilled"_s};
    // An umlaut in the other case finds nothing, as in the catalog search.
    QTest::newRow("needle-upper-umlaut-differs") << personFilter(false, {}, {}, u"ölmann"_s) << QStringList{};
    QTest::newRow("needle-same-umlaut")
        << personFilter(false, {}, {}, u"Ölmann"_s) << QStringList{u"in-seven-days"_s};
    QTest::newRow("blank-needle-keeps-all") << personFilter(false, {}, {}, u"  "_s) << all;
    // MineOnly matches the current user's name and ignores the needle, which would have found
    // other items.
    QTest::newRow("mine-by-name-overrides-needle")
        << personFilter(true, u"max"_s, {}, u"Erika"_s) << QStringList{u"overdue"_s};
    // An empty name falls back to the email, which is matched as part of the responsible text.
    QTest::newRow("mine-by-email-when-name-empty")
        << personFilter(true, {}, u"Muster"_s, {}) << QStringList{u"open"_s, u"fulfilled"_s};
    // The name matches no item, and the item whose responsible text contains the email is still
    // kept.
    QTest::newRow("mine-email-after-name-misses")
        << personFilter(true, u"Otto"_s, u"max"_s, {}) << QStringList{u"overdue"_s};
    // A name that is blank after trimming and an empty email give nothing to match, so MineOnly
    // keeps no item.
    QTest::newRow("mine-without-name-or-email") << personFilter(true, u" "_s, {}, {}) << QStringList{};
}

void TestCockpit::applyFilter()
{
    QFETCH(TCockpitFilter, Filter);
    QFETCH(QStringList, Expected);
    QCOMPARE(Titles(TCockpitService::ApplyFilter(SampleItems(), Filter)), Expected);
}

void TestCockpit::sortItems()
{
    const TDateTime now = Today();
    // Listed in the expected order; each neighbour pair differs in the key named in its title.
    const QVector<TCockpitItem> sorted = {
        {.Title = u"overdue-earlier"_s, .DueDate = now - 5, .Overdue = true},
        {.Title = u"overdue-later"_s, .DueDate = now - 1, .Overdue = true},
        {.Title = u"due-earlier-but-not-overdue"_s, .DueDate = now - 9, .AssessmentStatus = asFulfilled},
        // Whole days count: the time of day does not, so the name decides.
        {.TargetObjectName = u"a"_s, .Title = u"same-day-name-a"_s, .DueDate = now + 2.9},
        {.TargetObjectName = u"b"_s, .Title = u"same-day-name-b"_s, .DueDate = now + 2.1},
        {.TargetObjectName = u"Alpha"_s, .Title = u"no-date-name"_s},
        {.TargetObjectName = u"beta"_s, .BausteinExternalId = u"app.1"_s, .Title = u"baustein"_s},
        {.Kind = ckAssessment,
         .TargetObjectName = u"beta"_s,
         .BausteinExternalId = u"SYS.1"_s,
         .RequirementExternalId = u"SYS.1.A9"_s,
         .Title = u"assessment-first"_s},
        {.Kind = ckMeasure,
         .TargetObjectName = u"BETA"_s,
         .BausteinExternalId = u"sys.1"_s,
         .RequirementExternalId = u"SYS.1.A1"_s,
         .Title = u"measure-requirement"_s},
        {.Kind = ckMeasure,
         .TargetObjectName = u"beta"_s,
         .BausteinExternalId = u"SYS.1"_s,
         .RequirementExternalId = u"sys.1.a2"_s,
         .Title = u"Measure-title-a"_s},
        {.Kind = ckMeasure,
         .TargetObjectName = u"beta"_s,
         .BausteinExternalId = u"SYS.1"_s,
         .RequirementExternalId = u"SYS.1.A2"_s,
         .Title = u"measure-title-b"_s},
        // "_" lies between the upper- and lower-case letters: folded to upper case, as the
        // system's other case-insensitive comparisons do, it sorts after every letter.
        {.TargetObjectName = u"betaa"_s, .Title = u"letter"_s},
        {.TargetObjectName = u"beta_"_s, .Title = u"underscore"_s},
    };
    QVector<TCockpitItem> items;
    // Reversing puts every neighbour pair in the wrong order, and the swap breaks the exact
    // reverse as well, so a sort that only reversed its input would also fail.
    for (qsizetype index = sorted.size() - 1; index >= 0; --index)
        items.append(sorted.at(index));
    std::swap(items[2], items[7]);
    TCockpitService::SortItems(items);
    QCOMPARE(Titles(items), Titles(sorted));
}

void TestCockpit::summarize()
{
    // Counts follow SampleItems: nine items, seven of them assessments; only "overdue" is overdue,
    // and the two items due within the seven-day window count as due this week.
    const TCockpitSummary summary = TCockpitService::Summarize(SampleItems());
    QCOMPARE(summary.TotalCount, 9);
    QCOMPARE(summary.AssessmentCount, 7);
    QCOMPARE(summary.MeasureCount, 2);
    QCOMPARE(summary.OverdueCount, 1);
    QCOMPARE(summary.DueThisWeekCount, 2);
    // The two submitted items lie on different Bausteine, 20 and 30, so both count; the accepted
    // item counts neither as submitted nor as returned.
    QCOMPARE(summary.SubmittedCount, 2);
    QCOMPARE(summary.ReturnedCount, 1);
}

void TestCockpit::formatSummary_data()
{
    QTest::addColumn<TCockpitSummary>("Summary");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("empty") << TCockpitSummary{} << u"Keine offenen Aufgaben"_s;
    // A count of one still uses the plural words, and the parts that are zero are left out.
    QTest::newRow("one-measure-no-singular")
        << TCockpitSummary{.TotalCount = 1, .MeasureCount = 1} << u"1 Einträge – 1 Maßnahmen"_s;
    // The positional values follow the field order Total, Assessment, Measure, Overdue,
    // DueThisWeek, Submitted, Returned, which is also the order of the parts in the text.
    QTest::newRow("every-part")
        << TCockpitSummary{9, 7, 2, 1, 2, 3, 4}
        << u"9 Einträge – 7 Bewertungen, 2 Maßnahmen, 1 überfällig, 2 diese Woche, 3 zur Prüfung, 4 zurückgegeben"_s;
    // With every part zero, only the total remains, and there is no dash.
    QTest::newRow("count-without-parts") << TCockpitSummary{.TotalCount = 2} << u"2 Einträge"_s;
}

void TestCockpit::formatSummary()
{
    QFETCH(TCockpitSummary, Summary);
    QFETCH(QString, Expected);
    QCOMPARE(TCockpitService::FormatSummary(Summary), Expected);
}

QTEST_GUILESS_MAIN(TestCockpit)
#include "tst_cockpit.moc"
