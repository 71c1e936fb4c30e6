#include "AppSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

namespace {

const QString SessionSection = QStringLiteral("Session");
const QString KeyUseRemote = QStringLiteral("UseRemote");
const QString KeyServerUrl = QStringLiteral("ServerUrl");
const QString KeyAccessToken = QStringLiteral("AccessToken");
const QString KeyTokenExpiresAt = QStringLiteral("TokenExpiresAt");
const QString KeyUserEmail = QStringLiteral("UserEmail");
const QString KeyInsecureSkipTlsVerify = QStringLiteral("InsecureSkipTlsVerify");

constexpr TDateTime ExpiryMargin = 60.0 / 86400.0; // one minute in days

// An unknown expiry stays empty instead of becoming a time stamp from 1899.
QString ExpiryToText(TDateTime AValue)
{
    return AValue > 0 ? DateTimeToIsoUtc(AValue) : QString();
}

} // namespace

TAppSettings TAppSettings::Load()
{
    const TIniFile Ini(SettingsPath());
    TAppSettings Result;
    Result.UseRemote = Ini.ReadBool(SessionSection, KeyUseRemote, Result.UseRemote);
    Result.ServerUrl = Ini.ReadString(SessionSection, KeyServerUrl, Result.ServerUrl);
    Result.AccessToken = Ini.ReadString(SessionSection, KeyAccessToken, Result.AccessToken);
    Result.TokenExpiresAt = IsoUtcToDateTime(Ini.ReadString(SessionSection, KeyTokenExpiresAt, QString()));
    Result.UserEmail = Ini.ReadString(SessionSection, KeyUserEmail, Result.UserEmail);
    Result.InsecureSkipTlsVerify =
        Ini.ReadBool(SessionSection, KeyInsecureSkipTlsVerify, Result.InsecureSkipTlsVerify);
    return Result;
}

void TAppSettings::Save() const
{
    TIniFile Ini(SettingsPath());
    Ini.WriteBool(SessionSection, KeyUseRemote, UseRemote);
    Ini.WriteString(SessionSection, KeyServerUrl, ServerUrl);
    Ini.WriteString(SessionSection, KeyAccessToken, AccessToken);
    Ini.WriteString(SessionSection, KeyTokenExpiresAt, ExpiryToText(TokenExpiresAt));
    Ini.WriteString(SessionSection, KeyUserEmail, UserEmail);
    Ini.WriteBool(SessionSection, KeyInsecureSkipTlsVerify, InsecureSkipTlsVerify);
    Ini.UpdateFile();
}

bool TAppSettings::IsTokenExpired() const
{
    if (AccessToken.isEmpty())
        return true;
    if (TokenExpiresAt <= 0)
        return false;
    return Now() >= TokenExpiresAt - ExpiryMargin;
}

bool TAppSettings::HasStoredRemoteSession() const
{
    return UseRemote && !TrimControl(ServerUrl).isEmpty() && !AccessToken.isEmpty();
}
