#pragma once

// People of the organisation's directory as users of this server: who may sign in, with
// which password, and with which roles. Roles come from groups: the user group (when set)
// decides who may sign in at all, the administrator group sets the administrator flag, and
// the creator group whether someone may create projects. A disabled or locked account may
// not sign in.
//
// Each call opens a directory connection of its own (TDirectoryClient) and closes it
// before it returns, so calls may run on any number of threads at once.

#include "DirectoryClient.h"
#include "UserStore.h"

enum TDirectoryVerdict {
    dvAccepted,
    // Unknown, ambiguous, or the wrong password.
    dvRefused,
    // The right password, but the account is disabled or outside the user group.
    dvNotPermitted,
    // The right password, but the entry has no e-mail address for the user record.
    dvNoEmail,
    dvUnreachable
};

struct TDirectoryAccount
{
    TDirectoryVerdict Verdict = dvRefused;
    // Filled when accepted.
    TDirectoryUserRecord Record;
};

class TDirectoryAccounts
{
  public:
    explicit TDirectoryAccounts(const TDirectorySettings &ASettings);

    // The person the login (e-mail or account name) names, when APassword is theirs.
    TDirectoryAccount SignIn(const QString &ALogin, const QString &APassword);
    // The person at ADn as the directory sees them now, for a signed-in user.
    TDirectoryAccount Recheck(const QString &ADn);
    // The person whose e-mail address is AEmail, before their first sign-in.
    TDirectoryAccount FindByEmail(const QString &AEmail);
    // Up to ALimit people whose name or address contains AText.
    TDirectoryStatus Lookup(const QString &AText, int ALimit, QVector<TDirectoryPerson> &APeople);

  private:
    // Flags and groups of a person already found.
    TDirectoryAccount Judge(TDirectoryClient &AClient, const TDirectoryPerson &APerson);
    // AMember is left as it is when AGroupDn is empty (no such group configured).
    TDirectoryStatus Belongs(TDirectoryClient &AClient, const TDirectoryPerson &APerson,
                             const QString &AGroupDn, bool &AMember);

    TDirectorySettings FSettings;
};
