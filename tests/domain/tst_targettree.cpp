/*
 * Exercises the target-object tree functions through QtTest: which child types each type allows,
 * finding the root and objects by id, descendant checks, validating moves and listing move
 * destinations, captions, and the protection-need rules. Each function receives the whole flat
 * list and finds parents by their ParentId, with 0 marking a top-level object. SampleTree supplies
 * the normal case and CyclicTree a parent loop. Every slot ending in _data fills rows that QtTest
 * feeds one by one into the slot of the same name, which reads them with QFETCH.
 */
#include "DomainTexts.h"
#include "TargetTree.h"

#include "TargetObjects.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A small but complete project:
//   1 Informationsverbund
//   ├─ 2 Geschäftsprozess "Vertrieb"
//   │   └─ 3 Anwendung "Webshop"
//   ├─ 4 IT-System "Server"
//   │   ├─ 5 IT-System "VM"
//   │   └─ 8 Anwendung "Datenbank"
//   ├─ 6 Netz "LAN"
//   └─ 7 Infrastruktur "Rechenzentrum"
// The array is deliberately not in tree order: a child comes before its parent.
TTargetObjectList SampleTree()
{
    // VM (5) is listed before its parent Server (4), so anything that walks up must search the
    // whole list for a parent, not just the entries before it.
    return {MakeTargetObject(5, 4, totITSystem, u"VM"_s),
            MakeTargetObject(1, 0, totScope, u"Verbund"_s),
            MakeTargetObject(2, 1, totProcess, u"Vertrieb"_s),
            MakeTargetObject(3, 2, totApplication, u"Webshop"_s),
            MakeTargetObject(4, 1, totITSystem, u"Server"_s),
            MakeTargetObject(6, 1, totNetwork, u"LAN"_s),
            MakeTargetObject(7, 1, totInfrastructure, u"Rechenzentrum"_s),
            MakeTargetObject(8, 4, totApplication, u"Datenbank"_s)};
}

// Two objects naming each other as parent; with no step limit every walk up would loop forever.
TTargetObjectList CyclicTree()
{
    // Object 10 names 11 as parent and 11 names 10, so neither reaches the scope 1 that is
    // returned beside them.
    TTargetObject a = MakeTargetObject(10, 11, totITSystem, u"A"_s);
    TTargetObject b = MakeTargetObject(11, 10, totITSystem, u"B"_s);
    a.InheritProtectionNeed = true;
    b.InheritProtectionNeed = true;
    // Only object 10 gets a raised level, so the levels a walk ends on depend on which cycle
    // member it stops at; the test checks only consistency, not which one.
    a.Confidentiality = clVeryHigh;
    return {MakeTargetObject(1, 0, totScope), a, b};
}

// Keeps only each destination's ParentId, in order, so a row can compare the result and its
// ordering against a plain id list.
QVector<int> DestinationIds(const QVector<TTargetMoveDestination> &ADestinations)
{
    QVector<int> ids;
    for (const TTargetMoveDestination &destination : ADestinations)
        ids.append(destination.ParentId);
    return ids;
}

} // namespace

// Each private slot is a test function; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestTargetTree : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void allowedChildTypes_data();
    void allowedChildTypes();
    void findRootScopeFallsBack();
    void isSelfOrDescendant_data();
    void isSelfOrDescendant();
    void validateMove_data();
    void validateMove();
    void moveDestinations_data();
    void moveDestinations();
    void moveDestinationCaptions();
    void cyclicDataTerminates();
    void layerCaptions();
    void captions_data();
    void captions();
    void recalcProtectionNeed_data();
    void recalcProtectionNeed();
    void applyParentProtection();
    void resolveInheritedProtection_data();
    void resolveInheritedProtection();
};

