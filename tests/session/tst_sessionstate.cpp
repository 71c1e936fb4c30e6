// The session's state record without a window: the permission predicates per mode, role
// and lock, and the decisions of the tree (drop targets, the parent of a new object,
// the target a rebuilt tree activates) on a real local database.

#include "InheritanceService.h"
#include "LocalCatalogTemplate.h"
#include "SessionState.h"
#include "TargetObjects.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// 1 Verbund ─ 2 Prozess ─ 3 Anwendung; 4 IT-System; 5 Netz; 6 Anwendung
TTargetObjectList SampleObjects()
{
    // Plain in-memory objects, not stored: the arguments are id, parent id and type, and object 1
    // with parent 0 is the tree's root. The drop and default-parent tests use them without the
    // database.
    return {MakeTargetObject(1, 0, totScope),       MakeTargetObject(2, 1, totProcess),
            MakeTargetObject(3, 2, totApplication), MakeTargetObject(4, 1, totITSystem),
            MakeTargetObject(5, 1, totNetwork),     MakeTargetObject(6, 1, totApplication)};
}
} // namespace

// init gives every test a new local database context and a default session state whose Context
// points into it.
class TestSessionState : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Prepares the catalog template once for all tests; init resets it before each test.
    void initTestCase();
    void init();
    void predicates_data();
    void predicates();
    void layerNodeData();
    void reviewPanelFollowsRoleStateAndInheritance_data();
    void reviewPanelFollowsRoleStateAndInheritance();
    void deviationTextIsEditableOnlyWhereItCanBeStored_data();
    void deviationTextIsEditableOnlyWhereItCanBeStored();
    void validateDrop_data();
    void validateDrop();
    void defaultParentForNewTarget_data();
    void defaultParentForNewTarget();
    void initialTargetAndAssignmentSource();
    void inheritedAssignmentsCountForTheActiveTarget();

  private:
    // Creates a stored object with id 0 under the active project, so ActiveProject must be set
    // first; the returned object carries the id the repository assigned.
    TTargetObject Store(int AParentId, TTargetObjectType AType, const QString &AName);
    // A new project with its information domain becomes the state's open project.
    TTargetObject OpenNewProject();
    // Marks the Baustein at the given index of FBausteine as required for the target in the active
    // project; the index must be within the Bausteine loaded by init.
    void Assign(int ATargetId, int ABausteinIndex = 0);

    // FState.Context holds a raw pointer into this context, so the context must stay alive while
    // FState is used; init replaces both together.
    std::unique_ptr<TAppContext> FContext;
    TSessionState FState;
    // The IT-Grundschutz Bausteine of the context's catalog version, reloaded for every test.
    QVector<TBaustein> FBausteine;
};

void TestSessionState::initTestCase()
{
    QString error;
    QVERIFY2(TLocalCatalogTemplate::PrepareTemplate(error), qPrintable(error));
}

void TestSessionState::init()
{
    // Reset runs before a new context is created, so the context initializes on whatever state
    // Reset leaves.
    QVERIFY(TLocalCatalogTemplate::Reset());
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeLocal(), qPrintable(FContext->LastError()));
    // A default state drops what earlier tests or data rows set, such as Remote, Role, Reviews and
    // InheritedBausteine; Context is set again afterwards.
    FState = TSessionState();
    FState.Context = FContext.get();
    // Loaded only after InitializeLocal, because it needs the context's catalog repository and
    // version.
    FBausteine = FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, FContext->CatalogVersion());
}

TTargetObject TestSessionState::Store(int AParentId, TTargetObjectType AType, const QString &AName)
{
    const TTargetObject object = MakeTargetObject(0, AParentId, AType, AName, FState.ActiveProject.Id);
    return FContext->TargetObjectRepository()->CreateTargetObject(object);
}

TTargetObject TestSessionState::OpenNewProject()
{
    // The project becomes ActiveProject before the scope is created, because the scope is created
    // with its id.
    FState.ActiveProject =
        FContext->ProjectRepository()->CreateProject(u"P"_s, QString(), u"2023"_s, u"private"_s);
    return FContext->TargetObjectRepository()->CreateDefaultScope(FState.ActiveProject.Id, u"P"_s);
}

void TestSessionState::Assign(int ATargetId, int ABausteinIndex)
{
    QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
        {FState.ActiveProject.Id, ATargetId, FBausteine.at(ABausteinIndex).Id, apRequired}));
}

