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
