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

    QVector<TBausteinReview> LoadProjectReviews(int /*AProjectId*/) override { return Reviews; }

    QVector<TBausteinReview> Reviews;
};

// "kind:title" per item, in list order.
QStringList ItemKeys(const QVector<TCockpitItem> &AItems)
{
    QStringList Keys;
    for (const TCockpitItem &Item : AItems)
        Keys << (Item.Kind == ckMeasure ? u"M:"_s : u"A:"_s) + Item.Title;
    return Keys;
}

const TCockpitItem *FindItem(const QVector<TCockpitItem> &AItems, const QString &ATitle)
{
    for (const TCockpitItem &Item : AItems) {
        if (Item.Title == ATitle)
            return &Item;
    }
    return nullptr;
}

// One item per filter concern; the titles say what each is for.
QVector<TCockpitItem> SampleItems()
{
    const TDateTime Now = Today();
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
         .DueDate = Now - 1,
         .Overdue = true,
         .AssessmentStatus = asPartial},
        {.Kind = ckAssessment,
         .TargetObjectId = 1,
         .BausteinDbId = 10,
         .Title = u"in-six-days"_s,
         .DueDate = Now + 6},
        {.Kind = ckMeasure,
         .TargetObjectId = 1,
         .BausteinDbId = 10,
         .Title = u"in-seven-days"_s,
         .Responsible = u"Jörg Ölmann"_s,
         .DueDate = Now + 7,
         .MeasureId = 1},
        {.Kind = ckMeasure,
         .TargetObjectId = 2,
         .BausteinDbId = 20,
         .Title = u"done-submitted-to-me"_s,
         .DueDate = Now,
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
    TCockpitFilter Filter = DefaultCockpitFilter();
    Filter.HideDone = false;
    return Filter;
}

QStringList Titles(const QVector<TCockpitItem> &AItems)
{
    QStringList Result;
    for (const TCockpitItem &Item : AItems)
        Result << Item.Title;
    return Result;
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
    auto Reviewing = std::make_unique<TReviewingTargetObjectRepository>(FFixture->Connection());
    FReviewing = Reviewing.get();
    FFixture->Target = std::move(Reviewing);
    return FFixture->Open();
}

void TestCockpit::cleanup()
{
    FReviewing = nullptr;
    FFixture.reset();
}

QVector<TCockpitItem> TestCockpit::BuildItems(const QString &ACatalogVersion)
{
    TCockpitService Service(FFixture->Catalog.get(), FFixture->Project.get(), FFixture->Target.get(),
                            FFixture->Measure.get());
    QVector<TCockpitItem> items;
    QString error;
    if (!Service.BuildItems(FFixture->ProjectId, ACatalogVersion, items, error))
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return items;
}

