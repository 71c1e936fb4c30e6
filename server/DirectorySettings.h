#pragma once

// How people sign in: with a local password, through the organisation's directory (LDAP or
// Active Directory), or both. Filled by ParseServerConfig from flags and environment.

#include <QString>

using namespace Qt::Literals::StringLiterals;

struct TDirectorySettings
{
    // One or more ldap:// or ldaps:// URLs separated by blanks (tried in turn); empty: no
    // directory sign-in.
    QString Url;
    // Upgrades ldap:// with StartTLS before anything is sent.
    bool StartTls = false;
    QString BaseDn;
    // Finds the person to a login; every "%s" stands for the login as typed, escaped.
    QString UserFilter = u"(&(objectClass=person)(|(mail=%s)(uid=%s)))"_s;
    // Finds people for an owner's look-up; every "%s" stands for the search text, escaped.
    QString LookupFilter = u"(&(objectClass=person)(mail=*)(|(cn=*%s*)(displayName=*%s*)(mail=*%s*)))"_s;
    // The account that searches; empty: anonymous search.
    QString BindDn;
    // Read from a file or the environment, never from the command line.
    QString BindPassword;
    // The certificate authorities for ldaps:// and StartTLS; empty: the system's.
    QString CaFile;
    // For tests only: the directory's certificate is not verified (logged as a warning).
    bool InsecureTls = false;
    // Empty: any person the filter finds may sign in.
    QString UserGroup;
    // Empty: the directory does not decide who is an administrator.
    QString AdminGroup;
    // Empty: every directory user may create projects.
    QString CreatorGroup;
    // For one whole sign-in (connect, search, bind); below the sign-in throttle's limit for a check.
    int TimeoutSeconds = 5;
    // How often the accounts of signed-in directory users are checked again.
    int RecheckSeconds = 300;

    bool IsConfigured() const { return !Url.isEmpty(); }
};

struct TSignInSettings
{
    TDirectorySettings Directory;
    // Local password sign-in beside the directory; without a directory it is always allowed.
    bool LocalPasswords = true;
};
