#pragma once

// Runs the real isms-cli through QProcess and collects what it printed.

#include <QProcess>
#include <QString>
#include <QStringList>

struct TCliRun
{
    bool Finished = false;
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// AStdin is written before standard input is closed (the server password). Generous
// deadline: printing a PDF starts a browser engine, which takes seconds on a busy machine.
inline TCliRun RunCli(const QStringList &AArguments, const QByteArray &AStdin = {})
{
    QProcess process;
    process.start(QStringLiteral(ISMS_CLI_PATH), AArguments);
    if (!AStdin.isEmpty())
        process.write(AStdin);
    process.closeWriteChannel();
    TCliRun run;
    run.Finished = process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit;
    run.ExitCode = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