void TestCockpit::buildItemsFromReportAndMeasures()
{
    QVERIFY(OpenFixture());
    const TTargetObject Server = FFixture->AddTarget(u"S"_s, totITSystem, pnNormal);
    const TTargetObject Foreign = FFixture->AddTarget(u"F"_s, totScope, pnNormal, FFixture->OtherProjectId);
    FFixture->Assign(Server.Id, u"SYS.1.1"_s, apRequired);
    FFixture->Assess(Server.Id, u"SYS.1.1.A1"_s, asFulfilled);
    FFixture->Assess(Server.Id, u"SYS.1.1.A2"_s, asPartial, u"Erika"_s, Today() - 1);
    const TMeasure Planned =
        FFixture->AddMeasure(Server.Id, u"SYS.1.1.A2"_s, u"Planen"_s, msInProgress, Today() + 1, u"Max"_s);
    FFixture->AddMeasure(Server.Id, u"NET.1.A1"_s, u"Netz trennen"_s, msDone);
    // A measure naming a target object the project does not have shows that object's id.
    FFixture->AddMeasure(Foreign.Id, u"APP.1.A1"_s, u"Fremd"_s);

    const QVector<TCockpitItem> Items = BuildItems();
    // Overdue first, then by due day, then target name ("<id>" before "S"), Baustein, kind, requirement.
    QCOMPARE(ItemKeys(Items),
             (QStringList{u"A:Titel SYS.1.1.A2"_s, u"M:Planen"_s, u"M:Fremd"_s, u"M:Netz trennen"_s,
                          u"A:Titel SYS.1.1.A1"_s, u"A:Titel SYS.1.1.A10"_s, u"A:Titel SYS.1.1.A4"_s}));

    const TCockpitItem &Overdue = Items.at(0);
    QCOMPARE(Overdue.StatusText, u"Teilweise"_s);
    QCOMPARE(Overdue.Responsible, u"Erika"_s);
    QVERIFY(Overdue.Overdue);
    QCOMPARE(Overdue.MeasureId, 0);
    QCOMPARE(Overdue.MeasureStatus, msOpen);

    const TCockpitItem &Measure = Items.at(1);
    QCOMPARE(Measure.TargetObjectId, Server.Id);
    QCOMPARE(Measure.TargetObjectName, u"S"_s);
    QCOMPARE(Measure.BausteinDbId, FFixture->BausteinId(u"SYS.1.1"_s));
    QCOMPARE(Measure.BausteinExternalId, u"SYS.1.1"_s);
    QCOMPARE(Measure.RequirementDbId, FFixture->RequirementId(u"SYS.1.1.A2"_s));
    QCOMPARE(Measure.RequirementExternalId, u"SYS.1.1.A2"_s);
    QCOMPARE(Measure.StatusText, u"In Bearbeitung"_s);
    QCOMPARE(Measure.Responsible, u"Max"_s);
    QCOMPARE(Measure.DueDate, Today() + 1);
    QVERIFY(!Measure.Overdue);
    QCOMPARE(Measure.MeasureId, Planned.Id);
    QCOMPARE(Measure.AssessmentStatus, asPartial);
    QCOMPARE(Measure.MeasureStatus, msInProgress);
    QVERIFY(Measure.ReviewState.isEmpty());

    QCOMPARE(Items.at(2).TargetObjectName, QString::number(Foreign.Id));
    QCOMPARE(Items.at(2).BausteinExternalId, u"APP.1"_s);
    QCOMPARE(Items.at(3).BausteinDbId, FFixture->BausteinId(u"NET.1"_s));
    QCOMPARE(Items.at(3).AssessmentStatus, asOpen);
    QCOMPARE(Items.at(3).StatusText, u"Erledigt"_s);
}

void TestCockpit::measuresOutsideCatalogVersionKeepNoBaustein()
{
    QVERIFY(OpenFixture());
    const TTargetObject Server = FFixture->AddTarget(u"S"_s, totITSystem, pnNormal);
    FFixture->Assign(Server.Id, u"SYS.1.1"_s, apRequired);
    FFixture->AddMeasure(Server.Id, u"SYS.1.1.A1"_s, u"Härten"_s, msOpen, Today() - 2);
    FReviewing->Reviews = {
        {FFixture->ProjectId, Server.Id, FFixture->BausteinId(u"SYS.1.1"_s), u"submitted"_s}};

    // Neither report rows nor requirements exist in this version.
    const QVector<TCockpitItem> Items = BuildItems(u"2099"_s);
    QCOMPARE(ItemKeys(Items), QStringList{u"M:Härten"_s});
    const TCockpitItem &Item = Items.first();
    QCOMPARE(Item.BausteinDbId, 0);
    QVERIFY(Item.BausteinExternalId.isEmpty());
    QVERIFY(Item.RequirementExternalId.isEmpty());
    QCOMPARE(Item.AssessmentStatus, asOpen);
    QVERIFY(Item.Overdue);
    QVERIFY(Item.ReviewState.isEmpty());
}

