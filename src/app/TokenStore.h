#pragma once

// Where the bearer token of the server session is kept. The system keychain holds it
// when one answers; the settings file then stores an empty token. Without a keychain
// (no session bus, no secret service) the token goes into the settings file, whose
// folder and file only their owner may read. Callers that read or write the session
// use these two functions instead of TAppSettings::Load and Save.
//
// A keychain that does not answer within a few seconds counts as missing, so that a
// desktop without one never waits on D-Bus time-outs.

#include "AppSettings.h"

class TTokenStore
{
  public:
    TTokenStore() = delete;

    // TAppSettings::Load, with the token read from the keychain when the file holds
    // none and server mode is chosen. Throws what Load throws.
    static TAppSettings LoadSettings();
    // TAppSettings::Save. A token that the keychain takes is left out of the file; an
    // empty token also removes the keychain's entry. Throws what Save throws.
    static void SaveSettings(const TAppSettings &ASettings);
};
