#pragma once

// The one place that decides how isms-cli reaches the data: through TAppContext in
// local mode (the given database file or the desktop client's) or in server mode.

#include "CliOptions.h"

class TAppContext;

// On failure returns false with the German reason in AError.
[[nodiscard]] bool OpenBackend(TAppContext &AContext, const TCliOptions &AOptions, QString &AError);

// The files a failed command must remove again because it would create them: a new
// database file of import-catalog with SQLite's companion files. Empty when the file
// exists already (it is never removed), for other commands and in server mode. Throws
// EAppPathError when the desktop client's data folder cannot be created.
[[nodiscard]] QStringList FilesCreatedByOpening(const TCliOptions &AOptions);
