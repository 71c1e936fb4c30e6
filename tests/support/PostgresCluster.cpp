#include "PostgresCluster.h"

#include "LoopbackPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString BinaryFolder = u"/usr/lib/postgresql/15/bin/"_s;
const QString SuperUser = u"isms"_s;

// The system user the server runs as when the tests run as root; empty when they do not.
QString UnprivilegedUser(QString &AError)
{
    if (::geteuid() != 0)
        return {};
    const QString user = u"postgres"_s;
    if (::getpwnam("postgres") == nullptr &&
        QProcess::execute(u"useradd"_s, {u"--system"_s, u"--no-create-home"_s, u"--shell"_s,
                                         u"/usr/sbin/nologin"_s, user}) != 0)
        AError = u"cannot create the system user postgres"_s;
    return user;
}

bool HandOver(const QString &AFolder, const QString &AUser)
{
    const passwd *account = ::getpwnam(AUser.toLocal8Bit().constData());
    return account && ::chown(QFile::encodeName(AFolder).constData(), account->pw_uid, account->pw_gid) == 0;
}

} // namespace

TPostgresCluster::~TPostgresCluster()
{
    Stop();
}

bool TPostgresCluster::Available()
{
    for (const QString &tool : {u"initdb"_s, u"pg_ctl"_s, u"postgres"_s, u"createdb"_s}) {
        if (!QFile::exists(BinaryFolder + tool))
            return false;
    }
    return true;
}

TPostgresCluster &TPostgresCluster::Shared()
{
    static TPostgresCluster cluster;
    static const bool stopAtExit = [] {
        qAddPostRoutine([] { cluster.Stop(); });
        return true;
    }();
    Q_UNUSED(stopAtExit);
    return cluster;
}

QString TPostgresCluster::NewDatabase(QString &AError)
{
    if (!Start(AError))
        return {};
    const QString name = u"ismsd_%1"_s.arg(++FDatabaseCount);
    if (!RunTool(u"createdb"_s,
                 {u"-h"_s, u"127.0.0.1"_s, u"-p"_s, QString::number(FPort), u"-U"_s, SuperUser, name},
                 AError))
        return {};
    return u"postgresql://%1@127.0.0.1:%2/%3"_s.arg(SuperUser).arg(FPort).arg(name);
}

bool TPostgresCluster::Start(QString &AError)
{
    if (FFolder)
        return true;
    if (!Available()) {
        AError = u"PostgreSQL 15 is not installed"_s;
        return false;
    }
    FUser = UnprivilegedUser(AError);
    if (!AError.isEmpty())
        return false;
    FFolder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(u"isms-pg-XXXXXX"_s));
    if (!FFolder->isValid() || (!FUser.isEmpty() && !HandOver(FFolder->path(), FUser))) {
        AError = u"cannot prepare a folder for the cluster"_s;
        FFolder.reset();
        return false;
    }
    const QString data = FFolder->filePath(u"data"_s);
    if (!RunTool(u"initdb"_s,
                 {u"-D"_s, data, u"-U"_s, SuperUser, u"--auth=trust"_s, u"--no-locale"_s, u"-E"_s, u"UTF8"_s,
                  u"--no-sync"_s},
                 AError) ||
        !StartOnFreePort(AError)) {
        FFolder.reset();
        return false;
    }
    return true;
}

bool TPostgresCluster::StartOnFreePort(QString &AError)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        FPort = FreeLoopbackPort();
        if (StartOnPort(AError))
            return true;
    }
    return false;
}

bool TPostgresCluster::StartOnPort(QString &AError)
{
    // Two ismsd instances with 32 workers each and the tests' own connections fit.
    const QString options = u"-p %1 -k %2 -c listen_addresses=127.0.0.1 -c max_connections=200 "
                            "-c fsync=off -c synchronous_commit=off -c full_page_writes=off"_s.arg(FPort)
                                .arg(FFolder->path());
    return RunTool(u"pg_ctl"_s,
                   {u"-D"_s, FFolder->filePath(u"data"_s), u"-l"_s, FFolder->filePath(u"server.log"_s),
                    u"-o"_s, options, u"-w"_s, u"-t"_s, u"60"_s, u"start"_s},
                   AError);
}

bool TPostgresCluster::Restart(QString &AError)
{
    return Start(AError) &&
           RunTool(u"pg_ctl"_s,
                   {u"-D"_s, FFolder->filePath(u"data"_s), u"-l"_s, FFolder->filePath(u"server.log"_s),
                    u"-m"_s, u"immediate"_s, u"-w"_s, u"-t"_s, u"60"_s, u"restart"_s},
                   AError);
}

bool TPostgresCluster::Pause(QString &AError)
{
    return Start(AError) &&
           RunTool(u"pg_ctl"_s,
                   {u"-D"_s, FFolder->filePath(u"data"_s), u"-m"_s, u"immediate"_s, u"-w"_s, u"stop"_s},
                   AError);
}

bool TPostgresCluster::Resume(QString &AError)
{
    if (!FFolder) {
        AError = u"the cluster was never started"_s;
        return false;
    }
    return StartOnPort(AError);
}

void TPostgresCluster::Stop()
{
    if (!FFolder)
        return;
    QString ignored;
    RunTool(u"pg_ctl"_s, {u"-D"_s, FFolder->filePath(u"data"_s), u"-m"_s, u"immediate"_s, u"-w"_s, u"stop"_s},
            ignored);
    FFolder.reset();
}

bool TPostgresCluster::RunTool(const QString &AProgram, const QStringList &AArguments, QString &AError) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (FUser.isEmpty())
        process.start(BinaryFolder + AProgram, AArguments);
    else
        process.start(u"runuser"_s,
                      QStringList{u"-u"_s, FUser, u"--"_s, BinaryFolder + AProgram} + AArguments);
    const bool finished = process.waitForFinished(120000);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    AError = u"%1 failed: %2"_s.arg(AProgram, QString::fromLocal8Bit(process.readAll()));
    if (!finished)
        process.kill();
    return false;
}
