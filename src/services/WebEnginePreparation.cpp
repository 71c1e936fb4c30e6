#include "WebEnginePreparation.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool RunsAsRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

// Keeps flags the user's environment already passes to Chromium.
void AddChromiumFlag(const QByteArray &AFlag)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains(AFlag))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + AFlag);
}

void SilenceWebEngineLogging()
{
    AddChromiumFlag("--disable-logging");
    AddChromiumFlag("--log-level=3");
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webengine*=false"));
}

} // namespace

void PrepareWebEngineForProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    AddChromiumFlag("--disable-gpu");
    if (RunsAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    SilenceWebEngineLogging();
}
