// The reference documents on a real local database: each document's rows against the
// model, the subtree of one target object, the failures, and the files: names, content
// and that two builds of the same data differ only in the line with the date.
//
// Model (catalog of ServicesTestFixture.h), tree and documents in layer order:
//   Projekt (information domain)
//   ├─ Vertrieb (process, normal)            APP.1 possibly relevant
//   └─ Rechenzentrum (infrastructure, normal, "Gebäude A")   NET.1 required
//       └─ Server (IT system, confidentiality high, "Kundendaten")
//           │   SYS.1.1 required, NET.1 not relevant ("Kein eigenes Netz; über das RZ")
//           └─ Webshop (application, inherits the levels)   APP.1 required; inherits
//                SYS.1.1 from Server (justified) and NET.1 from Rechenzentrum, since the
//                server's "not relevant" neither passes down nor hides the farther one
// Assessments: Server A1 fulfilled (a note with ";" and a line break), A2 partial by Meier
// three days overdue, A3 not applicable; Vertrieb APP.1.A1 open by Schulz in ten days.
// Measures: Server A3 "Härtung" open in two days, Server A1 "Dokumentation" done, Webshop
// APP.1.A1 "Review" in progress without a date.

#include "ReferenceDocumentExporter.h"
#include "ReferenceDocumentService.h"
#include "ServicesTestFixture.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Deviation = u"Kein eigenes Netz; über das RZ"_s;
const QString Hardened = u"Betrieb härtet den Server"_s;
const QString AssessmentNote = u"umgesetzt; geprüft\nZeile 2"_s;

