// edit_latency
//
// How long the real main window keeps a user waiting while they edit an assessment, on
// the large model of report_model (BenchModel.h): once on a local SQLite file, once
// against ismsd on loopback. The window runs offscreen and is driven as the window tests
// drive it: it opens the project, the target object with the most report rows, its
// assigned Baustein with the most rows and there a requirement without note. Then 200
// characters go into the note, one key click every 150 ms as a fast typist types, and the
// status changes 50 times with the arrow keys, as a user changes it.
//
// Every key is timed from sending it until the event loop is idle again, repaints
// included. Every firing of the note's deferred save (the window's FNoteSaveTimer) is
// timed from its timer event until the loop is idle again, whether it fell between two
// keys or into one; after the last key the bench waits for it. Prints p50/p95/max per mode
// and kind next to the targets, the HTTP requests per keystroke (every request from the
// first key until the typed note is stored, over 200) and per status change from the
// server's request log, and whether the note and status read back from the store are
// what was typed and chosen.
//
//   edit_latency [--only local|server] [KOMPENDIUM.xml]
//
// Without a path the Kompendium comes from the shared fixtures folder; --only runs one
// mode, for a profiler.

#include "AppContext.h"
#include "AppPaths.h"
#include "BenchHome.h"
#include "BenchModel.h"
#include "BenchSignIn.h"
#include "CatalogRepository.h"
#include "IsmsDatabase.h"
#include "IsmsdProcess.h"
#include "MeasureRepository.h"
#include "ModalSeam.h"
#include "ProjectRepository.h"
#include "RemoteSignIn.h"
#include "ServerRequestLog.h"
#include "TargetObjectRepository.h"
#include "WidgetLookup.h"
#include "f_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int KeyCount = 200;
constexpr int StatusChangeCount = 50;
// About 400 characters a minute: the deferred save fires every few keys, as it does for a
// fast typist. Slower typing gives more saves per key, never more than one.
constexpr qint64 KeyIntervalNs = 150'000'000;
constexpr double TargetP95Ms = 50;
constexpr double TargetRequestsPerKey = 1;

double Ms(qint64 ANanoseconds)
{
    return double(ANanoseconds) / 1e6;
}

// Latin-1 only: every character is one key of a German keyboard, umlauts included.
QString TypedText()
{
    const QString sentence = u"Umsetzung am Standort Süd geprüft: Zutritt über Schlüsselvergabe, "
                             "Protokolle täglich gesichtet; Rücksicherung im Quartal getestet. "_s;
    QString text;
    while (text.size() < KeyCount)
        text += sentence;
    return text.left(KeyCount);
}

// QTest::keyClick knows ASCII only; an umlaut goes the same way with its own key and text.
void ClickCharacter(QWidget *AWidget, QChar ACharacter)
{
    if (ACharacter.unicode() < 0x80)
        QTest::keyClick(AWidget, ACharacter.toLatin1());
    else
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key(ACharacter.toUpper().unicode()),
                            QString(ACharacter), Qt::NoModifier);
}

// The application counts every event it delivers, so that the bench sees when a key's
// consequences are done, and notes when the watched timer fires.
class TBenchApplication : public QApplication
{
  public:
    TBenchApplication(int &AArgc, char **AArgv) : QApplication(AArgc, AArgv) { FClock.start(); }

    bool notify(QObject *AReceiver, QEvent *AEvent) override
    {
        ++FDelivered;
        if (AEvent->type() == QEvent::Paint)
            ++FPaints;
        if (AReceiver == FWatchedTimer && AEvent->type() == QEvent::Timer) {
            ++FFirings;
            FFiringStart = FClock.nsecsElapsed();
        }
        return QApplication::notify(AReceiver, AEvent);
    }

    void Watch(const QObject *ATimer) { FWatchedTimer = ATimer; }
    qint64 Now() const { return FClock.nsecsElapsed(); }
    qint64 Firings() const { return FFirings; }
    qint64 FiringStart() const { return FFiringStart; }
    qint64 Paints() const { return FPaints; }

    // One pass of the event loop without waiting; true when it delivered anything.
    bool ProcessPass()
    {
        const qint64 before = FDelivered;
        processEvents(QEventLoop::AllEvents);
        return FDelivered != before;
    }

