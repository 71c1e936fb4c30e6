#include "CliCommands.h"

#include "CliBackend.h"
#include "CockpitService.h"
#include "ReportExporter.h"
#include "ReportService.h"

#include <QDir>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// One record per output line: line breaks and tabs inside a text would split it.
QString SingleLine(const QString &AText)
{
    QString Text = AText;
    Text.replace(u"\r\n"_s, u" "_s);
    for (QChar &Char : Text) {
        if (Char == u'\r' || Char == u'\n' || Char == u'\t')
            Char = u' ';
    }
    return Text;
}

QString Columns(const QStringList &AValues)
{
    QStringList Cleaned;
    for (const QString &Value : AValues)
        Cleaned.append(SingleLine(Value));
    return Cleaned.join(u'\t');
}

// Local time as the desktop client shows it; empty for "none".
QString LocalText(TDateTime AValue, const QString &AFormat)
{
    return IsValidDate(AValue) ? DateTimeToQDateTime(AValue).toString(AFormat) : QString();
}

QString ProjectLine(const TProject &AProject)
{
    return Columns(
        {QString::number(AProject.Id), AProject.Name, LocalText(AProject.UpdatedAt, u"dd.MM.yyyy HH:mm"_s)});
}

// The columns of the desktop client's cockpit without the review ones, which stay
// empty in local mode, and the overdue mark the window shows as red text.
QString CockpitLine(const TCockpitItem &AItem)
{
    return Columns({CockpitKindToText(AItem.Kind), AItem.TargetObjectName, AItem.BausteinExternalId,
                    AItem.RequirementExternalId, AItem.Title, AItem.StatusText, AItem.Responsible,
                    LocalText(AItem.DueDate, u"dd.MM.yyyy"_s), AItem.Overdue ? u"überfällig"_s : QString()});
}

// Counts of what is shown; the review counts always cover the whole project, as in the cockpit window.
TCockpitSummary VisibleSummary(const QVector<TCockpitItem> &AAllItems, const QVector<TCockpitItem> &AVisible)
{
    const TCockpitSummary All = TCockpitService::Summarize(AAllItems);
    TCockpitSummary Summary = TCockpitService::Summarize(AVisible);
    Summary.SubmittedCount = All.SubmittedCount;
    Summary.ReturnedCount = All.ReturnedCount;
    return Summary;
}

struct TExportJob
{
    QString Path;
    QString Kind;
    std::function<bool(QString &)> Export;
};

} // namespace

TCliCommands::TCliCommands(QTextStream &AOut, QTextStream &AErr) : FOut(AOut), FErr(AErr) {}

TCliExitCode TCliCommands::Run(const TCliOptions &AOptions)
{
    try {
        QString Error;
        if (!OpenBackend(FContext, AOptions, Error))
            return Fail(Error);
        return RunCommand(AOptions);
    } catch (const EDatabaseError &AError) {
        return Fail(u"Datenbankfehler: %1"_s.arg(QString::fromUtf8(AError.what())));
    } catch (const std::exception &AError) {
        return Fail(QString::fromUtf8(AError.what()));
    }
}

TCliExitCode TCliCommands::RunCommand(const TCliOptions &AOptions)
{
    switch (AOptions.Command) {
    case ccImportCatalog: return ImportCatalog(AOptions.CatalogFile);
    case ccProjects: return ListProjects();
    case ccReport: return Report(AOptions);
    case ccCockpit: return Cockpit(AOptions);
    case ccNone: break;
    }
    return Fail(u"Kein Befehl angegeben."_s);
}

TCliExitCode TCliCommands::ImportCatalog(const QString &AXmlPath)
{
    if (!FContext.ImportCatalogFile(AXmlPath))
        return Fail(u"Katalogimport fehlgeschlagen: %1"_s.arg(FContext.LastError()));
    TCatalogRepositoryBase *Catalog = FContext.CatalogRepository();
    const QString Version = FContext.CatalogVersion();
    PrintLine(u"Katalog %1 importiert: %2 Bausteine, %3 Anforderungen"_s.arg(
        Version, QString::number(Catalog->LoadBausteine(stITGrundschutz, Version).size()),
        QString::number(Catalog->LoadAllRequirements(stITGrundschutz, Version).size())));
    return ceOk;
}

TCliExitCode TCliCommands::ListProjects()
{
    const QVector<TProject> Projects = FContext.ProjectRepository()->LoadProjects();
    if (Projects.isEmpty())
        PrintLine(u"Keine Projekte vorhanden."_s);
    for (const TProject &Project : Projects)
        PrintLine(ProjectLine(Project));
    return ceOk;
}

