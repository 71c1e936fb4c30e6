// The Soll-Ist report, the task cockpit and the reference documents in local mode on a
// real database file and in server mode against a real ismsd: the report's scope,
// summary, sorting and exports (the PDF printed by Qt WebEngine, with the window locked
// meanwhile), the cockpit's filters and what it hands back when an item is opened, and
// the reference documents' folder, formats, progress and refusals.

#include "AppContext.h"
#include "CockpitService.h"
#include "KompendiumServer.h"
#include "LocalCatalogDatabase.h"
#include "ReportService.h"
#include "ReviewRules.h"
#include "TargetObjects.h"
#include "WebEnginePreparation.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_cockpit.h"
#include "f_referencedocs.h"
#include "f_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {
// These are the admin credentials passed to StartKompendiumServer. Local tests do not use them;
// the cockpit review test reuses the email as the user's email.
const QString CAdminEmail = u"admin@example.org"_s;
const QString CPassword = u"geheim-und-lang"_s;
// These are the expected message texts for exporting an empty report and for opening a cockpit row
// that has no requirement.
const QString CNoData = u"Keine Daten für den Export vorhanden."_s;
const QString CChooseRequirement = u"Bitte einen Eintrag mit Anforderung wählen."_s;

void ShowAndWait(QDialog &ADialog)
{
    // The seam's dialog is shown and exposed before the answer works on it, because header
    // positions, mouse clicks and visibility checks need a mapped window. A dialog that never
    // appears ends the whole run.
    ADialog.show();
    if (!QTest::qWaitForWindowExposed(&ADialog))
        qFatal("dialog not exposed");
}

QTableView *Grid(const QDialog &ADialog, const QString &AName)
{
    return Find<QTableView>(&ADialog, AName);
}

QString CellOf(const QTableView *AGrid, int ARow, int AColumn)
{
    // Reads the display text at that row and column of the view's model. A row of -1 or past the
    // end gives an invalid index and therefore an empty string.
    return AGrid->model()->index(ARow, AColumn).data().toString();
}

// One text per grid row, its cells in AColumns joined by " | ".
QStringList RowKeys(const QTableView *AGrid, const QVector<int> &AColumns)
{
    // For columns {0, 2}, a report row gives a key such as "Personal | ISMS.1.A3".
    QStringList keys;
    for (int row = 0; row < AGrid->model()->rowCount(); ++row) {
        QStringList cells;
        for (const int column : AColumns)
            cells.append(CellOf(AGrid, row, column));
        keys.append(cells.join(u" | "_s));
    }
    return keys;
}

// Cockpit rows as "Art | Zielobjekt | Anforderung | Titel".
QStringList CockpitKeys(const QDialog &ADialog)
{
    // Column 2 is skipped, and the title in column 4 ends each key, so filter checks match keys by
    // their start.
    return RowKeys(Grid(ADialog, u"sgItems"_s), {0, 1, 3, 4});
}

int RowWithKey(const QDialog &ADialog, const QString &AKey)
{
    // indexOf returns -1 when no row matches the whole key exactly, so callers check the row
    // before using it.
    return int(CockpitKeys(ADialog).indexOf(AKey));
}

void SelectRow(QTableView *AGrid, int ARow)
{
    // Focus comes first, so a following Return key reaches the grid just as it would after a
    // user's click.
    AGrid->setFocus();
    AGrid->selectRow(ARow);
}

QByteArray FileContent(const QString &APath)
{
    QFile file(APath);
    // An unreadable file yields an empty array, so content checks fail instead of aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestReportWindows : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void scopeFollowsTheActiveTargetAndRebuilds_data();
    void scopeFollowsTheActiveTargetAndRebuilds();
    void refreshShowsChangedAssessments();
    void sortingByDueDateAndRequirement();
    void csvExport_data();
    void csvExport();
    void emptyReportExportsNothing();
    void pdfExportLocksTheWindowUntilWritten();
    void reportWindowIsNamedAndUnclipped();
    void cockpitFilters_data();
    void cockpitFilters();
    void mineNeedsANameOrEmail_data();
    void mineNeedsANameOrEmail();
    void reviewFilterShowsSubmittedItemsEvenWhenDone();
    void summaryKeepsTheProjectsReviewCounts();
    void openingRefusesItemsWithoutRequirement();
    void openingHandsBackTheMeasure_data();
    void openingHandsBackTheMeasure();
    void cockpitClosesWithoutItemAndIsNamedAndUnclipped();
    void referenceDocsWriteTheChosenFormats_data();
    void referenceDocsWriteTheChosenFormats();
    void referenceDocsRefuseWhatCannotBeWritten();
    void referenceDocsDialogIsNamedKeyboardReadyAndUnclipped();

  private:
    // Verbund – Prozesse "Personal" and "Einkauf", both with ISMS.1 required. Personal:
    // A1 fulfilled (Erika), A2 partial and overdue (Max), A3 open with a measure (Erika);
    // Einkauf: A1 open, due in three days (Eva).
    void BuildModel(bool AServer, bool AWorkflow = false);
    // Every repository call goes through here. BuildModel sets FServerMode, so all helpers follow
    // the mode of the current test row.
    TAppContext &Context() const { return FServerMode ? *FServer : *FLocal; }
    int RequirementId(const QString &AExternalId) const;
    void Assess(const TTargetObject &ATarget, const QString &AExternalId, TAssessmentStatus AStatus,
                const QString &AResponsible, TDateTime ADueDate);
    QString ExpectedSummary(int ATargetId);
    // Runs the report window with AActive as the active target; AAnswer works on it.
    void RunReport(const TTargetObject &AActive, const std::function<void(QDialog &)> &AAnswer);
    void RunReferenceDocs(const TTargetObject &AActive, const std::function<void(QDialog &)> &AAnswer);
    // Returns Execute's result, which tells whether an item was handed back in AItem.
    bool RunCockpit(const std::function<void(QDialog &)> &AAnswer, TCockpitItem &AItem,
                    const QString &AUserName = QString(), const QString &AUserEmail = QString(),
                    int AUserId = 0);

    // Passed to StartKompendiumServer and used for every exported file and reference folder; it
    // lasts for the whole test case.
    QTemporaryDir FDir;
    // The server process and its context are started once and shared by all server-mode tests.
    TIsmsdProcess FServerProcess;
    std::unique_ptr<TAppContext> FServer;
    // FLocal is rebuilt for each test on a freshly reset local database.
    std::unique_ptr<TAppContext> FLocal;
    // BuildModel sets this flag. emptyReportExportsNothing sets it directly because it builds no
    // model.
    bool FServerMode = false;
    // Database id of the ISMS.1 Baustein in the current context; RequirementId looks up
    // requirements within it.
    int FIsms = 0;
    // BuildModel recreates these for each test. Their ids belong to whichever context built them.
    TProject FProject;
    TTargetObject FPersonal;
    TTargetObject FEinkauf;
    TMeasure FMeasure;
};