// Leaf types expect an empty list and still name totProcess as default; the process row expects
// totApplication although totProcess is listed first.
void TestTargetTree::allowedChildTypes_data()
{
    QTest::addColumn<int>("parent");
    QTest::addColumn<QVector<TTargetObjectType>>("allowed");
    QTest::addColumn<int>("defaultChild");

    QTest::newRow("scope") << int(totScope)
                           << QVector<TTargetObjectType>{totProcess, totApplication, totITSystem, totNetwork,
                                                         totInfrastructure}
                           << int(totProcess);
    QTest::newRow("process") << int(totProcess) << QVector<TTargetObjectType>{totProcess, totApplication}
                             << int(totApplication);
    QTest::newRow("application-is-leaf")
        << int(totApplication) << QVector<TTargetObjectType>{} << int(totProcess);
    QTest::newRow("it-system") << int(totITSystem)
                               << QVector<TTargetObjectType>{totApplication, totITSystem, totNetwork}
                               << int(totApplication);
    QTest::newRow("network-is-leaf") << int(totNetwork) << QVector<TTargetObjectType>{} << int(totProcess);
    QTest::newRow("infrastructure") << int(totInfrastructure)
                                    << QVector<TTargetObjectType>{totITSystem, totInfrastructure, totNetwork}
                                    << int(totITSystem);
}

// The parent type travels as an int and is cast back here; the allowed list is the single source
// of truth for the other three checks.
void TestTargetTree::allowedChildTypes()
{
    QFETCH(int, parent);
    QFETCH(QVector<TTargetObjectType>, allowed);
    QFETCH(int, defaultChild);
    const auto parentType = TTargetObjectType(parent);

    QCOMPARE(AllowedChildTypes(parentType), allowed);
    // CanHaveChildren must be true exactly when the allowed list is non-empty: false for
    // application and network.
    QCOMPARE(CanHaveChildren(parentType), !allowed.isEmpty());
    QCOMPARE(int(DefaultChildType(parentType)), defaultChild);
    // Casts every int from totScope to totInfrastructure to a type, so IsAllowedChildType must
    // agree with list membership for each one.
    for (int child = totScope; child <= totInfrastructure; ++child)
        QCOMPARE(IsAllowedChildType(parentType, TTargetObjectType(child)),
                 allowed.contains(TTargetObjectType(child)));
    // No row lists totScope, so the scope may never become a child of any type.
    QVERIFY(!IsAllowedChildType(parentType, totScope));
}

void TestTargetTree::findRootScopeFallsBack()
{
    QCOMPARE(FindRootScope(SampleTree()).Id, 1);
    // Without a scope object the first top-level object serves as root.
    const TTargetObjectList noScope{MakeTargetObject(8, 3, totITSystem), MakeTargetObject(9, 0, totProcess),
                                    MakeTargetObject(10, 0, totNetwork)};
    // Object 8 has parent 3 and is not top-level; 9 is the first entry with parent 0, so it wins
    // over 10.
    QCOMPARE(FindRootScope(noScope).Id, 9);
    // With no top-level object at all, the result is a default object with Id 0.
    QCOMPARE(FindRootScope({MakeTargetObject(8, 3, totITSystem)}).Id, 0);

    QCOMPARE(FindTargetObject(SampleTree(), 3).Name, u"Webshop"_s);
    // An unknown id and id 0 both yield a default object whose Id is 0.
    QCOMPARE(FindTargetObject(SampleTree(), 99).Id, 0);
    QCOMPARE(FindTargetObject(SampleTree(), 0).Id, 0);
}

void TestTargetTree::isSelfOrDescendant_data()
{
    QTest::addColumn<int>("ancestor");
    QTest::addColumn<int>("candidate");
    QTest::addColumn<bool>("expected");

    QTest::newRow("self") << 4 << 4 << true;
    QTest::newRow("child") << 4 << 5 << true;
    // Walking up from 3 reaches 2, then 1, so 3 lies below the root.
    QTest::newRow("grandchild-of-root") << 1 << 3 << true;
    QTest::newRow("parent-is-not-below") << 5 << 4 << false;
    // From 5 the walk goes 4 then 1 and never meets 2.
    QTest::newRow("sibling-branch") << 2 << 5 << false;
    QTest::newRow("unknown-candidate") << 4 << 99 << false;
    // Id 0 marks "no parent" on top-level objects, yet it never counts as an ancestor, not even of
    // itself.
    QTest::newRow("ancestor-zero") << 0 << 0 << false;
    QTest::newRow("negative-candidate") << 4 << -4 << false;
}

void TestTargetTree::isSelfOrDescendant()
{
    QFETCH(int, ancestor);
    QFETCH(int, candidate);
    QFETCH(bool, expected);
    QCOMPARE(IsSelfOrDescendant(SampleTree(), ancestor, candidate), expected);
}

