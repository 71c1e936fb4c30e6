#pragma once

// The REST client under a server-mode context, for the command line and the tests, which
// speak to the server beyond what the context offers. The desktop windows cannot use it:
// their library does not link the remote layer.

#include "AppContext.h"

class TApiClient;

// Null in local mode.
TApiClient *RemoteClientOf(const TAppContext &AContext);
