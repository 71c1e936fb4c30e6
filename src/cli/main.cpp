// isms-cli: the headless front end over the application context. See CliOptions.h for
// the command line and --help for its German description.

#include "CliCommands.h"
#include "CliOptions.h"
#include "WebEnginePreparation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList ArgumentsAfterProgramName(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

// Only printing a PDF needs a GUI application (Qt WebEngine renders the report); it runs
// on the offscreen platform unless the caller chose another, so no display is needed.
std::unique_ptr<QCoreApplication> CreateApplication(int &argc, char *argv[], bool ANeedsPdfEngine)
{
    if (!ANeedsPdfEngine)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngineForProcess();
    return std::make_unique<QGuiApplication>(argc, argv);
}

int ReportUsageError(const QString &AError)
{
    QTextStream err(stderr);
    err << u"isms-cli: "_s << AError << u"\nHilfe: isms-cli --help\n"_s;
    return ceUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    const TCliParseResult parsed = ParseCliArguments(ArgumentsAfterProgramName(argc, argv));
    if (parsed.Status == cpsHelp) {
        QTextStream(stdout) << CliHelpText();
        return ceOk;
    }
    if (parsed.Status == cpsUsageError)
        return ReportUsageError(parsed.Error);

    const std::unique_ptr<QCoreApplication> application =
        CreateApplication(argc, argv, parsed.Options.NeedsPdfEngine());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return TCliCommands(out, err).Run(parsed.Options);
}
