#pragma once

// The settings a successful login in the login dialog stores, made by signing in
// through a client of its own. A failed login fails the running test at the caller's
// line and gives settings without a token, which the server then refuses.

#include "ApiClient.h"
#include "AppSettings.h"

#include <QtTest>

#include <source_location>

using namespace Qt::Literals::StringLiterals;

inline TAppSettings SignedInSettings(const QString &AServerUrl, const QString &AEmail,
                                     const QString &APassword,
                                     std::source_location ALocation = std::source_location::current())
{
    TApiClient client(AServerUrl);
    QString error;
    TAppSettings settings;
    settings.UseRemote = true;
    settings.UserEmail = AEmail;
    if (!client.Login(AEmail, APassword, error)) {
        QTest::qFail(qPrintable(u"login of %1 failed: %2"_s.arg(AEmail, error)), ALocation.file_name(),
                     static_cast<int>(ALocation.line()));
        settings.ServerUrl = AServerUrl;
        return settings;
    }
    settings.ServerUrl = client.GetBaseUrl();
    settings.AccessToken = client.GetAccessToken();
    settings.TokenExpiresAt = client.GetTokenExpiresAt();
    return settings;
}