void TestReportWindows::initTestCase()
{
    // FDir must be valid before the server is started in it.
    QVERIFY(FDir.isValid());
    QString error;
    // The template is prepared once here, while init resets from it before each test.
    QVERIFY2(TLocalCatalogDatabase::PrepareTemplate(error), qPrintable(error));
    // One ismsd serves all tests. Each server-mode test row creates its own project, so their data
    // stay apart.
    FServer = StartKompendiumServer(FServerProcess, FDir, CAdminEmail, CPassword);
    QVERIFY(FServer);
}

void TestReportWindows::init()
{
    // Each test starts on a reset local database, and FLocal is created and initialized against it
    // afterwards.
    QVERIFY(TLocalCatalogDatabase::Reset());
    FLocal = std::make_unique<TAppContext>();
    QVERIFY2(FLocal->InitializeLocal(), qPrintable(FLocal->LastError()));
    TModalSeam::StartScript();
}

void TestReportWindows::cleanup()
{
    // FLocal is released after each test; init creates a new one after the next reset.
    FLocal.reset();
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestReportWindows::BuildModel(bool AServer, bool AWorkflow)
{
    FServerMode = AServer;
    TAppContext &context = Context();
    // Test function plus data tag gives each row a project name of its own on the shared server.
    const QString name = QString::fromLatin1(QTest::currentTestFunction()) + u' ' +
                         QString::fromLatin1(QTest::currentDataTag());
    FProject = context.ProjectRepository()->CreateProject(name, QString(), u"2023"_s, u"private"_s);
    QVERIFY(FProject.Id > 0);
    // CreateProject takes no workflow flag, so workflow is turned on by a separate update.
    if (AWorkflow) {
        FProject.WorkflowEnabled = true;
        QVERIFY(context.ProjectRepository()->UpdateProject(FProject));
    }
    FIsms = BausteinIdOf(context, u"ISMS.1"_s);
    QVERIFY(FIsms > 0);
    TTargetObjectRepositoryBase *targets = context.TargetObjectRepository();
    const TTargetObject scope = targets->CreateDefaultScope(FProject.Id, u"Verbund"_s);
    FPersonal =
        targets->CreateTargetObject(MakeTargetObject(0, scope.Id, totProcess, u"Personal"_s, FProject.Id));
    FEinkauf =
        targets->CreateTargetObject(MakeTargetObject(0, scope.Id, totProcess, u"Einkauf"_s, FProject.Id));
    // Marking ISMS.1 as required for both processes makes its requirements part of both reports.
    for (const TTargetObject &target : {FPersonal, FEinkauf})
        QVERIFY(targets->SaveApplicability({FProject.Id, target.Id, FIsms, apRequired}));

    // Due dates are day counts relative to Today(), and 0 means no due date: A2 is 5 days overdue,
    // Einkauf's A1 is due in 3 days, A3 in 20.
    Assess(FPersonal, u"ISMS.1.A1"_s, asFulfilled, u"Erika Muster"_s, 0);
    Assess(FPersonal, u"ISMS.1.A2"_s, asPartial, u"Max Mustermann"_s, Today() - 5);
    Assess(FPersonal, u"ISMS.1.A3"_s, asOpen, u"Erika Muster"_s, Today() + 20);
    Assess(FEinkauf, u"ISMS.1.A1"_s, asOpen, u"Eva Einkauf"_s, Today() + 3);
    // This is the only measure in the model, tied to A3 of Personal; the cockpit tests open it and
    // filter on it.
    TMeasure measure;
    measure.ProjectId = FProject.Id;
    measure.TargetObjectId = FPersonal.Id;
    measure.RequirementDbId = RequirementId(u"ISMS.1.A3"_s);
    measure.Title = u"Leitlinie entwerfen"_s;
    measure.Responsible = u"Erika Muster"_s;
    FMeasure = context.MeasureRepository()->CreateMeasure(measure);
    QVERIFY(FMeasure.Id > 0);
}

int TestReportWindows::RequirementId(const QString &AExternalId) const
{
    // Requirements are searched within ISMS.1 only. The loop returns 0 when no external id
    // matches.
    for (const TRequirement &requirement : Context().CatalogRepository()->LoadRequirements(FIsms)) {
        if (requirement.ExternalId == AExternalId)
            return requirement.Id;
    }
    return 0;
}

void TestReportWindows::Assess(const TTargetObject &ATarget, const QString &AExternalId,
                               TAssessmentStatus AStatus, const QString &AResponsible, TDateTime ADueDate)
{
    // The stored assessment is loaded first, so fields not set here keep their values. The keys
    // are set again in case nothing was stored yet.
    TRequirementAssessment assessment =
        Context().ProjectRepository()->LoadAssessment(FProject.Id, ATarget.Id, RequirementId(AExternalId));
    assessment.ProjectId = FProject.Id;
    assessment.TargetObjectId = ATarget.Id;
    assessment.RequirementDbId = RequirementId(AExternalId);
    assessment.Status = AStatus;
    assessment.Responsible = AResponsible;
    assessment.DueDate = ADueDate;
    // The save must report assOk, or the model the tests rely on is incomplete.
    QCOMPARE(Context().ProjectRepository()->SaveAssessment(assessment).Status, assOk);
}

// The window shows the service's summary of the chosen scope.
QString TestReportWindows::ExpectedSummary(int ATargetId)
{
    TReportService service(Context().CatalogRepository(), Context().ProjectRepository(),
                           Context().TargetObjectRepository(), Context().MeasureRepository());
    QVector<TReportRow> rows;
    QString error;
    // On failure the error text is returned, so the comparison with the label fails and shows why.
    if (!service.BuildSollIstReport(FProject.Id, ATargetId, Context().CatalogVersion(), rows, error))
        return error;
    // Going through Summarize and FormatSummaryText ties the expected label to the service's own
    // formatting rather than to fixed text.
    return TReportService::FormatSummaryText(TReportService::Summarize(rows));
}

void TestReportWindows::RunReport(const TTargetObject &AActive, const std::function<void(QDialog &)> &AAnswer)
{
    // AAnswer is captured by reference. That is enough here, because the callback runs while
    // RunReport is still waiting in Execute.
    TModalSeam::AnswerNextDialog([&AAnswer](QDialog &ADialog) {
        ShowAndWait(ADialog);
        AAnswer(ADialog);
        // Rejecting after the answer ends the modal loop, so Execute returns even when the answer
        // leaves the window open.
        ADialog.reject();
    });
    TReportForm::Execute(nullptr, &Context(), FProject, AActive);
}

void TestReportWindows::RunReferenceDocs(const TTargetObject &AActive,
                                         const std::function<void(QDialog &)> &AAnswer)
{
    TModalSeam::AnswerNextDialog([&AAnswer](QDialog &ADialog) {
        ShowAndWait(ADialog);
        AAnswer(ADialog);
        ADialog.reject();
    });
    TReferenceDocsForm::Execute(nullptr, &Context(), FProject, AActive);
}

bool TestReportWindows::RunCockpit(const std::function<void(QDialog &)> &AAnswer, TCockpitItem &AItem,
                                   const QString &AUserName, const QString &AUserEmail, int AUserId)
{
    // Unlike the other runners, this does not reject afterwards. The answer itself ends the
    // dialog, by rejecting, pressing Escape or opening an item.
    TModalSeam::AnswerNextDialog([&AAnswer](QDialog &ADialog) {
        ShowAndWait(ADialog);
        AAnswer(ADialog);
    });
    return TCockpitForm::Execute(nullptr, &Context(), FProject, AUserName, AUserEmail, AUserId, AItem);
}

void TestReportWindows::scopeFollowsTheActiveTargetAndRebuilds_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("lokal") << false;
    QTest::newRow("Server") << true;
}

