#include "DomainTexts.h"
#include "ExportText.h"
#include "HtmlToPdfExporter.h"
#include "ReportExporter.h"
#include "WebEnginePreparation.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray ByteOrderMark("\xEF\xBB\xBF");
const QByteArray CsvHeader("Zielobjekt;Baustein;Baustein-Titel;Anforderung;Titel;Stufe;Anwendbarkeit;Status;"
                           "Verantwortlich;Frist;Ma\xC3\x9Fnahmen;\xC3\x9C"
                           "berf\xC3\xA4llig\r\n");
// The creation time written into the golden HTML file in place of the real one.
const QByteArray GoldenCreatedAt("01.02.2024 09:05");

TReportRow Row(const QString &ATarget, const QString &ABaustein, const QString &ABausteinTitle,
               const QString &ARequirement, const QString &ATitle, const QString &ALevel)
{
    TReportRow row;
    row.TargetObjectName = ATarget;
    row.BausteinExternalId = ABaustein;
    row.BausteinTitle = ABausteinTitle;
    row.RequirementExternalId = ARequirement;
    row.RequirementTitle = ATitle;
    row.Level = ALevel;
    row.Applicability = apRequired;
    return row;
}

// Four rows that between them use every status, every applicability text the report
// can carry, an overdue row, a row without due date, a due date with a time of day,
// and texts that need CSV quoting and HTML escaping.
QVector<TReportRow> SmallModelRows()
{
    TReportRow leadership =
        Row(u"Informationsverbund Zentrale"_s, u"ISMS.1"_s, u"Sicherheitsmanagement"_s, u"ISMS.1.A1"_s,
            u"Übernahme der Gesamtverantwortung für Informationssicherheit durch die Leitung"_s, u"Basis"_s);
    leadership.Status = asFulfilled;
    leadership.Responsible = u"Geschäftsführung"_s;
    leadership.DueDate = EncodeDate(2024, 3, 15);
    leadership.MeasureCount = 2;

    TReportRow rights = Row(u"Server S1"_s, u"SYS.1.1"_s, u"Allgemeiner Server"_s, u"SYS.1.1.A3"_s,
                            u"Restriktive Rechtevergabe"_s, u"Standard"_s);
    rights.Applicability = apPossible;
    rights.Status = asPartial;
    rights.Responsible = u"Meier; IT-Betrieb"_s;
    rights.DueDate = EncodeDate(2023, 1, 31);
    rights.Overdue = true;

    TReportRow logging = Row(u"Server S1"_s, u"SYS.1.1"_s, u"Allgemeiner Server"_s, u"SYS.1.1.A10"_s,
                             u"Protokollierung \"kritischer\" Ereignisse & <Fehler>"_s, u"Erhöht"_s);
    logging.MeasureCount = 1;

    TReportRow network = Row(u"Netz LAN"_s, u"NET.1.1"_s, u"Netzarchitektur und -design"_s, u"NET.1.1.A1"_s,
                             u"Sicherheitsrichtlinie für das Netz"_s, u"Unbekannt"_s);
    network.Applicability = apNotApplicable;
    network.Status = asNotApplicable;
    network.Responsible = u"O'Brien"_s;
    network.DueDate = EncodeDateTime(2024, 12, 24, 18, 30, 0);
    network.MeasureCount = 12;

    return {leadership, rights, logging, network};
}

TProject SmallModelProject()
{
    TProject project;
    project.Id = 1;
    project.Name = u"Müller & Söhne <Test> \"2024\""_s;
    return project;
}

TReportSummary SmallModelSummary()
{
    TReportSummary summary;
    summary.TotalRequirements = 4;
    summary.OpenCount = 1;
    summary.PartialCount = 1;
    summary.FulfilledCount = 1;
    summary.NotApplicableCount = 1;
    summary.OverdueCount = 1;
    summary.MeasureCount = 15;
    return summary;
}

