#include "WidgetLookup.h"
#include "f_project.h"
#include "f_projectopen.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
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
    void editKeepsTheOtherFieldsAndReadsVisibilityAndWorkflow();
    void layoutFollowsTheShownChoices_data();
    void layoutFollowsTheShownChoices();
    void openReturnsTheChosenProject();
    void openWithoutProjectsCannotConfirm();
};

void TestProjectDialogs::init()
{
    TModalSeam::StartScript();
}

void TestProjectDialogs::cleanup()
{
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestProjectDialogs::projectListText_data()
{
    QTest::addColumn<TProject>("project");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("text");
    const TDateTime edited = EncodeDateTime(2024, 3, 7, 14, 5, 0);
    QTest::newRow("local-with-last-edit")
        << Project(3, QStringLiteral("Verbund"), QString(), false, QString(), edited) << false
        << QStringLiteral("Verbund  —  zuletzt bearbeitet: 07.03.2024 14:05");
    QTest::newRow("local-never-edited")
        << Project(3, QStringLiteral("Verbund"), QStringLiteral("owner"), true, QString(), 0) << false
        << QStringLiteral("Verbund");
    QTest::newRow("server-member")
        << Project(12, QStringLiteral("Verbund"), QStringLiteral("editor"), true, QString(), edited) << true
        << QStringLiteral("Verbund  [#12]  —  zuletzt bearbeitet: 07.03.2024 14:05  [Bearbeiter]");
    QTest::newRow("server-public-not-member")
        << Project(4, QStringLiteral("Offen"), QStringLiteral("viewer"), false, QStringLiteral(" Public "), 0)
        << true << QStringLiteral("Offen  [#4]  [Öffentlich]");
    QTest::newRow("server-public-without-role")
        << Project(4, QStringLiteral("Offen"), QStringLiteral("  "), false, QStringLiteral("public"), 0)
        << true << QStringLiteral("Offen  [#4]");
    QTest::newRow("server-name-with-placeholder")
        << Project(5, QStringLiteral("A %2 B"), QString(), false, QString(), 0) << true
        << QStringLiteral("A %2 B  [#5]");
}

void TestProjectDialogs::projectListText()
{
    QFETCH(TProject, project);
    QFETCH(bool, remote);
    QFETCH(QString, text);
    QCOMPARE(TProjectOpenForm::ProjectListText(project, remote), text);
}

void TestProjectDialogs::createRefusesABlankNameAndTrimsTheInput()
{
    bool blankRefused = false;
    TModalSeam::AnswerNextDialog([&blankRefused](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), QStringLiteral("Neues Projekt"));
        QVERIFY(Find<QGroupBox>(&ADialog, QStringLiteral("rgVisibility"))->isHidden());
        QTest::keyClicks(Find<QLineEdit>(&ADialog, QStringLiteral("edtName")), QStringLiteral("   "));
        Click(&ADialog, QStringLiteral("btnOk"));
        blankRefused = ADialog.result() == QDialog::Rejected &&
                       MessageTexts() == QStringList{QStringLiteral("Bitte einen Projektnamen eingeben.")};
        QTest::keyClicks(Find<QLineEdit>(&ADialog, QStringLiteral("edtName")),
                         QStringLiteral("Verbund Nord  "));
        Find<QPlainTextEdit>(&ADialog, QStringLiteral("memDescription"))
            ->setPlainText(QStringLiteral("  Zentrale \n"));
        Click(&ADialog, QStringLiteral("btnOk"));
    });
    TProject project;
    project.Id = 99;
    QVERIFY(TProjectForm::ExecuteCreate(project, false));
    QVERIFY(blankRefused);
    QCOMPARE(project.Id, 0);
    QCOMPARE(project.Name, QStringLiteral("Verbund Nord"));
    QCOMPARE(project.Description, QStringLiteral("Zentrale"));
    QCOMPARE(project.CatalogVersion, QStringLiteral("2023"));
    QCOMPARE(project.Visibility, QStringLiteral("private"));
}