    // Until two passes in a row deliver nothing: what an input set off, posted events,
    // due timers and repaints included, is done.
    void DrainUntilIdle()
    {
        for (int idlePasses = 0; idlePasses < 2;)
            idlePasses = ProcessPass() ? 0 : idlePasses + 1;
    }

  private:
    QElapsedTimer FClock;
    const QObject *FWatchedTimer = nullptr;
    qint64 FDelivered = 0;
    qint64 FPaints = 0;
    qint64 FFirings = 0;
    qint64 FFiringStart = 0;
};

struct TDistribution
{
    qsizetype Count = 0;
    double P50 = 0;
    double P95 = 0;
    double Max = 0;
};

// Nearest rank.
TDistribution Distribution(QVector<double> ASamples)
{
    TDistribution result;
    result.Count = ASamples.size();
    if (ASamples.isEmpty())
        return result;
    std::sort(ASamples.begin(), ASamples.end());
    const auto rank = [&ASamples](double AShare) {
        const auto index = qsizetype(std::ceil(AShare * double(ASamples.size()))) - 1;
        return ASamples.at(std::clamp<qsizetype>(index, 0, ASamples.size() - 1));
    };
    result.P50 = rank(0.50);
    result.P95 = rank(0.95);
    result.Max = ASamples.last();
    return result;
}

struct TModeResult
{
    QString Name;
    double BuildMs = 0;
    QString Choice;
    QVector<double> Keys;
    QVector<double> NoteSaves;
    QVector<double> StatusChanges;
    int KeysWithSave = 0;
    qint64 PaintsWhileTyping = 0;
    bool Remote = false;
    QStringList TypingRequests;
    QStringList StatusRequests;
    bool NoteStored = false;
    bool StatusStored = false;
    QString StoredNote;
    QStringList Messages;
};

// Drives one main window over one context: opens the model's project, chooses the
// requirement and measures typing and status changes.
class TEditSession
{
  public:
    TEditSession(TBenchApplication &AApplication, TAppContext &AContext, const TBenchModel &AModel,
                 const TIsmsdProcess *AServer, TModeResult &AResult)
        : FApplication(AApplication), FContext(AContext), FModel(AModel), FServer(AServer), FResult(AResult)
    {
    }
    ~TEditSession() { FApplication.Watch(nullptr); }
    Q_DISABLE_COPY_MOVE(TEditSession)

    bool Open(QString &AError);
    bool ChooseRequirement(QString &AError);
    bool TypeNote(QString &AError);
    bool ChangeStatus(QString &AError);
    // Reads the assessment back through AReader, a repository apart from the window's.
    void CheckStored(TProjectRepositoryBase &AReader);

  private:
    // The typist's pause until ADeadline; a deferred save that fires meanwhile is timed.
    void PauseUntil(qint64 ADeadline);
    QStringList SettledRequests() const;

    TBenchApplication &FApplication;
    TAppContext &FContext;
    const TBenchModel &FModel;
    const TIsmsdProcess *FServer;
    TModeResult &FResult;
    std::unique_ptr<TMainForm> FWindow;
    QTimer *FNoteSaveTimer = nullptr;
    int FTargetId = 0;
    int FRequirementId = 0;
    QString FTyped;
};

bool TEditSession::Open(QString &AError)
{
    TModalSeam::StartScript();
    FWindow = std::make_unique<TMainForm>();
    FWindow->SetAppContext(&FContext);
    FWindow->show();
    FWindow->activateWindow();
    // Active, so that focus changes reach the fields as they do for a user.
    if (!QTest::qWaitForWindowActive(FWindow.get())) {
        AError = u"Das Hauptfenster wird nicht aktiv."_s;
        return false;
    }
    FNoteSaveTimer = FWindow->findChild<QTimer *>(u"FNoteSaveTimer"_s);
    if (!FNoteSaveTimer) {
        AError = u"Das Hauptfenster hat keinen FNoteSaveTimer."_s;
        return false;
    }
    FApplication.Watch(FNoteSaveTimer);
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) {
        auto *list = Find<QListWidget>(&ADialog, u"lstProjects"_s);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().startsWith(TBenchModelBuilder::ProjectName))
                list->setCurrentRow(row);
        }
        Click(&ADialog, u"btnOk"_s);
    });
    Trigger(FWindow.get(), u"mnuOpenProject"_s);
    FApplication.DrainUntilIdle();
    if (FWindow->ActiveProject().Id != FModel.ProjectId) {
        AError = u"Das Projekt #%1 ließ sich nicht öffnen."_s.arg(FModel.ProjectId);
        return false;
    }
    return true;
}

