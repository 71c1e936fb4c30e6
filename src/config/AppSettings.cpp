#include "AppSettings.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "TokenExpiry.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString SessionSection = u"Session"_s;
const QString KeyUseRemote = u"UseRemote"_s;
const QString KeyServerUrl = u"ServerUrl"_s;
const QString KeyAccessToken = u"AccessToken"_s;
const QString KeyTokenExpiresAt = u"TokenExpiresAt"_s;
const QString KeyUserEmail = u"UserEmail"_s;
const QString KeyInsecureSkipTlsVerify = u"InsecureSkipTlsVerify"_s;

// An unknown expiry stays empty instead of becoming a time stamp from 1899.
QString ExpiryToText(TDateTime AValue)
{
    return AValue > 0 ? DateTimeToIsoUtc(AValue) : QString();
}

} // namespace

TAppSettings TAppSettings::Load()
{
    const TIniFile ini(SettingsPath());
    TAppSettings result;
    result.UseRemote = ini.ReadBool(SessionSection, KeyUseRemote, result.UseRemote);
    result.ServerUrl = ini.ReadString(SessionSection, KeyServerUrl, result.ServerUrl);
    result.AccessToken = ini.ReadString(SessionSection, KeyAccessToken, result.AccessToken);
    result.TokenExpiresAt = IsoUtcToDateTime(ini.ReadString(SessionSection, KeyTokenExpiresAt, QString()));
    result.UserEmail = ini.ReadString(SessionSection, KeyUserEmail, result.UserEmail);
    result.InsecureSkipTlsVerify =
        ini.ReadBool(SessionSection, KeyInsecureSkipTlsVerify, result.InsecureSkipTlsVerify);
    return result;
}

void TAppSettings::Save() const
{
    TIniFile ini(SettingsPath());
    ini.WriteBool(SessionSection, KeyUseRemote, UseRemote);
    ini.WriteString(SessionSection, KeyServerUrl, ServerUrl);
    ini.WriteString(SessionSection, KeyAccessToken, AccessToken);
    ini.WriteString(SessionSection, KeyTokenExpiresAt, ExpiryToText(TokenExpiresAt));
    ini.WriteString(SessionSection, KeyUserEmail, UserEmail);
    ini.WriteBool(SessionSection, KeyInsecureSkipTlsVerify, InsecureSkipTlsVerify);
    ini.UpdateFile();
}

bool TAppSettings::IsTokenExpired() const
{
    return AccessToken.isEmpty() || TTokenExpiry(TokenExpiresAt).HasRunOut();
}

bool TAppSettings::HasStoredRemoteSession() const
{
    return UseRemote && !TrimControl(ServerUrl).isEmpty() && !AccessToken.isEmpty();
}
