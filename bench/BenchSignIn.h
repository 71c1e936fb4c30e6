#pragma once

// A bench's client signed in to its own ismsd as the administrator the server was started with.

#include "AppContext.h"
#include "IsmsdProcess.h"
#include "RemoteSignIn.h"

using namespace Qt::StringLiterals;

inline bool SignIn(const TIsmsdProcess &AServer, TAppContext &AContext, QString &AError)
{
    if (AContext.InitializeRemote(SignedInSettings(AServer.Url(), TIsmsdProcess::DefaultAdminEmail(),
                                                   TIsmsdProcess::DefaultAdminPassword())))
        return true;
    AError = u"Anmeldung am Server fehlgeschlagen: "_s + AContext.LastError();
    return false;
}