QByteArray ReadFile(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray Golden(const QString &AName)
{
    return ReadFile(QStringLiteral(ISMS_GOLDEN_DIR "/") + AName);
}

QString PdfText(const QString &APdfPath)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, APdfPath, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Width and height of every page box; Chromium writes them uncompressed.
QList<QSizeF> PdfMediaBoxes(const QByteArray &APdf)
{
    static const QRegularExpression mediaBox(
        uR"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"_s);
    QList<QSizeF> boxes;
    QRegularExpressionMatchIterator matches = mediaBox.globalMatch(QString::fromLatin1(APdf));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        boxes.append(QSizeF(match.captured(3).toDouble() - match.captured(1).toDouble(),
                            match.captured(4).toDouble() - match.captured(2).toDouble()));
    }
    return boxes;
}

} // namespace

class TestReportExport : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    // First of all: the engine starts in it.
    void pdfEngineStartsQuietly();
    void csvMatchesGoldenFile();
    void csvOfNoRowsIsHeaderOnly();
    void csvRowFields_data();
    void csvRowFields();
    void csvFieldReadsBack_data();
    void csvFieldReadsBack();
    void htmlMatchesGoldenFile();
    void fileErrorsAreReported_data();
    void fileErrorsAreReported();
    void linkIsNeverWrittenThrough_data();
    void linkIsNeverWrittenThrough();
    void pdfIsLandscapeWithReportText();
    void pdfOfDocumentBeyondTwoMegabytes();
    void pdfTimesOut();

  private:
    bool Export(const QString &AKind, const QString &APath, QString &AErrorMessage);

    QTemporaryDir FFolder;
};

void TestReportExport::initTestCase()
{
    QVERIFY(FFolder.isValid());
}

bool TestReportExport::Export(const QString &AKind, const QString &APath, QString &AErrorMessage)
{
    if (AKind == u"csv"_s)
        return TReportExporter::ExportCsv(APath, SmallModelRows(), AErrorMessage);
    if (AKind == u"html"_s)
        return TReportExporter::ExportHtml(APath, SmallModelProject(), SmallModelSummary(), SmallModelRows(),
                                           AErrorMessage);
    return TReportExporter::ExportPdf(APath, SmallModelProject(), SmallModelSummary(), SmallModelRows(),
                                      AErrorMessage);
}

void TestReportExport::csvMatchesGoldenFile()
{
    const QString path = FFolder.filePath(u"report.csv"_s);
    QString errorMessage = u"vorher"_s;
    QVERIFY(TReportExporter::ExportCsv(path, SmallModelRows(), errorMessage));
    QCOMPARE(errorMessage, QString());
    QCOMPARE(ReadFile(path), Golden(u"report.csv"_s));
}

void TestReportExport::csvOfNoRowsIsHeaderOnly()
{
    const QString path = FFolder.filePath(u"empty.csv"_s);
    QString errorMessage;
    QVERIFY(TReportExporter::ExportCsv(path, {}, errorMessage));
    QCOMPARE(ReadFile(path), ByteOrderMark + CsvHeader);
}

