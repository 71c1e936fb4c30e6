#pragma once

// The local catalog database (TLocalCatalogTemplate) with the main window bound to it.

#include "LocalCatalogTemplate.h"
#include "ModalSeam.h"
#include "f_main.h"

#include <memory>

class TLocalCatalogDatabase : public TLocalCatalogTemplate
{
  public:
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
};
