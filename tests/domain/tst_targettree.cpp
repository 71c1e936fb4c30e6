#include "DomainTexts.h"
#include "TargetTree.h"

#include <QtTest>

namespace {

TTargetObject MakeObject(int AId, int AParentId, TTargetObjectType AType, const QString &AName = {})
{
    TTargetObject Object;
    Object.Id = AId;
    Object.ProjectId = 1;
    Object.ParentId = AParentId;
    Object.ObjType = AType;
    Object.Name = AName;
    return Object;
}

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
    return {MakeObject(5, 4, totITSystem, QStringLiteral("VM")),
            MakeObject(1, 0, totScope, QStringLiteral("Verbund")),
            MakeObject(2, 1, totProcess, QStringLiteral("Vertrieb")),
            MakeObject(3, 2, totApplication, QStringLiteral("Webshop")),
            MakeObject(4, 1, totITSystem, QStringLiteral("Server")),
            MakeObject(6, 1, totNetwork, QStringLiteral("LAN")),
            MakeObject(7, 1, totInfrastructure, QStringLiteral("Rechenzentrum")),
            MakeObject(8, 4, totApplication, QStringLiteral("Datenbank"))};
}

// Two objects naming each other as parent; with no step limit every walk up would loop forever.
TTargetObjectList CyclicTree()
{
    TTargetObject A = MakeObject(10, 11, totITSystem, QStringLiteral("A"));
    TTargetObject B = MakeObject(11, 10, totITSystem, QStringLiteral("B"));
    A.InheritProtectionNeed = true;
    B.InheritProtectionNeed = true;
    A.Confidentiality = clVeryHigh;
    return {MakeObject(1, 0, totScope), A, B};
}

QVector<int> DestinationIds(const QVector<TTargetMoveDestination> &ADestinations)
{
    QVector<int> Ids;
    for (const TTargetMoveDestination &Destination : ADestinations)
        Ids.append(Destination.ParentId);
    return Ids;
}

} // namespace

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

void TestTargetTree::allowedChildTypes()
{
    QFETCH(int, parent);
    QFETCH(QVector<TTargetObjectType>, allowed);
    QFETCH(int, defaultChild);
    const auto Parent = TTargetObjectType(parent);

    QCOMPARE(AllowedChildTypes(Parent), allowed);
    QCOMPARE(CanHaveChildren(Parent), !allowed.isEmpty());
    QCOMPARE(int(DefaultChildType(Parent)), defaultChild);
    for (int Child = totScope; Child <= totInfrastructure; ++Child)
        QCOMPARE(IsAllowedChildType(Parent, TTargetObjectType(Child)),
                 allowed.contains(TTargetObjectType(Child)));
    QVERIFY(!IsAllowedChildType(Parent, totScope));
}

void TestTargetTree::findRootScopeFallsBack()
{
    QCOMPARE(FindRootScope(SampleTree()).Id, 1);
    // Without a scope object the first top-level object serves as root.
    const TTargetObjectList NoScope{MakeObject(8, 3, totITSystem), MakeObject(9, 0, totProcess),
                                    MakeObject(10, 0, totNetwork)};
    QCOMPARE(FindRootScope(NoScope).Id, 9);
    QCOMPARE(FindRootScope({MakeObject(8, 3, totITSystem)}).Id, 0);

    QCOMPARE(FindTargetObject(SampleTree(), 3).Name, QStringLiteral("Webshop"));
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
    QTest::newRow("grandchild-of-root") << 1 << 3 << true;
    QTest::newRow("parent-is-not-below") << 5 << 4 << false;
    QTest::newRow("sibling-branch") << 2 << 5 << false;
    QTest::newRow("unknown-candidate") << 4 << 99 << false;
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

    QTest::newRow("nothing-selected") << 0 << 1 << QStringLiteral("Kein Zielobjekt ausgewählt.");
    QTest::newRow("scope-root") << 1 << 2
                                << QStringLiteral("Der Informationsverbund kann nicht verschoben werden.");
    QTest::newRow("no-parent") << 4 << 0 << QStringLiteral("Bitte ein übergeordnetes Zielobjekt wählen.");
    QTest::newRow("below-itself")
        << 4 << 4
        << QStringLiteral("Ein Zielobjekt kann nicht unter ein eigenes Unterobjekt verschoben werden.");
    QTest::newRow("below-own-descendant")
        << 4 << 5
        << QStringLiteral("Ein Zielobjekt kann nicht unter ein eigenes Unterobjekt verschoben werden.");
    QTest::newRow("parent-missing") << 4 << 99
                                    << QStringLiteral("Übergeordnetes Zielobjekt wurde nicht gefunden.");
    QTest::newRow("application-under-application")
        << 3 << 8 << QStringLiteral("Dieser Zielobjekt-Typ ist unter Anwendung nicht zulässig.");
    QTest::newRow("it-system-under-process")
        << 4 << 2 << QStringLiteral("Dieser Zielobjekt-Typ ist unter Geschäftsprozess nicht zulässig.");
    QTest::newRow("vm-under-network")
        << 5 << 6 << QStringLiteral("Dieser Zielobjekt-Typ ist unter Netz nicht zulässig.");
    QTest::newRow("allowed-to-infrastructure") << 5 << 7 << QString();
    QTest::newRow("current-parent-passes") << 5 << 4 << QString();
    QTest::newRow("allowed-to-root") << 3 << 1 << QString();
}

