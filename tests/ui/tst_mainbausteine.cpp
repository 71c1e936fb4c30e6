// The Baustein list of the main window in local mode: marks and colours for the active
// target, search, status filter, assignments from the context menu, inherited
// assignments shown read-only, and the list of assigned Bausteine.

#include "AppContext.h"
#include "BausteinRecommendationService.h"
#include "LocalCatalogDatabase.h"
#include "Mnemonics.h"
#include "TargetObjects.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

class TestMainBausteine : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void captionsAndColoursMarkTheActiveTarget();
    void inheritedAssignmentIsShownReadOnlyBelowTheAssigningTarget();
    void searchFoldsOnlyAsciiLetters();
    void statusFilterNarrowsAndClearsItselfForAnEmptyTarget();
    void contextMenuAssignsAndResetsAfterConfirmation();
    void contextMenuActsOnTheNodeUnderThePointer();
    void rightClickOnAGroupKeepsTheActiveBaustein();
    void unassignedBausteinShowsTheHintAndKeepsTheActiveOne();
    void keyboardReachesAnUnassignedBausteinAndItsMenu();
    void assignedListSortsByIdAndChoosesTheActiveBaustein();
    void recommendationsAreTakenOverWithTheChosenStatus();
    void recommendationDialogCanConfirmNothingOrCancel();
    void bausteinViewAndCatalogSearchOpenWithTheSearchText();

  private:
    void OpenProject();
    int BausteinId(const QString &AExternalId) const;
    void Assign(int ATargetId, const QString &AExternalId, TApplicabilityStatus AStatus);
    void SelectTarget(int ATargetId);
    void ContextMenuOn(int ABausteinId);
    TApplicabilityStatus StoredStatus(int ABausteinId) const;
    QTreeWidget *List() const { return Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s); }
    QMenu *Menu() const { return Find<QMenu>(FWindow.get(), u"mnuBaustein"_s); }
    int RequirementRows() const { return Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s)->rowCount(); }
    QString RequirementText() const
    {
        return Find<QTextEdit>(FWindow.get(), u"reRequirementText"_s)->toPlainText();
    }
    QString StatusMessage() const { return Find<QLabel>(FWindow.get(), u"pnlStatusMessage"_s)->text(); }
    QStringList Visible() const;

    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    TProject FProject;
    TTargetObject FScope;
    TTargetObject FProcess;
    TTargetObject FApplication;
};

void TestMainBausteine::initTestCase()
{
    QString error;
    QVERIFY2(TLocalCatalogDatabase::PrepareTemplate(error), qPrintable(error));
}

void TestMainBausteine::init()
{
    QString error;
    QVERIFY2(TLocalCatalogDatabase::OpenMainWindow(FContext, FWindow, error), qPrintable(error));
    FWindow->show();
}

void TestMainBausteine::cleanup()
{
    FWindow.reset();
    FContext.reset();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

int TestMainBausteine::BausteinId(const QString &AExternalId) const
{
    for (const TBaustein &baustein :
         FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, FContext->CatalogVersion()))
        if (baustein.ExternalId == AExternalId)
            return baustein.Id;
    return 0;
}

void TestMainBausteine::Assign(int ATargetId, const QString &AExternalId, TApplicabilityStatus AStatus)
{
    QVERIFY(FContext->TargetObjectRepository()->SaveApplicability(
        {FProject.Id, ATargetId, BausteinId(AExternalId), AStatus}));
}

// 1 Verbund – Prozess "Personal" (ISMS.1 benötigt, ORP.1 nicht relevant) – Anwendung "Personalakte"
void TestMainBausteine::OpenProject()
{
    FProject = FContext->ProjectRepository()->CreateProject(u"Muster"_s, QString(), u"2023"_s, u"private"_s);
    FScope = FContext->TargetObjectRepository()->CreateDefaultScope(FProject.Id, u"Muster"_s);
    TTargetObjectRepositoryBase *targets = FContext->TargetObjectRepository();
    FProcess =
        targets->CreateTargetObject(MakeTargetObject(0, FScope.Id, totProcess, u"Personal"_s, FProject.Id));
    FApplication = targets->CreateTargetObject(
        MakeTargetObject(0, FProcess.Id, totApplication, u"Personalakte"_s, FProject.Id));
    Assign(FProcess.Id, u"ISMS.1"_s, apRequired);
    Assign(FProcess.Id, u"ORP.1"_s, apNotApplicable);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnOk"_s); });
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
}