void TestTargetTree::validateMove_data()
{
    QTest::addColumn<int>("movingId");
    QTest::addColumn<int>("newParentId");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing-selected") << 0 << 1 << u"Kein Zielobjekt ausgewählt."_s;
    // Moving 1 under its own child 2 reports the scope message, not the descendant one, so the
    // scope check comes first.
    QTest::newRow("scope-root") << 1 << 2 << u"Der Informationsverbund kann nicht verschoben werden."_s;
    QTest::newRow("no-parent") << 4 << 0 << u"Bitte ein übergeordnetes Zielobjekt wählen."_s;
    // A target equal to the moving object counts as moving it below its own subobject.
    QTest::newRow("below-itself")
        << 4 << 4 << u"Ein Zielobjekt kann nicht unter ein eigenes Unterobjekt verschoben werden."_s;
    QTest::newRow("below-own-descendant")
        << 4 << 5 << u"Ein Zielobjekt kann nicht unter ein eigenes Unterobjekt verschoben werden."_s;
    QTest::newRow("parent-missing") << 4 << 99 << u"Übergeordnetes Zielobjekt wurde nicht gefunden."_s;
    // The type messages name the new parent's type in the singular: Anwendung, Geschäftsprozess,
    // Netz.
    QTest::newRow("application-under-application")
        << 3 << 8 << u"Dieser Zielobjekt-Typ ist unter Anwendung nicht zulässig."_s;
    QTest::newRow("it-system-under-process")
        << 4 << 2 << u"Dieser Zielobjekt-Typ ist unter Geschäftsprozess nicht zulässig."_s;
    QTest::newRow("vm-under-network") << 5 << 6 << u"Dieser Zielobjekt-Typ ist unter Netz nicht zulässig."_s;
    QTest::newRow("allowed-to-infrastructure") << 5 << 7 << QString();
    // Re-parenting under the current parent is valid here, although MoveDestinations leaves that
    // parent out of its list.
    QTest::newRow("current-parent-passes") << 5 << 4 << QString();
    QTest::newRow("allowed-to-root") << 3 << 1 << QString();
}

void TestTargetTree::validateMove()
{
    QFETCH(int, movingId);
    QFETCH(int, newParentId);
    QFETCH(QString, message);

    const TTargetObjectList objects = SampleTree();
    TTargetObject moving = FindTargetObject(objects, movingId);
    // Moving id 0 makes FindTargetObject return a default object, which triggers the "nothing
    // selected" message.
    QCOMPARE(ValidateMove(objects, moving, newParentId), message);
    // CanMoveTo must be true exactly when ValidateMove returns an empty message.
    QCOMPARE(CanMoveTo(objects, moving, newParentId), message.isEmpty());
}

void TestTargetTree::moveDestinations_data()
{
    QTest::addColumn<int>("movingId");
    QTest::addColumn<QVector<int>>("destinations");

    // Root first, then array order; never self, the current parent, descendants or a parent of the wrong
    // type.
    QTest::newRow("vm-deep-down") << 5 << QVector<int>{1, 7};
    // Server (4) already sits under root 1; its children 5 and 8 are descendants, 2 does not take
    // IT-systems, 6 is a leaf, so only 7 remains.
    QTest::newRow("server-under-root-not-offered-root") << 4 << QVector<int>{7};
    // Webshop: root 1, then in array order VM 5 and Server 4, which both take applications; 2 is
    // the current parent and 8 an application leaf.
    QTest::newRow("webshop") << 3 << QVector<int>{1, 5, 4};
    // Database: root 1, VM 5, and process 2, which takes applications; its current parent 4 is
    // skipped.
    QTest::newRow("database") << 8 << QVector<int>{1, 5, 2};
    // The process's only possible parents are another process (none left) or the root, which is
    // already its parent.
    QTest::newRow("process-nowhere-to-go") << 2 << QVector<int>{};
    QTest::newRow("scope-root") << 1 << QVector<int>{};
    QTest::newRow("not-stored") << 0 << QVector<int>{};
}

void TestTargetTree::moveDestinations()
{
    QFETCH(int, movingId);
    QFETCH(QVector<int>, destinations);

    const TTargetObjectList objects = SampleTree();
    QCOMPARE(DestinationIds(MoveDestinations(objects, FindTargetObject(objects, movingId))), destinations);
}

