#pragma once

// The desktop client's database with the real Kompendium, for window tests in local
// mode: the catalog is imported once per test executable into a template, and every
// test starts from a fresh copy of it, so no test sees another's projects.

#include "AppContext.h"
#include "AppPaths.h"
#include "ModalSeam.h"
#include "f_main.h"

#include <QFile>

#include <memory>

class TLocalCatalogDatabase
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

    // A fresh copy, a local context over it and the main window bound to it, with the
    // modal seam scripted; false with the reason.
    static bool OpenMainWindow(std::unique_ptr<TAppContext> &AContext, std::unique_ptr<TMainForm> &AWindow,
                               QString &AError)
    {
        if (!Reset()) {
            AError = QStringLiteral("database copy failed");
            return false;
        }
        AContext = std::make_unique<TAppContext>();
        if (!AContext->InitializeLocal()) {
            AError = AContext->LastError();
            return false;
        }
        TModalSeam::StartScript();
        AWindow = std::make_unique<TMainForm>();
        AWindow->SetAppContext(AContext.get());
        return true;
    }

  private:
    static QString TemplatePath() { return DatabasePath() + QStringLiteral(".template"); }
};