// The target object with the most report rows, its Baustein with the most rows among
// those with an unassessed requirement, and the first such requirement of the grid.
bool TEditSession::ChooseRequirement(QString &AError)
{
    QHash<int, int> rowsPerTarget;
    for (const TPlannedRow &row : FModel.Rows) {
        const int rows = ++rowsPerTarget[row.TargetObjectId];
        if (rows > rowsPerTarget.value(FTargetId))
            FTargetId = row.TargetObjectId;
    }
    QSet<int> unassessed;
    for (qsizetype index = 0; index < FModel.Rows.size(); ++index) {
        if (!TBenchModelBuilder::IsAssessedRow(index) && FModel.Rows.at(index).TargetObjectId == FTargetId)
            unassessed.insert(FModel.Rows.at(index).RequirementId);
    }
    QHash<int, int> bausteinOf;
    for (const TRequirement &requirement : FContext.CatalogRepository()->LoadAllRequirements(
             stITGrundschutz, TBenchModelBuilder::CatalogVersion))
        bausteinOf.insert(requirement.Id, requirement.BausteinDbId);
    QHash<int, int> rowsPerBaustein;
    QSet<int> withUnassessed;
    for (const TPlannedRow &row : FModel.Rows) {
        if (row.TargetObjectId != FTargetId)
            continue;
        ++rowsPerBaustein[bausteinOf.value(row.RequirementId)];
        if (unassessed.contains(row.RequirementId))
            withUnassessed.insert(bausteinOf.value(row.RequirementId));
    }
    int bausteinId = 0;
    for (const int candidate : withUnassessed) {
        if (bausteinId == 0 || rowsPerBaustein.value(candidate) > rowsPerBaustein.value(bausteinId))
            bausteinId = candidate;
    }

    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvTargets"_s), FTargetId);
    FApplication.DrainUntilIdle();
    if (FWindow->ActiveTarget().Id != FTargetId) {
        AError = u"Das Zielobjekt #%1 ließ sich nicht wählen."_s.arg(FTargetId);
        return false;
    }
    SelectNodeWithData(Find<QTreeWidget>(FWindow.get(), u"tvBausteine"_s), bausteinId);
    FApplication.DrainUntilIdle();
    if (FWindow->ActiveBausteinId() != bausteinId) {
        AError = u"Der Baustein #%1 ließ sich nicht wählen."_s.arg(bausteinId);
        return false;
    }
    auto *grid = Find<QTableWidget>(FWindow.get(), u"sgRequirements"_s);
    for (int row = 0; row < grid->rowCount() && FRequirementId == 0; ++row) {
        const int requirementId = grid->item(row, 0)->data(Qt::UserRole).toInt();
        if (!unassessed.contains(requirementId))
            continue;
        grid->setCurrentCell(row, 0);
        FRequirementId = requirementId;
    }
    FApplication.DrainUntilIdle();
    auto *note = Find<QPlainTextEdit>(FWindow.get(), u"memAssessmentNote"_s);
    if (FRequirementId == 0 || FWindow->State().ActiveRequirementId != FRequirementId ||
        !note->toPlainText().isEmpty() || note->isReadOnly()) {
        AError = u"Keine unbewertete Anforderung im Raster von Baustein #%1."_s.arg(bausteinId);
        return false;
    }
    FResult.Choice =
        u"window=%1x%2 target=#%3 (%4 rows) baustein=#%5 grid_rows=%6 requirement=#%7"_s.arg(FWindow->width())
            .arg(FWindow->height())
            .arg(FTargetId)
            .arg(rowsPerTarget.value(FTargetId))
            .arg(bausteinId)
            .arg(grid->rowCount())
            .arg(FRequirementId);
    return true;
}

