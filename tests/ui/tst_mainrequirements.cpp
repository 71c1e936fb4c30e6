// The requirements grid and the assessment detail of the main window in local mode:
// which requirements are listed, overdue marks, the save event of every field, typed
// input that must survive leaving the row or closing the window, the status filter, the
// inherited view with the deviation text, measures and the large text editor, and the
// reports menu's reference documents of the active target.

#include "AppContext.h"
#include "LocalCatalogDatabase.h"
#include "Mnemonics.h"
#include "TargetObjects.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

// Test slots for the main window's requirements grid and assessment detail. QtTest runs init
// before each slot and cleanup after it, so every slot starts with its own context and window and
// builds its project again through OpenProject.
class TestMainRequirements : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    // Gives each test function its own context and visible window, so nothing typed or stored in
    // one slot reaches the next.
    void init();
    // Resets the window before the context, the reverse of the order in which init received them.
    // It then checks that every scripted dialog answer was used.
    void cleanup();
    void protectionNeedDecidesTheListedLevels_data();
    void protectionNeedDecidesTheListedLevels();
    void overdueDueDatesAreRed_data();
    void overdueDueDatesAreRed();
    void statusAndDueDateStoreAtOnceAndMoveTheProgress();
    void responsibleAndNoteStoreWhenLeftOrAfterTyping();
    void typedNoteIsStoredBeforeTheRowChanges();
    void closingWhileTypingStoresTheNote();
    void returningToATargetShowsItsLastRequirement();
    void statusFilterNarrowsTheGridAndCanHideEverything();
    void inheritedBausteinShowsTheSourceAndEditsTheDeviation();
    void measuresAreAddedEditedAndDeleted();
    void textEditorTakesOverTheNote();
    void cockpitEntryLeadsToItsRequirement();
    void referenceDocsOfTheActiveTarget();

  private:
    // Builds the project, scope, process and application. The default need, basis only, lists nine
    // ISMS.1 requirements.
    void OpenProject(TProtectionNeed ANeed = pnBasisOnly);
    void ShowBaustein(int ATargetId);
    // Looks the catalog id up by linear scan over ISMS.1. An unknown external id yields 0.
    int RequirementId(const QString &AExternalId) const;
    // Reads the assessment straight from the repository, so assertions see what was really saved
    // rather than what the widgets show.
    TRequirementAssessment Stored(int ATargetId, const QString &AExternalId) const;
    // Writes an assessment directly through the repository, mostly before the window shows it.
    // Omitting AResponsible stores an empty responsible.
    void Store(int ATargetId, const QString &AExternalId, TAssessmentStatus AStatus, TDateTime ADueDate,
               const QString &AResponsible = QString());
    void SelectRow(int ARow);
    QTableWidget *Grid() const { return Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s); }
    QPlainTextEdit *Note() const { return Find<QPlainTextEdit>(FWindow.get(), u"memAssessmentNote"_s); }
    QString Label(const QString &AName) const { return Find<QLabel>(FWindow.get(), AName)->text(); }
    QString Cell(int ARow, int AColumn) const;
    // Focus-driven saving needs an active window. Without it, setFocus would not produce the
    // focus-out that stores a field.
    void ActivateWindow();
    // The summaries the window moved change by change equal those of a whole new report.
    void CompareWithFullReport();

    // Owns the repositories that the helpers read and write behind the window's back.
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TMainForm> FWindow;
    TProject FProject;
    TTargetObject FProcess;
    TTargetObject FApplication;
    // Stays 0 until OpenProject finds ISMS.1 in the loaded catalog.
    int FIsms = 0;
};

void TestMainRequirements::initTestCase()
{
    QString error;
    // The template is prepared once for the whole run. On failure the repository's error text
    // becomes the failure message.
    QVERIFY2(TLocalCatalogDatabase::PrepareTemplate(error), qPrintable(error));
}

void TestMainRequirements::init()
{
    QString error;
    // Fills both FContext and FWindow, or fails with the reported error.
    QVERIFY2(TLocalCatalogDatabase::OpenMainWindow(FContext, FWindow, error), qPrintable(error));
    // Shown so that activation, focus and visibility checks in the slots behave as for a user.
    FWindow->show();
}

