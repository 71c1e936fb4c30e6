#pragma once

// The one place that decides how isms-cli reaches the data: through TAppContext in
// local mode (the given database file or the desktop client's) or in server mode.

#include "CliOptions.h"

class TAppContext;

// On failure returns false with the German reason in AError.
[[nodiscard]] bool OpenBackend(TAppContext &AContext, const TCliOptions &AOptions, QString &AError);