void TestReportWindows::scopeFollowsTheActiveTargetAndRebuilds()
{
    QFETCH(bool, server);
    BuildModel(server);
    RunReport(TTargetObject(), [this](QDialog &ADialog) {
        auto *scope = Find<QComboBox>(&ADialog, u"cboScope"_s);
        // Without an active target, the scope combo offers only the whole project.
        QCOMPARE(scope->count(), 1);
        QCOMPARE(scope->currentText(), u"Gesamtes Projekt"_s);
        const QStringList targets = RowKeys(Grid(ADialog, u"sgReport"_s), {0});
        QVERIFY(targets.contains(u"Personal"_s) && targets.contains(u"Einkauf"_s));
    });
    RunReport(FPersonal, [this](QDialog &ADialog) {
        auto *scope = Find<QComboBox>(&ADialog, u"cboScope"_s);
        auto *summary = Find<QLabel>(&ADialog, u"lblSummary"_s);
        QCOMPARE(scope->currentText(), u"Aktuelles Zielobjekt: Personal"_s);
        const QStringList targets = RowKeys(Grid(ADialog, u"sgReport"_s), {0});
        QVERIFY(!targets.isEmpty());
        QVERIFY(std::all_of(targets.cbegin(), targets.cend(),
                            [](const QString &AName) { return AName == u"Personal"_s; }));
        // The summary must match what the service computes for Personal alone.
        QCOMPARE(summary->text(), ExpectedSummary(FPersonal.Id));

        // Switching to index 0 must rebuild both the grid and the summary for the whole project,
        // which then differs from the Personal summary.
        scope->setCurrentIndex(0);
        QVERIFY(RowKeys(Grid(ADialog, u"sgReport"_s), {0}).contains(u"Einkauf"_s));
        QCOMPARE(summary->text(), ExpectedSummary(0));
        QVERIFY(summary->text() != ExpectedSummary(FPersonal.Id));
    });
    // Changing scope must not raise any message box.
    QCOMPARE(MessageTexts(), QStringList());
}