void TestReportExport::csvRowFields_data()
{
    QTest::addColumn<QString>("responsible");
    QTest::addColumn<TDateTime>("dueDate");
    QTest::addColumn<QString>("fields");

    // Escaping, shown on the responsible person's field.
    QTest::newRow("plain-umlauts") << u"Jörg Größe"_s << TDateTime(0) << u"Jörg Größe;"_s;
    QTest::newRow("comma-apostrophe") << u"O'Brien, Jr."_s << TDateTime(0) << u"O'Brien, Jr.;"_s;
    QTest::newRow("semicolon") << u"Meier;Schulz"_s << TDateTime(0) << u"\"Meier;Schulz\";"_s;
    QTest::newRow("quotes-doubled") << u"Sag \"Ja\""_s << TDateTime(0) << u"\"Sag \"\"Ja\"\"\";"_s;
    QTest::newRow("crlf-inside-quotes")
        << u"Zeile 1\r\nZeile 2"_s << TDateTime(0) << u"\"Zeile 1\r\nZeile 2\";"_s;
    QTest::newRow("lf-inside-quotes") << u"Zeile 1\nZeile 2"_s << TDateTime(0) << u"\"Zeile 1\nZeile 2\";"_s;
    QTest::newRow("lone-cr-quoted") << u"Zeile 1\rZeile 2"_s << TDateTime(0) << u"\"Zeile 1\rZeile 2\";"_s;
    // A text a spreadsheet would run as a formula is shown as text.
    QTest::newRow("formula-hyperlink")
        << u"=HYPERLINK(\"http://x\")"_s << TDateTime(0) << u"\"'=HYPERLINK(\"\"http://x\"\")\";"_s;
    QTest::newRow("formula-dde") << u"-2+3+cmd|' /C calc'!A0"_s << TDateTime(0)
                                 << u"\"'-2+3+cmd|' /C calc'!A0\";"_s;
    QTest::newRow("formula-at") << u"@SUM(A1)"_s << TDateTime(0) << u"\"'@SUM(A1)\";"_s;
    // The due date: empty only for 0 or less.
    QTest::newRow("negative-date") << QString() << TDateTime(-3) << u";"_s;
    QTest::newRow("first-day-with-time") << QString() << TDateTime(0.5) << u";30.12.1899"_s;
    QTest::newRow("last-day") << QString() << EncodeDate(9999, 12, 31) << u";31.12.9999"_s;
}

void TestReportExport::csvRowFields()
{
    QFETCH(QString, responsible);
    QFETCH(TDateTime, dueDate);
    QFETCH(QString, fields);

    TReportRow row = Row(u"Server"_s, u"SYS.1.1"_s, u"Server"_s, u"SYS.1.1.A1"_s, u"Titel"_s, u"Basis"_s);
    row.Responsible = responsible;
    row.DueDate = dueDate;
    const QString path = FFolder.filePath(u"row.csv"_s);
    QString errorMessage;
    QVERIFY(TReportExporter::ExportCsv(path, {row}, errorMessage));

    const QString line =
        u"Server;SYS.1.1;Server;SYS.1.1.A1;Titel;Basis;Benötigt;Offen;"_s + fields + u";0;Nein\r\n"_s;
    QCOMPARE(ReadFile(path), ByteOrderMark + CsvHeader + line.toUtf8());
}

// What a reader of the exports gets back from each field, whatever the text began with.
void TestReportExport::csvFieldReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << u"Server S1"_s << u"Server S1"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("minus-inside") << u"Netzarchitektur und -design"_s << u"Netzarchitektur und -design"_s;
    QTest::newRow("apostrophe-first") << u"'s Häusle"_s << u"'s Häusle"_s;
    QTest::newRow("apostrophe-alone") << u"'"_s << u"'"_s;
    QTest::newRow("equals") << u"=1+2"_s << u"\"'=1+2\""_s;
    QTest::newRow("plus") << u"+49 30 1234"_s << u"\"'+49 30 1234\""_s;
    QTest::newRow("minus") << u"-"_s << u"\"'-\""_s;
    QTest::newRow("at") << u"@Meier"_s << u"\"'@Meier\""_s;
    QTest::newRow("tab") << u"\t=1"_s << u"\"'\t=1\""_s;
    QTest::newRow("carriage-return") << u"\r=1"_s << u"\"'\r=1\""_s;
    QTest::newRow("lone-carriage-return") << u"a\rb"_s << u"\"a\rb\""_s;
    QTest::newRow("quotes-and-formula") << u"=\"x\";y"_s << u"\"'=\"\"x\"\";y\""_s;
    // The user's own apostrophes before a formula character are kept apart from the guard.
    QTest::newRow("apostrophe-then-equals") << u"'=1"_s << u"\"''=1\""_s;
    QTest::newRow("two-apostrophes-then-minus") << u"''-1;2"_s << u"\"'''-1;2\""_s;
    QTest::newRow("apostrophe-then-semicolon") << u"';x"_s << u"\"';x\""_s;
}