void TestMainRequirements::cleanup()
{
    FWindow.reset();
    FContext.reset();
    // A registered answer that no dialog or confirmation consumed makes the count nonzero and
    // fails the slot.
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    // Drops any remaining script, so the next slot starts without leftover answers.
    TModalSeam::StopScript();
}

// Verbund "Muster" – Prozess "Personal" (ISMS.1 benötigt) – Anwendung "Personalakte", which inherits it.
void TestMainRequirements::OpenProject(TProtectionNeed ANeed)
{
    FProject = FContext->ProjectRepository()->CreateProject(u"Muster"_s, QString(), u"2023"_s, u"private"_s);
    // The default scope is the root node that the process is created under.
    const TTargetObject scope =
        FContext->TargetObjectRepository()->CreateDefaultScope(FProject.Id, u"Muster"_s);
    TTargetObjectRepositoryBase *targets = FContext->TargetObjectRepository();
    // Id 0 leaves assigning the id to the repository. The returned object's Id is what later
    // lookups use.
    TTargetObject process = MakeTargetObject(0, scope.Id, totProcess, u"Personal"_s, FProject.Id);
    process.ProtectionNeed = ANeed;
    // The store derives an elevated need from the three levels.
    if (ANeed == pnElevated)
        process.Confidentiality = clHigh;
    FProcess = targets->CreateTargetObject(process);
    // The application is created as a child of the process. Only the process gets the ISMS.1
    // assignment below, so the application sees ISMS.1 through that parent.
    FApplication = targets->CreateTargetObject(
        MakeTargetObject(0, FProcess.Id, totApplication, u"Personalakte"_s, FProject.Id));
    // Scans the Bausteine of the context's catalog version for ISMS.1 and keeps its database id in
    // FIsms.
    for (const TBaustein &baustein :
         FContext->CatalogRepository()->LoadBausteine(stITGrundschutz, FContext->CatalogVersion())) {
        if (baustein.ExternalId == u"ISMS.1"_s)
            FIsms = baustein.Id;
    }
    // Marks ISMS.1 as required on the process alone.
    QVERIFY(targets->SaveApplicability({FProject.Id, FProcess.Id, FIsms, apRequired}));
}

// Opens the project (the window picks the process, which has the assignment) and shows ISMS.1 on ATargetId.
void TestMainRequirements::ShowBaustein(int ATargetId)
{
    // Registered before the menu trigger because the open-project dialog appears during Trigger.
    // The script presses OK on it.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnOk"_s); });
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    // The window already picks the process after opening, so the target tree is only touched when
    // another target is wanted.
    if (ATargetId != FWindow->ActiveTarget().Id)
        SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), ATargetId);
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s), FIsms);
    QCOMPARE(FWindow->ActiveBausteinId(), FIsms);
}

int TestMainRequirements::RequirementId(const QString &AExternalId) const
{
    for (const TRequirement &requirement : FContext->CatalogRepository()->LoadRequirements(FIsms)) {
        if (requirement.ExternalId == AExternalId)
            return requirement.Id;
    }
    return 0;
}

TRequirementAssessment TestMainRequirements::Stored(int ATargetId, const QString &AExternalId) const
{
    // LoadAssessment receives whatever RequirementId returned, including 0 for an unknown id.
    return FContext->ProjectRepository()->LoadAssessment(FProject.Id, ATargetId, RequirementId(AExternalId));
}

void TestMainRequirements::Store(int ATargetId, const QString &AExternalId, TAssessmentStatus AStatus,
                                 TDateTime ADueDate, const QString &AResponsible)
{
    // Starts from the stored record, so fields such as Version and Note keep their stored values
    // and only status, due date and responsible change.
    TRequirementAssessment assessment = Stored(ATargetId, AExternalId);
    assessment.Status = AStatus;
    assessment.DueDate = ADueDate;
    assessment.Responsible = AResponsible;
    // The save must report assOk, otherwise the slot fails before the window ever opens the data.
    QCOMPARE(FContext->ProjectRepository()->SaveAssessment(assessment).Status, assOk);
}

