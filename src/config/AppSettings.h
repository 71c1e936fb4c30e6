#pragma once

// The choice of mode and the server session, kept in the section "Session" of the
// settings file in the data folder.

#include "IsmsDomain.h"

#include <QString>

using namespace Qt::Literals::StringLiterals;

struct TAppSettings
{
    bool UseRemote = false;
    QString ServerUrl = u"http://localhost:8080"_s;
    QString AccessToken;
    TDateTime TokenExpiresAt = 0; // local time; 0 for unknown
    QString UserEmail;
    bool InsecureSkipTlsVerify = false;

    // The defaults when the file or a key is missing. Throws EConvertError when
    // "TokenExpiresAt" is not ISO 8601 text, EAppPathError when the data folder
    // cannot be created.
    static TAppSettings Load();
    // Writes the six keys and leaves every other section of the file as it was.
    // Throws EIniFileError when the file cannot be written.
    void Save() const;

    // True a minute before the expiry already, so that no request starts with a token
    // that runs out on the way; an unknown expiry counts as valid.
    [[nodiscard]] bool IsTokenExpired() const;
    [[nodiscard]] bool HasStoredRemoteSession() const;
};