// The cells of every row, joined by "|".
QStringList Rows(const TReferenceDocument &ADocument, const QVector<int> &AColumns = {})
{
    QStringList rows;
    for (const TReferenceRow &row : ADocument.Rows) {
        QStringList cells;
        for (int column = 0; column < row.Cells.size(); ++column) {
            if (AColumns.isEmpty() || AColumns.contains(column))
                cells << row.Cells.at(column);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// Rows per value of one column.
QMap<QString, int> CountsByColumn(const TReferenceDocument &ADocument, int AColumn)
{
    QMap<QString, int> counts;
    for (const TReferenceRow &row : ADocument.Rows)
        ++counts[row.Cells.at(AColumn)];
    return counts;
}

QByteArray FileContent(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The indexes of the lines in which two texts differ; texts of different length differ
// everywhere.
QVector<int> DifferingLines(const QString &A, const QString &B)
{
    const QStringList linesA = A.split(u"\r\n"_s);
    const QStringList linesB = B.split(u"\r\n"_s);
    QVector<int> differing;
    if (linesA.size() != linesB.size())
        return {-1};
    for (int index = 0; index < linesA.size(); ++index) {
        if (linesA.at(index) != linesB.at(index))
            differing << index;
    }
    return differing;
}

} // namespace

class TestReferenceDocs : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void setCarriesHeadAndStatesTheRiskAnalysis();
    void structureAnalysisByLayer();
    void protectionNeedsNameTheirSource();
    void modelingMarksInheritedAndJustified();
    void checkHoldsTheReportRowsPerTarget();
    void realizationPlanByDueDate();
    void subtreeOfOneTarget();
    void failures_data();
    void failures();
    void filesPerDocumentAndFormat();
    void sameDataGivesSameFilesButTheDate();
    void unwritableFolder();
    void formulaCellsAreWrittenAsText();
    void linkInTheFolderIsNotWrittenThrough();

  private:
    TTargetObject AddChild(const QString &AName, TTargetObjectType AType, int AParentId,
                           const std::function<void(TTargetObject &)> &AConfigure = {});
    TReferenceDocumentSet Build(int ATargetObjectId = 0);

    std::unique_ptr<TServicesTestFixture> FFixture;
    TTargetObject FVertrieb;
    TTargetObject FRechenzentrum;
    TTargetObject FServer;
    TTargetObject FWebshop;
};

TTargetObject TestReferenceDocs::AddChild(const QString &AName, TTargetObjectType AType, int AParentId,
                                          const std::function<void(TTargetObject &)> &AConfigure)
{
    TTargetObject object;
    object.ProjectId = FFixture->ProjectId;
    object.ParentId = AParentId;
    object.ObjType = AType;
    object.Name = AName;
    object.ProtectionNeed = pnNormal;
    if (AConfigure)
        AConfigure(object);
    const TTargetObject stored = FFixture->Target->CreateTargetObject(object);
    if (stored.Id == 0)
        qFatal("target object not stored: %s", qPrintable(FFixture->Target->GetLastError()));
    return stored;
}

void TestReferenceDocs::init()
{
    FFixture = std::make_unique<TServicesTestFixture>();
    QVERIFY(FFixture->Open());
    const int scope = FFixture->ScopeId;
    FVertrieb = AddChild(u"Vertrieb"_s, totProcess, scope);
    FRechenzentrum = AddChild(u"Rechenzentrum"_s, totInfrastructure, scope,
                              [](TTargetObject &AObject) { AObject.Description = u"Gebäude A"_s; });
    FServer = AddChild(u"Server"_s, totITSystem, FRechenzentrum.Id, [](TTargetObject &AObject) {
        AObject.Confidentiality = clHigh;
        AObject.ProtectionNeedNote = u"Kundendaten"_s;
    });
    FWebshop = AddChild(u"Webshop"_s, totApplication, FServer.Id,
                        [](TTargetObject &AObject) { AObject.InheritProtectionNeed = true; });

    FFixture->Assign(FVertrieb.Id, u"APP.1"_s, apPossible);
    FFixture->Assign(FRechenzentrum.Id, u"NET.1"_s, apRequired);
    FFixture->Assign(FServer.Id, u"SYS.1.1"_s, apRequired);
    FFixture->Assign(FServer.Id, u"NET.1"_s, apNotApplicable);
    FFixture->Assign(FWebshop.Id, u"APP.1"_s, apRequired);
    QVERIFY(FFixture->Target->SaveDeviation(FFixture->ProjectId, FServer.Id, FFixture->BausteinId(u"NET.1"_s),
                                            Deviation));
    QVERIFY(FFixture->Target->SaveDeviation(FFixture->ProjectId, FWebshop.Id,
                                            FFixture->BausteinId(u"SYS.1.1"_s), Hardened));

    FFixture->Assess(FServer.Id, u"SYS.1.1.A1"_s, asFulfilled);
    TRequirementAssessment noted = FFixture->Project->LoadAssessment(
        FFixture->ProjectId, FServer.Id, FFixture->RequirementId(u"SYS.1.1.A1"_s));
    noted.Note = AssessmentNote;
    QCOMPARE(FFixture->Project->SaveAssessment(noted).Status, assOk);
    FFixture->Assess(FServer.Id, u"SYS.1.1.A2"_s, asPartial, u"Meier"_s, Today() - 3);
    FFixture->Assess(FServer.Id, u"SYS.1.1.A3"_s, asNotApplicable);
    FFixture->Assess(FVertrieb.Id, u"APP.1.A1"_s, asOpen, u"Schulz"_s, Today() + 10);
    FFixture->AddMeasure(FServer.Id, u"SYS.1.1.A3"_s, u"Härtung"_s, msOpen, Today() + 2);
    FFixture->AddMeasure(FServer.Id, u"SYS.1.1.A1"_s, u"Dokumentation"_s, msDone);
    FFixture->AddMeasure(FWebshop.Id, u"APP.1.A1"_s, u"Review"_s, msInProgress);
}

void TestReferenceDocs::cleanup()
{
    TClock::SetOffsetForTesting(0);
    FFixture.reset();
}

TReferenceDocumentSet TestReferenceDocs::Build(int ATargetObjectId)
{
    TReferenceDocumentService service(FFixture->Catalog.get(), FFixture->Project.get(),
                                      FFixture->Target.get(), FFixture->Measure.get());
    TReferenceDocumentSet set;
    QString error;
    if (!service.Build(FFixture->ProjectId, ATargetObjectId, set, error))
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return set;
}

void TestReferenceDocs::setCarriesHeadAndStatesTheRiskAnalysis()
{
    const TDateTime before = Now();
    const TReferenceDocumentSet set = Build();
    QCOMPARE(set.ProjectName, u"Projekt"_s);
    QCOMPARE(set.CatalogVersion, u"2023"_s);
    QCOMPARE(set.Scope, u"Gesamtes Projekt"_s);
    QVERIFY(set.CreatedAt >= before && set.CreatedAt <= Now());
    QStringList names;
    for (const TReferenceDocument &document : set.Documents)
        names << document.FileStem;
    QCOMPARE(names,
             (QStringList{u"A1-Strukturanalyse"_s, u"A2-Schutzbedarfsfeststellung"_s, u"A3-Modellierung"_s,
                          u"A4-IT-Grundschutz-Check"_s, u"A5-Risikoanalyse"_s, u"A6-Realisierungsplan"_s}));
    // A.5 is there, saying why it has no content; the others have tables.
    const TReferenceDocument &risk = set.Documents.at(4);
    QVERIFY(risk.Rows.isEmpty() && risk.Columns.isEmpty());
    QVERIFY(risk.NotGeneratedReason.startsWith(
        u"Nicht erstellt: Das Modell enthält noch keine Risikoanalyse."_s));
    QCOMPARE(TReferenceDocumentService::DocumentSummary(risk),
             u"A.5 Risikoanalyse: "_s + risk.NotGeneratedReason);
    QCOMPARE(TReferenceDocumentService::DocumentSummary(set.Documents.at(0)),
             u"A.1 Strukturanalyse: 5 Einträge"_s);
}

void TestReferenceDocs::structureAnalysisByLayer()
{
    const TReferenceDocument structure = Build().Documents.at(0);
    QCOMPARE(structure.Columns, (QStringList{u"Schicht"_s, u"Typ"_s, u"Name"_s, u"Beschreibung"_s,
                                             u"Übergeordnetes Zielobjekt"_s}));
    QCOMPARE(Rows(structure),
             (QStringList{u"Informationsverbund|Informationsverbund|Projekt|Informationsverbund|"_s,
                          u"Geschäftsprozesse|Geschäftsprozess|Vertrieb||Projekt"_s,
                          u"Anwendungen|Anwendung|Webshop||Server"_s,
                          u"IT-Systeme|IT-System|Server||Rechenzentrum"_s,
                          u"Infrastruktur|Infrastruktur|Rechenzentrum|Gebäude A|Projekt"_s}));
}

void TestReferenceDocs::protectionNeedsNameTheirSource()
{
    const TReferenceDocument needs = Build().Documents.at(1);
    QCOMPARE(needs.Columns.mid(6), (QStringList{u"Vererbt"_s, u"Geerbt von"_s, u"Begründung"_s}));
    const QString elevated = ProtectionNeedToText(pnElevated);
    const QStringList rows = Rows(needs);
    QCOMPARE(rows.at(2), u"Webshop|Anwendung|hoch|normal|normal|"_s + elevated + u"|Ja|Server|"_s);
    QCOMPARE(rows.at(3), u"Server|IT-System|hoch|normal|normal|"_s + elevated + u"|Nein||Kundendaten"_s);
    QCOMPARE(rows.at(1), u"Vertrieb|Geschäftsprozess|normal|normal|normal|"_s +
                             ProtectionNeedToText(pnNormal) + u"|Nein||"_s);
}

void TestReferenceDocs::modelingMarksInheritedAndJustified()
{
    const TReferenceDocument modeling = Build().Documents.at(2);
    QCOMPARE(modeling.Columns, (QStringList{u"Zielobjekt"_s, u"Baustein"_s, u"Titel"_s, u"Anwendbarkeit"_s,
                                            u"Geerbt von"_s, u"Begründung"_s}));
    QCOMPARE(Rows(modeling), (QStringList{u"Vertrieb|APP.1|Client-Anwendungen|Möglicherweise||"_s,
                                          u"Webshop|APP.1|Client-Anwendungen|Benötigt||"_s,
                                          u"Webshop|NET.1|Netzarchitektur|Benötigt|Rechenzentrum|"_s,
                                          u"Webshop|SYS.1.1|Allgemeiner Server|Benötigt|Server|"_s + Hardened,
                                          u"Server|NET.1|Netzarchitektur|Nicht relevant||"_s + Deviation,
                                          u"Server|SYS.1.1|Allgemeiner Server|Benötigt||"_s,
                                          u"Rechenzentrum|NET.1|Netzarchitektur|Benötigt||"_s}));
}

void TestReferenceDocs::checkHoldsTheReportRowsPerTarget()
{
    const TReferenceDocument check = Build().Documents.at(3);
    QCOMPARE(check.Columns.last(), u"Umsetzung"_s);
    // Own assignments narrowed to the levels of the protection need, as in the report:
    // the inherited Bausteine of Webshop give no rows, withdrawn requirements never.
    QCOMPARE(CountsByColumn(check, 0),
             (QMap<QString, int>{
                 {u"Vertrieb"_s, 2}, {u"Webshop"_s, 2}, {u"Server"_s, 5}, {u"Rechenzentrum"_s, 1}}));
    const QStringList rows = Rows(check, {0, 2, 5, 6, 7, 8});
    QCOMPARE(rows.first(), u"Vertrieb|APP.1.A1|Offen|Schulz|"_s + DateToGermanText(Today() + 10) + u'|');
    QVERIFY(rows.contains(u"Server|SYS.1.1.A1|Erfüllt|||"_s + AssessmentNote));
    QVERIFY(rows.contains(u"Server|SYS.1.1.A2|Teilweise|Meier|"_s + DateToGermanText(Today() - 3) + u'|'));
    QCOMPARE(int(std::count_if(check.Rows.cbegin(), check.Rows.cend(),
                               [](const TReferenceRow &ARow) { return ARow.Overdue; })),
             1);
}

void TestReferenceDocs::realizationPlanByDueDate()
{
    const TReferenceDocument plan = Build().Documents.at(5);
    QCOMPARE(plan.Columns.last(), u"Überfällig"_s);
    // Overdue and dated first, by date; then the undated by target object, assessments
    // before measures. Fulfilled, dispensable and done work is left out.
    QCOMPARE(Rows(plan, {0, 1, 3, 4, 8}),
             (QStringList{u"Bewertung|Server|SYS.1.1.A2|Titel SYS.1.1.A2|Ja"_s,
                          u"Maßnahme|Server|SYS.1.1.A3|Härtung|Nein"_s,
                          u"Bewertung|Vertrieb|APP.1.A1|Titel APP.1.A1|Nein"_s,
                          u"Bewertung|Rechenzentrum|NET.1.A1|Titel NET.1.A1|Nein"_s,
                          u"Bewertung|Server|SYS.1.1.A10|Titel SYS.1.1.A10|Nein"_s,
                          u"Bewertung|Server|SYS.1.1.A4|Titel SYS.1.1.A4|Nein"_s,
                          u"Bewertung|Vertrieb|APP.1.A2|Titel APP.1.A2|Nein"_s,
                          u"Bewertung|Webshop|APP.1.A1|Titel APP.1.A1|Nein"_s,
                          u"Bewertung|Webshop|APP.1.A2|Titel APP.1.A2|Nein"_s,
                          u"Maßnahme|Webshop|APP.1.A1|Review|Nein"_s}));
    QCOMPARE(Rows(plan, {5, 6, 7}).mid(0, 2),
             (QStringList{u"Teilweise|Meier|"_s + DateToGermanText(Today() - 3),
                          u"Offen||"_s + DateToGermanText(Today() + 2)}));
    QVERIFY(plan.Rows.first().Overdue && !plan.Rows.at(1).Overdue);
}

void TestReferenceDocs::subtreeOfOneTarget()
{
    const TReferenceDocumentSet set = Build(FServer.Id);
    QCOMPARE(set.Scope, u"Zielobjekt „Server“ mit allen untergeordneten Zielobjekten"_s);
    QCOMPARE(Rows(set.Documents.at(0), {2}), (QStringList{u"Webshop"_s, u"Server"_s}));
    QCOMPARE(Rows(set.Documents.at(1), {0}), (QStringList{u"Webshop"_s, u"Server"_s}));
    // Inherited from outside the subtree still counts.
    QVERIFY(Rows(set.Documents.at(2), {0, 1, 4}).contains(u"Webshop|NET.1|Rechenzentrum"_s));
    QCOMPARE(CountsByColumn(set.Documents.at(3), 0),
             (QMap<QString, int>{{u"Webshop"_s, 2}, {u"Server"_s, 5}}));
    QCOMPARE(CountsByColumn(set.Documents.at(5), 1),
             (QMap<QString, int>{{u"Server"_s, 4}, {u"Webshop"_s, 3}}));
}

void TestReferenceDocs::failures_data()
{
    QTest::addColumn<bool>("unknownProject");
    QTest::newRow("unknown-project") << true;
    QTest::newRow("target-of-another-project") << false;
}

void TestReferenceDocs::failures()
{
    QFETCH(bool, unknownProject);
    const int projectId = unknownProject ? 9999 : FFixture->ProjectId;
    const int targetId =
        unknownProject ? 0
                       : FFixture->AddTarget(u"Fremd"_s, totITSystem, pnNormal, FFixture->OtherProjectId).Id;
    const QString message =
        unknownProject ? u"Projekt 9999 nicht gefunden."_s
                       : u"Zielobjekt %1 gehört nicht zum Projekt %2."_s.arg(targetId).arg(projectId);
    TReferenceDocumentService service(FFixture->Catalog.get(), FFixture->Project.get(),
                                      FFixture->Target.get(), FFixture->Measure.get());
    TReferenceDocumentSet set;
    set.ProjectName = u"alt"_s;
    QString error;
    QVERIFY(!service.Build(projectId, targetId, set, error));
    QCOMPARE(error, message);
    QVERIFY(set.Documents.isEmpty() && set.ProjectName.isEmpty());
}

void TestReferenceDocs::filesPerDocumentAndFormat()
{
    const TReferenceDocumentSet set = Build();
    QTemporaryDir folder;
    const QString target = folder.filePath(u"neu/Referenzdokumente"_s);
    QStringList written;
    QString error;
    TReferenceFormats formats;
    formats.Csv = true;
    formats.Html = true;
    QCOMPARE(TReferenceDocumentExporter::FileCount(set, formats), 12);
    QVERIFY2(TReferenceDocumentExporter::ExportSet(
                 set, target, formats, [&](const QString &APath) { written << QFileInfo(APath).fileName(); },
                 error),
             qPrintable(error));
    QCOMPARE(written.size(), 12);
    QCOMPARE(written.mid(0, 4),
             (QStringList{u"A1-Strukturanalyse.csv"_s, u"A1-Strukturanalyse.html"_s,
                          u"A2-Schutzbedarfsfeststellung.csv"_s, u"A2-Schutzbedarfsfeststellung.html"_s}));
    QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name).size(), 12);

    const QByteArray modeling = FileContent(QDir(target).filePath(u"A3-Modellierung.csv"_s));
    const QByteArray head = "\xEF\xBB\xBF"
                            "A.3 Modellierung\r\nProjekt;Projekt\r\nKatalogversion;2023\r\n"
                            "Umfang;Gesamtes Projekt\r\nErstellt;";
    QVERIFY(modeling.startsWith(head));
    QVERIFY(modeling.contains("\r\n\r\nZielobjekt;Baustein;Titel;Anwendbarkeit;Geerbt von;Begründung\r\n"));
    QVERIFY(modeling.contains(
        (u"Server;NET.1;Netzarchitektur;Nicht relevant;;\""_s + Deviation + u"\"\r\n"_s).toUtf8()));
    QVERIFY(FileContent(QDir(target).filePath(u"A4-IT-Grundschutz-Check.csv"_s))
                .contains((u'"' + AssessmentNote + u"\"\r\n"_s).toUtf8()));

    const QString check =
        QString::fromUtf8(FileContent(QDir(target).filePath(u"A4-IT-Grundschutz-Check.html"_s)));
    QVERIFY(check.contains(u"<h1>A.4 IT-Grundschutz-Check</h1>"_s));
    QVERIFY(check.contains(u"<td>umgesetzt; geprüft<br>Zeile 2</td>"_s));
    QCOMPARE(check.count(u"<tr class=\"overdue\">"_s), 1);
    const QString risk = QString::fromUtf8(FileContent(QDir(target).filePath(u"A5-Risikoanalyse.html"_s)));
    QVERIFY(risk.contains(u"<p>Nicht erstellt: Das Modell enthält noch keine Risikoanalyse."_s));
    QVERIFY(!risk.contains(u"<table>"_s));
}

