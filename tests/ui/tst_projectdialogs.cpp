/*
 * Drives the project create and edit dialog and the project-open dialog through TModalSeam. Each
 * test first queues an answer callback with AnswerNextDialog and then calls a static Execute
 * function. The callback receives the modal dialog, finds its controls by object name and ends it
 * with OK or Cancel. The test then checks the TProject that the call filled in and its boolean
 * result. ProjectListText is tested on its own as a function of a project and the remote flag,
 * using data rows.
 */
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_project.h"
#include "f_projectopen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// Sets the six fields that the list text and the dialogs are tested on; every other field keeps
// the value of a default-constructed TProject.
TProject Project(int AId, const QString &AName, const QString &ARole, bool AIsMember,
                 const QString &AVisibility, TDateTime AUpdatedAt)
{
    TProject project;
    project.Id = AId;
    project.Name = AName;
    project.Role = ARole;
    project.IsMember = AIsMember;
    project.Visibility = AVisibility;
    project.UpdatedAt = AUpdatedAt;
    return project;
}
} // namespace

class TestProjectDialogs : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void projectListText_data();
    void projectListText();
    void createRefusesABlankNameAndTrimsTheInput();
    void createChoosesTheCatalog();
    void editKeepsTheOtherFieldsAndReadsVisibilityAndWorkflow();
    void layoutFollowsTheShownChoices_data();
    void layoutFollowsTheShownChoices();
    void openReturnsTheChosenProject();
    void openWithoutProjectsCannotConfirm();
    void everyControlIsNamedForScreenReaders();
};

void TestProjectDialogs::init()
{
    // Every test runs with the seam scripted, so a dialog opened by Execute is handed to the
    // queued callback instead of waiting for a user.
    TModalSeam::StartScript();
}