void TestMainRequirements::SelectRow(int ARow)
{
    // Moves the current cell as a user would, so the window's row-change handling runs, including
    // storing pending input.
    Grid()->setCurrentCell(ARow, 0);
}

QString TestMainRequirements::Cell(int ARow, int AColumn) const
{
    const QTableWidgetItem *item = Grid()->item(ARow, AColumn);
    return item ? item->text() : u"<none>"_s;
}

void TestMainRequirements::ActivateWindow()
{
    FWindow->activateWindow();
    // Fails the slot if the window never becomes active.
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
}

void TestMainRequirements::CompareWithFullReport()
{
    // Copies the window's state and recomputes every summary from scratch. The window's own copy
    // keeps the values it moved change by change.
    TSessionState fresh = FWindow->State();
    QVERIFY(fresh.RefreshSummaries());
    // Packs the seven counters into one list, so a mismatch prints all of them at once.
    const auto fields = [](const TReportSummary &ASummary) {
        return QList<int>{ASummary.TotalRequirements, ASummary.OpenCount,          ASummary.PartialCount,
                          ASummary.FulfilledCount,    ASummary.NotApplicableCount, ASummary.OverdueCount,
                          ASummary.MeasureCount};
    };
    QCOMPARE(fields(FWindow->State().ProjectSummary), fields(fresh.ProjectSummary));
    // Compares the project summary and the process's summary. The application's summary is not
    // compared.
    QCOMPARE(fields(FWindow->State().SummariesByTarget.value(FProcess.Id)),
             fields(fresh.SummariesByTarget.value(FProcess.Id)));
}

void TestMainRequirements::protectionNeedDecidesTheListedLevels_data()
{
    QTest::addColumn<int>("need");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("notListed");
    // ISMS.1: A1–A9 Basis, A10–A15 Standard with A14 withdrawn, A16–A17 erhöht.
    QTest::newRow("basis only") << int(pnBasisOnly) << 9 << u"ISMS.1.A9"_s << u"ISMS.1.A10"_s;
    QTest::newRow("normal") << int(pnNormal) << 14 << u"ISMS.1.A15"_s << u"ISMS.1.A16"_s;
    QTest::newRow("elevated") << int(pnElevated) << 16 << u"ISMS.1.A17"_s << u"ISMS.1.A14"_s;
}

void TestMainRequirements::protectionNeedDecidesTheListedLevels()
{
    QFETCH(int, need);
    QFETCH(int, rows);
    QFETCH(QString, listed);
    QFETCH(QString, notListed);
    // The need is stored on the process before the window opens, so the grid is built for that
    // need from the start.
    OpenProject(static_cast<TProtectionNeed>(need));
    ShowBaustein(FProcess.Id);
    QCOMPARE(Grid()->rowCount(), rows);
    QStringList ids;
    // Column 0 holds the external id of each listed requirement.
    for (int row = 0; row < rows; ++row)
        ids.append(Cell(row, 0));
    QVERIFY(ids.contains(listed));
    QVERIFY(!ids.contains(notListed));
    // The withdrawn A14 must be missing for every need, including elevated.
    QVERIFY(!ids.contains(u"ISMS.1.A14"_s));
    // The progress counts the same requirements as the grid lists.
    QCOMPARE(FWindow->State().SummariesByTarget.value(FProcess.Id).TotalRequirements, rows);
    // Columns 0 to 3 hold id, level, role and status. The status of an unassessed requirement is
    // "Offen". Columns 4 to 6 (responsible, due date, measure count) are empty.
    const QStringList first{u"ISMS.1.A1"_s, u"Basis"_s, u"Institutionsleitung"_s, u"Offen"_s, QString(),
                            QString(),      QString()};
    for (int column = 0; column < first.size(); ++column)
        QCOMPARE(Cell(0, column), first.at(column));
    // Column 7 carries the requirement title.
    QVERIFY(Cell(0, 7).startsWith(u"Übernahme der Gesamtverantwortung"_s));
    // The first row is active, with its text and assessment.
    QCOMPARE(FWindow->State().ActiveRequirementId, RequirementId(u"ISMS.1.A1"_s));
    // The requirement text shown for the active first row is its full text.
    QVERIFY(Find<QTextEdit>(FWindow.get(), u"reRequirementText"_s)->toPlainText().contains(u"MUSS"_s));
}