void TestTargetTree::validateMove()
{
    QFETCH(int, movingId);
    QFETCH(int, newParentId);
    QFETCH(QString, message);

    const TTargetObjectList Objects = SampleTree();
    TTargetObject Moving = FindTargetObject(Objects, movingId);
    QCOMPARE(ValidateMove(Objects, Moving, newParentId), message);
    QCOMPARE(CanMoveTo(Objects, Moving, newParentId), message.isEmpty());
}

void TestTargetTree::moveDestinations_data()
{
    QTest::addColumn<int>("movingId");
    QTest::addColumn<QVector<int>>("destinations");

    // Root first, then array order; never self, the current parent, descendants or a parent of the wrong
    // type.
    QTest::newRow("vm-deep-down") << 5 << QVector<int>{1, 7};
    QTest::newRow("server-under-root-not-offered-root") << 4 << QVector<int>{7};
    QTest::newRow("webshop") << 3 << QVector<int>{1, 5, 4};
    QTest::newRow("database") << 8 << QVector<int>{1, 5, 2};
    QTest::newRow("process-nowhere-to-go") << 2 << QVector<int>{};
    QTest::newRow("scope-root") << 1 << QVector<int>{};
    QTest::newRow("not-stored") << 0 << QVector<int>{};
}

void TestTargetTree::moveDestinations()
{
    QFETCH(int, movingId);
    QFETCH(QVector<int>, destinations);

    const TTargetObjectList Objects = SampleTree();
    QCOMPARE(DestinationIds(MoveDestinations(Objects, FindTargetObject(Objects, movingId))), destinations);
}

void TestTargetTree::moveDestinationCaptions()
{
    const TTargetObjectList Objects = SampleTree();
    const QVector<TTargetMoveDestination> Destinations =
        MoveDestinations(Objects, FindTargetObject(Objects, 5));
    QCOMPARE(Destinations.size(), 2);
    QCOMPARE(Destinations.at(0).Caption, QStringLiteral("Schicht: IT-Systeme"));
    QCOMPARE(Destinations.at(1).Caption,
             QStringLiteral("Infrastruktur – Rechenzentrum [V normal, I normal, A normal]"));
}

void TestTargetTree::cyclicDataTerminates()
{
    TTargetObjectList Objects = CyclicTree();
    QVERIFY(!IsSelfOrDescendant(Objects, 1, 10));
    QVERIFY(IsSelfOrDescendant(Objects, 11, 10));

    // An object beside the cycle: the descendant check of every candidate runs into the loop.
    const TTargetObject Outsider = MakeObject(12, 1, totITSystem);
    Objects.append(Outsider);
    QCOMPARE(DestinationIds(MoveDestinations(Objects, Outsider)), (QVector<int>{10, 11}));

    ResolveInheritedProtection(Objects);
    // Both walks end somewhere inside the cycle; whatever levels they take, the need matches them.
    for (int Id : {10, 11}) {
        const TTargetObject Object = FindTargetObject(Objects, Id);
        QCOMPARE(Object.ProtectionNeed,
                 ProtectionNeedFromCia(Object.Confidentiality, Object.Integrity, Object.Availability));
    }
}

void TestTargetTree::layerCaptions()
{
    QCOMPARE(LayerTypes(), (QVector<TTargetObjectType>{totProcess, totApplication, totITSystem, totNetwork,
                                                       totInfrastructure}));
    const QStringList Expected{QStringLiteral("Geschäftsprozesse"), QStringLiteral("Anwendungen"),
                               QStringLiteral("IT-Systeme"), QStringLiteral("Netze"),
                               QStringLiteral("Infrastruktur")};
    QStringList Captions;
    for (TTargetObjectType Type : LayerTypes())
        Captions.append(LayerCaption(Type));
    QCOMPARE(Captions, Expected);
    QCOMPARE(LayerCaption(totScope), QStringLiteral("Informationsverbund"));
}

