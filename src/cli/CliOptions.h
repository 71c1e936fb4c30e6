#pragma once

// The command line of isms-cli, read into one record before anything is opened, so
// that a wrong call fails fast with a German message and exit status 2 and touches
// no data.
//
//   isms-cli [--db PATH] COMMAND ...
//   isms-cli --server URL --email E [--insecure] COMMAND ...
//
// Options may stand before or after the command; "--" ends the options. --server takes
// every address the API client normalises into http(s)://host… (see NormalizeBaseUrl).

#include "IsmsDomain.h"
#include "ReferenceDocumentExporter.h"

#include <QString>
#include <QStringList>

enum TCliExitCode { ceOk = 0, ceFailure = 1, ceUsage = 2 };

enum TCliCommand {
    ccNone,
    ccImportCatalog,
    ccCatalogs,
    ccProjects,
    ccCreateProject,
    ccReport,
    ccCockpit,
    ccReferenceDocs
};

enum TCliParseStatus { cpsRun, cpsHelp, cpsUsageError };

struct TCliOptions
{
    TCliCommand Command = ccNone;
    // Local mode: empty means the desktop client's database.
    QString DatabasePath;
    // Server mode when ServerUrl is set; the password is read from standard input.
    QString ServerUrl;
    QString Email;
    bool Insecure = false;

    QString CatalogFile;
    // import-catalog may delete the stored Bausteine the file no longer has.
    bool AllowRemoval = false;
    // create-project: the name, and the catalog version (empty: the store's default).
    QString ProjectName;
    QString ProjectDescription;
    QString CatalogVersion;
    int ProjectId = 0;
    // 0 = every target object of the project.
    int TargetId = 0;
    QString CsvPath;
    QString HtmlPath;
    QString PdfPath;
    TCockpitFilter Filter = DefaultCockpitFilter();
    // The reference documents' folder and formats.
    QString OutFolder;
    TReferenceFormats Formats;

    bool IsServerMode() const { return !ServerUrl.isEmpty(); }
    // Printing a PDF needs a GUI application object with Qt WebEngine set up before it.
    bool NeedsPdfEngine() const
    {
        return (Command == ccReport && !PdfPath.isEmpty()) || (Command == ccReferenceDocs && Formats.Pdf);
    }
};

struct TCliParseResult
{
    TCliParseStatus Status = cpsUsageError;
    TCliOptions Options;
    // The German reason of a usage error.
    QString Error;
};

// AArguments without the program name.
TCliParseResult ParseCliArguments(const QStringList &AArguments);

// The German help text for --help, ending with a line break.
QString CliHelpText();
