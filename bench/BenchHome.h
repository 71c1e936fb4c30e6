#pragma once

// A home of its own for a bench run's settings, token store, session and local database,
// as the window tests have; set before the application object reads the environment.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

inline void UsePrivateHome(const QString &AFolder)
{
    using namespace Qt::Literals::StringLiterals;
    const QDir home(AFolder);
    const QString runtime = home.filePath(u".runtime"_s);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", AFolder.toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(u".local/share"_s).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(u".config"_s).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(u".cache"_s).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

// A temporary home used as above, or nothing after saying so on stderr.
inline std::unique_ptr<QTemporaryDir> NewPrivateHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    if (!home->isValid()) {
        std::fputs("Kein temporärer Ordner.\n", stderr);
        return nullptr;
    }
    UsePrivateHome(home->path());
    return home;
}

// The Kompendium named by a bench's only argument, else the one of the shared inputs; empty
// after printing AUsage when there are more arguments.
inline QString KompendiumArgument(const QStringList &AArguments, const char *AUsage)
{
    if (AArguments.size() > 1) {
        std::fputs(AUsage, stderr);
        return {};
    }
    return AArguments.isEmpty() ? QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml")
                                : AArguments.first();
}