void TestSessionState::predicates_data()
{
    // remote, role and locked set up the state; the other five columns are the expected results of
    // the predicates.
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("canEditProject");
    QTest::addColumn<bool>("canEditStructure");
    QTest::addColumn<bool>("canLock");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("viewer");
    // In local mode the role and the lock do not matter: even a viewer may do everything, and
    // IsViewer stays false.
    QTest::newRow("local-any-role") << false << u"viewer"_s << false << true << true << true << true << false;
    QTest::newRow("local-locked-owner-may")
        << false << QString() << true << true << true << true << true << false;
    QTest::newRow("owner") << true << u"owner"_s << false << true << true << true << true << false;
    QTest::newRow("owner-locked") << true << u"owner"_s << true << true << true << true << true << false;
    // An editor may edit the project whatever the lock, but may change the structure only while
    // the model is unlocked; only owners may lock.
    QTest::newRow("editor") << true << u"editor"_s << false << true << true << false << false << false;
    QTest::newRow("editor-locked") << true << u"editor"_s << true << true << false << false << false << false;
    // A reviewer gets no editing rights and is not a viewer.
    QTest::newRow("reviewer") << true << u"reviewer"_s << false << false << false << false << false << false;
    // A viewer is recognised in any letter case.
    QTest::newRow("viewer-any-case") << true << u"Viewer"_s << false << false << false << false << false
                                     << true;
    // The domain's one role rule: any letter case, as on the server.
    QTest::newRow("owner-any-case") << true << u"Owner"_s << true << true << true << true << true << false;
    QTest::newRow("editor-any-case") << true << u"EDITOR"_s << false << true << true << false << false
                                     << false;
}

void TestSessionState::predicates()
{
    QFETCH(bool, remote);
    QFETCH(QString, role);
    QFETCH(bool, locked);
    FState.Remote = remote;
    FState.ActiveProject.Id = 7;
    FState.ActiveProject.Role = role;
    // Application 3 below process 2 is the active target, with the row's lock flag.
    FState.ActiveTarget = MakeTargetObject(3, 2, totApplication);
    FState.ActiveTarget.ModelLocked = locked;
    QTEST(FState.CanEditProject(), "canEditProject");
    QTEST(FState.CanEditStructure(), "canEditStructure");
    QTEST(FState.CanLockModel(), "canLock");
    QTEST(FState.IsProjectOwner(), "owner");
    QTEST(FState.IsViewer(), "viewer");
    // For an ordinary target, moving or deleting follows CanEditProject; the root scope, with
    // parent 0, is refused whatever the role.
    QCOMPARE(FState.CanMoveOrDeleteTarget(), FState.CanEditProject());
    FState.ActiveTarget = MakeTargetObject(1, 0, totScope);
    QVERIFY2(!FState.CanMoveOrDeleteTarget(), "the information domain never moves");
}

void TestSessionState::reviewPanelFollowsRoleStateAndInheritance_data()
{
    // buttons lists the shown buttons joined by spaces in the order submit, return, accept; an
    // empty text means none.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("inherited");
    QTest::addColumn<int>("assignedReviewer");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<bool>("reviewerList");
    QTest::newRow("editor, in progress")
        << u"editor"_s << u"in_progress"_s << false << 0 << u"submit"_s << true;
    QTest::newRow("editor, returned") << u"editor"_s << u"returned"_s << false << 0 << u"submit"_s << true;
    // A reviewer sees no buttons when the slip is assigned to someone else (5) but may return or
    // accept when it is assigned to nobody (0); an owner may do so in both cases.
    QTest::newRow("reviewer, submitted to another")
        << u"reviewer"_s << u"submitted"_s << false << 5 << QString() << false;
    QTest::newRow("reviewer, submitted to nobody")
        << u"reviewer"_s << u"submitted"_s << false << 0 << u"return accept"_s << false;
    QTest::newRow("owner, submitted to another")
        << u"owner"_s << u"submitted"_s << false << 5 << u"return accept"_s << true;
    QTest::newRow("owner, accepted") << u"owner"_s << u"accepted"_s << false << 0 << u"return"_s << true;
    QTest::newRow("viewer, submitted") << u"viewer"_s << u"submitted"_s << false << 0 << QString() << false;
    // For an inherited Baustein the panel stays visible but offers no buttons, no reviewer list
    // and no history.
    QTest::newRow("editor, inherited") << u"editor"_s << u"in_progress"_s << true << 0 << QString() << false;
}