void TestMainBausteine::SelectTarget(int ATargetId)
{
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), ATargetId);
    QCOMPARE(FWindow->ActiveTarget().Id, ATargetId);
}

void TestMainBausteine::ContextMenuOn(int ABausteinId)
{
    RightClickNodeWithData(List(), ABausteinId);
    QTRY_VERIFY(Menu()->isVisible());
    Menu()->hide();
}

TApplicabilityStatus TestMainBausteine::StoredStatus(int ABausteinId) const
{
    return FContext->TargetObjectRepository()->Applicability(FProject.Id, FProcess.Id, ABausteinId);
}

QStringList TestMainBausteine::Visible() const
{
    QStringList ids;
    for (QTreeWidgetItemIterator it(List()); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() > 0)
            ids << (*it)->text(0);
    }
    return ids;
}

void TestMainBausteine::captionsAndColoursMarkTheActiveTarget()
{
    OpenProject();
    QTreeWidgetItem *required = NodeWithData(List(), BausteinId(u"ISMS.1"_s));
    QVERIFY2(required->text(0).startsWith(u"✓ ISMS.1 "_s), qPrintable(required->text(0)));
    QCOMPARE(required->foreground(0).color(), QColor(128, 0, 0));
    QTreeWidgetItem *notRelevant = NodeWithData(List(), BausteinId(u"ORP.1"_s));
    QVERIFY(notRelevant->text(0).startsWith(u"ORP.1 "_s));
    // Recommendations carry their tier's star only while highlighting is on.
    const QVector<TBausteinRecommendation> recommended = TBausteinRecommendationService::BuildRecommendations(
        FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s), FWindow->ActiveTarget());
    const auto core =
        std::find_if(recommended.cbegin(), recommended.cend(), [&](const auto &ARecommendation) {
            return ARecommendation.Tier == brtCore && ARecommendation.ExternalId != u"ISMS.1"_s &&
                   ARecommendation.ExternalId != u"ORP.1"_s;
        });
    QVERIFY(core != recommended.cend());
    QTreeWidgetItem *star = NodeWithData(List(), core->BausteinDbId);
    QVERIFY2(star->text(0).startsWith(u"★ "_s), qPrintable(star->text(0)));
    QCOMPARE(star->foreground(0).color(), QColor(0, 102, 153));
    Click(FWindow.get(), u"chkHighlightRecommendations"_s);
    QVERIFY(!NodeWithData(List(), core->BausteinDbId)->text(0).startsWith(u"★"_s));
    // Without a project no Baustein carries a mark.
    Trigger(FWindow.get(), u"mnuCloseProject"_s);
    QVERIFY(NodeWithData(List(), BausteinId(u"ISMS.1"_s))->text(0).startsWith(u"ISMS.1 "_s));
}

void TestMainBausteine::inheritedAssignmentIsShownReadOnlyBelowTheAssigningTarget()
{
    OpenProject();
    SelectTarget(FApplication.Id);
    const int isms = BausteinId(u"ISMS.1"_s);
    QTreeWidgetItem *inherited = NodeWithData(List(), isms);
    QVERIFY2(inherited->text(0).startsWith(u"↓ ✓ ISMS.1 "_s), qPrintable(inherited->text(0)));
    QVERIFY(inherited->text(0).endsWith(u" (von "_s + TargetObjectCaption(FProcess) + u')'));
    QVERIFY(
        Find<QComboBox>(FWindow.get(), u"cboAssignedBausteine"_s)->itemText(0).startsWith(u"↓ ISMS.1 "_s));
    ContextMenuOn(isms);
    QVERIFY2(!Find<QAction>(FWindow.get(), u"mniBausteinReset"_s)->isVisible(), "an inherited one stays");
    QVERIFY(Find<QAction>(FWindow.get(), u"mniBausteinRequired"_s)->isVisible());
    Trigger(FWindow.get(), u"mniBausteinRequired"_s);
    QCOMPARE(MessageTexts(),
             QStringList{u"Die Zuweisung ist vom übergeordneten Zielobjekt geerbt und kann hier "
                         "nicht entfernt werden."_s});
    QVERIFY(FContext->TargetObjectRepository()->LoadApplicabilityMap(FProject.Id, FApplication.Id).isEmpty());
}