TCliExitCode TCliCommands::Report(const TCliOptions &AOptions)
{
    TProject Project;
    if (!FindProject(AOptions.ProjectId, Project) ||
        (AOptions.TargetId > 0 && !CheckTargetOfProject(AOptions.TargetId, Project.Id)))
        return ceFailure;
    TReportService Service(FContext.CatalogRepository(), FContext.ProjectRepository(),
                           FContext.TargetObjectRepository(), FContext.MeasureRepository());
    QVector<TReportRow> Rows;
    QString error;
    if (!Service.BuildSollIstReport(Project.Id, AOptions.TargetId, FContext.CatalogVersion(), Rows, error))
        return Fail(error);
    const TReportSummary Summary = TReportService::Summarize(Rows);
    PrintLine(TReportService::FormatSummaryText(Summary));
    return WriteReportFiles(AOptions, Project, Summary, Rows) ? ceOk : ceFailure;
}

TCliExitCode TCliCommands::Cockpit(const TCliOptions &AOptions)
{
    TProject Project;
    if (!FindProject(AOptions.ProjectId, Project))
        return ceFailure;
    TCockpitService Service(FContext.CatalogRepository(), FContext.ProjectRepository(),
                            FContext.TargetObjectRepository(), FContext.MeasureRepository());
    QVector<TCockpitItem> AllItems;
    QString error;
    if (!Service.BuildItems(Project.Id, FContext.CatalogVersion(), AllItems, error))
        return Fail(error);
    const QVector<TCockpitItem> Visible = TCockpitService::ApplyFilter(AllItems, AOptions.Filter);
    for (const TCockpitItem &Item : Visible)
        PrintLine(CockpitLine(Item));
    PrintLine(TCockpitService::FormatSummary(VisibleSummary(AllItems, Visible)));
    return ceOk;
}

bool TCliCommands::FindProject(int AProjectId, TProject &AProject)
{
    for (const TProject &Project : FContext.ProjectRepository()->LoadProjects()) {
        if (Project.Id == AProjectId) {
            AProject = Project;
            return true;
        }
    }
    Fail(u"Projekt %1 nicht gefunden."_s.arg(AProjectId));
    return false;
}

bool TCliCommands::CheckTargetOfProject(int ATargetId, int AProjectId)
{
    for (const TTargetObject &Target : FContext.TargetObjectRepository()->LoadTargetObjects(AProjectId)) {
        if (Target.Id == ATargetId)
            return true;
    }
    Fail(u"Zielobjekt %1 gehört nicht zum Projekt %2."_s.arg(ATargetId).arg(AProjectId));
    return false;
}

// Writes every requested file, also after one has failed, so that one bad path costs
// only its own file.
bool TCliCommands::WriteReportFiles(const TCliOptions &AOptions, const TProject &AProject,
                                    const TReportSummary &ASummary, const QVector<TReportRow> &ARows)
{
    const QVector<TExportJob> Jobs = {
        {AOptions.CsvPath, u"CSV"_s,
         [&](QString &AError) { return TReportExporter::ExportCsv(AOptions.CsvPath, ARows, AError); }},
        {AOptions.HtmlPath, u"HTML"_s,
         [&](QString &AError) {
             return TReportExporter::ExportHtml(AOptions.HtmlPath, AProject, ASummary, ARows, AError);
         }},
        {AOptions.PdfPath, u"PDF"_s,
         [&](QString &AError) {
             return TReportExporter::ExportPdf(AOptions.PdfPath, AProject, ASummary, ARows, AError);
         }},
    };
    bool AllWritten = true;
    for (const TExportJob &Job : Jobs) {
        if (Job.Path.isEmpty())
            continue;
        QString Error;
        if (Job.Export(Error)) {
            PrintLine(u"%1-Datei geschrieben: %2"_s.arg(Job.Kind, QDir::toNativeSeparators(Job.Path)));
        } else {
            Fail(u"%1-Export fehlgeschlagen: %2"_s.arg(Job.Kind, Error));
            AllWritten = false;
        }
    }
    return AllWritten;
}

TCliExitCode TCliCommands::Fail(const QString &AMessage)
{
    FErr << u"isms-cli: "_s << AMessage << u'\n';
    FErr.flush();
    return ceFailure;
}

// Flushed at once: a PDF export afterwards may take seconds.
void TCliCommands::PrintLine(const QString &AText)
{
    FOut << AText << u'\n';
    FOut.flush();
}
