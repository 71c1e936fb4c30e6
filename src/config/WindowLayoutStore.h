#pragma once

// Where the main window was and how its splitters stood at the last close, in the
// section "Window" of the settings file, so the next start looks as the user left it.
// The values are Qt's own geometry blobs, kept as Base64 text; an unreadable value is
// simply not restored. Writing throws EIniFileError when the file cannot be written.

#include <QByteArray>

struct TWindowLayout
{
    QByteArray Geometry;
    QByteArray MainSplitter;
    QByteArray CenterSplitter;
};

class TWindowLayoutStore
{
  public:
    TWindowLayoutStore() = delete;

    static void Save(const TWindowLayout &ALayout);
    static TWindowLayout Load();
};