void TestTargetTree::captions_data()
{
    QTest::addColumn<TTargetObject>("object");
    QTest::addColumn<QString>("caption");

    TTargetObject Plain = MakeObject(3, 2, totITSystem, QStringLiteral("Server"));
    Plain.Integrity = clHigh;
    Plain.Availability = clVeryHigh;
    QTest::newRow("plain") << Plain << QStringLiteral("IT-System – Server [V normal, I hoch, A sehr hoch]");

    TTargetObject Locked = MakeObject(3, 2, totApplication, QStringLiteral("Webshop"));
    Locked.Confidentiality = clHigh;
    Locked.InheritProtectionNeed = true;
    Locked.ModelLocked = true;
    QTest::newRow("inherited-and-locked")
        << Locked
        << QStringLiteral("Anwendung – Webshop [V hoch, I normal, A normal – geerbt] [festgezogen]");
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

    QTest::newRow("integrity-high") << int(clNormal) << int(clHigh) << int(clNormal) << int(pnNormal) << false
                                    << int(pnElevated);
    QTest::newRow("availability-very-high")
        << int(clNormal) << int(clNormal) << int(clVeryHigh) << int(pnNormal) << false << int(pnElevated);
    QTest::newRow("all-normal") << int(clNormal) << int(clNormal) << int(clNormal) << int(pnElevated) << false
                                << int(pnNormal);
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

    TTargetObject Object = MakeObject(2, 1, totProcess);
    Object.Confidentiality = TCiaLevel(confidentiality);
    Object.Integrity = TCiaLevel(integrity);
    Object.Availability = TCiaLevel(availability);
    Object.ProtectionNeed = TProtectionNeed(before);
    Object.InheritProtectionNeed = inherit;
    RecalcProtectionNeed(Object);
    QCOMPARE(int(Object.ProtectionNeed), after);
}

void TestTargetTree::applyParentProtection()
{
    TTargetObject Parent = MakeObject(1, 0, totScope);
    Parent.Integrity = clVeryHigh;

    TTargetObject Child = MakeObject(2, 1, totProcess);
    Child.InheritProtectionNeed = true;
    ApplyParentProtection(Child, Parent);
    QCOMPARE(Child.Integrity, clVeryHigh);
    QCOMPARE(Child.ProtectionNeed, pnElevated);

    // A top-level object has nothing to inherit from: the flag is cleared and its own levels stay.
    TTargetObject Top = MakeObject(3, 0, totScope);
    Top.InheritProtectionNeed = true;
    Top.ProtectionNeed = pnBasisOnly;
    ApplyParentProtection(Top, Parent);
    QVERIFY(!Top.InheritProtectionNeed);
    QCOMPARE(Top.Integrity, clNormal);
    QCOMPARE(Top.ProtectionNeed, pnBasisOnly);

    // Without a stored parent the object keeps its levels.
    TTargetObject Orphan = MakeObject(4, 1, totProcess);
    Orphan.InheritProtectionNeed = true;
    ApplyParentProtection(Orphan, TTargetObject{});
    QCOMPARE(Orphan.Integrity, clNormal);
    QCOMPARE(Orphan.ProtectionNeed, pnNormal);
}

void TestTargetTree::resolveInheritedProtection_data()
{
    // Chain 1 (own levels) <- 2 (own levels) <- 3 (inherits) <- 4 (inherits), plus an object whose
    // parent is missing and one that keeps "Basis-Anforderungen".
    TTargetObject Scope = MakeObject(1, 0, totScope);
    Scope.Availability = clVeryHigh;
    TTargetObject Process = MakeObject(2, 1, totProcess);
    Process.Confidentiality = clHigh;
    TTargetObject Application = MakeObject(3, 2, totApplication);
    Application.InheritProtectionNeed = true;
    Application.Availability = clVeryHigh; // stale levels that must not reach object 4
    TTargetObject Nested = MakeObject(4, 3, totApplication);
    Nested.InheritProtectionNeed = true;
    TTargetObject Orphan = MakeObject(5, 99, totITSystem);
    Orphan.InheritProtectionNeed = true;
    Orphan.Integrity = clHigh;
    TTargetObject BasisOnly = MakeObject(6, 1, totNetwork);
    BasisOnly.ProtectionNeed = pnBasisOnly;

    QTest::addColumn<TTargetObjectList>("objects");
    // Deepest first: every walk passes entries not yet resolved. Tree order: ancestors are already resolved.
    QTest::newRow("deepest-first") << TTargetObjectList{Nested,    Application, Orphan,
                                                        BasisOnly, Process,     Scope};
    QTest::newRow("tree-order") << TTargetObjectList{Scope, Process, Application, Nested, Orphan, BasisOnly};
}

void TestTargetTree::resolveInheritedProtection()
{
    QFETCH(TTargetObjectList, objects);
    ResolveInheritedProtection(objects);

    // The nearest ancestor that does not inherit wins: neither the root nor the inheriting parent.
    for (int Id : {3, 4}) {
        const TTargetObject Resolved = FindTargetObject(objects, Id);
        QCOMPARE(Resolved.Confidentiality, clHigh);
        QCOMPARE(Resolved.Integrity, clNormal);
        QCOMPARE(Resolved.Availability, clNormal);
        QCOMPARE(Resolved.ProtectionNeed, pnElevated);
        QVERIFY(Resolved.InheritProtectionNeed);
    }
    // A missing parent ends the walk at the object itself: it keeps its own levels.
    QCOMPARE(FindTargetObject(objects, 5).Integrity, clHigh);
    QCOMPARE(FindTargetObject(objects, 5).ProtectionNeed, pnElevated);
    QCOMPARE(FindTargetObject(objects, 6).ProtectionNeed, pnBasisOnly);
    QCOMPARE(FindTargetObject(objects, 2).ProtectionNeed, pnElevated);
}

QTEST_GUILESS_MAIN(TestTargetTree)
#include "tst_targettree.moc"