void TestMainRequirements::overdueDueDatesAreRed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("daysFromToday");
    QTest::addColumn<bool>("overdue");
    // Overdue means a due date before today with status open or partial. Fulfilled and not
    // applicable are never overdue, and a date of today is not yet overdue.
    QTest::newRow("partial, due yesterday") << int(asPartial) << -1 << true;
    QTest::newRow("open, due long ago") << int(asOpen) << -30 << true;
    QTest::newRow("fulfilled, due yesterday") << int(asFulfilled) << -1 << false;
    QTest::newRow("not applicable, due yesterday") << int(asNotApplicable) << -1 << false;
    QTest::newRow("partial, due today") << int(asPartial) << 0 << false;
}

void TestMainRequirements::overdueDueDatesAreRed()
{
    QFETCH(int, status);
    QFETCH(int, daysFromToday);
    QFETCH(bool, overdue);
    OpenProject();
    // Due dates are day counts, so adding -1 gives yesterday and 0 gives today.
    const TDateTime dueDate = Today() + daysFromToday;
    Store(FProcess.Id, u"ISMS.1.A2"_s, static_cast<TAssessmentStatus>(status), dueDate);
    ShowBaustein(FProcess.Id);
    // Row 1 is A2, since A1 occupies row 0. The grid shows the date as dd.MM.yyyy.
    QCOMPARE(Cell(1, 5), DayCountToDate(dueDate).toString(u"dd.MM.yyyy"_s));
    // The overdue flag lives in the UserRole of the column 2 item.
    QCOMPARE(Grid()->item(1, 2)->data(Qt::UserRole).toBool(), overdue);
    // The due-date cell is painted exactly red, (255, 0, 0), only when overdue.
    QCOMPARE(Grid()->item(1, 5)->foreground().color() == QColor(255, 0, 0), overdue);
    // Row 0 (A1, no due date) serves as a control that is never red.
    QVERIFY(Grid()->item(0, 5)->foreground().color() != QColor(255, 0, 0));
}

void TestMainRequirements::statusAndDueDateStoreAtOnceAndMoveTheProgress()
{
    OpenProject();
    ShowBaustein(FProcess.Id);
    // Before any edit, none of the nine requirements is settled.
    QVERIFY(Label(u"lblTargetProgress"_s).contains(u"(0/9 Anforderungen)"_s));

    // The combo index equals the status enum value. Changing it stores at once, with no save
    // button.
    Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->setCurrentIndex(asFulfilled);
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Status, asFulfilled);
    QCOMPARE(Cell(0, 3), u"Erfüllt"_s);
    QVERIFY2(Label(u"lblTargetProgress"_s).contains(u"(1/9 Anforderungen)"_s),
             qPrintable(Label(u"lblTargetProgress"_s)));
    // The project count matches the target count because only the process has requirements.
    QVERIFY(Label(u"lblProjectProgress"_s).contains(u"(1/9 Anforderungen)"_s));
    // One of nine settled: 1/9 ≈ 11.1%, shown in the target tree as 11%.
    QVERIFY(NodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), FProcess.Id)
                ->text(0)
                .contains(u"11%"_s));

    auto *picker = Find<QDateEdit>(FWindow.get(), u"dtpDueDate"_s);
    QVERIFY(!picker->isEnabled());
    // Ticking the box enables the picker and stores the picker's current date straight away.
    Click(FWindow.get(), u"chkHasDueDate"_s);
    QVERIFY(picker->isEnabled());
    QCOMPARE(DayCountToDate(Stored(FProcess.Id, u"ISMS.1.A1"_s).DueDate), picker->date());
    picker->setDate(QDate(2025, 12, 31));
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).DueDate, EncodeDate(2025, 12, 31));
    QCOMPARE(Cell(0, 5), u"31.12.2025"_s);
    // Unticking stores 0.0, meaning no due date, and empties the due-date cell.
    Click(FWindow.get(), u"chkHasDueDate"_s);
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).DueDate, 0.0);
    QVERIFY(!picker->isEnabled());
    QCOMPARE(Cell(0, 5), QString());
    // A date set while the picker is disabled is stored once the box is ticked again. The status
    // change to partial then makes that past date overdue without re-showing the row.
    picker->setDate(QDate(2020, 1, 1));
    Click(FWindow.get(), u"chkHasDueDate"_s);
    Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->setCurrentIndex(asPartial);
    QVERIFY(Grid()->item(0, 2)->data(Qt::UserRole).toBool());
    CompareWithFullReport();
    // No message box may have appeared during any of these edits.
    QVERIFY(MessageTexts().isEmpty());
}

