#pragma once

// A window that prints a PDF keeps the event loop running while the engine works; this
// lock keeps the user's clicks, keys and close requests from starting anything meanwhile.

#include <QPointer>
#include <QWidget>

// Locks a window for the time of an export: disabled, it takes no input, and the flag
// keeps closing and commands out; the focus returns afterwards.
class TExportLock
{
  public:
    TExportLock(QWidget &AWindow, bool &AExporting)
        : FWindow(AWindow), FExporting(AExporting), FFocus(AWindow.focusWidget())
    {
        FExporting = true;
        FWindow.setEnabled(false);
    }
    ~TExportLock()
    {
        FWindow.setEnabled(true);
        FExporting = false;
        if (FFocus)
            FFocus->setFocus();
    }
    TExportLock(const TExportLock &) = delete;
    TExportLock &operator=(const TExportLock &) = delete;

  private:
    QWidget &FWindow;
    bool &FExporting;
    QPointer<QWidget> FFocus;
};
