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
    QStringList Arguments;
    for (int Index = 1; Index < argc; ++Index)
        Arguments.append(QString::fromLocal8Bit(argv[Index]));
    return Arguments;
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
    QTextStream Err(stderr);
    Err << u"isms-cli: "_s << AError << u"\nHilfe: isms-cli --help\n"_s;
    return ceUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    const TCliParseResult Parsed = ParseCliArguments(ArgumentsAfterProgramName(argc, argv));
    if (Parsed.Status == cpsHelp) {
        QTextStream(stdout) << CliHelpText();
        return ceOk;
    }
    if (Parsed.Status == cpsUsageError)
        return ReportUsageError(Parsed.Error);

    const std::unique_ptr<QCoreApplication> Application =
        CreateApplication(argc, argv, Parsed.Options.NeedsPdfEngine());
    QTextStream Out(stdout);
    QTextStream Err(stderr);
    return TCliCommands(Out, Err).Run(Parsed.Options);
}
