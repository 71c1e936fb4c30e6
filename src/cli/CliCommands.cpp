#include "CliCommands.h"

#include "CliBackend.h"
#include "CockpitService.h"
#include "ReferenceDocumentExporter.h"
#include "ReferenceDocumentService.h"
#include "ReportExporter.h"
#include "ReportService.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// One record per output line: line breaks and tabs inside a text would split it.
QString SingleLine(const QString &AText)
{
    QString text = AText;
    text.replace(u"\r\n"_s, u" "_s);
    for (QChar &character : text) {
        if (character == u'\r' || character == u'\n' || character == u'\t')
            character = u' ';
    }
    return text;
}

QString Columns(const QStringList &AValues)
{
    QStringList cleaned;
    for (const QString &value : AValues)
        cleaned.append(SingleLine(value));
    return cleaned.join(u'\t');
}

// Local time as the desktop client shows it; empty for "none".
QString LocalText(TDateTime AValue, const QString &AFormat)
{
    return IsValidDate(AValue) ? DateTimeToQDateTime(AValue).toString(AFormat) : QString();
}

QString ProjectLine(const TProject &AProject)
{
    return Columns({QString::number(AProject.Id), AProject.Name,
                    LocalText(AProject.UpdatedAt, u"dd.MM.yyyy HH:mm"_s), ProjectCatalogVersion(AProject)});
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
    const TCockpitSummary all = TCockpitService::Summarize(AAllItems);
    TCockpitSummary summary = TCockpitService::Summarize(AVisible);
    summary.SubmittedCount = all.SubmittedCount;
    summary.ReturnedCount = all.ReturnedCount;
    return summary;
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
        // A refused import leaves no empty database behind that later commands would take for one.
        const QStringList created = FilesCreatedByOpening(AOptions);
        const TCliExitCode code = OpenAndRun(AOptions);
        if (code != ceOk && !created.isEmpty()) {
            FContext.Close();
            for (const QString &file : created)
                QFile::remove(file);
        }
        return code;
    } catch (const std::exception &aError) {
        return Fail(QString::fromUtf8(aError.what()));
    }
}

TCliExitCode TCliCommands::OpenAndRun(const TCliOptions &AOptions)
{
    try {
        QString error;
        if (!OpenBackend(FContext, AOptions, error))
            return Fail(error);
        return RunCommand(AOptions);
    } catch (const EDatabaseError &aError) {
        return Fail(u"Datenbankfehler: %1"_s.arg(QString::fromUtf8(aError.what())));
    } catch (const std::exception &aError) {
        return Fail(QString::fromUtf8(aError.what()));
    }
}

TCliExitCode TCliCommands::RunCommand(const TCliOptions &AOptions)
{
    switch (AOptions.Command) {
    case ccImportCatalog: return ImportCatalog(AOptions);
    case ccCatalogs: return ListCatalogs();
    case ccProjects: return ListProjects();
    case ccCreateProject: return CreateProject(AOptions);
    case ccReport: return Report(AOptions);
    case ccCockpit: return Cockpit(AOptions);
    case ccReferenceDocs: return ReferenceDocs(AOptions);
    case ccNone: break;
    }
    return Fail(u"Kein Befehl angegeben."_s);
}

TCliExitCode TCliCommands::ImportCatalog(const TCliOptions &AOptions)
{
    bool removalRefused = false;
    const auto confirmRemoval = [&](int, int) {
        removalRefused = !AOptions.AllowRemoval;
        return AOptions.AllowRemoval;
    };
    // Every file that leaves the computer is named on the output.
    const auto listUpload = [this](const QStringList &AFiles) {
        for (const QString &file : AFiles)
            PrintLine(u"Wird an den Server gesendet: "_s + file);
        return true;
    };
    if (!FContext.ImportCatalogFile(AOptions.CatalogFile, confirmRemoval, listUpload))
        return Fail(u"Katalogimport fehlgeschlagen: %1%2"_s.arg(
            FContext.LastError(), removalRefused ? u" Mit --allow-removal wird gelöscht."_s : QString()));
    TCatalogRepositoryBase *catalog = FContext.CatalogRepository();
    const QString version = FContext.ImportedCatalogVersion();
    const TStandardType standard = CatalogVersionStandard(version);
    PrintLine(u"Katalog %1 importiert: %2 Bausteine, %3 Anforderungen"_s.arg(
        version, QString::number(catalog->LoadBausteine(standard, version).size()),
        QString::number(catalog->LoadAllRequirements(standard, version).size())));
    for (const QString &note : FContext.ImportNotes())
        PrintLine(u"Hinweis: "_s + note);
    return ceOk;
}

