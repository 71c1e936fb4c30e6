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
    QProcess Process;
    Process.start(QStringLiteral(ISMS_CLI_PATH), AArguments);
    if (!AStdin.isEmpty())
        Process.write(AStdin);
    Process.closeWriteChannel();
    TCliRun Run;
    Run.Finished = Process.waitForFinished(180000) && Process.exitStatus() == QProcess::NormalExit;
    Run.ExitCode = Process.exitCode();
    Run.Out = QString::fromUtf8(Process.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Process.readAllStandardError());
    return Run;
}