void TestMainRequirements::responsibleAndNoteStoreWhenLeftOrAfterTyping()
{
    OpenProject();
    ShowBaustein(FProcess.Id);
    ActivateWindow();
    auto *responsible = Find<QLineEdit>(FWindow.get(), u"edtResponsible"_s);
    // Focus must sit in the field before keyClicks so that moving focus away causes the focus-out
    // that stores "Anna".
    responsible->setFocus();
    QTest::keyClicks(responsible, u"Anna"_s);
    Note()->setFocus();
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Responsible, u"Anna"_s);
    QCOMPARE(Cell(0, 4), u"Anna"_s);

    QTest::keyClicks(Note(), u"Leitlinie"_s);
    // QTRY_COMPARE keeps processing events until the stored note matches. The note thus reaches
    // the store while focus stays in the note field.
    QTRY_COMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Note, u"Leitlinie"_s);
    QTest::keyClicks(Note(), u" 2024"_s);
    // Leaving the note stores the remaining " 2024" before the next line checks it, with no
    // waiting.
    Grid()->setFocus();
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Note, u"Leitlinie 2024"_s);
    // Storing the note must not overwrite the responsible stored earlier.
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Responsible, u"Anna"_s);
}

void TestMainRequirements::typedNoteIsStoredBeforeTheRowChanges()
{
    OpenProject();
    // A due date of 0 means none. A2 gets status partial and responsible Bernd, so its row shows
    // distinct values once selected.
    Store(FProcess.Id, u"ISMS.1.A2"_s, asPartial, 0, u"Bernd"_s);
    // The stored Version lets the slot prove that merely showing A2 writes nothing to it.
    const int storedVersion = Stored(FProcess.Id, u"ISMS.1.A2"_s).Version;
    ShowBaustein(FProcess.Id);
    // Typing lands in A1's note, the active first row, without leaving the field.
    QTest::keyClicks(Note(), u"Erledigt im Mai"_s);
    SelectRow(1);
    // The pending note went to A1 before the detail switched to A2.
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Note, u"Erledigt im Mai"_s);
    // The detail now shows A2: an empty note, Bernd and partial.
    QCOMPARE(Note()->toPlainText(), QString());
    QCOMPARE(Find<QLineEdit>(FWindow.get(), u"edtResponsible"_s)->text(), u"Bernd"_s);
    QCOMPARE(Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->currentIndex(), int(asPartial));
    // Showing the other row stored nothing on it.
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A2"_s).Note, QString());
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A2"_s).Version, storedVersion);
}

void TestMainRequirements::closingWhileTypingStoresTheNote()
{
    OpenProject();
    ShowBaustein(FProcess.Id);
    QTest::keyClicks(Note(), u"Noch nicht gespeichert"_s);
    // The note was never saved by leaving the field, yet closing the window stores it.
    FWindow->close();
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Note, u"Noch nicht gespeichert"_s);
}