// The signed-in user (id 0 here) is never the assigned reviewer 5.
void TestSessionState::reviewPanelFollowsRoleStateAndInheritance()
{
    QFETCH(QString, role);
    QFETCH(QString, state);
    QFETCH(bool, inherited);
    QFETCH(int, assignedReviewer);
    FState.Remote = true;
    FState.ActiveProject.Id = 7;
    FState.ActiveProject.Role = role;
    FState.ActiveProject.WorkflowEnabled = true;
    FState.ActiveTarget = MakeTargetObject(3, 2, totApplication);
    FState.ActiveBausteinId = 40;
    if (inherited)
        FState.InheritedBausteine.insert(40, {40, apRequired, 2, u"Prozess"_s});
    // The review uses the same project, target and Baustein ids as the state and is stored under
    // Baustein 40.
    TBausteinReview review = DefaultBausteinReview(7, 3, 40);
    review.State = state;
    review.AssignedReviewerId = assignedReviewer;
    FState.Reviews.insert(40, review);
    // Member 5 is a reviewer with a name, 6 an editor and 1 an owner, both without a name.
    FState.ProjectMembers = {{5, u"rita@example.org"_s, u"Rita"_s, u"reviewer"_s},
                             {6, u"emil@example.org"_s, QString(), u"editor"_s},
                             {1, u"anna@example.org"_s, QString(), u"owner"_s}};
    const TReviewPanelView view = FState.ReviewPanelView();
    QVERIFY(view.Visible);
    QStringList buttons;
    // The fixed pair order makes the joined text comparable with the buttons column.
    for (const auto &[shown, name] :
         {std::pair{view.Submit, u"submit"_s}, std::pair{view.Return, u"return"_s},
          std::pair{view.Accept, u"accept"_s}}) {
        if (shown)
            buttons.append(name);
    }
    QTEST(buttons.join(u' '), "buttons");
    QTEST(view.ReviewerList, "reviewerList");
    // The history is shown exactly when the Baustein is the target's own.
    QCOMPARE(view.History, !inherited);
    QCOMPARE(view.Caption, u"Laufzettel: "_s + ReviewStateToText(state));
    // Reviewers and owners may be chosen, named by their e-mail address when they have no name.
    const QVector<QPair<QString, int>> reviewers{
        {u"Kein Prüfer"_s, 0}, {u"Rita"_s, 5}, {u"anna@example.org"_s, 1}};
    // Only the reviewer and the owner are offered, after the entry with id 0; the editor 6 is left
    // out.
    QCOMPARE(view.Reviewers, reviewers);
    FState.Remote = false;
    // The same data in local mode hides the panel.
    QVERIFY2(!FState.ReviewPanelView().Visible, "local mode has no routing slip");
}

void TestSessionState::deviationTextIsEditableOnlyWhereItCanBeStored_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("modelLocked");
    QTest::addColumn<QString>("reviewState"); // empty: no workflow
    QTest::addColumn<QList<int>>("returnedIds");
    QTest::addColumn<QString>("refusal");
    // Local mode and the owner ignore the model lock, and an editor may edit in an open model;
    // these rows expect no refusal.
    QTest::newRow("local-locked-model")
        << false << QString() << true << QString() << QList<int>() << QString();
    QTest::newRow("owner-locked-model")
        << true << u"owner"_s << true << QString() << QList<int>() << QString();
    QTest::newRow("editor-open-model")
        << true << u"editor"_s << false << QString() << QList<int>() << QString();
    // An editor is refused only because of the lock, with the model-lock message.
    QTest::newRow("editor-locked-model")
        << true << u"editor"_s << true << QString() << QList<int>() << ModelLockedMessage();
    // A reviewer is refused with the message for the forbidden error.
    QTest::newRow("reviewer") << true << u"reviewer"_s << false << QString() << QList<int>()
                              << ReviewErrorMessage(u"forbidden"_s);
    // A submitted review locks the text even for an editor in an open model.
    QTest::newRow("editor-submitted") << true << u"editor"_s << false << u"submitted"_s << QList<int>()
                                      << ReviewLockMessage(u"submitted"_s);
    // The active requirement may change, but the deviation belongs to the whole Baustein.
    QTest::newRow("editor-requirement-returned")
        << true << u"editor"_s << false << u"returned"_s << QList<int>{5} << ReviewLockMessage(u"returned"_s);
}