void TestReportWindows::refreshShowsChangedAssessments()
{
    BuildModel(false);
    RunReport(FEinkauf, [this](QDialog &ADialog) {
        const QTableView *grid = Grid(ADialog, u"sgReport"_s);
        // The row is looked up once, so the refresh must keep the same row in place. Columns 5, 6
        // and 7 hold status, responsible and due date.
        const int row = int(RowKeys(grid, {2}).indexOf(u"ISMS.1.A1"_s));
        QCOMPARE(CellOf(grid, row, 5), AssessmentStatusToText(asOpen));
        QCOMPARE(CellOf(grid, row, 6), u"Eva Einkauf"_s);
        QCOMPARE(CellOf(grid, row, 7), DayCountToDate(Today() + 3).toString(u"dd.MM.yyyy"_s));
        const QString before = Find<QLabel>(&ADialog, u"lblSummary"_s)->text();

        // The assessment is changed behind the window; the grid shows the old values until
        // btnRefresh is clicked.
        Assess(FEinkauf, u"ISMS.1.A1"_s, asFulfilled, u"Eva Einkauf"_s, 0);
        Click(&ADialog, u"btnRefresh"_s);
        QCOMPARE(CellOf(grid, row, 5), AssessmentStatusToText(asFulfilled));
        // Saving a due date of 0 must leave the due-date cell empty.
        QCOMPARE(CellOf(grid, row, 7), QString());
        QVERIFY(Find<QLabel>(&ADialog, u"lblSummary"_s)->text() != before);
    });
}

void TestReportWindows::sortingByDueDateAndRequirement()
{
    BuildModel(false);
    RunReport(TTargetObject(), [](QDialog &ADialog) {
        QTableView *grid = Grid(ADialog, u"sgReport"_s);
        const QHeaderView *header = grid->horizontalHeader();
        // Clicks on the header, as the user sorts.
        const auto clickHeader = [&](int AColumn) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(AColumn) + 5, header->height() / 2));
        };
        // The first click sorts the due-date column ascending and the second reverses it.
        clickHeader(7);
        clickHeader(7);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Sorted descending, the +20, +3 and -5 day rows lead, in that order. A1 of Personal has
        // no due date and is not among the first three.
        QCOMPARE(
            RowKeys(grid, {0, 2}).mid(0, 3),
            (QStringList{u"Personal | ISMS.1.A3"_s, u"Einkauf | ISMS.1.A1"_s, u"Personal | ISMS.1.A2"_s}));

        // By requirement across the target objects: both A1 rows lead, unlike the report's
        // own order, which runs target object by target object.
        clickHeader(2);
        // A newly clicked column starts ascending again.
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(RowKeys(grid, {2}).mid(0, 3), (QStringList{u"ISMS.1.A1"_s, u"ISMS.1.A1"_s, u"ISMS.1.A2"_s}));
    });
}

void TestReportWindows::csvExport_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");
    // Local and server saves expect the same prompt. A missing subfolder must fail, and an empty
    // path stands for a cancelled file dialog.
    QTest::newRow("lokal gespeichert") << false << u"bericht.csv"_s << u"CSV wurde gespeichert:\r\n"_s;
    QTest::newRow("Server gespeichert") << true << u"bericht.csv"_s << u"CSV wurde gespeichert:\r\n"_s;
    QTest::newRow("Ordner fehlt") << false << u"fehlt/bericht.csv"_s << u"Export fehlgeschlagen: "_s;
    QTest::newRow("abgebrochen") << false << QString() << QString();
}

void TestReportWindows::csvExport()
{
    QFETCH(bool, server);
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    BuildModel(server);
    // An empty file name makes the seam answer the save prompt with an empty path.
    const QString path = fileName.isEmpty() ? QString() : FDir.filePath(fileName);
    // Removing a leftover file keeps an earlier row's export from satisfying the existence checks.
    QFile::remove(path);
    TModalSeam::AnswerNextFile(path);
    RunReport(FPersonal, [](QDialog &ADialog) { Click(&ADialog, u"btnExportCsv"_s); });

    const QStringList messages = MessageTexts();
    if (message.isEmpty()) {
        QCOMPARE(messages, QStringList());
        return;
    }
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.constFirst().startsWith(message), qPrintable(messages.constFirst()));
    // A failure message must carry a reason after its prefix, and no file may have been written.
    if (!message.startsWith(u"CSV"_s)) {
        QVERIFY(messages.constFirst().size() > message.size());
        QVERIFY(!QFile::exists(path));
        return;
    }
    // A successful save reports exactly the prefix followed by the chosen path.
    QCOMPARE(messages.constFirst(), message + path);
    const QString content = QString::fromUtf8(FileContent(path));
    // The export follows the Personal scope: it includes the A2 row with its responsible and no
    // Einkauf row.
    QVERIFY(content.contains(u"Personal;ISMS.1;"_s));
    QVERIFY(content.contains(u"Max Mustermann"_s));
    QVERIFY(!content.contains(u"Einkauf"_s));
}

