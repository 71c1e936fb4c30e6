/*
 * Drives TStartupSequence::PrepareContext from a state with no settings, no catalog file and no
 * database, answering its dialogs in advance through TModalSeam. Each test then inspects the
 * recorded messages, the returned context and the files left behind. Every test scripts its
 * answers before calling PrepareContext, and cleanup requires that each scripted answer was used.
 * The cases cover a cancelled login, a database that cannot be created, a missing catalog whose
 * shipped replacement is declined or accepted, a catalog found at the default path, and a damaged
 * one.
 */
#include "AppContext.h"
#include "AppPaths.h"
#include "StartupSequence.h"
#include "WidgetLookup.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {
// Compared whole against the recorded message, so any change to its wording or its CR LF breaks
// both tests that expect it.
const QString ShippedCatalogOffer =
    u"Die Datei „XML_Kompendium_2023.xml“ wurde nicht gefunden.\r\n\r\nMit dem Programm wird der Katalog "
    "Grundschutz++ des BSI geliefert (CC BY-SA 4.0). Soll er jetzt geladen werden?"_s;

void ChooseLocalMode()
{
    // Answers the first startup dialog with btnOk; the tests that use it get a context that is not
    // remote, as missingCatalogWarnsAndContinues checks.
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnOk"_s); });
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void cancelledLoginEndsSilentlyWithoutDatabase();
    void databaseThatCannotBeCreatedShowsReasonAndPath();
    void missingCatalogWarnsAndContinues();
    void shippedCatalogIsOfferedAndLoaded();
    void kompendiumInTheDocumentsFolderIsImported();
    void damagedKompendiumIsReportedNotReplaced();
};

void TestStartup::init()
{
    QFile::remove(SettingsPath());
    QFile::remove(DefaultKompendiumPath());
    // Removed both as a folder and as a file, since databaseThatCannotBeCreatedShowsReasonAndPath
    // leaves a folder at the database path.
    QDir(DatabasePath()).removeRecursively();
    QFile::remove(DatabasePath());
    TModalSeam::StartScript();
}

void TestStartup::cleanup()
{
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestStartup::cancelledLoginEndsSilentlyWithoutDatabase()
{
    TModalSeam::AnswerNextDialog([](QDialog &ADialog) { Click(&ADialog, u"btnCancel"_s); });
    QVERIFY(!TStartupSequence::PrepareContext());
    QVERIFY(TModalSeam::TakeMessages().isEmpty());
    QVERIFY(!QFile::exists(DatabasePath()));
    QVERIFY(!QFile::exists(SettingsPath()));
}

void TestStartup::databaseThatCannotBeCreatedShowsReasonAndPath()
{
    // A folder where the database file belongs: SQLite cannot create the file, also
    // for a test that runs as root, whom a read-only folder would not stop.
    QVERIFY(QDir().mkpath(DatabasePath()));
    ChooseLocalMode();
    QVERIFY(!TStartupSequence::PrepareContext());
    const QVector<TRecordedMessage> messages = TModalSeam::TakeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().Kind, mkError);
    const QString text = messages.first().Text;
    QVERIFY2(text.startsWith(u"Datenbank konnte nicht geöffnet werden:\r\n"_s), qPrintable(text));
    QVERIFY2(text.endsWith(u"\r\n\r\nDatei: "_s + DatabasePath()), qPrintable(text));
    // The reason is the line between the heading and the trailing file part: for heading, CR LF,
    // reason, CR LF, CR LF, file line, section 1 is the reason.
    const QString reason = text.section(u"\r\n"_s, 1, 1);
    QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(text));
}

void TestStartup::missingCatalogWarnsAndContinues()
{
    ChooseLocalMode();
    // Declining the shipped catalog leads to a second message, the hint to import later, and
    // leaves no catalog version loaded.
    TModalSeam::AnswerNextConfirmation(false);
    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY(context);
    QVERIFY(!context->IsRemote());
    QVERIFY(context->ProjectRepository());
    QCOMPARE(MessageTexts(),
             (QStringList{ShippedCatalogOffer,
                          u"IT-Grundschutz-Katalog nicht gefunden.\r\n\r\nSie können den Katalog später über "
                          "\"Datei → IT-Grundschutz XML importieren\" laden."_s}));
    QVERIFY(context->CatalogRepository()->LoadCatalogVersions().isEmpty());
}

// The catalog laid beside the program by the build, as an installation has it.
void TestStartup::shippedCatalogIsOfferedAndLoaded()
{
    ChooseLocalMode();
    TModalSeam::AnswerNextConfirmation(true);
    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY(context);
    QCOMPARE(MessageTexts(), QStringList{ShippedCatalogOffer});
    QCOMPARE(context->CatalogVersion(), u"GSPP-2026-07-29"_s);
    QCOMPARE(
        context->CatalogRepository()->LoadAllRequirements(stITGrundschutz, context->CatalogVersion()).size(),
        1000);
}

void TestStartup::kompendiumInTheDocumentsFolderIsImported()
{
    QVERIFY(QDir().mkpath(QFileInfo(DefaultKompendiumPath()).absolutePath()));
    // With a readable file at the default path, no message about the catalog appears and the
    // catalog is imported.
    QVERIFY(
        QFile::copy(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"), DefaultKompendiumPath()));
    ChooseLocalMode();
    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY(context);
    QVERIFY(TModalSeam::TakeMessages().isEmpty());
    QVERIFY(context->CatalogRepository()->HasGrundschutzCatalog(context->CatalogVersion()));
}

// The file is there, so the offer of the shipped catalog would name the wrong reason.
void TestStartup::damagedKompendiumIsReportedNotReplaced()
{
    QVERIFY(QDir().mkpath(QFileInfo(DefaultKompendiumPath()).absolutePath()));
    QFile damaged(DefaultKompendiumPath());
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // An XML start whose elements are never closed, so the file exists but cannot be read as a
    // catalog.
    damaged.write("<?xml version=\"1.0\"?><book><chapter>");
    damaged.close();
    ChooseLocalMode();
    const std::unique_ptr<TAppContext> context = TStartupSequence::PrepareContext();
    QVERIFY(context);
    const QStringList texts = MessageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(!texts.first().contains(u"nicht gefunden"_s), qPrintable(texts.first()));
    QVERIFY2(
        texts.first().endsWith(u"\r\n\r\nSie können den Katalog später über \"Datei → IT-Grundschutz XML "
                               "importieren\" laden."_s),
        qPrintable(texts.first()));
    QVERIFY(context->CatalogRepository()->LoadCatalogVersions().isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
