#include "DirectoryAccounts.h"

namespace {

TDirectoryAccount Failed(TDirectoryStatus AStatus)
{
    return {AStatus == dsUnreachable ? dvUnreachable : dvRefused, {}};
}

} // namespace

TDirectoryAccounts::TDirectoryAccounts(const TDirectorySettings &ASettings) : FSettings(ASettings) {}

// The groups are read before the password is tried: the bind makes the connection act as
// the person, who may not be allowed to read groups. The verdict waits for the password.
TDirectoryAccount TDirectoryAccounts::SignIn(const QString &ALogin, const QString &APassword)
{
    TDirectoryClient client(FSettings);
    TDirectoryPerson person;
    TDirectoryStatus status = client.Open();
    if (status == dsOk)
        status = client.FindPerson(ALogin, person);
    if (status != dsOk)
        return Failed(status);
    const TDirectoryAccount account = Judge(client, person);
    if (account.Verdict == dvUnreachable)
        return account;
    status = client.CheckPassword(person.Dn, APassword);
    return status == dsOk ? account : Failed(status);
}

TDirectoryAccount TDirectoryAccounts::Recheck(const QString &ADn)
{
    TDirectoryClient client(FSettings);
    TDirectoryPerson person;
    TDirectoryStatus status = client.Open();
    if (status == dsOk)
        status = client.ReadPerson(ADn, person);
    return status == dsOk ? Judge(client, person) : Failed(status);
}

TDirectoryAccount TDirectoryAccounts::FindByEmail(const QString &AEmail)
{
    TDirectoryClient client(FSettings);
    TDirectoryPerson person;
    TDirectoryStatus status = client.Open();
    if (status == dsOk)
        status = client.FindPerson(AEmail, person);
    if (status != dsOk)
        return Failed(status);
    // The user filter may also have matched an account name that looks like an address.
    if (TUserStore::NormalizeEmail(person.Email) != TUserStore::NormalizeEmail(AEmail))
        return Failed(dsRefused);
    return Judge(client, person);
}

TDirectoryStatus TDirectoryAccounts::Lookup(const QString &AText, int ALimit,
                                            QVector<TDirectoryPerson> &APeople)
{
    TDirectoryClient client(FSettings);
    const TDirectoryStatus status = client.Open();
    return status == dsOk ? client.SearchPeople(AText, ALimit, APeople) : status;
}

TDirectoryAccount TDirectoryAccounts::Judge(TDirectoryClient &AClient, const TDirectoryPerson &APerson)
{
    bool user = true;
    bool admin = true;
    bool creator = true;
    if (Belongs(AClient, APerson, FSettings.UserGroup, user) != dsOk ||
        Belongs(AClient, APerson, FSettings.AdminGroup, admin) != dsOk ||
        Belongs(AClient, APerson, FSettings.CreatorGroup, creator) != dsOk)
        return Failed(dsUnreachable);
    if (APerson.Disabled || !user)
        return {dvNotPermitted, {}};
    if (APerson.Email.isEmpty())
        return {dvNoEmail, {}};
    TDirectoryAccount account{dvAccepted,
                              {APerson.Dn, APerson.Email, APerson.DisplayName, std::nullopt, creator}};
    if (!FSettings.AdminGroup.isEmpty())
        account.Record.IsAdmin = admin;
    return account;
}

TDirectoryStatus TDirectoryAccounts::Belongs(TDirectoryClient &AClient, const TDirectoryPerson &APerson,
                                             const QString &AGroupDn, bool &AMember)
{
    if (AGroupDn.isEmpty())
        return dsOk;
    return AClient.IsMember(APerson, AGroupDn, AMember);
}
