// The Baustein panel on its own, bound to a project session on a local database with the
// Kompendium, without a main window: it follows the session and carries out choosing and
// assigning Bausteine itself, through the gate it was given.

#include "BausteinPanel.h"
#include "LocalSession.h"
#include "ModalSeam.h"
#include "RecordingGate.h"
#include "TargetObjects.h"
#include "WidgetLookup.h"

#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestBausteinPanel : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listFollowsTheActiveTarget();
    void choosingAnUnassignedBausteinKeepsTheActiveOne();
    void menuAssignsTheClickedBausteinAndSaysSo();
    void declinedResetKeepsTheAssignment();
    void filterThatHidesEverythingClearsItself();

  private:
    int BausteinId(const QString &AExternalId) const;
    QTreeWidget *List() const { return Find<QTreeWidget>(FPanel.get(), u"tvBausteine"_s); }
    TApplicabilityStatus StoredStatus(int ABausteinId) const;
    void AssignAndSelect(const QString &AExternalId);

    TLocalSession FLocal;
    std::unique_ptr<TBausteinPanel> FPanel;
    TRecordingGate FGate;
    TProject FProject;
    TTargetObject FScope;
};

void TestBausteinPanel::initTestCase()
{
    QString error;
    QVERIFY2(TLocalCatalogTemplate::PrepareTemplate(error), qPrintable(error));
}

void TestBausteinPanel::init()
{
    TModalSeam::StartScript();
    FGate = TRecordingGate();
    FLocal.Open();
    FPanel = std::make_unique<TBausteinPanel>();
    FPanel->resize(500, 700);
    FPanel->SetSession(FLocal.Session.get(), &FGate);
    FProject = FLocal.CreateProject(FScope);
    (void)FLocal.Session->OpenProject(FProject, false);
}

void TestBausteinPanel::cleanup()
{
    FPanel.reset();
    FLocal.Close();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

int TestBausteinPanel::BausteinId(const QString &AExternalId) const
{
    for (const TBaustein &baustein : FLocal.Session->State().CatalogBausteine) {
        if (baustein.ExternalId == AExternalId)
            return baustein.Id;
    }
    return 0;
}

TApplicabilityStatus TestBausteinPanel::StoredStatus(int ABausteinId) const
{
    return FLocal.Context->TargetObjectRepository()
        ->LoadApplicabilityMap(FProject.Id, FScope.Id)
        .value(ABausteinId, apUndefined);
}

// ISMS.1 assigned to the information domain, which becomes the active target with it.
void TestBausteinPanel::AssignAndSelect(const QString &AExternalId)
{
    QVERIFY(FLocal.Context->TargetObjectRepository()->SaveApplicability(
        {FProject.Id, FScope.Id, BausteinId(AExternalId), apRequired}));
    FLocal.Session->LoadProjectAssignments();
    QVERIFY(FLocal.Session->SelectTarget(FLocal.Session->State().LoadTargets(), FScope.Id, false).Selected);
    FLocal.Session->SelectBaustein(BausteinId(AExternalId));
}

void TestBausteinPanel::listFollowsTheActiveTarget()
{
    const int isms = BausteinId(u"ISMS.1"_s);
    QTreeWidgetItem *node = NodeWithData(List(), isms);
    QVERIFY(node);
    QVERIFY2(!node->text(0).startsWith(u"✓"_s), qPrintable(node->text(0)));
    AssignAndSelect(u"ISMS.1"_s);
    // The session's announcement alone rebuilt the list: marked, and the active node selected.
    node = NodeWithData(List(), isms);
    QVERIFY2(node->text(0).startsWith(u"✓ ISMS.1 "_s), qPrintable(node->text(0)));
    QCOMPARE(List()->currentItem(), node);
    QCOMPARE(FGate.Commands, 0);
}

void TestBausteinPanel::choosingAnUnassignedBausteinKeepsTheActiveOne()
{
    AssignAndSelect(u"ISMS.1"_s);
    QSignalSpy hints(FLocal.Session.get(), &TProjectSession::unassignedBausteinChosen);
    const int con1 = BausteinId(u"CON.1"_s);
    SelectNodeWithData(List(), con1);
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.constFirst().constFirst().value<TApplicabilityStatus>(), apUndefined);
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, BausteinId(u"ISMS.1"_s));
    // The list stays on the chosen node, so that the keyboard moves on from it.
    QCOMPARE(List()->currentItem(), NodeWithData(List(), con1));
    QCOMPARE(FGate.Commands, 1);
}

void TestBausteinPanel::menuAssignsTheClickedBausteinAndSaysSo()
{
    AssignAndSelect(u"ISMS.1"_s);
    const int con1 = BausteinId(u"CON.1"_s);
    RightClickNodeWithData(List(), con1);
    auto *menu = Find<QMenu>(FPanel.get(), u"mnuBaustein"_s);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    Trigger(FPanel.get(), u"mniBausteinRequired"_s);
    QCOMPARE(StoredStatus(con1), apRequired);
    QCOMPARE(FLocal.Session->State().ActiveBausteinId, con1);
    QVERIFY2(FGate.Messages.constLast().endsWith(u" als Benötigt für Verbund gespeichert (lokal)"_s),
             qPrintable(FGate.Messages.join(u" | "_s)));
    QVERIFY(NodeWithData(List(), con1)->text(0).startsWith(u"✓ CON.1 "_s));
    QVERIFY(MessageTexts().isEmpty());
}

void TestBausteinPanel::declinedResetKeepsTheAssignment()
{
    AssignAndSelect(u"ISMS.1"_s);
    const int isms = BausteinId(u"ISMS.1"_s);
    RightClickNodeWithData(List(), isms);
    Find<QMenu>(FPanel.get(), u"mnuBaustein"_s)->hide();
    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FPanel.get(), u"mniBausteinReset"_s);
    QCOMPARE(StoredStatus(isms), apRequired);
    const QStringList asked = MessageTexts();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.constFirst().startsWith(u"Die Zuweisung von \"ISMS.1 "_s), qPrintable(asked.constFirst()));
    QVERIFY(FGate.Messages.isEmpty());
}

void TestBausteinPanel::filterThatHidesEverythingClearsItself()
{
    AssignAndSelect(u"ISMS.1"_s);
    auto *notApplicable = Find<QCheckBox>(FPanel.get(), u"chkFilterNotApplicable"_s);
    notApplicable->click();
    QVERIFY(NodeWithData(List(), BausteinId(u"ISMS.1"_s)) == nullptr);
    FPanel->ClearFilterWhenNothingPasses();
    QVERIFY(!notApplicable->isChecked());
    QVERIFY(NodeWithData(List(), BausteinId(u"ISMS.1"_s)) != nullptr);
    QCOMPARE(FGate.Messages,
             QStringList{u"Statusfilter deaktiviert: Für \"Informationsverbund – Verbund\" gibt es keine "
                         "Bausteine mit den gewählten Stati. Ohne Haken werden alle Bausteine angezeigt."_s});
}

QTEST_MAIN(TestBausteinPanel)
#include "tst_bausteinpanel.moc"