void TestProjectDialogs::editKeepsTheOtherFieldsAndReadsVisibilityAndWorkflow()
{
    TProject project =
        Project(7, QStringLiteral("Alt"), QStringLiteral("owner"), true, QStringLiteral("PUBLIC"), 2.0);
    project.WorkflowEnabled = true;
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), QStringLiteral("Projekt bearbeiten"));
        QVERIFY(Find<QRadioButton>(&ADialog, QStringLiteral("rbVisibilityPublic"))->isChecked());
        auto *workflow = Find<QCheckBox>(&ADialog, QStringLiteral("chkWorkflow"));
        QVERIFY(workflow->isChecked());
        workflow->setChecked(false);
        Find<QRadioButton>(&ADialog, QStringLiteral("rbVisibilityPrivate"))->setChecked(true);
        auto *name = Find<QLineEdit>(&ADialog, QStringLiteral("edtName"));
        name->setText(QStringLiteral(" Neu "));
        Click(&ADialog, QStringLiteral("btnOk"));
    });
    QVERIFY(TProjectForm::ExecuteEdit(project, true, true));
    QCOMPARE(project.Id, 7);
    QCOMPARE(project.Name, QStringLiteral("Neu"));
    QCOMPARE(project.Visibility, QStringLiteral("private"));
    QVERIFY(!project.WorkflowEnabled);
    QCOMPARE(project.Role, QStringLiteral("owner"));
    QCOMPARE(project.UpdatedAt, 2.0);
}

void TestProjectDialogs::layoutFollowsTheShownChoices_data()
{
    QTest::addColumn<bool>("visibility");
    QTest::addColumn<bool>("workflow");
    QTest::addColumn<int>("workflowTop");
    QTest::addColumn<int>("buttonTop");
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
        auto *box = Find<QCheckBox>(&ADialog, QStringLiteral("chkWorkflow"));
        QCOMPARE(!box->isHidden(), workflow);
        if (workflow)
            QCOMPARE(box->y(), workflowTop);
        QCOMPARE(!Find<QGroupBox>(&ADialog, QStringLiteral("rgVisibility"))->isHidden(), visibility);
        QCOMPARE(Find<QPushButton>(&ADialog, QStringLiteral("btnOk"))->y(), buttonTop);
        QCOMPARE(Find<QPushButton>(&ADialog, QStringLiteral("btnCancel"))->y(), buttonTop);
        QCOMPARE(ADialog.height(), buttonTop + 40);
        Click(&ADialog, QStringLiteral("btnCancel"));
    });
    TProject project = Project(1, QStringLiteral("P"), QString(), true, QString(), 0);
    QVERIFY(!TProjectForm::ExecuteEdit(project, visibility, workflow));
    QCOMPARE(project.Name, QStringLiteral("P"));
}

void TestProjectDialogs::openReturnsTheChosenProject()
{
    const QVector<TProject> projects{Project(1, QStringLiteral("Eins"), QString(), false, QString(), 0),
                                     Project(2, QStringLiteral("Zwei"), QString(), false, QString(), 0)};
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(Find<QLabel>(&ADialog, QStringLiteral("lblHint"))->text(),
                 QStringLiteral("IT-Grundschutz-Projekte in der lokalen Datenbank."));
        auto *list = Find<QListWidget>(&ADialog, QStringLiteral("lstProjects"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentRow(), 0);
        list->setCurrentRow(1);
        Click(&ADialog, QStringLiteral("btnOk"));
    });
    TProject selected;
    QVERIFY(TProjectOpenForm::Execute(projects, selected, false));
    QCOMPARE(selected.Id, 2);
}

void TestProjectDialogs::openWithoutProjectsCannotConfirm()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        QCOMPARE(Find<QLabel>(&ADialog, QStringLiteral("lblHint"))->text(),
                 QStringLiteral("Verfügbare IT-Grundschutz-Projekte auf dem Server."));
        QVERIFY(!Find<QPushButton>(&ADialog, QStringLiteral("btnOk"))->isEnabled());
        Click(&ADialog, QStringLiteral("btnCancel"));
    });
    TProject selected;
    QVERIFY(!TProjectOpenForm::Execute({}, selected, true));
}

QTEST_MAIN(TestProjectDialogs)
#include "tst_projectdialogs.moc"