void TestProjectDialogs::cleanup()
{
    // A non-zero count means a queued answer was never used because its dialog did not open, so
    // the test fails even when its own checks passed.
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestProjectDialogs::projectListText_data()
{
    // Local rows leave out the id and the role. Remote rows add the id as "[#n]". An UpdatedAt of
    // 0 drops the last-edited part in both modes.
    QTest::addColumn<TProject>("project");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("text");
    const TDateTime edited = EncodeDateTime(2024, 3, 7, 14, 5, 0);
    // A local project shows its name and edit time only; the empty role and the non-member flag
    // add nothing.
    QTest::newRow("local-with-last-edit") << Project(3, u"Verbund"_s, QString(), false, QString(), edited)
                                          << false << u"Verbund  —  zuletzt bearbeitet: 07.03.2024 14:05"_s;
    // Role and membership are ignored locally, and with UpdatedAt 0 only the name is left.
    QTest::newRow("local-never-edited")
        << Project(3, u"Verbund"_s, u"owner"_s, true, QString(), 0) << false << u"Verbund"_s;
    // A remote member gets the id after the name, the edit time, and its role as a label at the
    // end.
    QTest::newRow("server-member")
        << Project(12, u"Verbund"_s, u"editor"_s, true, QString(), edited) << true
        << u"Verbund  [#12]  —  zuletzt bearbeitet: 07.03.2024 14:05  [Bearbeiter]"_s;
    // The visibility value is padded and capitalised, yet the public tag still appears; the
    // non-member's role is not shown.
    QTest::newRow("server-public-not-member") << Project(4, u"Offen"_s, u"viewer"_s, false, u" Public "_s, 0)
                                              << true << u"Offen  [#4]  [Öffentlich]"_s;
    // The same public non-member with a role of only spaces gets no tag at all, so the public tag
    // depends on a non-blank role.
    QTest::newRow("server-public-without-role")
        << Project(4, u"Offen"_s, u"  "_s, false, u"public"_s, 0) << true << u"Offen  [#4]"_s;
    // The expected text keeps "%2" literally, so the name must reach the list text unchanged by
    // any argument substitution.
    QTest::newRow("server-name-with-placeholder")
        << Project(5, u"A %2 B"_s, QString(), false, QString(), 0) << true << u"A %2 B  [#5]"_s;
}

void TestProjectDialogs::projectListText()
{
    QFETCH(TProject, project);
    QFETCH(bool, remote);
    QFETCH(QString, text);
    // ProjectListText is static, so no dialog is opened and the seam has nothing to answer here.
    QCOMPARE(TProjectOpenForm::ProjectListText(project, remote), text);
}

void TestProjectDialogs::createRefusesABlankNameAndTrimsTheInput()
{
    bool blankRefused = false;
    TModalSeam::AnswerNextDialog([&blankRefused](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Neues Projekt"_s);
        // Passing false to ExecuteCreate hides the visibility group.
        QVERIFY(Find<QGroupBox>(&ADialog, u"rgVisibility"_s)->isHidden());
        QTest::keyClicks(Find<QLineEdit>(&ADialog, u"edtName"_s), u"   "_s);
        Click(&ADialog, u"btnOk"_s);
        // The first OK must be refused: the dialog has not finished, so result() is still
        // Rejected, and exactly one prompt about the missing name was shown.
        blankRefused = ADialog.result() == QDialog::Rejected &&
                       MessageTexts() == QStringList{u"Bitte einen Projektnamen eingeben."_s};
        // keyClicks appends to the three spaces already typed, so the name becomes three leading
        // spaces, the text and two trailing spaces, and the stored name must lose all of them.
        QTest::keyClicks(Find<QLineEdit>(&ADialog, u"edtName"_s), u"Verbund Nord  "_s);
        // The description is trimmed as well, including its trailing newline.
        Find<QPlainTextEdit>(&ADialog, u"memDescription"_s)->setPlainText(u"  Zentrale \n"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    TProject project;
    // A preset id proves that creating resets it: ExecuteCreate must hand back Id 0.
    project.Id = 99;
    QVERIFY(TProjectForm::ExecuteCreate(project, false));
    QVERIFY(blankRefused);
    QCOMPARE(project.Id, 0);
    QCOMPARE(project.Name, u"Verbund Nord"_s);
    QCOMPARE(project.Description, u"Zentrale"_s);
    // With no catalog list passed and visibility hidden, the defaults expected are catalog version
    // "2023" and private visibility.
    QCOMPARE(project.CatalogVersion, u"2023"_s);
    QCOMPARE(project.Visibility, u"private"_s);
}

// The stored catalog versions by their titles, the given default preselected; the choice
// takes a row above the visibility, which moves down with the buttons.
void TestProjectDialogs::createChoosesTheCatalog()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        auto *catalogs = Find<QComboBox>(&ADialog, u"cboCatalog"_s);
        QVERIFY(!catalogs->isHidden());
        QCOMPARE(catalogs->count(), 2);
        QCOMPARE(catalogs->itemText(0), u"IT-Grundschutz 2023"_s);
        QCOMPARE(catalogs->itemText(1), u"Grundschutz++ (Stand 29.07.2026)"_s);
        QCOMPARE(catalogs->currentIndex(), 0);
        // With the catalog row shown, the visibility group is at y 230 and the OK button at 340,
        // one row lower than in a create dialog without it.
        QCOMPARE(Find<QGroupBox>(&ADialog, u"rgVisibility"_s)->y(), 230);
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnOk"_s)->y(), 340);
        QVERIFY(UnnamedControls(ADialog).isEmpty());
        catalogs->setCurrentIndex(1);
        QTest::keyClicks(Find<QLineEdit>(&ADialog, u"edtName"_s), u"Neu"_s);
        Click(&ADialog, u"btnOk"_s);
    });
    TProject project;
    // The list holds version keys while the combo shows titles. Picking index 1 must store the
    // second key, not its title.
    QVERIFY(TProjectForm::ExecuteCreate(project, true, {u"2023"_s, u"GSPP-2026-07-29"_s}, u"2023"_s));
    QCOMPARE(project.CatalogVersion, u"GSPP-2026-07-29"_s);
}

void TestProjectDialogs::editKeepsTheOtherFieldsAndReadsVisibilityAndWorkflow()
{
    // The visibility arrives as "PUBLIC", so the public radio button must be checked regardless of
    // case.
    TProject project = Project(7, u"Alt"_s, u"owner"_s, true, u"PUBLIC"_s, 2.0);
    project.WorkflowEnabled = true;
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Projekt bearbeiten"_s);
        QVERIFY(Find<QRadioButton>(&ADialog, u"rbVisibilityPublic"_s)->isChecked());
        auto *workflow = Find<QCheckBox>(&ADialog, u"chkWorkflow"_s);
        QVERIFY(workflow->isChecked());
        workflow->setChecked(false);
        // The private radio button replaces the public one, so the saved visibility becomes the
        // lowercase "private".
        Find<QRadioButton>(&ADialog, u"rbVisibilityPrivate"_s)->setChecked(true);
        auto *name = Find<QLineEdit>(&ADialog, u"edtName"_s);
        name->setText(u" Neu "_s);
        Click(&ADialog, u"btnOk"_s);
    });
    // Both true shows the visibility group and the workflow box. OK makes ExecuteEdit return true.
    QVERIFY(TProjectForm::ExecuteEdit(project, true, true));
    QCOMPARE(project.Id, 7);
    QCOMPARE(project.Name, u"Neu"_s);
    QCOMPARE(project.Visibility, u"private"_s);
    QVERIFY(!project.WorkflowEnabled);
    // Editing changes only name, visibility and workflow; the id, role and UpdatedAt of the loaded
    // project must survive.
    QCOMPARE(project.Role, u"owner"_s);
    QCOMPARE(project.UpdatedAt, 2.0);
}