void TestMainRequirements::returningToATargetShowsItsLastRequirement()
{
    OpenProject();
    ShowBaustein(FProcess.Id);
    // Row 4 is A5. Its id is remembered to check the return to this target.
    SelectRow(4);
    const int chosen = FWindow->State().ActiveRequirementId;
    auto *targets = Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s);
    // Visiting the application and coming back must restore ISMS.1 and the same row.
    SelectNodeWithData(targets, FApplication.Id);
    SelectNodeWithData(targets, FProcess.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), FIsms);
    QCOMPARE(FWindow->State().ActiveRequirementId, chosen);
    QCOMPARE(Grid()->currentRow(), 4);
}

void TestMainRequirements::statusFilterNarrowsTheGridAndCanHideEverything()
{
    OpenProject();
    Store(FProcess.Id, u"ISMS.1.A3"_s, asPartial, 0);
    ShowBaustein(FProcess.Id);
    // Ticking the partial filter leaves only A3 and makes it the active requirement.
    Click(FWindow.get(), u"chkReqFilterPartial"_s);
    QCOMPARE(Grid()->rowCount(), 1);
    QCOMPARE(Cell(0, 0), u"ISMS.1.A3"_s);
    QCOMPARE(FWindow->State().ActiveRequirementId, RequirementId(u"ISMS.1.A3"_s));

    // Settling the only listed requirement takes it out of the filtered grid.
    Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->setCurrentIndex(asFulfilled);
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A3"_s).Status, asFulfilled);
    QCOMPARE(Grid()->rowCount(), 0);
    // With no rows, the active requirement becomes 0, the detail is cleared, and status and note
    // can no longer be edited.
    QCOMPARE(FWindow->State().ActiveRequirementId, 0);
    QVERIFY(Find<QTextEdit>(FWindow.get(), u"reRequirementText"_s)->toPlainText().isEmpty());
    QVERIFY(Note()->toPlainText().isEmpty());
    QVERIFY(!Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->isEnabled());
    QVERIFY(Note()->isReadOnly());

    // Unticking the filter lists all nine requirements again.
    Click(FWindow.get(), u"chkReqFilterPartial"_s);
    QCOMPARE(Grid()->rowCount(), 9);
    QVERIFY(MessageTexts().isEmpty());
}

void TestMainRequirements::inheritedBausteinShowsTheSourceAndEditsTheDeviation()
{
    OpenProject();
    // The source assessment and a measure are placed on the process. The application shows them
    // through inheritance.
    Store(FProcess.Id, u"ISMS.1.A1"_s, asPartial, 0, u"Leitung"_s);
    TMeasure measure;
    measure.ProjectId = FProject.Id;
    measure.TargetObjectId = FProcess.Id;
    measure.RequirementDbId = RequirementId(u"ISMS.1.A1"_s);
    measure.Title = u"Schulung"_s;
    QVERIFY(FContext->MeasureRepository()->CreateMeasure(measure).Id > 0);
    ShowBaustein(FApplication.Id);

    // The inherited row shows the process's responsible, status "Teilweise" and one measure in
    // column 6.
    QCOMPARE(Find<QLineEdit>(FWindow.get(), u"edtResponsible"_s)->text(), u"Leitung"_s);
    QCOMPARE(Cell(0, 3), u"Teilweise"_s);
    QCOMPARE(Cell(0, 6), u"1"_s);
    // Every control that would change the source's assessment or measures is disabled on the
    // inheriting target.
    for (const QString &name : {u"cboAssessmentStatus"_s, u"edtResponsible"_s, u"chkHasDueDate"_s,
                                u"dtpDueDate"_s, u"btnAddMeasure"_s, u"btnDeleteMeasure"_s})
        QVERIFY2(!Find<QWidget>(FWindow.get(), name)->isEnabled(), qPrintable(name));
    // The note field is relabelled and stays editable because it now edits the deviation text.
    QCOMPARE(Label(u"lblAssessmentNote"_s), u"Abweichungstext"_s);
    QVERIFY(!Note()->isReadOnly());

    QTest::keyClicks(Note(), u"Gilt hier nicht"_s);
    SelectRow(1);
    // Leaving the row stores the deviation keyed by project, application and Baustein, not by
    // requirement.
    QCOMPARE(FContext->TargetObjectRepository()->LoadDeviation(FProject.Id, FApplication.Id, FIsms),
             u"Gilt hier nicht"_s);
    // The deviation belongs to the Baustein: every row shows it; the source's note is untouched.
    QCOMPARE(Note()->toPlainText(), u"Gilt hier nicht"_s);
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Note, QString());

    SelectRow(0);
    // Selects the process's measure, listed read-only on the application.
    Find<QTableWidget>(FWindow.get(), u"sgMeasures"_s)->setCurrentCell(0, 0);
    auto *edit = Find<QPushButton>(FWindow.get(), u"btnEditMeasure"_s);
    // On an inherited measure, the edit button reads "Anzeigen" and opens the dialog only for
    // viewing.
    QCOMPARE(edit->text(), u"Anzeigen"_s);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Maßnahme anzeigen"_s);
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnOk"_s)->text(), u"Schließen"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    Click(FWindow.get(), u"btnEditMeasure"_s);
    QVERIFY(MessageTexts().isEmpty());
}

