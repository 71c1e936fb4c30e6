#pragma once

// Runs one parsed isms-cli command: opens the back end, does the work through the
// application context's repositories and the services, prints the result to AOut and
// every failure as one German line to AErr. The exit status says how it went.

#include "AppContext.h"
#include "CliOptions.h"

#include <QTextStream>

class TCliCommands
{
  public:
    TCliCommands(QTextStream &AOut, QTextStream &AErr);
    Q_DISABLE_COPY_MOVE(TCliCommands)

    // Never throws: database errors of the loads end as a failure message.
    TCliExitCode Run(const TCliOptions &AOptions);

  private:
    TCliExitCode OpenAndRun(const TCliOptions &AOptions);
    TCliExitCode RunCommand(const TCliOptions &AOptions);
    TCliExitCode ImportCatalog(const TCliOptions &AOptions);
    TCliExitCode ListCatalogs();
    TCliExitCode ListProjects();
    TCliExitCode CreateProject(const TCliOptions &AOptions);
    TCliExitCode Report(const TCliOptions &AOptions);
    TCliExitCode Cockpit(const TCliOptions &AOptions);
    TCliExitCode ReferenceDocs(const TCliOptions &AOptions);

    // False with a message when the project or the target object is not there.
    bool FindProject(int AProjectId, TProject &AProject);
    bool CheckTargetOfProject(int ATargetId, int AProjectId);
    // True, with the message printed, when a load that gave an empty list failed: remote
    // loads give an empty list also then, and the error text of the call tells the two apart.
    bool LoadFailed(bool AEmpty, const QString &AError, const QString &AWhat);
    bool WriteReportFiles(const TCliOptions &AOptions, const TProject &AProject,
                          const TReportSummary &ASummary, const QVector<TReportRow> &ARows);

    TCliExitCode Fail(const QString &AMessage);
    void PrintLine(const QString &AText);

    TAppContext FContext;
    QTextStream &FOut;
    QTextStream &FErr;
};
