#pragma once

// A home of its own for a bench run's settings, token store, session and local database,
// as the window tests have; set before the application object reads the environment.

#include <QDir>
#include <QFile>
#include <QString>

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