void TestMainBausteine::searchFoldsOnlyAsciiLetters()
{
    OpenProject();
    auto *search = Find<QLineEdit>(FWindow.get(), u"edtBausteinSearch"_s);
    search->setText(u"sys.1"_s);
    const QStringList lower = Visible();
    QVERIFY(lower.size() > 1);
    QVERIFY(std::all_of(lower.cbegin(), lower.cend(),
                        [](const QString &ACaption) { return !ACaption.isEmpty(); }));
    search->setText(u"SYS.1"_s);
    QCOMPARE(Visible(), lower);
    search->setText(u"ü"_s);
    const QStringList umlaut = Visible();
    search->setText(u"Ü"_s);
    QVERIFY(Visible() != umlaut);
    search->clear();
    QVERIFY(Visible().size() > lower.size());
}

void TestMainBausteine::statusFilterNarrowsAndClearsItselfForAnEmptyTarget()
{
    OpenProject();
    Click(FWindow.get(), u"chkFilterRequired"_s);
    QCOMPARE(Visible().size(), 1);
    Click(FWindow.get(), u"chkFilterNotApplicable"_s);
    QCOMPARE(Visible().size(), 2);
    Click(FWindow.get(), u"chkFilterNotApplicable"_s);
    // The information domain has no required Baustein: the filter goes off with a message.
    SelectTarget(FScope.Id);
    QVERIFY(!Find<QCheckBox>(FWindow.get(), u"chkFilterRequired"_s)->isChecked());
    QCOMPARE(StatusMessage(),
             u"Statusfilter deaktiviert: Für \"Informationsverbund – Muster\" gibt es keine "
             "Bausteine mit den gewählten Stati. Ohne Haken werden alle Bausteine angezeigt."_s);
    QVERIFY(Visible().size() > 100);
}

void TestMainBausteine::contextMenuAssignsAndResetsAfterConfirmation()
{
    OpenProject();
    const int bausteinId = BausteinId(u"CON.1"_s);
    ContextMenuOn(bausteinId);
    Trigger(FWindow.get(), u"mniBausteinPossible"_s);
    QVERIFY(MessageTexts().isEmpty());
    QCOMPARE(FContext->TargetObjectRepository()->Applicability(FProject.Id, FProcess.Id, bausteinId),
             apPossible);
    QVERIFY2(StatusMessage().endsWith(u" als Möglicherweise für Personal gespeichert (lokal)"_s),
             qPrintable(StatusMessage()));
    QCOMPARE(FWindow->ActiveBausteinId(), bausteinId);
    QVERIFY(NodeWithData(List(), bausteinId)->text(0).startsWith(u"◐ CON.1 "_s));
    QCOMPARE(NodeWithData(List(), bausteinId)->foreground(0).color(), QColor(0, 128, 0));

    ContextMenuOn(bausteinId);
    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), u"mniBausteinReset"_s);
    QCOMPARE(MessageTexts().size(), 1);
    QCOMPARE(FContext->TargetObjectRepository()->Applicability(FProject.Id, FProcess.Id, bausteinId),
             apPossible);
    ContextMenuOn(bausteinId);
    TModalSeam::AnswerNextConfirmation(true);
    Trigger(FWindow.get(), u"mniBausteinReset"_s);
    QVERIFY(MessageTexts().first().startsWith(u"Die Zuweisung von \"CON.1 "_s));
    QCOMPARE(FContext->TargetObjectRepository()->Applicability(FProject.Id, FProcess.Id, bausteinId),
             apUndefined);
    // The reset Baustein stays active until another is chosen.
    QCOMPARE(FWindow->ActiveBausteinId(), bausteinId);
}