void TestReferenceDocs::sameDataGivesSameFilesButTheDate()
{
    const TReferenceDocumentSet first = Build();
    // Later by 90 minutes: another date line, while every due date keeps its side of today.
    TClock::SetOffsetForTesting(90 * 60 * 1000);
    const TReferenceDocumentSet second = Build();
    QVERIFY(first.CreatedAt != second.CreatedAt);
    for (int index = 0; index < first.Documents.size(); ++index) {
        const TReferenceDocument &a = first.Documents.at(index);
        const TReferenceDocument &b = second.Documents.at(index);
        QCOMPARE(DifferingLines(TReferenceDocumentExporter::CsvDocument(first, a),
                                TReferenceDocumentExporter::CsvDocument(second, b)),
                 QVector<int>{4});
        QCOMPARE(DifferingLines(TReferenceDocumentExporter::HtmlDocument(first, a),
                                TReferenceDocumentExporter::HtmlDocument(second, b)),
                 QVector<int>{8});
        QVERIFY(TReferenceDocumentExporter::HtmlDocument(second, b).split(u"\r\n"_s).at(8).startsWith(
            u"<p><b>Erstellt:</b> "_s));
    }
}

void TestReferenceDocs::unwritableFolder()
{
    const TReferenceDocumentSet set = Build();
    QTemporaryDir folder;
    const QString blocker = folder.filePath(u"datei.txt"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString target = blocker + u"/Referenzdokumente"_s;
    TReferenceFormats formats;
    formats.Csv = true;
    int written = 0;
    QString error;
    QVERIFY(!TReferenceDocumentExporter::ExportSet(
        set, target, formats, [&](const QString &) { ++written; }, error));
    QCOMPARE(error, u"Der Ordner „%1“ kann nicht angelegt werden."_s.arg(QDir::toNativeSeparators(target)));
    QCOMPARE(written, 0);
}

// Names and notes are the users' input; a spreadsheet opening the file must show them, not run them.
void TestReferenceDocs::formulaCellsAreWrittenAsText()
{
    TReferenceDocumentSet set;
    set.ProjectName = u"=HYPERLINK(\"http://x\";\"klick\")"_s;
    TReferenceDocument document;
    document.Code = u"A.1"_s;
    document.Title = u"Strukturanalyse"_s;
    document.Columns = {u"Name"_s, u"Beschreibung"_s};
    document.Rows = {{{u"-2+3+cmd|' /C calc'!A0"_s, u"@SUM(A1)"_s}, false},
                     {{u"\tServer"_s, u"Zeile 1\rZeile 2"_s}, false}};
    const QString csv = TReferenceDocumentExporter::CsvDocument(set, document);
    QVERIFY2(csv.contains(u"\r\nProjekt;\"'=HYPERLINK(\"\"http://x\"\";\"\"klick\"\")\"\r\n"_s),
             qPrintable(csv));
    QVERIFY2(csv.endsWith(u"\r\nName;Beschreibung\r\n\"'-2+3+cmd|' /C calc'!A0\";\"'@SUM(A1)\"\r\n"
                          "\"'\tServer\";\"Zeile 1\rZeile 2\"\r\n"_s),
             qPrintable(csv));
}

// The folder of an earlier set may hold a link planted under a document's name; the export
// stops there with its reason, and the file the link points at keeps its content.
void TestReferenceDocs::linkInTheFolderIsNotWrittenThrough()
{
    const TReferenceDocumentSet set = Build();
    QTemporaryDir folder;
    const QString victim = folder.filePath(u"notizen.txt"_s);
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("meine Notizen");
    file.close();
    const QString target = folder.filePath(u"audit"_s);
    QVERIFY(QDir().mkpath(target));
    const QString link = QDir(target).filePath(u"A1-Strukturanalyse.csv"_s);
    QVERIFY(QFile::link(victim, link));
    TReferenceFormats formats;
    formats.Csv = true;
    QString error;
    QVERIFY(!TReferenceDocumentExporter::ExportSet(set, target, formats, {}, error));
    QVERIFY2(error.startsWith(u"Datei \"%1\" kann nicht geschrieben werden. Sie ist eine symbolische "
                              "Verknüpfung"_s.arg(QDir::toNativeSeparators(link))),
             qPrintable(error));
    QCOMPARE(FileContent(victim), QByteArray("meine Notizen"));
    QVERIFY(QFileInfo(link).isSymLink());
}

QTEST_GUILESS_MAIN(TestReferenceDocs)
#include "tst_referencedocs.moc"