void TestReportWindows::emptyReportExportsNothing()
{
    // No BuildModel runs here, so the local mode is set directly and the project has no target
    // objects.
    FServerMode = false;
    FProject = FLocal->ProjectRepository()->CreateProject(u"Leer"_s, QString(), u"2023"_s, u"private"_s);
    RunReport(TTargetObject(), [](QDialog &ADialog) {
        QCOMPARE(Find<QLabel>(&ADialog, u"lblSummary"_s)->text(), u"Keine anwendbaren Anforderungen"_s);
        Click(&ADialog, u"btnExportCsv"_s);
        Click(&ADialog, u"btnExportPdf"_s);
    });
    // No file dialog was asked for: the cleanup counts unanswered prompts.
    QCOMPARE(MessageTexts(), (QStringList{CNoData, CNoData}));
}

// While the engine prints, the event loop runs: clicks, Escape and close requests that
// arrive then must neither start a second export nor close the window.
void TestReportWindows::pdfExportLocksTheWindowUntilWritten()
{
    BuildModel(false);
    const QString path = FDir.filePath(u"bericht.pdf"_s);
    QFile::remove(path);
    TModalSeam::AnswerNextFile(path);
    bool lockedMeanwhile = false;
    bool stayedOpen = false;
    RunReport(FPersonal, [&](QDialog &ADialog) {
        // A zero timer fires only when the event loop runs again, which here is during the export.
        // The calls therefore hit the window while it should be locked.
        QTimer::singleShot(0, &ADialog, [&] {
            auto *exportPdf = Find<QPushButton>(&ADialog, u"btnExportPdf"_s);
            lockedMeanwhile =
                !exportPdf->isEnabled() && !Find<QPushButton>(&ADialog, u"btnClose"_s)->isEnabled();
            exportPdf->click();
            Find<QPushButton>(&ADialog, u"btnExportCsv"_s)->click();
            Find<QComboBox>(&ADialog, u"cboScope"_s)->setCurrentIndex(0);
            ADialog.reject();
            ADialog.close();
            // Neither reject() nor close() may hide the window while the PDF is being written.
            stayedOpen = ADialog.isVisible();
        });
        // Click returns only after the export has finished, so the window must be open again with
        // its PDF button enabled.
        Click(&ADialog, u"btnExportPdf"_s);
        QVERIFY(ADialog.isVisible());
        QVERIFY(Find<QPushButton>(&ADialog, u"btnExportPdf"_s)->isEnabled());
    });
    QVERIFY(lockedMeanwhile);
    QVERIFY(stayedOpen);
    // One message only: the second PDF click and the CSV click made while the window was locked
    // started nothing. The single queued file answer was used by the first export.
    QCOMPARE(MessageTexts(), QStringList{u"PDF wurde gespeichert:\r\n"_s + path});
    // A written PDF file starts with the "%PDF" header.
    QVERIFY(FileContent(path).startsWith("%PDF"));
}

void TestReportWindows::reportWindowIsNamedAndUnclipped()
{
    BuildModel(true);
    RunReport(FPersonal, [](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Soll-Ist-Bericht"_s);
        // The report needs a large window and may not shrink below 1000 by 600.
        QVERIFY(ADialog.width() >= 1100 && ADialog.height() >= 650);
        QVERIFY(ADialog.minimumWidth() >= 1000 && ADialog.minimumHeight() >= 600);
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
    });
}

void TestReportWindows::cockpitFilters_data()
{
    // The rows fix the filter indices. For kind, 1 means assessments and 2 means measures. For
    // due, 1 is overdue, 2 is this week, 3 is with a due date and 4 is without one.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("due");
    QTest::addColumn<bool>("hideDone");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // These keys omit the title column, so they are matched against the start of each cockpit key.
    const QString a1 = u"Bewertung | Personal | ISMS.1.A1"_s;
    const QString a2 = u"Bewertung | Personal | ISMS.1.A2"_s;
    const QString a3 = u"Bewertung | Personal | ISMS.1.A3"_s;
    const QString eva = u"Bewertung | Einkauf | ISMS.1.A1"_s;
    const QString measure = u"Maßnahme | Personal | ISMS.1.A3"_s;
    // By default, done items are hidden, so the fulfilled A1 of Personal is missing.
    QTest::newRow("Vorgabe") << 0 << 0 << true << QString() << QStringList{a2, a3, eva, measure}
                             << QStringList{a1};
    QTest::newRow("mit Erledigten") << 0 << 0 << false << QString() << QStringList{a1, a2} << QStringList();
    QTest::newRow("Bewertungen") << 1 << 0 << true << QString() << QStringList{a2, eva}
                                 << QStringList{measure};
    QTest::newRow("Maßnahmen") << 2 << 0 << true << QString() << QStringList{measure} << QStringList{a2, eva};
    QTest::newRow("überfällig") << 0 << 1 << true << QString() << QStringList{a2} << QStringList{a3, eva};
    QTest::newRow("diese Woche") << 0 << 2 << true << QString() << QStringList{eva} << QStringList{a2, a3};
    QTest::newRow("mit Frist") << 0 << 3 << true << QString() << QStringList{a2, a3, eva}
                               << QStringList{measure};
    // The measure was created without a due date, so it is the only item without one.
    QTest::newRow("ohne Frist") << 0 << 4 << true << QString() << QStringList{measure}
                                << QStringList{a2, eva};
    // The person filter is expected to ignore case and surrounding spaces: "max" matches A2's
    // responsible and "  erika " matches A3 and the measure.
    QTest::newRow("Person getippt") << 0 << 0 << true << u"max"_s << QStringList{a2}
                                    << QStringList{a3, eva, measure};
    QTest::newRow("Person mit Leerzeichen")
        << 0 << 0 << true << u"  erika "_s << QStringList{a3, measure} << QStringList{a2, eva};
}