// Assigning makes a Baustein active, so every second assignment in a row starts with an
// active Baustein: the menu must act on the node under the pointer all the same.
void TestMainBausteine::contextMenuActsOnTheNodeUnderThePointer()
{
    OpenProject();
    const int isms = BausteinId(u"ISMS.1"_s);
    SelectNodeWithData(List(), isms);
    QCOMPARE(FWindow->ActiveBausteinId(), isms);
    for (const QString &externalId : {u"CON.1"_s, u"CON.2"_s}) {
        const int clicked = BausteinId(externalId);
        ContextMenuOn(clicked);
        Trigger(FWindow.get(), u"mniBausteinRequired"_s);
        QCOMPARE(StoredStatus(clicked), apRequired);
        QCOMPARE(FWindow->ActiveBausteinId(), clicked);
    }
    QCOMPARE(StoredStatus(isms), apRequired);
    QVERIFY(MessageTexts().isEmpty());

    ContextMenuOn(BausteinId(u"CON.1"_s));
    TModalSeam::AnswerNextConfirmation(false);
    Trigger(FWindow.get(), u"mniBausteinReset"_s);
    const QStringList asked = MessageTexts();
    QVERIFY2(asked.size() == 1 && asked.first().startsWith(u"Die Zuweisung von \"CON.1 "_s),
             qPrintable(asked.join(u'|')));

    // Viewing from the menu and the double click open the unassigned node, not the active one.
    QStringList opened;
    const auto noteNextView = [&opened] {
        TModalSeam::AnswerNextDialog([&opened](QDialog &ADialog) {
            opened << ADialog.windowTitle().section(u' ', 0, 0);
            ADialog.reject();
        });
    };
    noteNextView();
    ContextMenuOn(BausteinId(u"CON.3"_s));
    Trigger(FWindow.get(), u"mniBausteinView"_s);
    noteNextView();
    QTest::mouseDClick(FWindow->windowHandle(), Qt::LeftButton, {},
                       NodeCentreInWindow(List(), BausteinId(u"CON.6"_s)));
    QCOMPARE(opened, (QStringList{u"CON.3"_s, u"CON.6"_s}));
    // The right click on the assigned CON.1 made it active; viewing others leaves it so.
    QCOMPARE(FWindow->ActiveBausteinId(), BausteinId(u"CON.1"_s));
}

// Qt makes the node under the pointer current on the press, before the menu is asked for;
// a chapter node gets neither the selection nor a menu.
void TestMainBausteine::rightClickOnAGroupKeepsTheActiveBaustein()
{
    OpenProject();
    const int isms = BausteinId(u"ISMS.1"_s);
    SelectNodeWithData(List(), isms);
    const int rows = RequirementRows();
    QVERIFY(rows > 0);
    RightClickNodeWithData(List(), 0);
    QVERIFY(!Menu()->isVisible());
    QCOMPARE(FWindow->ActiveBausteinId(), isms);
    QCOMPARE(List()->currentItem(), NodeWithData(List(), isms));
    QCOMPARE(RequirementRows(), rows);
}

void TestMainBausteine::unassignedBausteinShowsTheHintAndKeepsTheActiveOne()
{
    OpenProject();
    const int isms = BausteinId(u"ISMS.1"_s);
    SelectNodeWithData(List(), isms);
    QCOMPARE(FWindow->ActiveBausteinId(), isms);
    const int rows = RequirementRows();
    const int notRelevant = BausteinId(u"ORP.1"_s);
    SelectNodeWithData(List(), notRelevant);
    QCOMPARE(FWindow->ActiveBausteinId(), isms);
    QCOMPARE(
        RequirementText(),
        u"Dieser Baustein ist für das Zielobjekt \"Geschäftsprozess – Personal\" als \"Nicht relevant\" markiert."_s);
    QCOMPARE(List()->currentItem(), NodeWithData(List(), notRelevant));
    QCOMPARE(Find<QComboBox>(FWindow.get(), u"cboAssignedBausteine"_s)->currentData().toInt(), isms);
    QCOMPARE(RequirementRows(), rows);
    SelectNodeWithData(List(), BausteinId(u"CON.1"_s));
    QVERIFY(RequirementText().startsWith(
        u"Der Baustein ist für \"Geschäftsprozess – Personal\" noch nicht als anwendbar markiert."_s));
    // Back on the active Baustein its requirement text returns.
    SelectNodeWithData(List(), isms);
    QVERIFY(!RequirementText().startsWith(u"Der Baustein ist für"_s));
    QCOMPARE(RequirementRows(), rows);
}