void TestReportExport::csvFieldReadsBack()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(EscapeCsvField(value), written);
    QCOMPARE(NeedsCsvQuotes(value), written != value);
    QCOMPARE(CsvFieldValue(written), value);
}

void TestReportExport::htmlMatchesGoldenFile()
{
    const QString path = FFolder.filePath(u"report.html"_s);
    QString errorMessage = u"vorher"_s;
    const QByteArray before = QDateTime::currentDateTime().toString(u"dd.MM.yyyy HH:mm"_s).toUtf8();
    QVERIFY(TReportExporter::ExportHtml(path, SmallModelProject(), SmallModelSummary(), SmallModelRows(),
                                        errorMessage));
    const QByteArray after = QDateTime::currentDateTime().toString(u"dd.MM.yyyy HH:mm"_s).toUtf8();
    QCOMPARE(errorMessage, QString());

    // The minute may turn during the export; either creation time is right.
    const QByteArray written = ReadFile(path);
    const QByteArray golden = Golden(u"report.html"_s);
    QVERIFY(!golden.isEmpty());
    if (written != QByteArray(golden).replace(GoldenCreatedAt, before))
        QCOMPARE(written, QByteArray(golden).replace(GoldenCreatedAt, after));
}

void TestReportExport::fileErrorsAreReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");

    for (const QString &kind : {u"csv"_s, u"html"_s, u"pdf"_s}) {
        QTest::addRow("%s-missing-folder", qPrintable(kind))
            << kind << u"fehlt/bericht."_s + kind << u"Die Datei oder der Ordner existiert nicht."_s;
        QTest::addRow("%s-folder-as-target", qPrintable(kind))
            << kind << u"ordner"_s << u"Der Dateiname bezeichnet einen Ordner."_s;
    }
}

void TestReportExport::fileErrorsAreReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, reason);

    QVERIFY(QDir(FFolder.path()).mkpath(u"ordner"_s));
    const QString path = FFolder.filePath(target);
    QString errorMessage;
    QVERIFY(!Export(kind, path, errorMessage));
    QVERIFY2(errorMessage.startsWith(u"Datei \""_s + QDir::toNativeSeparators(path) + u"\" kann nicht"_s),
             qPrintable(errorMessage));
    QVERIFY2(errorMessage.endsWith(reason), qPrintable(errorMessage));
    QVERIFY(!QFileInfo(path).isFile());
}

// A link planted where the report goes would make the export overwrite the file it points
// at, or create one where it points; the export refuses and leaves both as they were.
void TestReportExport::linkIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dangling");

    QTest::newRow("csv-link-to-file") << u"csv"_s << false;
    QTest::newRow("html-link-to-file") << u"html"_s << false;
    QTest::newRow("csv-dangling-link") << u"csv"_s << true;
}

void TestReportExport::linkIsNeverWrittenThrough()
{
    QFETCH(QString, kind);
    QFETCH(bool, dangling);

    QTemporaryDir folder;
    const QString victim = folder.filePath(u"eigene-datei.txt"_s);
    if (!dangling) {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bleibt");
    }
    const QString path = folder.filePath(u"bericht."_s + kind);
    QVERIFY(QFile::link(victim, path));

    QString errorMessage;
    QVERIFY(!Export(kind, path, errorMessage));
    QCOMPARE(errorMessage,
             u"Datei \"%1\" kann nicht geschrieben werden. Sie ist eine symbolische Verknüpfung; "
             "ein Export schreibt nie durch eine Verknüpfung. Bitte die Verknüpfung entfernen "
             "oder ein anderes Ziel wählen."_s.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(ReadFile(victim), dangling ? QByteArray() : QByteArray("bleibt"));
    QCOMPARE(QFileInfo::exists(victim), !dangling);
    QCOMPARE(QFileInfo(path).symLinkTarget(), victim);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
             dangling ? 1 : 2);
}