void TEditSession::PauseUntil(qint64 ADeadline)
{
    while (FApplication.Now() < ADeadline) {
        const qint64 firings = FApplication.Firings();
        if (!FApplication.ProcessPass()) {
            QThread::usleep(200);
            continue;
        }
        if (FApplication.Firings() != firings) {
            FApplication.DrainUntilIdle();
            FResult.NoteSaves.append(Ms(FApplication.Now() - FApplication.FiringStart()));
        }
    }
}

QStringList TEditSession::SettledRequests() const
{
    return FServer ? TServerRequestLog::SettledLines(*FServer) : QStringList();
}

bool TEditSession::TypeNote(QString &AError)
{
    auto *note = Find<QPlainTextEdit>(FWindow.get(), u"memAssessmentNote"_s);
    note->setFocus(Qt::MouseFocusReason);
    FApplication.DrainUntilIdle();
    if (QApplication::focusWidget() != note) {
        AError = u"Das Notizfeld bekommt den Fokus nicht."_s;
        return false;
    }
    FTyped = TypedText();
    const qsizetype requestsBefore = SettledRequests().size();
    const qint64 paintsBefore = FApplication.Paints();
    qint64 nextKey = FApplication.Now();
    for (const QChar character : std::as_const(FTyped)) {
        PauseUntil(nextKey);
        const qint64 firings = FApplication.Firings();
        const qint64 start = FApplication.Now();
        nextKey = start + KeyIntervalNs;
        ClickCharacter(note, character);
        FApplication.DrainUntilIdle();
        const qint64 end = FApplication.Now();
        FResult.Keys.append(Ms(end - start));
        if (FApplication.Firings() != firings) {
            ++FResult.KeysWithSave;
            FResult.NoteSaves.append(Ms(end - FApplication.FiringStart()));
        }
    }
    // The last keys are stored when the timer fires after them.
    while (FNoteSaveTimer->isActive())
        PauseUntil(FApplication.Now() + 5'000'000);
    FResult.PaintsWhileTyping = FApplication.Paints() - paintsBefore;
    FResult.TypingRequests = SettledRequests().mid(requestsBefore);
    if (note->toPlainText() != FTyped) {
        AError = u"Das Notizfeld zeigt nicht, was getippt wurde: "_s + note->toPlainText();
        return false;
    }
    return true;
}

// Down to the last status, up to the first, and again: every key is a change.
bool TEditSession::ChangeStatus(QString &AError)
{
    auto *status = Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s);
    if (!status->isEnabled()) {
        AError = u"Der Status ist nicht änderbar."_s;
        return false;
    }
    // Leaving the note stores it, but the timer has stored it already.
    status->setFocus(Qt::TabFocusReason);
    FApplication.DrainUntilIdle();
    if (QApplication::focusWidget() != status) {
        AError = u"Das Statusfeld bekommt den Fokus nicht."_s;
        return false;
    }
    const qsizetype requestsBefore = SettledRequests().size();
    int step = 1;
    for (int change = 0; change < StatusChangeCount; ++change) {
        if (status->currentIndex() + step < 0 || status->currentIndex() + step >= status->count())
            step = -step;
        const int expected = status->currentIndex() + step;
        const qint64 start = FApplication.Now();
        QTest::keyClick(status, step > 0 ? Qt::Key_Down : Qt::Key_Up);
        FApplication.DrainUntilIdle();
        FResult.StatusChanges.append(Ms(FApplication.Now() - start));
        if (status->currentIndex() != expected) {
            AError = u"Die Pfeiltaste hat den Status nicht geändert."_s;
            return false;
        }
    }
    FResult.StatusRequests = SettledRequests().mid(requestsBefore);
    return true;
}