void TestTargetTree::moveDestinationCaptions()
{
    const TTargetObjectList objects = SampleTree();
    const QVector<TTargetMoveDestination> destinations =
        MoveDestinations(objects, FindTargetObject(objects, 5));
    QCOMPARE(destinations.size(), 2);
    // The root entry is labelled with "Schicht:" and the layer caption of the moving object's
    // type, not with the scope's name.
    QCOMPARE(destinations.at(0).Caption, u"Schicht: IT-Systeme"_s);
    // Other entries use the same text as TargetObjectCaption, levels included.
    QCOMPARE(destinations.at(1).Caption, u"Infrastruktur – Rechenzentrum [V normal, I normal, A normal]"_s);
}

void TestTargetTree::cyclicDataTerminates()
{
    TTargetObjectList objects = CyclicTree();
    // Walking up from 10 alternates between 11 and 10 and never reaches 1; a false result proves
    // the walk is bounded.
    QVERIFY(!IsSelfOrDescendant(objects, 1, 10));
    // The first step up from 10 already meets 11.
    QVERIFY(IsSelfOrDescendant(objects, 11, 10));

    // An object beside the cycle: the descendant check of every candidate runs into the loop.
    const TTargetObject outsider = MakeTargetObject(12, 1, totITSystem);
    objects.append(outsider);
    // Root 1 is the outsider's current parent and is skipped; 10 and 11 are IT-systems and take an
    // IT-system child, and the descendant check of each must stop inside the loop.
    QCOMPARE(DestinationIds(MoveDestinations(objects, outsider)), (QVector<int>{10, 11}));

    // The source walk also has to end, on one of the two cycle members.
    QVERIFY(QVector<int>({10, 11}).contains(ProtectionSource(objects, FindTargetObject(objects, 10)).Id));
    ResolveInheritedProtection(objects);
    // Both walks end somewhere inside the cycle; whatever levels they take, the need matches them.
    for (int id : {10, 11}) {
        const TTargetObject object = FindTargetObject(objects, id);
        // Whatever levels an object got, its protection need must match ProtectionNeedFromCia of
        // exactly those levels.
        QCOMPARE(object.ProtectionNeed,
                 ProtectionNeedFromCia(object.Confidentiality, object.Integrity, object.Availability));
    }
}

void TestTargetTree::layerCaptions()
{
    // The layers cover every type except the scope.
    QCOMPARE(LayerTypes(), (QVector<TTargetObjectType>{totProcess, totApplication, totITSystem, totNetwork,
                                                       totInfrastructure}));
    const QStringList expected{u"Geschäftsprozesse"_s, u"Anwendungen"_s, u"IT-Systeme"_s, u"Netze"_s,
                               u"Infrastruktur"_s};
    QStringList captions;
    for (TTargetObjectType type : LayerTypes())
        captions.append(LayerCaption(type));
    QCOMPARE(captions, expected);
    // The scope is not a layer, but LayerCaption still returns a caption for it.
    QCOMPARE(LayerCaption(totScope), u"Informationsverbund"_s);
}

void TestTargetTree::captions_data()
{
    // Using TTargetObject as a column type needs it registered with Qt's meta-type system.
    QTest::addColumn<TTargetObject>("object");
    QTest::addColumn<QString>("caption");

    TTargetObject plain = MakeTargetObject(3, 2, totITSystem, u"Server"_s);
    plain.Integrity = clHigh;
    plain.Availability = clVeryHigh;
    QTest::newRow("plain") << plain << u"IT-System – Server [V normal, I hoch, A sehr hoch]"_s;

    TTargetObject locked = MakeTargetObject(3, 2, totApplication, u"Webshop"_s);
    locked.Confidentiality = clHigh;
    locked.InheritProtectionNeed = true;
    locked.ModelLocked = true;
    // Inheriting adds " – geerbt" inside the brackets; ModelLocked appends a separate "
    // [festgezogen]".
    QTest::newRow("inherited-and-locked")
        << locked << u"Anwendung – Webshop [V hoch, I normal, A normal – geerbt] [festgezogen]"_s;
}

