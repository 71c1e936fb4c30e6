#pragma once

// A real team server for integration tests: ismsd on a free loopback port over its own
// database file, with a first administrator from the environment. Stopped (and, if it
// does not stop, killed) when the object goes.

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class TIsmsdProcess
{
  public:
    TIsmsdProcess() = default;
    ~TIsmsdProcess() { Stop(); }
    TIsmsdProcess(const TIsmsdProcess &) = delete;
    TIsmsdProcess &operator=(const TIsmsdProcess &) = delete;

    // Waits for the one line "listening on <base URL>". False with the server's own words
    // in AError when it ends or stays silent instead.
    bool Start(const QString &ADatabasePath, const QString &AAdminEmail, const QString &AAdminPassword,
               const QStringList &AExtraArguments, QString &AError)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ISMS_ADMIN_EMAIL"), AAdminEmail);
        environment.insert(QStringLiteral("ISMS_ADMIN_PASSWORD"), AAdminPassword);
        FProcess.setProcessEnvironment(environment);
        FProcess.start(QStringLiteral(ISMSD_PATH),
                       QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                   QStringLiteral("--db"), ADatabasePath} +
                           AExtraArguments);
        const QByteArray prefix = "listening on ";
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (FProcess.canReadLine()) {
                const QByteArray line = FProcess.readLine().trimmed();
                if (line.startsWith(prefix)) {
                    FUrl = QString::fromUtf8(line.mid(prefix.size()));
                    return true;
                }
                continue;
            }
            if (FProcess.state() == QProcess::NotRunning)
                break;
            FProcess.waitForReadyRead(100);
        }
        AError =
            QStringLiteral("ismsd did not start: ") + QString::fromLocal8Bit(FProcess.readAllStandardError());
        Stop();
        return false;
    }

    QString Url() const { return FUrl; }

    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

  private:
    QProcess FProcess;
    QString FUrl;
};