void TestMainRequirements::measuresAreAddedEditedAndDeleted()
{
    OpenProject();
    ShowBaustein(FProcess.Id);
    auto *measures = Find<QTableWidget>(FWindow.get(), u"sgMeasures"_s);
    // The add dialog sets a title and ticks and sets its due date before OK.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Maßnahme hinzufügen"_s);
        Find<QLineEdit>(&ADialog, u"edtTitle"_s)->setText(u"Schulung"_s);
        Click(&ADialog, u"chkHasDueDate"_s);
        Find<QDateEdit>(&ADialog, u"dtpDueDate"_s)->setDate(QDate(2025, 12, 31));
        Click(&ADialog, u"btnOk"_s);
    });
    Click(FWindow.get(), u"btnAddMeasure"_s);
    QCOMPARE(measures->rowCount(), 1);
    // Measure row columns: title, an empty column, due date, status. This grid writes dates as
    // yyyy-MM-dd, unlike the dd.MM.yyyy of the requirement grid.
    const QStringList row{u"Schulung"_s, QString(), u"2025-12-31"_s, u"Offen"_s};
    for (int column = 0; column < row.size(); ++column)
        QCOMPARE(measures->item(0, column)->text(), row.at(column));
    // The requirement grid's column 6 counts measures of the row, here 1 for A1.
    QCOMPARE(Cell(0, 6), u"1"_s);
    QVERIFY(Label(u"lblTargetProgress"_s).contains(u"1 Maßnahmen"_s));
    CompareWithFullReport();

    measures->setCurrentCell(0, 0);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Maßnahme bearbeiten"_s);
        Find<QLineEdit>(&ADialog, u"edtTitle"_s)->setText(u"Schulung aller Leitungen"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    // Editing updates the grid row and the stored measure alike.
    Click(FWindow.get(), u"btnEditMeasure"_s);
    QCOMPARE(measures->item(0, 0)->text(), u"Schulung aller Leitungen"_s);
    QCOMPARE(FContext->MeasureRepository()
                 ->LoadMeasures(FProject.Id, FProcess.Id, RequirementId(u"ISMS.1.A1"_s))
                 .first()
                 .Title,
             u"Schulung aller Leitungen"_s);

    measures->setCurrentCell(0, 0);
    // Declining the confirmation keeps the measure. A second, accepted confirmation then deletes
    // it.
    TModalSeam::AnswerNextConfirmation(false);
    Click(FWindow.get(), u"btnDeleteMeasure"_s);
    QCOMPARE(measures->rowCount(), 1);
    measures->setCurrentCell(0, 0);
    TModalSeam::AnswerNextConfirmation(true);
    Click(FWindow.get(), u"btnDeleteMeasure"_s);
    QCOMPARE(measures->rowCount(), 0);
    // With no measures, the count cell is empty rather than "0", and the progress label drops its
    // measure part.
    QCOMPARE(Cell(0, 6), QString());
    QVERIFY(!Label(u"lblTargetProgress"_s).contains(u"Maßnahmen"_s));
    CompareWithFullReport();
    // MessageTexts lists both confirmations, showing that each delete click asked the same
    // question.
    QCOMPARE(MessageTexts(), QStringList({u"Maßnahme wirklich löschen?"_s, u"Maßnahme wirklich löschen?"_s}));
}