void TestCockpit::reviewStatesJoinTheirBaustein()
{
    QVERIFY(OpenFixture());
    const TTargetObject Server = FFixture->AddTarget(u"S"_s, totITSystem, pnBasisOnly);
    const TTargetObject Client = FFixture->AddTarget(u"C"_s, totApplication, pnBasisOnly);
    FFixture->Assign(Server.Id, u"SYS.1.1"_s, apRequired);
    FFixture->Assign(Client.Id, u"APP.1"_s, apRequired);
    FFixture->Assess(Server.Id, u"SYS.1.1.A1"_s, asFulfilled);
    FFixture->AddMeasure(Server.Id, u"NET.1.A1"_s, u"Netz"_s);
    const int Sys = FFixture->BausteinId(u"SYS.1.1"_s);
    TBausteinReview Submitted{FFixture->ProjectId, Server.Id, Sys, u" submitted "_s};
    Submitted.AssignedReviewerId = 7;
    Submitted.AssignedReviewerName = u"Rita"_s;
    // SYS.1.1 is returned on the client, which has no item of that Baustein: reviews match
    // by target object and Baustein together.
    FReviewing->Reviews = {Submitted,
                           {FFixture->ProjectId, Server.Id, FFixture->BausteinId(u"NET.1"_s), u"Weird"_s},
                           {FFixture->ProjectId, Client.Id, Sys, u"returned"_s}};

    const QVector<TCockpitItem> Items = BuildItems();
    for (const TCockpitItem &Item : Items) {
        const bool ServerSys = Item.TargetObjectId == Server.Id && Item.BausteinDbId == Sys;
        QCOMPARE(Item.ReviewState, ServerSys                ? u"submitted"_s
                                   : Item.Kind == ckMeasure ? u"in_progress"_s
                                                            : QString());
        QCOMPARE(Item.AssignedReviewerId, ServerSys ? 7 : 0);
        QCOMPARE(Item.AssignedReviewerName, ServerSys ? u"Rita"_s : QString());
    }
    // Three submitted requirements of one Baustein on one target object count once.
    QCOMPARE(TCockpitService::Summarize(Items).SubmittedCount, 1);
    QCOMPARE(TCockpitService::Summarize(Items).ReturnedCount, 0);

    // The default filter hides the fulfilled requirement; the review filter brings it back.
    QVERIFY(!FindItem(TCockpitService::ApplyFilter(Items, DefaultCockpitFilter()), u"Titel SYS.1.1.A1"_s));
    TCockpitFilter Filter = DefaultCockpitFilter();
    Filter.Review = crfSubmitted;
    QCOMPARE(TCockpitService::ApplyFilter(Items, Filter).size(), 3);
    QVERIFY(FindItem(TCockpitService::ApplyFilter(Items, Filter), u"Titel SYS.1.1.A1"_s));
}

void TestCockpit::applyFilter_data()
{
    QTest::addColumn<TCockpitFilter>("Filter");
    QTest::addColumn<QStringList>("Expected");

    const QStringList All = Titles(SampleItems());
    TCockpitFilter Filter = DefaultCockpitFilter();
    QTest::newRow("default-hides-done") << Filter << QStringList{u"open"_s,
                                                                 u"overdue"_s,
                                                                 u"in-six-days"_s,
                                                                 u"in-seven-days"_s,
                                                                 u"submitted-unassigned"_s,
                                                                 u"returned-to-me"_s,
                                                                 u"accepted-to-me"_s};
    QTest::newRow("show-done") << ShowingDone() << All;

    Filter = ShowingDone();
    Filter.Kind = ckfMeasures;
    QTest::newRow("measures-only") << Filter << QStringList{u"in-seven-days"_s, u"done-submitted-to-me"_s};
    Filter.Kind = ckfAssessments;
    Filter.Due = cdfOverdue;
    QTest::newRow("overdue-assessments") << Filter << QStringList{u"overdue"_s};

    const auto DueFilter = [](TCockpitDueFilter ADue) {
        TCockpitFilter Result = ShowingDone();
        Result.Due = ADue;
        return Result;
    };
    QTest::newRow("this-week-rolling-seven-days")
        << DueFilter(cdfThisWeek) << QStringList{u"in-six-days"_s, u"done-submitted-to-me"_s};
    QTest::newRow("has-date") << DueFilter(cdfHasDate)
                              << QStringList{u"overdue"_s, u"in-six-days"_s, u"in-seven-days"_s,
                                             u"done-submitted-to-me"_s};
    QTest::newRow("no-date") << DueFilter(cdfNoDate)
                             << QStringList{u"open"_s, u"fulfilled"_s, u"submitted-unassigned"_s,
                                            u"returned-to-me"_s, u"accepted-to-me"_s};

    const auto ReviewFilter = [](TCockpitReviewFilter AReview, int AUserId) {
        TCockpitFilter Result = DefaultCockpitFilter();
        Result.Review = AReview;
        Result.CurrentUserId = AUserId;
        return Result;
    };
    QTest::newRow("submitted-ignores-hide-done")
        << ReviewFilter(crfSubmitted, 0) << QStringList{u"done-submitted-to-me"_s, u"submitted-unassigned"_s};
    QTest::newRow("returned") << ReviewFilter(crfReturned, 0) << QStringList{u"returned-to-me"_s};
    QTest::newRow("assigned-to-me-not-accepted")
        << ReviewFilter(crfAssignedToMe, 7) << QStringList{u"done-submitted-to-me"_s, u"returned-to-me"_s};
    QTest::newRow("assigned-to-nobody-signed-in") << ReviewFilter(crfAssignedToMe, 0) << QStringList{};
    QTest::newRow("unassigned") << ReviewFilter(crfUnassigned, 7) << QStringList{u"submitted-unassigned"_s};

    const auto PersonFilter = [](bool AMineOnly, const QString &AName, const QString &AEmail,
                                 const QString &ANeedle) {
        TCockpitFilter Result = ShowingDone();
        Result.MineOnly = AMineOnly;
        Result.CurrentUserName = AName;
        Result.CurrentUserEmail = AEmail;
        Result.ResponsibleNeedle = ANeedle;
        return Result;
    };
    QTest::newRow("needle-trimmed-ascii-case")
        << PersonFilter(false, {}, {}, u" ERIKA "_s) << QStringList{u"open"_s, u"fulfilled"_s};
    QTest::newRow("needle-upper-umlaut-differs") << PersonFilter(false, {}, {}, u"ölmann"_s) << QStringList{};
    QTest::newRow("needle-same-umlaut")
        << PersonFilter(false, {}, {}, u"Ölmann"_s) << QStringList{u"in-seven-days"_s};
    QTest::newRow("blank-needle-keeps-all") << PersonFilter(false, {}, {}, u"  "_s) << All;
    QTest::newRow("mine-by-name-overrides-needle")
        << PersonFilter(true, u"max"_s, {}, u"Erika"_s) << QStringList{u"overdue"_s};
    QTest::newRow("mine-by-email-when-name-empty")
        << PersonFilter(true, {}, u"Muster"_s, {}) << QStringList{u"open"_s, u"fulfilled"_s};
    QTest::newRow("mine-email-after-name-misses")
        << PersonFilter(true, u"Otto"_s, u"max"_s, {}) << QStringList{u"overdue"_s};
    QTest::newRow("mine-without-name-or-email") << PersonFilter(true, u" "_s, {}, {}) << QStringList{};
}