void TestReportWindows::cockpitFilters()
{
    QFETCH(int, kind);
    QFETCH(int, due);
    QFETCH(bool, hideDone);
    QFETCH(QString, person);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    BuildModel(false);
    TCockpitItem item;
    // The answer rejects, so no item is handed back and the run returns false.
    QVERIFY(!RunCockpit(
        [&](QDialog &ADialog) {
            Find<QComboBox>(&ADialog, u"cboKind"_s)->setCurrentIndex(kind);
            Find<QComboBox>(&ADialog, u"cboDue"_s)->setCurrentIndex(due);
            Find<QCheckBox>(&ADialog, u"chkHideDone"_s)->setChecked(hideDone);
            QTest::keyClicks(Find<QLineEdit>(&ADialog, u"edtPerson"_s), person);
            const QStringList keys = CockpitKeys(ADialog);
            for (const QString &key : shown)
                QVERIFY2(std::any_of(keys.cbegin(), keys.cend(),
                                     [&](const QString &AKey) { return AKey.startsWith(key); }),
                         qPrintable(u"missing: "_s + key));
            for (const QString &key : hidden)
                QVERIFY2(std::none_of(keys.cbegin(), keys.cend(),
                                      [&](const QString &AKey) { return AKey.startsWith(key); }),
                         qPrintable(u"shown: "_s + key));
            ADialog.reject();
        },
        item));
}

void TestReportWindows::mineNeedsANameOrEmail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("lokal ohne Benutzer") << QString() << QString() << false;
    QTest::newRow("nur Leerzeichen") << u"  "_s << u"\t"_s << false;
    QTest::newRow("Name") << u"Erika Muster"_s << QString() << true;
    QTest::newRow("E-Mail") << QString() << u"erika@example.org"_s << true;
}

void TestReportWindows::mineNeedsANameOrEmail()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, enabled);
    BuildModel(false);
    TCockpitItem item;
    QVERIFY(!RunCockpit(
        [&](QDialog &ADialog) {
            auto *mine = Find<QCheckBox>(&ADialog, u"chkMine"_s);
            // Mine is enabled only when the name or the email is non-blank after trimming; tabs
            // and spaces alone do not count.
            QCOMPARE(mine->isEnabled(), enabled);
            if (!enabled) {
                ADialog.reject();
                return;
            }
            mine->setChecked(true);
            const QStringList keys = CockpitKeys(ADialog);
            // Only the name matches the measure's responsible, so the email-only row must not show
            // it.
            QVERIFY(keys.contains(u"Maßnahme | Personal | ISMS.1.A3 | Leitlinie entwerfen"_s) ==
                    (name == u"Erika Muster"_s));
            QVERIFY(std::none_of(keys.cbegin(), keys.cend(), [](const QString &AKey) {
                return AKey.startsWith(u"Bewertung | Personal | ISMS.1.A2"_s);
            }));
            ADialog.reject();
        },
        item, name, email));
}

void TestReportWindows::reviewFilterShowsSubmittedItemsEvenWhenDone()
{
    BuildModel(true, true);
    // Submitting ISMS.1 of Personal for review needs the server with workflow enabled.
    QCOMPARE(FServer->TargetObjectRepository()
                 ->ApplyReview(FProject.Id, FPersonal.Id, FIsms, u"submit"_s, QString(), {})
                 .Status,
             rssOk);
    TCockpitItem item;
    QVERIFY(!RunCockpit(
        [this](QDialog &ADialog) {
            // Done items stay hidden by default, yet the review filter must still show the
            // fulfilled A1 because it is submitted.
            QVERIFY(Find<QCheckBox>(&ADialog, u"chkHideDone"_s)->isChecked());
            Find<QComboBox>(&ADialog, u"cboReview"_s)->setCurrentIndex(1);
            const QStringList keys = CockpitKeys(ADialog);
            QVERIFY(std::any_of(keys.cbegin(), keys.cend(), [](const QString &AKey) {
                return AKey.startsWith(u"Bewertung | Personal | ISMS.1.A1 |"_s);
            }));
            QVERIFY(std::none_of(keys.cbegin(), keys.cend(),
                                 [](const QString &AKey) { return AKey.contains(u"Einkauf"_s); }));
            // Row 0 is checked because every remaining row belongs to the submitted Personal
            // Baustein.
            QCOMPARE(CellOf(Grid(ADialog, u"sgItems"_s), 0, 6), ReviewStateToText(u"submitted"_s));
            ADialog.reject();
        },
        item, u"Administrator"_s, CAdminEmail, FServer->RemoteUser().Id));
}