void TestMainRequirements::textEditorTakesOverTheNote()
{
    OpenProject();
    ShowBaustein(FProcess.Id);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Umsetzung"_s);
        Find<QPlainTextEdit>(&ADialog, u"reText"_s)->setPlainText(u"Erste Zeile\nZweite Zeile"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    // The larger editor titled "Umsetzung" returns its text to the note field, which stores it at
    // once, line break included.
    Click(FWindow.get(), u"btnExpandNote"_s);
    QCOMPARE(Note()->toPlainText(), u"Erste Zeile\nZweite Zeile"_s);
    QCOMPARE(Stored(FProcess.Id, u"ISMS.1.A1"_s).Note, u"Erste Zeile\nZweite Zeile"_s);
    // The window must report no unnamed controls after the editor has closed.
    QCOMPARE(UnnamedControls(*FWindow), QStringList());
}

void TestMainRequirements::cockpitEntryLeadsToItsRequirement()
{
    OpenProject();
    Store(FProcess.Id, u"ISMS.1.A3"_s, asPartial, 0, u"Bernd"_s);
    ShowBaustein(FProcess.Id);
    // The status filter hides the partial requirement, and another target is active.
    Click(FWindow.get(), u"chkReqFilterOpen"_s);
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), FApplication.Id);
    // Selects the cockpit row whose column 3 holds A3 and opens it.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        auto *items = Find<QTableView>(&ADialog, u"sgItems"_s);
        for (int row = 0; row < items->model()->rowCount(); ++row) {
            if (items->model()->index(row, 3).data().toString() == u"ISMS.1.A3"_s)
                items->selectRow(row);
        }
        Click(&ADialog, u"btnOpen"_s);
    });
    Trigger(FWindow.get(), u"mnuCockpit"_s);
    // Opening the entry switches back to the process and ISMS.1, makes A3 active, and ticks the
    // partial filter so the row is listed.
    QCOMPARE(FWindow->ActiveTarget().Id, FProcess.Id);
    QCOMPARE(FWindow->ActiveBausteinId(), FIsms);
    QCOMPARE(FWindow->State().ActiveRequirementId, RequirementId(u"ISMS.1.A3"_s));
    QVERIFY(Find<QCheckBox>(FWindow.get(), u"chkReqFilterPartial"_s)->isChecked());
    QCOMPARE(Find<QLineEdit>(FWindow.get(), u"edtResponsible"_s)->text(), u"Bernd"_s);
    // The status panel names the opened entry, starting with its requirement id.
    QVERIFY(Label(u"pnlStatusMessage"_s).startsWith(u"Cockpit: ISMS.1.A3 "_s));
    QVERIFY(MessageTexts().isEmpty());
}

void TestMainRequirements::referenceDocsOfTheActiveTarget()
{
    // Before a project is open, the reference documents action is disabled.
    QVERIFY(!Find<QAction>(FWindow.get(), u"mnuReferenceDocs"_s)->isEnabled());
    OpenProject();
    ShowBaustein(FApplication.Id);
    // The reference documents entry is the last action of the reports menu.
    QCOMPARE(VisibleCaption(Find<QMenu>(FWindow.get(), u"mnuReports"_s)->actions().last()),
             u"Referenzdokumente…"_s);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Referenzdokumente"_s);
        // The scope defaults to the active target and everything below it, here the application.
        QCOMPARE(Find<QComboBox>(&ADialog, u"cboScope"_s)->currentText(),
                 u"Aktuelles Zielobjekt mit allen darunter: Personalakte"_s);
        // Rejecting closes the dialog without applying anything, and no message may appear.
        ADialog.reject();
    });
    Trigger(FWindow.get(), u"mnuReferenceDocs"_s);
    QVERIFY(MessageTexts().isEmpty());
}

QTEST_MAIN(TestMainRequirements)
#include "tst_mainrequirements.moc"