// The active requirement 5 of the inherited Baustein 40 on the application 3.
void TestSessionState::deviationTextIsEditableOnlyWhereItCanBeStored()
{
    QFETCH(bool, remote);
    QFETCH(QString, role);
    QFETCH(bool, modelLocked);
    QFETCH(QString, reviewState);
    QFETCH(QList<int>, returnedIds);
    QFETCH(QString, refusal);
    FState.Remote = remote;
    FState.ActiveProject.Id = 7;
    FState.ActiveProject.Role = role;
    // The workflow is switched on only for rows that name a review state.
    FState.ActiveProject.WorkflowEnabled = !reviewState.isEmpty();
    FState.ActiveTarget = MakeTargetObject(3, 2, totApplication);
    FState.ActiveTarget.ModelLocked = modelLocked;
    FState.ActiveBausteinId = 40;
    FState.ActiveRequirementId = 5;
    // Baustein 40 is inherited in every row, so the rows without a refusal show the deviation text
    // editable on an inherited Baustein.
    FState.InheritedBausteine.insert(40, {40, apRequired, 2, u"Prozess"_s});
    TBausteinReview review = DefaultBausteinReview(7, 3, 40);
    review.State = reviewState;
    // The returned requirement 5 is the active one.
    review.ReturnedRequirementIds = returnedIds;
    FState.Reviews.insert(40, review);
    QCOMPARE(FState.DeviationTextRefusal(), refusal);
    // The note is read-only exactly when there is a refusal, while its caption stays the same.
    QCOMPARE(FState.DetailEnabling(false).NoteReadOnly, !refusal.isEmpty());
    QCOMPARE(FState.DetailEnabling(false).NoteCaption, u"Abweichungstext"_s);
}

void TestSessionState::layerNodeData()
{
    // Every layer type survives the round trip through its node code.
    for (TTargetObjectType type : LayerTypes()) {
        QVERIFY(IsLayerNodeData(LayerNodeData(type)));
        QCOMPARE(LayerTypeOfNodeData(LayerNodeData(type)), type);
    }
    // Two fixed codes, -1001 and -1005, are pinned; the numbers just outside them, 0 and positive
    // object ids are not layer data.
    QCOMPARE(LayerNodeData(totProcess), -1001);
    QCOMPARE(LayerNodeData(totInfrastructure), -1005);
    for (int data : {-1006, -999, 0, 1})
        QVERIFY2(!IsLayerNodeData(data), qPrintable(QString::number(data)));
}

void TestSessionState::validateDrop_data()
{
    // moving is the id of the dragged object; nodeData is either a layer code or the id of the
    // object under the drop, and hasNode says whether anything is there.
    QTest::addColumn<int>("moving");
    QTest::addColumn<bool>("hasNode");
    QTest::addColumn<int>("nodeData");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("newParent");
    QTest::addColumn<QString>("message");
    // With no node under the drop, the move is refused with a prompt to choose a target.
    QTest::newRow("no-node") << 4 << false << 0 << false << 0 << u"Bitte ein Ziel wählen."_s;
    // IT system 4 dropped on the application layer is refused, naming the layer it belongs to.
    QTest::newRow("other-layer") << 4 << true << LayerNodeData(totApplication) << false << 0
                                 << u"Dieses Zielobjekt gehört in die Schicht „IT-Systeme“."_s;
    // Application 3 dropped on its own layer node moves to the root 1.
    QTest::newRow("own-layer-is-the-root")
        << 3 << true << LayerNodeData(totApplication) << true << 1 << QString();
    // Application 6 dropped on process 2 goes below it.
    QTest::newRow("onto-a-process") << 6 << true << 2 << true << 2 << QString();
    // The expected refusals are taken from ValidateMove on the same objects, so ValidateDrop must
    // pass its message through unchanged.
    QTest::newRow("system-below-a-process")
        << 4 << true << 2 << false << 2
        << ValidateMove(SampleObjects(), MakeTargetObject(4, 1, totITSystem), 2);
    QTest::newRow("onto-itself") << 2 << true << 2 << false << 2
                                 << ValidateMove(SampleObjects(), MakeTargetObject(2, 1, totProcess), 2);
    QTest::newRow("into-own-child") << 2 << true << 3 << false << 3
                                    << ValidateMove(SampleObjects(), MakeTargetObject(2, 1, totProcess), 3);
}

void TestSessionState::validateDrop()
{
    QFETCH(int, moving);
    QFETCH(bool, hasNode);
    QFETCH(int, nodeData);
    const TTargetObjectList objects = SampleObjects();
    const TDropDecision decision =
        TSessionState::ValidateDrop(nodeData, hasNode, objects, FindTargetObject(objects, moving));
    QTEST(decision.Accepted, "accepted");
    QTEST(decision.Message, "message");
    // The new parent is checked only for accepted drops; every refusal must carry a message.
    if (decision.Accepted)
        QTEST(decision.NewParentId, "newParent");
    else
        QVERIFY(!decision.Message.isEmpty());
}

