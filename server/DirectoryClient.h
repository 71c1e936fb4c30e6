#pragma once

// One connection to the organisation's directory (LDAP or Active Directory) through the
// OpenLDAP client library. Each object owns its own handle, so every worker thread that
// signs someone in uses a connection of its own; the handle is closed when the object goes.
//
// Every operation of one object shares one deadline (TDirectorySettings::TimeoutSeconds,
// counted from the construction): connecting, the TLS handshake, binds and searches are
// given what is left of it, so a directory that accepts connections and never answers
// costs a worker at most that long. ldaps:// and StartTLS verify the directory's
// certificate against CaFile (or the system's authorities), unless InsecureTls.
//
// Failures come back as a TDirectoryStatus. The library's own error texts go to the log
// (standard error), never to a caller; passwords go nowhere.

#include "DirectorySettings.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QVector>

struct ldap;

enum TDirectoryStatus {
    dsOk,
    // No such entry, or the password is wrong.
    dsRefused,
    // The directory cannot be reached, did not answer in time, or refused the search account.
    dsUnreachable
};

// What the server needs to know of a person in the directory.
struct TDirectoryPerson
{
    QString Dn;
    QString Email;
    // displayName, else cn.
    QString DisplayName;
    // Active Directory's "account disabled" flag or OpenLDAP's ppolicy lock.
    bool Disabled = false;
    // The groups a directory with memberOf names; empty when it names none.
    QStringList MemberOf;
};

class TDirectoryClient
{
  public:
    explicit TDirectoryClient(const TDirectorySettings &ASettings);
    ~TDirectoryClient();
    Q_DISABLE_COPY_MOVE(TDirectoryClient)

    // Connects (with StartTLS when set) and binds as the search account, or anonymously.
    [[nodiscard]] TDirectoryStatus Open();
    // The one person the user filter finds for ALogin; dsRefused for none or several.
    [[nodiscard]] TDirectoryStatus FindPerson(const QString &ALogin, TDirectoryPerson &APerson);
    // The person at ADn; dsRefused when there is none.
    [[nodiscard]] TDirectoryStatus ReadPerson(const QString &ADn, TDirectoryPerson &APerson);
    // At most ALimit people the look-up filter finds for AText; persons without e-mail left out.
    [[nodiscard]] TDirectoryStatus SearchPeople(const QString &AText, int ALimit,
                                                QVector<TDirectoryPerson> &APeople);
    // Whether APerson belongs to the group AGroupDn: by the memberOf the directory gave, or
    // else by a search for the person's DN in the group's member and uniqueMember.
    [[nodiscard]] TDirectoryStatus IsMember(const TDirectoryPerson &APerson, const QString &AGroupDn,
                                            bool &AMember);
    // A bind as ADn with APassword: dsOk when it is right. An empty password is refused
    // without asking, since a directory takes it as an anonymous bind. Afterwards the
    // connection acts as that person.
    [[nodiscard]] TDirectoryStatus CheckPassword(const QString &ADn, const QString &APassword);

    // Once at start, before any thread uses the library: it sets up its global options and
    // the TLS library on first use without a lock.
    static void PrepareLibrary();

    // AText as a value in a search filter (RFC 4515): "*", "(", ")", "\" and NUL become
    // "\2a", "\28", "\29", "\5c" and "\00".
    static QString EscapedFilterValue(const QString &AText);
    // ATemplate with every "%s" replaced by AValue escaped.
    static QString FilledFilter(const QString &ATemplate, const QString &AValue);
    // A DN in one spelling, for comparing: normalised by the library, then lower case.
    static QString ComparableDn(const QString &ADn);

  private:
    [[nodiscard]] bool ApplyRemainingTime();
    [[nodiscard]] bool ApplyTls();
    [[nodiscard]] TDirectoryStatus Bind(const QString &ADn, const QString &APassword);
    // Entries of a search, in the directory's order. dsRefused when the base does not exist.
    [[nodiscard]] TDirectoryStatus Search(const QString &ABase, int AScope, const QString &AFilter,
                                          int ASizeLimit, QVector<TDirectoryPerson> &AEntries);
    TDirectoryStatus Failure(const char *AStep, int ACode);

    TDirectorySettings FSettings;
    QDeadlineTimer FDeadline;
    ldap *FHandle = nullptr;
};
