#include "InheritanceService.h"

#include "TargetObjects.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

//   1 Informationsverbund "Verbund"
//   ├─ 2 Geschäftsprozess "Vertrieb"
//   │   └─ 3 Geschäftsprozess "Angebote"
//   │       ├─ 4 Anwendung "CRM"
//   │       └─ 5 Netz "Filial-LAN"       (a process passes nothing to a network)
//   └─ 10 Infrastruktur "Rechenzentrum"
//       └─ 11 IT-System "Server"
//           └─ 12 Anwendung "Datenbank"
//   20 IT-System "Waise" whose parent 99 does not exist
// Children come before their parents, so nothing may rely on array order.
TTargetObjectList SampleTree()
{
    return {MakeTargetObject(12, 11, totApplication, u"Datenbank"_s),
            MakeTargetObject(4, 3, totApplication, u"CRM"_s),
            MakeTargetObject(5, 3, totNetwork, u"Filial-LAN"_s),
            MakeTargetObject(3, 2, totProcess, u"Angebote"_s),
            MakeTargetObject(1, 0, totScope, u"Verbund"_s),
            MakeTargetObject(2, 1, totProcess, u"Vertrieb"_s),
            MakeTargetObject(11, 10, totITSystem, u"Server"_s),
            MakeTargetObject(10, 1, totInfrastructure, u"Rechenzentrum"_s),
            MakeTargetObject(20, 99, totITSystem, u"Waise"_s)};
}

QVector<int> ChainIds(const TTargetObjectList &AChain)
{
    QVector<int> ids;
    for (const TTargetObject &object : AChain)
        ids.append(object.Id);
    return ids;
}

// Baustein ids used below: 100, 200, 300.
using TInheritedSummary = QMap<int, QPair<TApplicabilityStatus, int>>;
// Target-object id -> applicability map of that ancestor.
using TParentMaps = QHash<int, TApplicabilityMap>;

TInheritedSummary Summary(const QHash<int, TInheritedBaustein> &AInherited)
{
    TInheritedSummary result;
    for (const TInheritedBaustein &entry : AInherited)
        result.insert(entry.BausteinDbId, {entry.Status, entry.SourceTargetId});
    return result;
}

} // namespace

class TestInheritance : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void passesAssignments_data();
    void passesAssignments();
    void ancestorChain_data();
    void ancestorChain();
    void ancestorChainStopsOnCycle();
    void collectInherited_data();
    void collectInherited();
    void sourceCaptionNamesTheAncestor();
};

void TestInheritance::passesAssignments_data()
{
    QTest::addColumn<int>("ParentType");
    QTest::addColumn<int>("ChildType");
    QTest::addColumn<bool>("Expected");

    QTest::newRow("scope-passes-nothing") << int(totScope) << int(totITSystem) << false;
    QTest::newRow("process-to-process") << int(totProcess) << int(totProcess) << true;
    QTest::newRow("process-to-application") << int(totProcess) << int(totApplication) << true;
    QTest::newRow("process-not-to-network") << int(totProcess) << int(totNetwork) << false;
    QTest::newRow("application-passes-nothing") << int(totApplication) << int(totApplication) << false;
    QTest::newRow("itsystem-to-application") << int(totITSystem) << int(totApplication) << true;
    QTest::newRow("itsystem-to-network") << int(totITSystem) << int(totNetwork) << true;
    QTest::newRow("itsystem-not-to-infrastructure") << int(totITSystem) << int(totInfrastructure) << false;
    QTest::newRow("network-passes-nothing") << int(totNetwork) << int(totNetwork) << false;
    QTest::newRow("infrastructure-to-infrastructure")
        << int(totInfrastructure) << int(totInfrastructure) << true;
    QTest::newRow("infrastructure-not-to-application")
        << int(totInfrastructure) << int(totApplication) << false;
    QTest::newRow("type-outside-enumeration") << 42 << int(totApplication) << false;
}

void TestInheritance::passesAssignments()
{
    QFETCH(int, ParentType);
    QFETCH(int, ChildType);
    QFETCH(bool, Expected);
    QCOMPARE(TInheritanceService::PassesAssignments(static_cast<TTargetObjectType>(ParentType),
                                                    static_cast<TTargetObjectType>(ChildType)),
             Expected);
}

void TestInheritance::ancestorChain_data()
{
    QTest::addColumn<int>("TargetId");
    QTest::addColumn<QVector<int>>("Expected");

    QTest::newRow("root-has-no-chain") << 1 << QVector<int>{};
    QTest::newRow("scope-never-enters-chain") << 2 << QVector<int>{};
    QTest::newRow("application-under-two-processes") << 4 << QVector<int>{3, 2};
    QTest::newRow("network-under-process-is-cut-off") << 5 << QVector<int>{};
    QTest::newRow("application-under-system-in-room") << 12 << QVector<int>{11, 10};
    QTest::newRow("missing-parent") << 20 << QVector<int>{};
}

