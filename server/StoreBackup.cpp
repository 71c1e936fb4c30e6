#include "StoreBackup.h"

#include "FailureReasons.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TCloseDatabase
{
    void operator()(sqlite3 *AHandle) const { sqlite3_close_v2(AHandle); }
};
using TDatabaseHandle = std::unique_ptr<sqlite3, TCloseDatabase>;

QString SqliteReason(const char *AMessage)
{
    return GermanFailureReason(QString::fromUtf8(AMessage));
}

// A busy source (a writer checkpointing) is waited for, as the server's own connections do.
constexpr int BusyTimeoutMs = 10000;

TDatabaseHandle OpenFile(const QString &APath, int AFlags, QString &AError)
{
    sqlite3 *handle = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(APath).constData(), &handle, AFlags, nullptr);
    TDatabaseHandle owned(handle);
    if (result != SQLITE_OK) {
        AError =
            u"%1: %2"_s.arg(APath, SqliteReason(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result)));
        return nullptr;
    }
    sqlite3_busy_timeout(handle, BusyTimeoutMs);
    return owned;
}

// All pages in one step, so the copy is one snapshot; a step of a few pages at a time
// would start over whenever the server writes in between.
bool CopyAllPages(sqlite3 *ASource, sqlite3 *ATarget, int &APages, QString &AError)
{
    sqlite3_backup *backup = sqlite3_backup_init(ATarget, "main", ASource, "main");
    if (!backup) {
        AError = SqliteReason(sqlite3_errmsg(ATarget));
        return false;
    }
    const int step = sqlite3_backup_step(backup, -1);
    APages = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) {
        AError = SqliteReason(sqlite3_errstr(step));
        return false;
    }
    return true;
}

} // namespace

bool TStoreBackup::Run(const QString &ADatabaseFile, const QString &ATargetFile, int &APages, QString &AError)
{
    if (!QFile::exists(ADatabaseFile)) {
        AError = u"Die Datenbank %1 gibt es nicht."_s.arg(ADatabaseFile);
        return false;
    }
    if (QFile::exists(ATargetFile)) {
        AError = u"Die Datei %1 gibt es schon; eine Sicherung überschreibt nichts."_s.arg(ATargetFile);
        return false;
    }
    const QString partFile = ATargetFile + u".teil"_s;
    QFile::remove(partFile);
    bool copied = false;
    {
        const TDatabaseHandle source = OpenFile(ADatabaseFile, SQLITE_OPEN_READWRITE, AError);
        const TDatabaseHandle target =
            source ? OpenFile(partFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, AError) : nullptr;
        copied = target && CopyAllPages(source.get(), target.get(), APages, AError);
    }
    if (copied && QFile::rename(partFile, ATargetFile))
        return true;
    if (copied)
        AError = u"Die Sicherung kann nicht als %1 abgelegt werden."_s.arg(ATargetFile);
    QFile::remove(partFile);
    return false;
}