void TestReportWindows::summaryKeepsTheProjectsReviewCounts()
{
    BuildModel(true, true);
    // The same submission as in the previous test gives the project one review entry, which the
    // summary keeps counting under any filter.
    QCOMPARE(FServer->TargetObjectRepository()
                 ->ApplyReview(FProject.Id, FPersonal.Id, FIsms, u"submit"_s, QString(), {})
                 .Status,
             rssOk);
    TCockpitItem item;
    QVERIFY(!RunCockpit(
        [](QDialog &ADialog) {
            // Only Eva's item in Einkauf is left; the submitted Baustein of Personal still counts.
            QTest::keyClicks(Find<QLineEdit>(&ADialog, u"edtPerson"_s), u"eva"_s);
            QCOMPARE(Find<QLabel>(&ADialog, u"lblSummary"_s)->text(),
                     u"1 Einträge – 1 Bewertungen, 1 diese Woche, 1 zur Prüfung"_s);
            ADialog.reject();
        },
        item));
}

void TestReportWindows::openingRefusesItemsWithoutRequirement()
{
    BuildModel(false);
    TCockpitItem item;
    QVERIFY(!RunCockpit(
        [](QDialog &ADialog) {
            QTableView *grid = Grid(ADialog, u"sgItems"_s);
            grid->setFocus();
            // With no row selected, the open button must refuse with a prompt instead of closing.
            grid->clearSelection();
            Click(&ADialog, u"btnOpen"_s);
            QCOMPARE(MessageTexts(), QStringList{CChooseRequirement});

            QTest::keyClick(grid, Qt::Key_Return);
            // Taken by the grid alone: the default button does not ask a second time.
            QCOMPARE(MessageTexts(), QStringList{CChooseRequirement});
            QVERIFY(ADialog.isVisible());
            // The refused opens leave the dialog running, so its result is still Rejected.
            QCOMPARE(ADialog.result(), int(QDialog::Rejected));
            ADialog.reject();
        },
        item));
    // A refused open leaves the item empty.
    QCOMPARE(item.MeasureId, 0);
}

void TestReportWindows::openingHandsBackTheMeasure_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("how");
    // Three ways of opening are tried locally, plus the button once against the server.
    QTest::newRow("Knopf") << false << u"Knopf"_s;
    QTest::newRow("Doppelklick") << false << u"Doppelklick"_s;
    QTest::newRow("Eingabetaste") << false << u"Eingabe"_s;
    QTest::newRow("Server") << true << u"Knopf"_s;
}

void TestReportWindows::openingHandsBackTheMeasure()
{
    QFETCH(bool, server);
    QFETCH(QString, how);
    BuildModel(server);
    TCockpitItem item;
    QVERIFY(RunCockpit(
        [&how](QDialog &ADialog) {
            QTableView *grid = Grid(ADialog, u"sgItems"_s);
            const int row = RowWithKey(ADialog, u"Maßnahme | Personal | ISMS.1.A3 | Leitlinie entwerfen"_s);
            QVERIFY(row >= 0);
            SelectRow(grid, row);
            if (how == u"Knopf"_s) {
                Click(&ADialog, u"btnOpen"_s);
            } else if (how == u"Eingabe"_s) {
                QTest::keyClick(grid, Qt::Key_Return);
            } else {
                // Column 4 holds the title, and its cell centre is a point inside the measure's
                // row.
                const QRect cell = grid->visualRect(grid->model()->index(row, 4));
                // A double click starts with the press of its first click.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            }
        },
        item));
    // The handed-back item must identify the measure, its requirement and its target object.
    QCOMPARE(item.Kind, ckMeasure);
    QCOMPARE(item.MeasureId, FMeasure.Id);
    QCOMPARE(item.RequirementDbId, RequirementId(u"ISMS.1.A3"_s));
    QCOMPARE(item.TargetObjectId, FPersonal.Id);
    QCOMPARE(MessageTexts(), QStringList());
}

void TestReportWindows::cockpitClosesWithoutItemAndIsNamedAndUnclipped()
{
    BuildModel(false);
    TCockpitItem item;
    // Preset ids prove that closing without choosing clears the item rather than leaving old
    // values.
    item.MeasureId = 99;
    QVERIFY(!RunCockpit(
        [](QDialog &ADialog) {
            QCOMPARE(ADialog.windowTitle(), u"Aufgaben-Cockpit"_s);
            QVERIFY(ADialog.width() >= 1100 && ADialog.height() >= 650);
            QCOMPARE(UnnamedControls(ADialog), QStringList());
            QCOMPARE(ClippedControls(ADialog), QStringList());
            QTableView *grid = Grid(ADialog, u"sgItems"_s);
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                // Only A2 of Personal is overdue, and only that row gets a red foreground in
                // column 0; every other row has no foreground set.
                const bool isOverdue =
                    CellOf(grid, row, 3) == u"ISMS.1.A2"_s && CellOf(grid, row, 1) == u"Personal"_s;
                QCOMPARE(grid->model()->index(row, 0).data(Qt::ForegroundRole),
                         isOverdue ? QVariant(QColor(255, 0, 0)) : QVariant());
            }
            grid->setFocus();
            // Escape must close the dialog even while the grid has focus.
            QTest::keyClick(&ADialog, Qt::Key_Escape);
            QVERIFY(!ADialog.isVisible());
        },
        item));
    QCOMPARE(item.MeasureId, 0);
    QCOMPARE(item.RequirementDbId, 0);
}

void TestReportWindows::referenceDocsWriteTheChosenFormats_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("lokal") << false;
    QTest::newRow("Server") << true;
}

