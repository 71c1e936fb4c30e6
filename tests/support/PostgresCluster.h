#pragma once

// The one throw-away PostgreSQL 15 cluster of a test executable: initdb into a temporary
// folder, the server on a free loopback port (its socket in that folder), superuser
// "isms" with trust authentication, no fsync. PostgreSQL refuses to run as root, so a
// test run as root starts it as the unprivileged system user "postgres" (created when
// missing). No system service is used; the cluster and its folder are removed when
// the test executable ends.

#include <QString>
#include <QtTest>

#include <memory>

class QTemporaryDir;

class TPostgresCluster
{
  public:
    ~TPostgresCluster();
    Q_DISABLE_COPY_MOVE(TPostgresCluster)

    // True when initdb, pg_ctl and postgres of version 15 are installed.
    static bool Available();
    // Started on first use.
    static TPostgresCluster &Shared();

    // A fresh empty database; its URL postgresql://isms@127.0.0.1:PORT/NAME. Empty with
    // the reason in AError when the cluster cannot be started.
    QString NewDatabase(QString &AError);
    // Stops the server at once and starts it again with the same settings; every
    // connection to it breaks.
    bool Restart(QString &AError);
    // Stops the server at once, keeping its data, until Resume starts it again on the same
    // port; meanwhile every connection attempt is refused.
    bool Pause(QString &AError);
    bool Resume(QString &AError);

  private:
    TPostgresCluster() = default;
    bool Start(QString &AError);
    bool StartOnFreePort(QString &AError);
    bool StartOnPort(QString &AError);
    void Stop();
    // Runs a PostgreSQL program as the unprivileged user; its output in AError on failure.
    bool RunTool(const QString &AProgram, const QStringList &AArguments, QString &AError) const;

    std::unique_ptr<QTemporaryDir> FFolder;
    QString FUser;
    int FPort = 0;
    int FDatabaseCount = 0;
};

// Skips the test function, or in initTestCase the whole executable, when PostgreSQL 15
// is not installed.
#define ISMS_REQUIRE_POSTGRES()                                                                              \
    do {                                                                                                     \
        if (!TPostgresCluster::Available())                                                                  \
            QSKIP("PostgreSQL 15 is not installed (initdb, pg_ctl in /usr/lib/postgresql/15/bin): "          \
                  "run scripts/install-deps.sh");                                                            \
    } while (false)