// With a Baustein active the arrow keys move on over an unassigned one, which shows the
// hint while the active Baustein keeps its requirements; the Menu key then assigns it.
void TestMainBausteine::keyboardReachesAnUnassignedBausteinAndItsMenu()
{
    OpenProject();
    const int active = BausteinId(u"CON.1"_s);
    Assign(FProcess.Id, u"CON.1"_s, apRequired);
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    SelectNodeWithData(List(), active);
    QCOMPARE(FWindow->ActiveBausteinId(), active);
    const int rows = RequirementRows();
    QVERIFY(rows > 0);
    QTreeWidgetItem *below = List()->itemBelow(NodeWithData(List(), active));
    QVERIFY(below);
    const int next = below->data(0, Qt::UserRole).toInt();
    QVERIFY2(next > 0 && StoredStatus(next) == apUndefined, "an unassigned Baustein follows CON.1");

    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Down);
    QCOMPARE(List()->currentItem(), below);
    QVERIFY(RequirementText().startsWith(u"Der Baustein ist für \"Geschäftsprozess – Personal\""_s));
    QCOMPARE(FWindow->ActiveBausteinId(), active);
    QCOMPARE(RequirementRows(), rows);

    PressMenuKey(List());
    QTRY_VERIFY(Menu()->isVisible());
    Menu()->hide();
    Trigger(FWindow.get(), u"mniBausteinRequired"_s);
    QCOMPARE(StoredStatus(next), apRequired);
    QCOMPARE(StoredStatus(active), apRequired);
    QCOMPARE(FWindow->ActiveBausteinId(), next);
}

void TestMainBausteine::assignedListSortsByIdAndChoosesTheActiveBaustein()
{
    OpenProject();
    Assign(FProcess.Id, u"APP.1.1"_s, apPossible);
    Trigger(FWindow.get(), u"mnuRefreshProject"_s);
    auto *assigned = Find<QComboBox>(FWindow.get(), u"cboAssignedBausteine"_s);
    QCOMPARE(assigned->count(), 2);
    QVERIFY(assigned->itemData(0).toInt() < assigned->itemData(1).toInt());
    QVERIFY(assigned->itemText(0).endsWith(u"(Möglicherweise)"_s) ||
            assigned->itemText(0).endsWith(u"(Benötigt)"_s));
    const int second = assigned->itemData(1).toInt();
    assigned->setCurrentIndex(1);
    QCOMPARE(FWindow->ActiveBausteinId(), second);
    QCOMPARE(List()->currentItem(), NodeWithData(List(), second));
    SelectTarget(FScope.Id);
    QCOMPARE(assigned->itemText(0), u"— Keine Bausteine zugewiesen —"_s);
    QVERIFY(!assigned->isEnabled());
}

namespace {
void ClickCell(QTableWidget *AGrid, int ARow, int AColumn)
{
    QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {},
                      AGrid->visualItemRect(AGrid->item(ARow, AColumn)).center());
}
} // namespace