void TestReportWindows::referenceDocsWriteTheChosenFormats()
{
    QFETCH(bool, server);
    BuildModel(server);
    // Each data row writes into a folder of its own under the temporary directory.
    const QString folder = FDir.filePath(u"referenz/"_s + QString::fromLatin1(QTest::currentDataTag()));
    RunReferenceDocs(FPersonal, [&folder](QDialog &ADialog) {
        auto *scope = Find<QComboBox>(&ADialog, u"cboScope"_s);
        // The preselected scope is the active target together with all objects below it; index 0
        // switches to the whole project.
        QCOMPARE(scope->currentText(), u"Aktuelles Zielobjekt mit allen darunter: Personal"_s);
        scope->setCurrentIndex(0);
        TModalSeam::AnswerNextFile(folder);
        Click(&ADialog, u"btnChooseFolder"_s);
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtFolder"_s)->text(), QDir::toNativeSeparators(folder));
        // The PDFs are the report's printing, which the report window's test prints.
        Click(&ADialog, u"chkPdf"_s);
        Click(&ADialog, u"btnCreate"_s);
        const auto *progress = Find<QProgressBar>(&ADialog, u"pbProgress"_s);
        // Once the creation is done, the bar stands at its maximum, and the label reads "Fertig".
        QCOMPARE(progress->maximum(), 1 + 12);
        QCOMPARE(progress->value(), progress->maximum());
        QCOMPARE(Find<QLabel>(&ADialog, u"lblProgress"_s)->text(), u"Fertig"_s);
        QVERIFY(ADialog.isEnabled());
    });
    const QStringList messages = MessageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(u"Referenzdokumente wurden gespeichert:\r\n"_s +
                                         QDir::toNativeSeparators(folder) +
                                         u"\r\n\r\nA.1 Strukturanalyse: 3 Einträge\r\n"_s),
             qPrintable(messages.first()));
    // The message lists A.5 as not created, together with a reason.
    QVERIFY(messages.first().contains(u"\r\nA.5 Risikoanalyse: Nicht erstellt: "_s));
    // With PDF unchecked, 12 files are expected in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 12);
    // The whole project, not only the target object that was active.
    const QByteArray check = FileContent(QDir(folder).filePath(u"A4-IT-Grundschutz-Check.csv"_s));
    // The check CSV must hold rows of both processes, because the scope was switched to the whole
    // project.
    QVERIFY(check.contains("\r\nPersonal;ISMS.1;ISMS.1.A1;") &&
            check.contains("\r\nEinkauf;ISMS.1;ISMS.1.A1;"));
}

void TestReportWindows::referenceDocsRefuseWhatCannotBeWritten()
{
    BuildModel(false);
    // A plain file at this path blocks the folder: no directory can be created below it.
    const QString blocker = FDir.filePath(u"kein-ordner.txt"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RunReferenceDocs(TTargetObject(), [&blocker](QDialog &ADialog) {
        // The first create has no folder yet and must ask for one.
        Click(&ADialog, u"btnCreate"_s);
        Find<QLineEdit>(&ADialog, u"edtFolder"_s)->setText(blocker + u"/Audit"_s);
        // Clicking all three format boxes unchecks them, so the next create must ask for a format.
        for (const QString &format : {u"chkPdf"_s, u"chkHtml"_s, u"chkCsv"_s})
            Click(&ADialog, format);
        Click(&ADialog, u"btnCreate"_s);
        // With CSV checked again, the create fails only because the folder cannot be made.
        Click(&ADialog, u"chkCsv"_s);
        Click(&ADialog, u"btnCreate"_s);
        // After every refusal the bar stays at 0 and the dialog stays usable.
        QCOMPARE(Find<QProgressBar>(&ADialog, u"pbProgress"_s)->value(), 0);
        QVERIFY(ADialog.isEnabled());
    });
    QCOMPARE(
        MessageTexts(),
        (QStringList{u"Bitte einen Zielordner wählen."_s, u"Bitte mindestens ein Format wählen."_s,
                     u"Referenzdokumente nicht erstellt: Der Ordner „%1“ kann nicht angelegt werden."_s.arg(
                         QDir::toNativeSeparators(blocker + u"/Audit"_s))}));
}

void TestReportWindows::referenceDocsDialogIsNamedKeyboardReadyAndUnclipped()
{
    BuildModel(true);
    RunReferenceDocs(FPersonal, [](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Referenzdokumente"_s);
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        // The tab order must follow the visual reading order from the scope down to the close
        // button.
        const QStringList readingOrder{u"cboScope"_s, u"edtFolder"_s, u"btnChooseFolder"_s, u"chkPdf"_s,
                                       u"chkHtml"_s,  u"chkCsv"_s,    u"btnCreate"_s,       u"btnClose"_s};
        QCOMPARE(TabOrder(ADialog, readingOrder), readingOrder);
        // Enter creates the documents; Escape closes the dialog.
        QVERIFY(Find<QPushButton>(&ADialog, u"btnCreate"_s)->isDefault());
        QVERIFY(Find<QLabel>(&ADialog, u"lblHint"_s)
                    ->text()
                    .contains(u"A.5 Risikoanalyse wird nicht erstellt"_s));
    });
}

// The web engine reads its settings when the application object is created.
int main(int argc, char *argv[])
{
    // This must run before QApplication is constructed.
    PrepareWebEngineForProcess();
    QApplication application(argc, argv);
    TestReportWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportwindows.moc"