void TestInheritance::ancestorChain()
{
    QFETCH(int, TargetId);
    QFETCH(QVector<int>, Expected);
    const TTargetObjectList objects = SampleTree();
    QCOMPARE(ChainIds(TInheritanceService::AncestorChain(objects,
                                                         TInheritanceService::FindById(objects, TargetId))),
             Expected);
}

void TestInheritance::ancestorChainStopsOnCycle()
{
    // Two IT systems naming each other as parent; without the step limit this never returns.
    const TTargetObjectList objects = {MakeTargetObject(30, 31, totITSystem, u"A"_s),
                                       MakeTargetObject(31, 30, totITSystem, u"B"_s)};
    const TTargetObjectList chain = TInheritanceService::AncestorChain(objects, objects.first());
    QCOMPARE(chain.size(), 64);

    const TParentMaps parentMaps = {{31, {{100, apRequired}}}, {30, {{200, apPossible}}}};
    const QHash<int, TInheritedBaustein> inherited =
        TInheritanceService::CollectInherited(objects, objects.first(), {}, parentMaps);
    QCOMPARE(Summary(inherited), (TInheritedSummary{{100, {apRequired, 31}}, {200, {apPossible, 30}}}));
}

void TestInheritance::collectInherited_data()
{
    QTest::addColumn<int>("TargetId");
    QTest::addColumn<TApplicabilityMap>("OwnMap");
    QTest::addColumn<TParentMaps>("ParentMaps");
    QTest::addColumn<TInheritedSummary>("Expected");

    QTest::newRow("from-grandparent-infrastructure")
        << 12 << TApplicabilityMap{} << TParentMaps{{10, {{100, apRequired}}}}
        << TInheritedSummary{{100, {apRequired, 10}}};
    QTest::newRow("scope-assignment-not-inherited")
        << 2 << TApplicabilityMap{} << TParentMaps{{1, {{100, apRequired}}}} << TInheritedSummary{};
    QTest::newRow("nearest-ancestor-wins")
        << 12 << TApplicabilityMap{} << TParentMaps{{11, {{100, apPossible}}}, {10, {{100, apRequired}}}}
        << TInheritedSummary{{100, {apPossible, 11}}};
    QTest::newRow("not-applicable-neither-passes-nor-hides")
        << 12 << TApplicabilityMap{}
        << TParentMaps{{11, {{100, apNotApplicable}, {200, apUndefined}}},
                       {10, {{100, apRequired}, {200, apPossible}}}}
        << TInheritedSummary{{100, {apRequired, 10}}, {200, {apPossible, 10}}};
    QTest::newRow("own-entry-wins-whatever-its-status")
        << 12 << TApplicabilityMap{{100, apUndefined}, {200, apNotApplicable}}
        << TParentMaps{{11, {{100, apRequired}, {200, apRequired}, {300, apRequired}}}}
        << TInheritedSummary{{300, {apRequired, 11}}};
    QTest::newRow("ancestor-without-map-is-skipped")
        << 4 << TApplicabilityMap{} << TParentMaps{{2, {{100, apPossible}}}}
        << TInheritedSummary{{100, {apPossible, 2}}};
    QTest::newRow("map-of-object-outside-chain-ignored")
        << 5 << TApplicabilityMap{} << TParentMaps{{3, {{100, apRequired}}}} << TInheritedSummary{};
}

void TestInheritance::collectInherited()
{
    QFETCH(int, TargetId);
    QFETCH(TApplicabilityMap, OwnMap);
    QFETCH(TParentMaps, ParentMaps);
    QFETCH(TInheritedSummary, Expected);
    const TTargetObjectList objects = SampleTree();
    const QHash<int, TInheritedBaustein> inherited = TInheritanceService::CollectInherited(
        objects, TInheritanceService::FindById(objects, TargetId), OwnMap, ParentMaps);
    QCOMPARE(Summary(inherited), Expected);
    for (auto entry = inherited.constBegin(); entry != inherited.constEnd(); ++entry)
        QCOMPARE(entry.key(), entry->BausteinDbId);
}

void TestInheritance::sourceCaptionNamesTheAncestor()
{
    TTargetObjectList objects = SampleTree();
    for (TTargetObject &object : objects) {
        if (object.Id == 11) {
            object.ModelLocked = true;
            object.Integrity = clHigh;
        }
    }
    const QHash<int, TInheritedBaustein> inherited = TInheritanceService::CollectInherited(
        objects, TInheritanceService::FindById(objects, 12), {}, {{11, {{100, apRequired}}}});
    QCOMPARE(inherited.value(100).SourceCaption,
             u"IT-System – Server [V normal, I hoch, A normal] [festgezogen]"_s);
}

QTEST_GUILESS_MAIN(TestInheritance)
#include "tst_inheritance.moc"