void TestTargetTree::captions()
{
    QFETCH(TTargetObject, object);
    QFETCH(QString, caption);
    QCOMPARE(TargetObjectCaption(object), caption);
    // The dash is the en dash U+2013, not a hyphen.
    QVERIFY(caption.contains(QChar(0x2013)));
}

void TestTargetTree::recalcProtectionNeed_data()
{
    QTest::addColumn<int>("confidentiality");
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("availability");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("inherit");
    QTest::addColumn<int>("after");

    // One level above normal is enough to make the need pnElevated.
    QTest::newRow("integrity-high") << int(clNormal) << int(clHigh) << int(clNormal) << int(pnNormal) << false
                                    << int(pnElevated);
    QTest::newRow("availability-very-high")
        << int(clNormal) << int(clNormal) << int(clVeryHigh) << int(pnNormal) << false << int(pnElevated);
    // An all-normal object drops from pnElevated back to pnNormal.
    QTest::newRow("all-normal") << int(clNormal) << int(clNormal) << int(clNormal) << int(pnElevated) << false
                                << int(pnNormal);
    // pnBasisOnly survives only while every level is normal and the object does not inherit; a
    // raised level or the inherit flag replaces it.
    QTest::newRow("basis-only-kept") << int(clNormal) << int(clNormal) << int(clNormal) << int(pnBasisOnly)
                                     << false << int(pnBasisOnly);
    QTest::newRow("basis-only-raised")
        << int(clHigh) << int(clNormal) << int(clNormal) << int(pnBasisOnly) << false << int(pnElevated);
    QTest::newRow("basis-only-not-kept-when-inheriting")
        << int(clNormal) << int(clNormal) << int(clNormal) << int(pnBasisOnly) << true << int(pnNormal);
}

void TestTargetTree::recalcProtectionNeed()
{
    QFETCH(int, confidentiality);
    QFETCH(int, integrity);
    QFETCH(int, availability);
    QFETCH(int, before);
    QFETCH(bool, inherit);
    QFETCH(int, after);

    TTargetObject object = MakeTargetObject(2, 1, totProcess);
    object.Confidentiality = TCiaLevel(confidentiality);
    object.Integrity = TCiaLevel(integrity);
    object.Availability = TCiaLevel(availability);
    object.ProtectionNeed = TProtectionNeed(before);
    object.InheritProtectionNeed = inherit;
    // Rewrites ProtectionNeed in place; the old value matters only for the pnBasisOnly case.
    RecalcProtectionNeed(object);
    QCOMPARE(int(object.ProtectionNeed), after);
}

void TestTargetTree::applyParentProtection()
{
    TTargetObject parent = MakeTargetObject(1, 0, totScope);
    parent.Integrity = clVeryHigh;

    TTargetObject child = MakeTargetObject(2, 1, totProcess);
    child.InheritProtectionNeed = true;
    // The child copies the parent's levels, and the need is recalculated from them: Integrity
    // clVeryHigh gives pnElevated.
    ApplyParentProtection(child, parent);
    QCOMPARE(child.Integrity, clVeryHigh);
    QCOMPARE(child.ProtectionNeed, pnElevated);

    // A top-level object has nothing to inherit from: the flag is cleared and its own levels stay.
    TTargetObject top = MakeTargetObject(3, 0, totScope);
    top.InheritProtectionNeed = true;
    top.ProtectionNeed = pnBasisOnly;
    // Parent id 0 makes the passed parent irrelevant: top keeps clNormal although the parent has
    // clVeryHigh, and pnBasisOnly stays since the flag is now clear.
    ApplyParentProtection(top, parent);
    QVERIFY(!top.InheritProtectionNeed);
    QCOMPARE(top.Integrity, clNormal);
    QCOMPARE(top.ProtectionNeed, pnBasisOnly);

    // Without a stored parent the object keeps its levels.
    TTargetObject orphan = MakeTargetObject(4, 1, totProcess);
    orphan.InheritProtectionNeed = true;
    // A default-constructed object stands for a parent that was not found.
    ApplyParentProtection(orphan, TTargetObject{});
    QCOMPARE(orphan.Integrity, clNormal);
    // The need still reflects the orphan's own all-normal levels.
    QCOMPARE(orphan.ProtectionNeed, pnNormal);
}