void TEditSession::CheckStored(TProjectRepositoryBase &AReader)
{
    const TRequirementAssessment stored = AReader.LoadAssessment(FModel.ProjectId, FTargetId, FRequirementId);
    const int shownStatus = Find<QComboBox>(FWindow.get(), u"cboAssessmentStatus"_s)->currentIndex();
    FResult.StoredNote = stored.Note;
    FResult.NoteStored = stored.Note == FTyped;
    FResult.StatusStored = stored.Id != 0 && static_cast<int>(stored.Status) == shownStatus;
    for (const TRecordedMessage &message : TModalSeam::TakeMessages())
        FResult.Messages.append(message.Text);
    if (TModalSeam::UnansweredCount() > 0)
        FResult.Messages.append(u"%1 unbeantwortete Rückfragen"_s.arg(TModalSeam::UnansweredCount()));
    TModalSeam::StopScript();
}

bool RunSession(TEditSession &ASession, QString &AError)
{
    return ASession.Open(AError) && ASession.ChooseRequirement(AError) && ASession.TypeNote(AError) &&
           ASession.ChangeStatus(AError);
}

// The model in the local database file of the private home, built as report_model builds it.
bool BuildLocalModel(const QString &AXmlPath, TBenchModel &AModel, TModeResult &AResult, QString &AError)
{
    return TBenchModelBuilder::BuildLocalDatabase(DatabasePath(), AXmlPath, AModel, AResult.BuildMs, AError);
}

bool RunLocal(TBenchApplication &AApplication, const QString &AXmlPath, TBenchModel &AModel,
              TModeResult &AResult, QString &AError)
{
    AResult.Name = u"local"_s;
    if (!BuildLocalModel(AXmlPath, AModel, AResult, AError))
        return false;
    TAppContext context;
    if (!context.InitializeLocal()) {
        AError = context.LastError();
        return false;
    }
    TEditSession session(AApplication, context, AModel, nullptr, AResult);
    if (!RunSession(session, AError))
        return false;
    // A connection of its own, so that nothing uncommitted of the window's passes as stored.
    TIsmsDatabase reader(DatabasePath());
    if (!reader.Open()) {
        AError = reader.LastError();
        return false;
    }
    TProjectRepository stored(reader.Connection());
    session.CheckStored(stored);
    return true;
}

bool RunServer(TBenchApplication &AApplication, const QString &AXmlPath, TBenchModel &AModel,
               TModeResult &AResult, QString &AError)
{
    AResult.Name = u"server"_s;
    AResult.Remote = true;
    std::fputs("server: ismsd starts, the model goes onto it request by request (about a minute)\n", stderr);
    QTemporaryDir folder;
    TIsmsdProcess server;
    if (!server.StartInFolder(folder.path(), {u"--catalog-xml"_s, AXmlPath}, AError))
        return false;
    // The model comes from a session of its own, as another user's work would.
    TAppContext builder;
    if (!SignIn(server, builder, AError))
        return false;
    QElapsedTimer timer;
    timer.start();
    if (!TBenchModelBuilder::Fill({builder.CatalogRepository(), builder.ProjectRepository(),
                                   builder.TargetObjectRepository(), builder.MeasureRepository()},
                                  AModel, AError))
        return false;
    AResult.BuildMs = Ms(timer.nsecsElapsed());
    TAppContext context;
    if (!SignIn(server, context, AError))
        return false;
    TEditSession session(AApplication, context, AModel, &server, AResult);
    if (!RunSession(session, AError))
        return false;
    session.CheckStored(*builder.ProjectRepository());
    return true;
}

const char *Verdict(bool AMet)
{
    return AMet ? "met" : "MISSED";
}

void PrintDistribution(const TModeResult &AResult, const char *AKind, const QVector<double> &ASamples,
                       bool AWithTarget)
{
    const TDistribution distribution = Distribution(ASamples);
    std::printf("%-6s %-14s n=%-3lld p50=%7.2fms p95=%7.2fms max=%7.2fms", qPrintable(AResult.Name), AKind,
                static_cast<long long>(distribution.Count), distribution.P50, distribution.P95,
                distribution.Max);
    if (AWithTarget)
        std::printf("   p95 < %.0f ms: %s", TargetP95Ms, Verdict(distribution.P95 < TargetP95Ms));
    std::printf("\n");
}

