#include "TokenStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#endif

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CKeychainService = u"Velmora-Tools ISMS"_s;
const QString CTokenKey = u"AccessToken"_s;
constexpr int CKeychainTimeoutMs = 3000;

bool KeychainReachable()
{
#ifdef Q_OS_LINUX
    // The secret service lives on the session bus; without one every job would only
    // run into its time-out.
    return QDBusConnection::sessionBus().isConnected();
#else
    return true;
#endif
}

enum TJobResult { jrOk, jrFailed, jrTimedOut };

// Runs the job to its end or its time-out. A job still running then must outlive this
// call: it is switched to deleting itself when it finally ends.
TJobResult RunJob(QKeychain::Job *AJob)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(AJob, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(CKeychainTimeoutMs, &loop, &QEventLoop::quit);
    AJob->setAutoDelete(false);
    AJob->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        AJob->setAutoDelete(true);
        return jrTimedOut;
    }
    const TJobResult result = AJob->error() == QKeychain::NoError ? jrOk : jrFailed;
    delete AJob;
    return result;
}

std::optional<QString> ReadKeychainToken()
{
    if (!KeychainReachable())
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(CKeychainService);
    job->setKey(CTokenKey);
    std::optional<QString> token;
    QObject::connect(job, &QKeychain::Job::finished, job, [job, &token] {
        if (job->error() == QKeychain::NoError)
            token = job->textData();
    });
    if (RunJob(job) == jrTimedOut)
        QObject::disconnect(job, &QKeychain::Job::finished, job, nullptr);
    return token;
}

bool WriteKeychainToken(const QString &AToken)
{
    if (!KeychainReachable())
        return false;
    auto *job = new QKeychain::WritePasswordJob(CKeychainService);
    job->setKey(CTokenKey);
    job->setTextData(AToken);
    return RunJob(job) == jrOk;
}

void DeleteKeychainToken()
{
    if (!KeychainReachable())
        return;
    auto *job = new QKeychain::DeletePasswordJob(CKeychainService);
    job->setKey(CTokenKey);
    RunJob(job);
}
} // namespace

TAppSettings TTokenStore::LoadSettings()
{
    TAppSettings settings = TAppSettings::Load();
    if (settings.UseRemote && settings.AccessToken.isEmpty())
        settings.AccessToken = ReadKeychainToken().value_or(QString());
    return settings;
}

void TTokenStore::SaveSettings(const TAppSettings &ASettings)
{
    TAppSettings fileSettings = ASettings;
    if (ASettings.AccessToken.isEmpty())
        DeleteKeychainToken();
    else if (WriteKeychainToken(ASettings.AccessToken))
        fileSettings.AccessToken.clear();
    fileSettings.Save();
}
