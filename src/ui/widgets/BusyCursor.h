#pragma once

// Shows the busy mouse pointer for the lifetime of the object, also when the work in
// between ends with an exception.

#include <QCursor>
#include <QGuiApplication>

class TBusyCursor
{
  public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// Shows the normal pointer for its lifetime while a busy command asks the user something
// (the modal seam opens one around every prompt); without a busy pointer it changes nothing.
class TBusyCursorPause
{
  public:
    TBusyCursorPause() : FPaused(QGuiApplication::overrideCursor() != nullptr)
    {
        if (FPaused)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TBusyCursorPause()
    {
        if (FPaused)
            QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursorPause(const TBusyCursorPause &) = delete;
    TBusyCursorPause &operator=(const TBusyCursorPause &) = delete;

  private:
    const bool FPaused;
};
