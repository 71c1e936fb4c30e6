#pragma once

// A throw-away OpenLDAP directory for the tests: Debian's slapd with a configuration of its
// own in a temporary folder (mdb backend, the memberof and ppolicy overlays), on free
// loopback ports; the system's slapd instance is never used. Run as root, the tests start
// it as the unprivileged user "openldap" the package created. Stopped, and its folder
// removed, when the object goes.
//
// The tree below dc=example,dc=org: people in ou=people (uid=<name>), groups of names in
// ou=groups, and the search account ismsd signs in with in ou=services, which may read
// everything but passwords. The groups "ismsd-users", "ismsd-admins" and
// "ismsd-creators" exist from the start with the search account as their only member (a
// group of names needs one). ppolicy locks an account by pwdAccountLockedTime; the
// attribute userAccountControl of Active Directory is there too, to disable accounts
// the way Active Directory does, and like Active Directory it takes a bind with a DN and
// no password as an anonymous one.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

class TSlapdServer
{
  public:
    TSlapdServer();
    ~TSlapdServer();
    Q_DISABLE_COPY_MOVE(TSlapdServer)

    // True when slapd and ldapmodify are installed.
    static bool Available();
    // The directory of a test executable that runs the server contract with directory
    // sign-in; started on first use.
    static TSlapdServer &Shared();

    static QString BaseDn();
    static QString SearchAccountDn();
    static QString SearchAccountPassword();
    // The uid escaped as a DN value (RFC 4514), so any text may be a uid.
    static QString PersonDn(const QString &AUid);
    static QString GroupDn(const QString &AName);

    // Before Start: without the memberof overlay, the way directories without memberOf are.
    void UseMemberOf(bool AUse) { FMemberOf = AUse; }
    // Before Start: StartTLS on the plain port and LDAPS on a second one with this
    // certificate and key (PEM files).
    void UseTls(const QString &ACertificateFile, const QString &AKeyFile);
    // Empty tree, groups and search account on first start. False with slapd's words in
    // AError when it does not start.
    bool Start(QString &AError);
    // Stops slapd, keeping its data, until Resume starts it again on the same ports;
    // meanwhile every connection is refused.
    bool Pause(QString &AError);
    bool Resume(QString &AError);

    // ldap://127.0.0.1:PORT
    QString Url() const;
    // ldaps://127.0.0.1:PORT, with UseTls.
    QString LdapsUrl() const;
    // The ismsd flags for this directory with the search account, whose password ismsd
    // reads from ISMS_LDAP_BIND_PASSWORD.
    QStringList IsmsdArguments() const;

    // Applies LDIF change records as the directory's administrator.
    bool Modify(const QString &ALdif, QString &AError) const;
    // An inetOrgPerson below ou=people.
    bool AddPerson(const QString &AUid, const QString &AEmail, const QString &AName, const QString &APassword,
                   QString &AError) const;
    bool SetGroupMember(const QString &AGroup, const QString &APersonDn, bool AMember, QString &AError) const;
    // The ppolicy lock: binds as the person fail from now on.
    bool LockAccount(const QString &AUid, QString &AError) const;

  private:
    // Kills slapd and removes its folder.
    void Stop();
    bool WriteConfiguration(QString &AError);
    bool StartOnFreePorts(QString &AError);
    bool StartOnPorts(QString &AError);
    bool AddTree(QString &AError) const;
    QString ListenUrls() const;

    std::unique_ptr<QTemporaryDir> FFolder;
    QProcess FProcess;
    QString FCertificateFile;
    QString FKeyFile;
    bool FMemberOf = true;
    int FPort = 0;
    int FTlsPort = 0;
};

// Skips the test function, or in initTestCase the whole executable, when slapd is missing.
#define ISMS_REQUIRE_SLAPD()                                                                                 \
    do {                                                                                                     \
        if (!TSlapdServer::Available())                                                                      \
            QSKIP("slapd and ldap-utils are not installed: run scripts/install-deps.sh");                    \
    } while (false)