void TestSessionState::defaultParentForNewTarget_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("parent");
    // Active id 0 matches no sample object, and the new object then goes below the root 1.
    QTest::newRow("none-takes-the-root") << 0 << 1;
    QTest::newRow("process-takes-children") << 2 << 2;
    // The expectation follows CanHaveChildren, so the row holds whichever way networks are
    // defined.
    QTest::newRow("network-hands-to-its-parent") << 5 << (CanHaveChildren(totNetwork) ? 5 : 1);
}

void TestSessionState::defaultParentForNewTarget()
{
    QFETCH(int, active);
    const TTargetObjectList objects = SampleObjects();
    FState.ActiveProject.Id = 1;
    FState.ActiveTarget = FindTargetObject(objects, active);
    QTEST(FState.DefaultParentForNewTarget(objects).Id, "parent");
}

void TestSessionState::initialTargetAndAssignmentSource()
{
    FState.ActiveProject =
        FContext->ProjectRepository()->CreateProject(u"P"_s, QString(), u"2023"_s, u"private"_s);
    const TTargetObject scope =
        FContext->TargetObjectRepository()->CreateDefaultScope(FState.ActiveProject.Id, u"P"_s);
    const TTargetObject server = Store(scope.Id, totITSystem, u"Server"_s);
    const TTargetObject process = Store(scope.Id, totProcess, u"Einkauf"_s);
    // SERVER differs from the IT system Server only in letter case.
    const TTargetObject namesake = Store(scope.Id, totApplication, u"SERVER"_s);
    // The list is loaded once, before any assignment; the later results still change, so the
    // assignments are read apart from this list.
    TTargetObjectList objects = FState.LoadTargets();
    // Without any assignment the remembered target stays; without one the first root.
    QCOMPARE(FState.ChooseInitialTarget(objects, namesake.Id, scope.Id), namesake.Id);
    QCOMPARE(FState.ChooseInitialTarget(objects, 0, scope.Id), scope.Id);
    // Without any assignment there is no source, reported as 0.
    QCOMPARE(FState.FindAssignmentSource(objects, namesake), 0);

    Assign(server.Id);
    // Once the IT system has an assignment, it replaces the remembered namesake that has none.
    QCOMPARE(FState.ChooseInitialTarget(objects, namesake.Id, scope.Id), server.Id);
    // The namesake (other letter case) is the source before any other target.
    QCOMPARE(FState.FindAssignmentSource(objects, namesake), server.Id);
    Assign(process.Id);
    // A business process with assignments wins over earlier targets of other types.
    QCOMPARE(FState.ChooseInitialTarget(objects, 0, scope.Id), process.Id);
    // Passing process.Id yields the IT system, although the process has assignments too.
    QCOMPARE(FState.FindTargetWithAssignments(objects, process.Id), server.Id);
    // Below the information domain, depth first in list order.
    const auto firstAssigned =
        std::find_if(objects.cbegin(), objects.cend(), [&](const TTargetObject &AObject) {
            return AObject.Id == server.Id || AObject.Id == process.Id;
        });
    QCOMPARE(FState.FindDescendantWithAssignments(objects, scope.Id), firstAssigned->Id);
}

void TestSessionState::inheritedAssignmentsCountForTheActiveTarget()
{
    FState.ActiveProject =
        FContext->ProjectRepository()->CreateProject(u"P"_s, QString(), u"2023"_s, u"private"_s);
    const TTargetObject scope =
        FContext->TargetObjectRepository()->CreateDefaultScope(FState.ActiveProject.Id, u"P"_s);
    const TTargetObject process = Store(scope.Id, totProcess, u"Einkauf"_s);
    // The application is stored below the process, so it can inherit from it.
    const TTargetObject application = Store(process.Id, totApplication, u"Bestellsystem"_s);
    // The process gets the first Baustein and the application the second.
    Assign(process.Id, 0);
    Assign(application.Id, 1);
    // The target is loaded after both assignments, and LoadAssignments reads them for this active
    // target.
    FState.ActiveTarget = FindTargetObject(FState.LoadTargets(), application.Id);
    FState.LoadAssignments();
    // Whether the process passes its assignments to an application decides between 2 counted
    // Bausteine and 1.
    const bool passes = TInheritanceService::PassesAssignments(totProcess, totApplication);
    QCOMPARE(FState.AssignedCount(), passes ? 2 : 1);
    QCOMPARE(FState.InheritedBausteine.contains(FBausteine.at(0).Id), passes);
    QVERIFY(FState.IsAssignedBaustein(FBausteine.at(1).Id));
    // The scope has no own assignment, even though targets below it have some.
    QVERIFY2(!FState.TargetHasAssignments(scope.Id), "inherited ones do not count as own");
}

QTEST_MAIN(TestSessionState)
#include "tst_sessionstate.moc"