TCliExitCode TCliCommands::ListCatalogs()
{
    TCatalogRepositoryBase *catalog = FContext.CatalogRepository();
    const QStringList versions = catalog->LoadCatalogVersions();
    if (LoadFailed(versions.isEmpty(), catalog->GetLastError(), u"Die Katalogliste"_s))
        return ceFailure;
    if (versions.isEmpty())
        PrintLine(u"Kein Katalog vorhanden."_s);
    for (const QString &version : versions)
        PrintLine(Columns({version, CatalogVersionTitle(version)}));
    return ceOk;
}

TCliExitCode TCliCommands::CreateProject(const TCliOptions &AOptions)
{
    QString version = AOptions.CatalogVersion;
    if (version.isEmpty()) {
        if (!FContext.EnsureGrundschutzCatalog(QString()))
            return Fail(FContext.LastError());
        version = FContext.CatalogVersion();
    }
    TCatalogRepositoryBase *catalog = FContext.CatalogRepository();
    const QStringList versions = catalog->LoadCatalogVersions();
    if (LoadFailed(versions.isEmpty(), catalog->GetLastError(), u"Die Katalogliste"_s))
        return ceFailure;
    if (!versions.contains(version))
        return Fail(u"Katalog „%1“ ist nicht vorhanden. Vorhanden: %2"_s.arg(
            version, versions.isEmpty() ? u"keiner"_s : versions.join(u", "_s)));
    TProject input;
    input.Name = AOptions.ProjectName;
    input.Description = AOptions.ProjectDescription;
    input.CatalogVersion = version;
    input.Visibility = u"private"_s;
    TTargetObject scope;
    const TProject created = FContext.CreateProjectWithScope(input, scope);
    if (created.Id == 0)
        return Fail(FContext.LastError());
    PrintLine(u"Projekt %1 angelegt: %2 (%3)"_s.arg(QString::number(created.Id), created.Name,
                                                    CatalogVersionTitle(version)));
    return ceOk;
}

TCliExitCode TCliCommands::ListProjects()
{
    TProjectRepositoryBase *repository = FContext.ProjectRepository();
    const QVector<TProject> projects = repository->LoadProjects();
    if (LoadFailed(projects.isEmpty(), repository->GetLastError(), u"Die Projektliste"_s))
        return ceFailure;
    if (projects.isEmpty())
        PrintLine(u"Keine Projekte vorhanden."_s);
    for (const TProject &project : projects)
        PrintLine(ProjectLine(project));
    return ceOk;
}

TCliExitCode TCliCommands::Report(const TCliOptions &AOptions)
{
    TProject project;
    if (!FindProject(AOptions.ProjectId, project) ||
        (AOptions.TargetId > 0 && !CheckTargetOfProject(AOptions.TargetId, project.Id)))
        return ceFailure;
    TReportService service(FContext.CatalogRepository(), FContext.ProjectRepository(),
                           FContext.TargetObjectRepository(), FContext.MeasureRepository());
    QVector<TReportRow> rows;
    QString error;
    if (!service.BuildSollIstReport(project.Id, AOptions.TargetId, ProjectCatalogVersion(project), rows,
                                    error))
        return Fail(error);
    const TReportSummary summary = TReportService::Summarize(rows);
    PrintLine(TReportService::FormatSummaryText(summary));
    return WriteReportFiles(AOptions, project, summary, rows) ? ceOk : ceFailure;
}