void TestMainBausteine::recommendationsAreTakenOverWithTheChosenStatus()
{
    OpenProject();
    const QVector<TBausteinRecommendation> recommended = TBausteinRecommendationService::BuildRecommendations(
        FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, u"2023"_s), FWindow->ActiveTarget());
    int checkedRows = 0;
    const QString hintStart = u"Zielobjekt \"Personal\" (Geschäftsprozess, %1)\r\n\r\n"_s.arg(
        ProtectionNeedToText(FWindow->ActiveTarget().ProtectionNeed));
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        QVERIFY(Find<QLabel>(&ADialog, u"lblHint"_s)->text().startsWith(hintStart));
        auto *grid = Find<QTableWidget>(&ADialog, u"sgRecommendations"_s);
        QCOMPARE(grid->rowCount(), recommended.size());
        QCOMPARE(grid->item(0, 1)->text(), recommended.first().ExternalId + u' ' + recommended.first().Title);
        for (int row = 0; row < grid->rowCount(); ++row) {
            const TBausteinRecommendation &recommendation = recommended.at(row);
            const bool assigned =
                recommendation.ExternalId == u"ISMS.1"_s || recommendation.ExternalId == u"ORP.1"_s;
            QCOMPARE(grid->item(row, 0)->text(),
                     !assigned && recommendation.Tier == brtCore ? u"[X]"_s : u"[ ]"_s);
            if (recommendation.ExternalId == u"ORP.1"_s) {
                QCOMPARE(grid->item(row, 4)->text(), u"Nicht relevant"_s);
                ClickCell(grid, row, 0);
                QCOMPARE(grid->item(row, 0)->text(), u"[ ]"_s);
            }
        }
        // Only the first column toggles a row.
        const QString before = grid->item(0, 0)->text();
        ClickCell(grid, 0, 1);
        QCOMPARE(grid->item(0, 0)->text(), before);
        for (int row = 0; row < grid->rowCount(); ++row)
            checkedRows += grid->item(row, 0)->text() == u"[X]"_s ? 1 : 0;
        Find<QComboBox>(&ADialog, u"cboStatus"_s)->setCurrentIndex(0);
        Click(&ADialog, u"btnOk"_s);
    });
    Trigger(FWindow.get(), u"mnuApplyRecommendations"_s);
    QVERIFY(checkedRows > 0);
    QCOMPARE(StatusMessage(), u"%1 Baustein-Empfehlungen übernommen"_s.arg(checkedRows));
    const QHash<int, TApplicabilityStatus> stored =
        FContext->TargetObjectRepository()->LoadApplicabilityMap(FProject.Id, FProcess.Id);
    QCOMPARE(stored.size(), 2 + checkedRows);
    QCOMPARE(std::count(stored.cbegin(), stored.cend(), apPossible), checkedRows);
}

void TestMainBausteine::recommendationDialogCanConfirmNothingOrCancel()
{
    OpenProject();
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        ADialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ADialog));
        QCOMPARE(UnnamedControls(ADialog).join(u", "_s), QString());
        QCOMPARE(ClippedControls(ADialog).join(u", "_s), QString());
        Click(&ADialog, u"btnCancel"_s);
    });
    Trigger(FWindow.get(), u"mnuApplyRecommendations"_s);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        auto *grid = Find<QTableWidget>(&ADialog, u"sgRecommendations"_s);
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() == u"[X]"_s)
                ClickCell(grid, row, 0);
        }
        Click(&ADialog, u"btnOk"_s);
    });
    Trigger(FWindow.get(), u"mnuApplyRecommendations"_s);
    QCOMPARE(StatusMessage(), u"Keine Baustein-Empfehlungen übernommen"_s);
    QCOMPARE(FContext->TargetObjectRepository()->LoadApplicabilityMap(FProject.Id, FProcess.Id).size(), 2);
}

void TestMainBausteine::bausteinViewAndCatalogSearchOpenWithTheSearchText()
{
    OpenProject();
    SelectNodeWithData(List(), 0);
    List()->setCurrentItem(List()->topLevelItem(0));
    Trigger(FWindow.get(), u"mnuViewBaustein"_s);
    QCOMPARE(MessageTexts(), QStringList{u"Bitte zuerst einen Baustein in der Bausteinliste auswählen."_s});

    Find<QLineEdit>(FWindow.get(), u"edtBausteinSearch"_s)->setText(u" ISMS "_s);
    SelectNodeWithData(List(), BausteinId(u"ISMS.1"_s));
    QString caption;
    QString search;
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        caption = ADialog.windowTitle();
        search = Find<QLineEdit>(&ADialog, u"edtSearch"_s)->text();
        ADialog.reject();
    });
    Trigger(FWindow.get(), u"mnuViewBaustein"_s);
    QVERIFY2(caption.startsWith(u"ISMS.1 - "_s), qPrintable(caption));
    QCOMPARE(search, u"ISMS"_s);

    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        caption = ADialog.windowTitle();
        search = Find<QLineEdit>(&ADialog, u"edtSearch"_s)->text();
        ADialog.reject();
    });
    Trigger(FWindow.get(), u"mnuCatalogSearch"_s);
    QCOMPARE(caption, u"Katalog-Volltextsuche"_s);
    QCOMPARE(search, u"ISMS"_s);
}

QTEST_MAIN(TestMainBausteine)
#include "tst_mainbausteine.moc"