void PrintRequests(const TModeResult &AResult, const char *APhase, const QStringList &ALines, int AEvents)
{
    std::printf("%-6s requests %-8s total=%lld per_event=%.2f server_ms=%.1f\n", qPrintable(AResult.Name),
                APhase, static_cast<long long>(ALines.size()), double(ALines.size()) / AEvents,
                TServerRequestLog::ServerMs(ALines));
    const QMap<QString, int> kinds = TServerRequestLog::Kinds(ALines);
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
        std::printf("         %5d x %s\n", kind.value(), qPrintable(kind.key()));
}

void PrintMode(const TModeResult &AResult)
{
    std::printf("%-6s model_build=%.1fs %s\n", qPrintable(AResult.Name), AResult.BuildMs / 1000,
                qPrintable(AResult.Choice));
    PrintDistribution(AResult, "keystroke", AResult.Keys, true);
    PrintDistribution(AResult, "note-save", AResult.NoteSaves, true);
    PrintDistribution(AResult, "status-change", AResult.StatusChanges, true);
    std::printf("%-6s keystrokes_with_a_save_inside=%d paint_events_while_typing=%lld\n",
                qPrintable(AResult.Name), AResult.KeysWithSave,
                static_cast<long long>(AResult.PaintsWhileTyping));
    if (AResult.Remote) {
        PrintRequests(AResult, "typing", AResult.TypingRequests, KeyCount);
        PrintRequests(AResult, "status", AResult.StatusRequests, StatusChangeCount);
        const double perKey = double(AResult.TypingRequests.size()) / KeyCount;
        std::printf("%-6s requests_per_keystroke=%.2f (<= %.0f: %s) requests_per_status_change=%.2f\n",
                    qPrintable(AResult.Name), perKey, TargetRequestsPerKey,
                    Verdict(perKey <= TargetRequestsPerKey),
                    double(AResult.StatusRequests.size()) / StatusChangeCount);
    }
    std::printf("%-6s stored_note=%s stored_status=%s\n", qPrintable(AResult.Name),
                AResult.NoteStored ? "OK" : "FAIL", AResult.StatusStored ? "OK" : "FAIL");
    if (!AResult.NoteStored)
        std::printf("%-6s stored note reads: \"%s\"\n", qPrintable(AResult.Name),
                    qPrintable(AResult.StoredNote));
    for (const QString &message : AResult.Messages)
        std::printf("%-6s the window said: %s\n", qPrintable(AResult.Name), qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QTemporaryDir> home = NewPrivateHome();
    if (!home)
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TBenchApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString only;
    if (arguments.size() >= 2 && arguments.first() == u"--only"_s) {
        only = arguments.at(1);
        arguments = arguments.mid(2);
    }
    const char *usage = "Aufruf: edit_latency [--only local|server] [KOMPENDIUM.xml]\n";
    if (!only.isEmpty() && only != u"local"_s && only != u"server"_s) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString xmlPath = KompendiumArgument(arguments, usage);
    if (xmlPath.isEmpty())
        return 2;

    QVector<TModeResult> results;
    TBenchModel model;
    QString error;
    bool ran = true;
    if (only != u"server"_s) {
        results.append(TModeResult());
        ran = RunLocal(application, xmlPath, model, results.last(), error);
    }
    if (ran && only != u"local"_s) {
        results.append(TModeResult());
        model = TBenchModel();
        ran = RunServer(application, xmlPath, model, results.last(), error);
    }
    if (!ran) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::printf("target_objects=%d assignments=%d report_rows=%lld assessments=%d measures=%d\n",
                TBenchModelBuilder::TargetCount, model.Assignments, static_cast<long long>(model.Rows.size()),
                model.Assessments, TBenchModelBuilder::MeasureCount);
    std::printf("keys=%d one every %lld ms, status_changes=%d; targets: p95 < %.0f ms in both modes, "
                "<= %.0f request per keystroke\n",
                KeyCount, static_cast<long long>(KeyIntervalNs / 1'000'000), StatusChangeCount, TargetP95Ms,
                TargetRequestsPerKey);
    bool stored = true;
    for (const TModeResult &result : results) {
        PrintMode(result);
        stored = stored && result.NoteStored && result.StatusStored;
    }
    return stored ? 0 : 1;
}
