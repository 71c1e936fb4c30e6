#pragma once

// The desktop client's database with the real Kompendium, for tests in local mode without
// a window: the catalog is imported once per test executable into a template, and every
// test starts from a fresh copy of it, so no test sees another's projects.

#include "AppContext.h"
#include "AppPaths.h"

#include <QFile>

class TLocalCatalogTemplate
{
  public:
    // Imports the Kompendium into the template; false with the reason.
    static bool PrepareTemplate(QString &AError)
    {
        QFile::remove(DatabasePath());
        QFile::remove(TemplatePath());
        {
            TAppContext context;
            if (!context.InitializeLocal() ||
                !context.ImportCatalogFile(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"))) {
                AError = context.LastError();
                return false;
            }
        }
        return QFile::copy(DatabasePath(), TemplatePath());
    }

    // The database and the settings file as after the template's import, nothing more.
    static bool Reset()
    {
        QFile::remove(SettingsPath());
        QFile::remove(DatabasePath());
        return QFile::copy(TemplatePath(), DatabasePath()) &&
               QFile(DatabasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

  private:
    static QString TemplatePath() { return DatabasePath() + QStringLiteral(".template"); }
};