void TestCockpit::applyFilter()
{
    QFETCH(TCockpitFilter, Filter);
    QFETCH(QStringList, Expected);
    QCOMPARE(Titles(TCockpitService::ApplyFilter(SampleItems(), Filter)), Expected);
}

void TestCockpit::sortItems()
{
    const TDateTime Now = Today();
    // Listed in the expected order; each neighbour pair differs in the key named in its title.
    const QVector<TCockpitItem> Sorted = {
        {.Title = u"overdue-earlier"_s, .DueDate = Now - 5, .Overdue = true},
        {.Title = u"overdue-later"_s, .DueDate = Now - 1, .Overdue = true},
        {.Title = u"due-earlier-but-not-overdue"_s, .DueDate = Now - 9, .AssessmentStatus = asFulfilled},
        // Whole days count: the time of day does not, so the name decides.
        {.TargetObjectName = u"a"_s, .Title = u"same-day-name-a"_s, .DueDate = Now + 2.9},
        {.TargetObjectName = u"b"_s, .Title = u"same-day-name-b"_s, .DueDate = Now + 2.1},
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
    QVector<TCockpitItem> Items;
    for (qsizetype Index = Sorted.size() - 1; Index >= 0; --Index)
        Items.append(Sorted.at(Index));
    std::swap(Items[2], Items[7]);
    TCockpitService::SortItems(Items);
    QCOMPARE(Titles(Items), Titles(Sorted));
}

void TestCockpit::summarize()
{
    const TCockpitSummary Summary = TCockpitService::Summarize(SampleItems());
    QCOMPARE(Summary.TotalCount, 9);
    QCOMPARE(Summary.AssessmentCount, 7);
    QCOMPARE(Summary.MeasureCount, 2);
    QCOMPARE(Summary.OverdueCount, 1);
    QCOMPARE(Summary.DueThisWeekCount, 2);
    QCOMPARE(Summary.SubmittedCount, 2);
    QCOMPARE(Summary.ReturnedCount, 1);
}

void TestCockpit::formatSummary_data()
{
    QTest::addColumn<TCockpitSummary>("Summary");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("empty") << TCockpitSummary{} << u"Keine offenen Aufgaben"_s;
    QTest::newRow("one-measure-no-singular")
        << TCockpitSummary{.TotalCount = 1, .MeasureCount = 1} << u"1 Einträge – 1 Maßnahmen"_s;
    QTest::newRow("every-part")
        << TCockpitSummary{9, 7, 2, 1, 2, 3, 4}
        << u"9 Einträge – 7 Bewertungen, 2 Maßnahmen, 1 überfällig, 2 diese Woche, 3 zur Prüfung, 4 zurückgegeben"_s;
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