void TestTargetTree::resolveInheritedProtection_data()
{
    // Chain 1 (own levels) <- 2 (own levels) <- 3 (inherits) <- 4 (inherits), plus an object whose
    // parent is missing and one that keeps "Basis-Anforderungen".
    TTargetObject scope = MakeTargetObject(1, 0, totScope);
    scope.Availability = clVeryHigh;
    TTargetObject process = MakeTargetObject(2, 1, totProcess);
    process.Confidentiality = clHigh;
    TTargetObject application = MakeTargetObject(3, 2, totApplication);
    application.InheritProtectionNeed = true;
    // Object 3 inherits, so its own availability is replaced and must not be passed on to 4.
    application.Availability = clVeryHigh; // stale levels that must not reach object 4
    TTargetObject nested = MakeTargetObject(4, 3, totApplication);
    nested.InheritProtectionNeed = true;
    // Parent 99 is not in the list.
    TTargetObject orphan = MakeTargetObject(5, 99, totITSystem);
    orphan.InheritProtectionNeed = true;
    orphan.Integrity = clHigh;
    TTargetObject basisOnly = MakeTargetObject(6, 1, totNetwork);
    // Object 6 keeps its own all-normal levels and does not inherit, so pnBasisOnly should
    // survive.
    basisOnly.ProtectionNeed = pnBasisOnly;

    // Both rows hold the same six objects in different orders, so the results must not depend on
    // list order.
    QTest::addColumn<TTargetObjectList>("objects");
    // Deepest first: every walk passes entries not yet resolved. Tree order: ancestors are already resolved.
    QTest::newRow("deepest-first") << TTargetObjectList{nested,    application, orphan,
                                                        basisOnly, process,     scope};
    QTest::newRow("tree-order") << TTargetObjectList{scope, process, application, nested, orphan, basisOnly};
}

void TestTargetTree::resolveInheritedProtection()
{
    QFETCH(TTargetObjectList, objects);
    // Where the levels come from, named in the reports: the same walk as the resolution.
    QCOMPARE(ProtectionSource(objects, FindTargetObject(objects, 4)).Id, 2);
    QCOMPARE(ProtectionSource(objects, FindTargetObject(objects, 3)).Id, 2);
    // The walk from 5 finds no parent 99 and stops at 5 itself.
    QCOMPARE(ProtectionSource(objects, FindTargetObject(objects, 5)).Id, 5);
    QCOMPARE(ProtectionSource(objects, FindTargetObject(objects, 2)).Id, 2);
    // TakesParentProtection answers true for 5 even though its parent is absent.
    QVERIFY(TakesParentProtection(FindTargetObject(objects, 5)));
    QVERIFY(!TakesParentProtection(FindTargetObject(objects, 2)));
    // Resolution changes the list in place; the queries above ran on the unresolved data.
    ResolveInheritedProtection(objects);

    // The nearest ancestor that does not inherit wins: neither the root nor the inheriting parent.
    for (int id : {3, 4}) {
        const TTargetObject resolved = FindTargetObject(objects, id);
        // Confidentiality comes from 2; availability stays normal, neither the scope's clVeryHigh
        // nor 3's stale value.
        QCOMPARE(resolved.Confidentiality, clHigh);
        QCOMPARE(resolved.Integrity, clNormal);
        QCOMPARE(resolved.Availability, clNormal);
        QCOMPARE(resolved.ProtectionNeed, pnElevated);
        // Resolving leaves the inherit flag set.
        QVERIFY(resolved.InheritProtectionNeed);
    }
    // A missing parent ends the walk at the object itself: it keeps its own levels.
    QCOMPARE(FindTargetObject(objects, 5).Integrity, clHigh);
    QCOMPARE(FindTargetObject(objects, 5).ProtectionNeed, pnElevated);
    // Object 6 keeps pnBasisOnly through resolution.
    QCOMPARE(FindTargetObject(objects, 6).ProtectionNeed, pnBasisOnly);
    // Object 2's own clHigh confidentiality makes its need pnElevated.
    QCOMPARE(FindTargetObject(objects, 2).ProtectionNeed, pnElevated);
}

// Generates a main() that runs every test slot under a QCoreApplication; the moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTargetTree)
#include "tst_targettree.moc"
