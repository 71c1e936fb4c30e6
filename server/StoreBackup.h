#pragma once

// "ismsd backup": a consistent copy of a SQLite store while the server keeps serving.
// SQLite's online backup copies the whole file in one step under one read snapshot; in
// WAL mode that snapshot blocks no writer, so requests go on meanwhile. The copy is
// written beside the target under a temporary name and renamed when complete, so the
// target never holds half a store. A PostgreSQL database is backed up with pg_dump.

#include <QString>

class TStoreBackup
{
  public:
    TStoreBackup() = delete;

    // False with a German reason; an existing ATargetFile is never overwritten.
    [[nodiscard]] static bool Run(const QString &ADatabaseFile, const QString &ATargetFile, int &APages,
                                  QString &AError);
};