void TestProjectDialogs::layoutFollowsTheShownChoices_data()
{
    // workflowTop is -1 where the workflow box is hidden and its position is not checked.
    QTest::addColumn<bool>("visibility");
    QTest::addColumn<bool>("workflow");
    QTest::addColumn<int>("workflowTop");
    QTest::addColumn<int>("buttonTop");
    // The button row starts at 200. The workflow box adds 30 (230), the visibility group adds 90
    // (290), and both add 120 (320).
    QTest::newRow("both") << true << true << 286 << 320;
    QTest::newRow("visibility-only") << true << false << -1 << 290;
    QTest::newRow("workflow-only") << false << true << 180 << 230;
    QTest::newRow("neither") << false << false << -1 << 200;
}

void TestProjectDialogs::layoutFollowsTheShownChoices()
{
    QFETCH(bool, visibility);
    QFETCH(bool, workflow);
    QFETCH(int, workflowTop);
    QFETCH(int, buttonTop);
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        auto *box = Find<QCheckBox>(&ADialog, u"chkWorkflow"_s);
        QCOMPARE(!box->isHidden(), workflow);
        if (workflow)
            QCOMPARE(box->y(), workflowTop);
        QCOMPARE(!Find<QGroupBox>(&ADialog, u"rgVisibility"_s)->isHidden(), visibility);
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnOk"_s)->y(), buttonTop);
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnCancel"_s)->y(), buttonTop);
        // The dialog height follows the button row; for both options, 320 + 40 gives 360.
        QCOMPARE(ADialog.height(), buttonTop + 40);
        Click(&ADialog, u"btnCancel"_s);
    });
    TProject project = Project(1, u"P"_s, QString(), true, QString(), 0);
    // Cancel makes ExecuteEdit return false and leaves the project as it was, which is checked
    // through the name.
    QVERIFY(!TProjectForm::ExecuteEdit(project, visibility, workflow));
    QCOMPARE(project.Name, u"P"_s);
}

void TestProjectDialogs::openReturnsTheChosenProject()
{
    const QVector<TProject> projects{Project(1, u"Eins"_s, QString(), false, QString(), 0),
                                     Project(2, u"Zwei"_s, QString(), false, QString(), 0)};
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        // Passing false as the remote flag selects the hint about the local database.
        QCOMPARE(Find<QLabel>(&ADialog, u"lblHint"_s)->text(),
                 u"IT-Grundschutz-Projekte in der lokalen Datenbank."_s);
        auto *list = Find<QListWidget>(&ADialog, u"lstProjects"_s);
        QCOMPARE(list->count(), 2);
        // The first project is preselected, so OK would already return it without a choice.
        QCOMPARE(list->currentRow(), 0);
        list->setCurrentRow(1);
        Click(&ADialog, u"btnOk"_s);
    });
    TProject selected;
    QVERIFY(TProjectOpenForm::Execute(projects, selected, false));
    // Only the id is compared, as the project chosen by row 1.
    QCOMPARE(selected.Id, 2);
}

void TestProjectDialogs::openWithoutProjectsCannotConfirm()
{
    // With the remote flag set, the server hint is shown, and an empty list leaves nothing OK
    // could return.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(Find<QLabel>(&ADialog, u"lblHint"_s)->text(),
                 u"Verfügbare IT-Grundschutz-Projekte auf dem Server."_s);
        QVERIFY(!Find<QPushButton>(&ADialog, u"btnOk"_s)->isEnabled());
        Click(&ADialog, u"btnCancel"_s);
    });
    TProject selected;
    // Cancel is the only way out, so Execute returns false.
    QVERIFY(!TProjectOpenForm::Execute({}, selected, true));
}

void TestProjectDialogs::everyControlIsNamedForScreenReaders()
{
    QStringList unnamed;
    // Each answer adds the names reported by UnnamedControls and then cancels, so both Execute
    // calls return false.
    const auto collect = [&unnamed](QDialog &ADialog) {
        unnamed += UnnamedControls(ADialog);
        Click(&ADialog, u"btnCancel"_s);
    };
    TModalSeam::AnswerNextDialog(collect);
    TProject project;
    // A default TProject is enough, because only the controls are inspected.
    QVERIFY(!TProjectForm::ExecuteEdit(project, true, true));
    TModalSeam::AnswerNextDialog(collect);
    TProject selected;
    QVERIFY(
        !TProjectOpenForm::Execute({Project(1, u"Eins"_s, QString(), false, QString(), 0)}, selected, false));
    // Joining the names makes a failure print the offending controls instead of a bare count.
    QCOMPARE(unnamed.join(u", "_s), QString());
}

QTEST_MAIN(TestProjectDialogs)
#include "tst_projectdialogs.moc"