namespace {
std::mutex shownMessagesLock;
QStringList shownMessages;
QtMessageHandler testMessageHandler = nullptr;

void RecordShownMessage(QtMsgType AType, const QMessageLogContext &AContext, const QString &AMessage)
{
    {
        const std::lock_guard lock(shownMessagesLock);
        shownMessages.append(AMessage);
    }
    testMessageHandler(AType, AContext, AMessage);
}
} // namespace

// The desktop client and the command line print as this; the engine's start-up report
// (sandbox, graphics set-up, versions) would end up in the user's terminal. Chromium's
// own lines are switched off by PrepareWebEngineForProcess, as in this test's main().
void TestReportExport::pdfEngineStartsQuietly()
{
    testMessageHandler = qInstallMessageHandler(RecordShownMessage);
    const QString path = FFolder.filePath(u"quiet.pdf"_s);
    QString errorMessage;
    const bool exported =
        THtmlToPdfExporter().Export(u"<html><body><p>Still</p></body></html>"_s, path, errorMessage);
    qInstallMessageHandler(testMessageHandler);
    QVERIFY2(exported, qPrintable(errorMessage));
    const std::lock_guard lock(shownMessagesLock);
    QVERIFY2(shownMessages.isEmpty(), qPrintable(shownMessages.join(u'\n')));
}

void TestReportExport::pdfIsLandscapeWithReportText()
{
    const QString path = FFolder.filePath(u"report.pdf"_s);
    QString errorMessage = u"vorher"_s;
    QVERIFY2(Export(u"pdf"_s, path, errorMessage), qPrintable(errorMessage));
    QCOMPARE(errorMessage, QString());

    const QByteArray pdf = ReadFile(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    const QList<QSizeF> pages = PdfMediaBoxes(pdf);
    QVERIFY(!pages.isEmpty());
    for (const QSizeF &page : pages)
        QVERIFY2(page.width() > page.height(), qPrintable(u"%1 x %2"_s.arg(page.width()).arg(page.height())));

    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext (poppler-utils) is missing");
    const QString text = PdfText(path).simplified();
    QVERIFY2(text.contains(SmallModelProject().Name), qPrintable(text));
    QVERIFY2(text.contains(u"Restriktive Rechtevergabe"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Meier; IT-Betrieb"_s), qPrintable(text));
    // A header or footer would show the document's address and a page count.
    QVERIFY2(!text.contains(u"report.html"_s) && !text.contains(u"1/1"_s), qPrintable(text));
}

// A document handed to the engine in memory is cut off at 2 MB; this one gets past that
// only because of its padding, and its last paragraph shows that all of it was printed.
void TestReportExport::pdfOfDocumentBeyondTwoMegabytes()
{
    const QString padding = u"<!-- "_s + QString(3 * 1024 * 1024, u'x') + u" -->"_s;
    const QString html =
        u"<html><body><p>Anfang</p>"_s + padding + u"<p>Ende des Berichts</p></body></html>"_s;
    const QString path = FFolder.filePath(u"large.pdf"_s);
    QString errorMessage;
    THtmlToPdfExporter exporter;
    QVERIFY2(exporter.Export(html, path, errorMessage), qPrintable(errorMessage));
    const QString text = PdfText(path);
    QVERIFY2(text.contains(u"Ende des Berichts"_s), qPrintable(text));
}

void TestReportExport::pdfTimesOut()
{
    const QString path = FFolder.filePath(u"late.pdf"_s);
    QString errorMessage;
    THtmlToPdfExporter exporter(std::chrono::milliseconds(1));
    QVERIFY(!exporter.Export(u"<html><body><p>Zu spät</p></body></html>"_s, path, errorMessage));
    QCOMPARE(errorMessage, u"PDF-Export: Zeitüberschreitung."_s);
    QVERIFY(!QFile::exists(path));
}

// The web engine reads its settings when the application object is created.
int main(int argc, char *argv[])
{
    PrepareWebEngineForProcess();
    QGuiApplication application(argc, argv);
    TestReportExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportexport.moc"