TCliExitCode TCliCommands::Cockpit(const TCliOptions &AOptions)
{
    TProject project;
    if (!FindProject(AOptions.ProjectId, project))
        return ceFailure;
    TCockpitService service(FContext.CatalogRepository(), FContext.ProjectRepository(),
                            FContext.TargetObjectRepository(), FContext.MeasureRepository());
    QVector<TCockpitItem> allItems;
    QString error;
    if (!service.BuildItems(project.Id, ProjectCatalogVersion(project), allItems, error))
        return Fail(error);
    const QVector<TCockpitItem> visible = TCockpitService::ApplyFilter(allItems, AOptions.Filter);
    for (const TCockpitItem &item : visible)
        PrintLine(CockpitLine(item));
    PrintLine(TCockpitService::FormatSummary(VisibleSummary(allItems, visible)));
    return ceOk;
}

TCliExitCode TCliCommands::ReferenceDocs(const TCliOptions &AOptions)
{
    TReferenceDocumentService service(FContext.CatalogRepository(), FContext.ProjectRepository(),
                                      FContext.TargetObjectRepository(), FContext.MeasureRepository());
    TReferenceDocumentSet set;
    QString error;
    if (!service.Build(AOptions.ProjectId, AOptions.TargetId, set, error))
        return Fail(error);
    for (const TReferenceDocument &document : set.Documents)
        PrintLine(TReferenceDocumentService::DocumentSummary(document));
    int written = 0;
    if (!TReferenceDocumentExporter::ExportSet(
            set, AOptions.OutFolder, AOptions.Formats, [&written](const QString &) { ++written; }, error))
        return Fail(u"Referenzdokumente nicht vollständig geschrieben: %1"_s.arg(error));
    PrintLine(u"%1 Dateien geschrieben: %2"_s.arg(written).arg(QDir::toNativeSeparators(AOptions.OutFolder)));
    return ceOk;
}

bool TCliCommands::FindProject(int AProjectId, TProject &AProject)
{
    TProjectRepositoryBase *repository = FContext.ProjectRepository();
    const QVector<TProject> projects = repository->LoadProjects();
    if (LoadFailed(projects.isEmpty(), repository->GetLastError(), u"Die Projektliste"_s))
        return false;
    for (const TProject &project : projects) {
        if (project.Id == AProjectId) {
            AProject = project;
            return true;
        }
    }
    Fail(u"Projekt %1 nicht gefunden."_s.arg(AProjectId));
    return false;
}

bool TCliCommands::CheckTargetOfProject(int ATargetId, int AProjectId)
{
    TTargetObjectRepositoryBase *repository = FContext.TargetObjectRepository();
    const QVector<TTargetObject> targets = repository->LoadTargetObjects(AProjectId);
    if (LoadFailed(targets.isEmpty(), repository->GetLastError(), u"Die Zielobjekte"_s))
        return false;
    for (const TTargetObject &target : targets) {
        if (target.Id == ATargetId)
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
    const QVector<TExportJob> jobs = {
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
    bool allWritten = true;
    for (const TExportJob &job : jobs) {
        if (job.Path.isEmpty())
            continue;
        QString error;
        if (job.Export(error)) {
            PrintLine(u"%1-Datei geschrieben: %2"_s.arg(job.Kind, QDir::toNativeSeparators(job.Path)));
        } else {
            Fail(u"%1-Export fehlgeschlagen: %2"_s.arg(job.Kind, error));
            allWritten = false;
        }
    }
    return allWritten;
}

bool TCliCommands::LoadFailed(bool AEmpty, const QString &AError, const QString &AWhat)
{
    if (!AEmpty || AError.isEmpty())
        return false;
    Fail(u"%1 konnte nicht geladen werden: %2"_s.arg(AWhat, AError));
    return true;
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
