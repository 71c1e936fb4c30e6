/*
 * Runs a private slapd for the tests and fills it through ldapmodify. Start creates a temporary
 * folder, writes the schema and slapd.conf into it, hands the folder to the openldap user when run
 * as root, starts slapd on newly drawn loopback ports with up to three attempts, and adds the base
 * tree as administrator; any failure stops slapd and removes the folder. After that, Modify and
 * the helpers built on it send LDIF records to the running server. Pause and Resume stop and
 * restart slapd on the same ports and data, and Stop kills it and removes the folder.
 */
#include "SlapdServer.h"

#include "LoopbackPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Available checks for exactly these two paths.
const QString Slapd = u"/usr/sbin/slapd"_s;
const QString LdapModify = u"/usr/bin/ldapmodify"_s;
const QString AdministratorPassword = u"Verzeichnis-Verwalter-1"_s;
const QStringList Groups = {u"ismsd-users"_s, u"ismsd-admins"_s, u"ismsd-creators"_s};
// An import of the Kompendium may keep a busy two-core machine from starting anything quickly.
constexpr int StartTimeoutMs = 60000;
constexpr int ToolTimeoutMs = 60000;

// The rootdn in the configuration, and the identity Modify binds as, with AdministratorPassword.
QString AdministratorDn()
{
    return u"cn=admin,"_s + TSlapdServer::BaseDn();
}

// Active Directory's account flags (bit 2: disabled), which Debian's schemas only know
// together with a memberOf that clashes with the overlay's.
const char *AdAccountSchema =
    "attributetype ( 1.2.840.113556.1.4.8 NAME 'userAccountControl' EQUALITY integerMatch\n"
    "  SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 SINGLE-VALUE )\n"
    "objectclass ( 1.3.6.1.4.1.4203.666.100.7732.1 NAME 'ismsTestAccount' AUXILIARY\n"
    "  MAY userAccountControl )\n";

// An empty ACertificate leaves out both TLS lines, so AKey is only used together with a
// certificate. With AMemberOf the module is loaded in the global part and its overlay is added in
// the database section through the %5 slot; without it, %5 is empty.
QString ConfigurationText(const QString &AFolder, const QString &ACertificate, const QString &AKey,
                          bool AMemberOf)
{
    QString text = u"include /etc/ldap/schema/core.schema\n"
                   "include /etc/ldap/schema/cosine.schema\n"
                   "include /etc/ldap/schema/inetorgperson.schema\n"
                   "include %1/ad-account.schema\n"
                   "modulepath /usr/lib/ldap\n"
                   "moduleload back_mdb\n"
                   "moduleload ppolicy\n"
                   "pidfile %1/slapd.pid\n"
                   // Like Active Directory: a bind with a DN and no password passes as anonymous.
                   "allow bind_anon_dn\n"
                   "argsfile %1/slapd.args\n"_s.arg(AFolder);
    if (AMemberOf)
        text += u"moduleload memberof\n"_s;
    if (!ACertificate.isEmpty())
        text += u"TLSCertificateFile %1\nTLSCertificateKeyFile %2\n"_s.arg(ACertificate, AKey);
    // slapd applies the first access rule that matches, so the userPassword rule must come before
    // the catch-all read rule. Otherwise passwords would be readable too.
    text += u"database mdb\n"
            "suffix \"%1\"\n"
            "rootdn \"%2\"\n"
            "rootpw %3\n"
            "directory %4/data\n"
            "maxsize 16777216\n"
            "%5"
            "overlay ppolicy\n"
            "ppolicy_default \"cn=default,ou=policies,%1\"\n"
            "access to attrs=userPassword by anonymous auth by * none\n"
            "access to * by * read\n"_s.arg(TSlapdServer::BaseDn(), AdministratorDn(), AdministratorPassword,
                                            AFolder, AMemberOf ? u"overlay memberof\n"_s : QString());
    return text;
}

// A single ldapmodify input of add records separated by blank lines. Each parent entry comes
// before its children, base first, then the units, as LDAP adds require.
QString TreeLdif()
{
    const QString base = TSlapdServer::BaseDn();
    QString ldif = u"dn: %1\nchangetype: add\nobjectClass: dcObject\nobjectClass: organization\no: Beispiel\n"
                   "dc: example\n\n"_s.arg(base);
    for (const QString &unit : {u"people"_s, u"groups"_s, u"services"_s, u"policies"_s})
        ldif +=
            u"dn: ou=%1,%2\nchangetype: add\nobjectClass: organizationalUnit\nou: %1\n\n"_s.arg(unit, base);
    // Locks by pwdAccountLockedTime count only under a policy that locks.
    ldif += u"dn: cn=default,ou=policies,%1\nchangetype: add\nobjectClass: device\nobjectClass: pwdPolicy\n"
            "cn: default\npwdAttribute: userPassword\npwdLockout: TRUE\n\n"_s.arg(base);
    ldif +=
        u"dn: %1\nchangetype: add\nobjectClass: account\nobjectClass: simpleSecurityObject\nuid: ismsd\n"
        "userPassword: %2\n\n"_s.arg(TSlapdServer::SearchAccountDn(), TSlapdServer::SearchAccountPassword());
    for (const QString &group : Groups)
        ldif += u"dn: %1\nchangetype: add\nobjectClass: groupOfNames\ncn: %2\nmember: %3\n\n"_s.arg(
            TSlapdServer::GroupDn(group), group, TSlapdServer::SearchAccountDn());
    return ldif;
}

// Run as root, slapd drops to the package's user; its folder and files must be that user's.
bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

// chown is tried on the folder and on every entry below it, hidden ones included. Putting the call
// before && keeps trying after a failure, and the result is false if any chown failed or if the
// openldap user does not exist.
bool HandOverTree(const QString &AFolder)
{
    const passwd *account = ::getpwnam("openldap");
    if (account == nullptr)
        return false;
    bool handed = ::chown(QFile::encodeName(AFolder).constData(), account->pw_uid, account->pw_gid) == 0;
    QDirIterator entries(AFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        handed =
            ::chown(QFile::encodeName(entries.next()).constData(), account->pw_uid, account->pw_gid) == 0 &&
            handed;
    return handed;
}

bool WriteFile(const QString &APath, const QByteArray &AContent)
{
    QFile file(APath);
    // True only when the file opened and every byte was written, so a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(AContent) == AContent.size();
}

// A value of an LDIF line, base64-encoded so that any character passes.
QString LdifValue(const QString &AAttribute, const QString &AValue)
{
    // The double colon marks a base64 value in LDIF, so commas, leading spaces or non-ASCII text
    // in names and passwords need no escaping.
    return AAttribute + u":: "_s + QString::fromLatin1(AValue.toUtf8().toBase64()) + u'\n';
}

} // namespace

TSlapdServer::TSlapdServer() = default;

TSlapdServer::~TSlapdServer()
{
    Stop();
}

// The wait lets the killed process end before its folder, data included, is removed. A second call
// finds no running process and no folder.
void TSlapdServer::Stop()
{
    FProcess.kill();
    FProcess.waitForFinished(5000);
    FFolder.reset();
}

bool TSlapdServer::Available()
{
    return QFile::exists(Slapd) && QFile::exists(LdapModify);
}

// The static bool is set by an immediately invoked lambda, so the post routine is registered only
// once, however often Shared is called.
TSlapdServer &TSlapdServer::Shared()
{
    static TSlapdServer directory;
    // Before the application object goes, which the process needs.
    static const bool stopAtExit = [] {
        qAddPostRoutine([] { directory.Stop(); });
        return true;
    }();
    Q_UNUSED(stopAtExit);
    return directory;
}

QString TSlapdServer::BaseDn()
{
    return u"dc=example,dc=org"_s;
}

QString TSlapdServer::SearchAccountDn()
{
    return u"uid=ismsd,ou=services,"_s + BaseDn();
}

QString TSlapdServer::SearchAccountPassword()
{
    return u"Such-Konto-Passwort-1"_s;
}

QString TSlapdServer::PersonDn(const QString &AUid)
{
    QString value;
    for (const QChar character : AUid) {
        if (QStringView(u"\\,+\"<>;").contains(character))
            value += u'\\';
        value += character;
    }
    if (value.startsWith(u'#') || value.startsWith(u' '))
        value.prepend(u'\\');
    if (value.endsWith(u' '))
        value.insert(value.size() - 1, u'\\');
    return u"uid=%1,ou=people,%2"_s.arg(value, BaseDn());
}

// The name is used without escaping, so it must not contain DN special characters; the names in
// Groups contain none.
QString TSlapdServer::GroupDn(const QString &AName)
{
    return u"cn=%1,ou=groups,%2"_s.arg(AName, BaseDn());
}

void TSlapdServer::UseTls(const QString &ACertificateFile, const QString &AKeyFile)
{
    FCertificateFile = ACertificateFile;
    FKeyFile = AKeyFile;
}

// Start on a running directory returns true without changes, so the shared instance starts only
// once. The chain stops at the first failing step, and Stop then removes the half-prepared folder.
bool TSlapdServer::Start(QString &AError)
{
    if (FFolder)
        return true;
    if (!Available()) {
        AError = u"slapd is not installed"_s;
        return false;
    }
    FFolder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(u"isms-slapd-XXXXXX"_s));
    if (!FFolder->isValid() || !WriteConfiguration(AError) || !StartOnFreePorts(AError) || !AddTree(AError)) {
        Stop();
        return false;
    }
    return true;
}

bool TSlapdServer::WriteConfiguration(QString &AError)
{
    const QString folder = FFolder->path();
    QString certificate;
    QString key;
    // slapd reads the key as its own user, so it gets copies in its folder.
    if (!FCertificateFile.isEmpty()) {
        certificate = FFolder->filePath(u"server.pem"_s);
        key = FFolder->filePath(u"server.key"_s);
        if (!QFile::copy(FCertificateFile, certificate) || !QFile::copy(FKeyFile, key)) {
            AError = u"cannot copy the directory's certificate"_s;
            return false;
        }
    }
    // HandOverTree runs last, after the data folder, the schema and the configuration exist, so
    // every file slapd needs belongs to openldap. Without root, slapd runs as the test user, who
    // already owns them.
    if (!QDir(folder).mkdir(u"data"_s) ||
        !WriteFile(FFolder->filePath(u"ad-account.schema"_s), AdAccountSchema) ||
        !WriteFile(FFolder->filePath(u"slapd.conf"_s),
                   ConfigurationText(folder, certificate, key, FMemberOf).toUtf8()) ||
        (RunsAsRoot() && !HandOverTree(folder))) {
        AError = u"cannot prepare the directory's folder "_s + folder;
        return false;
    }
    return true;
}

// Another process can take a free port between FreeLoopbackPort and slapd's bind, so each attempt
// draws new ports. AError keeps the last attempt's output. FTlsPort stays 0 without a certificate,
// which ListenUrls reads as no LDAPS listener.
bool TSlapdServer::StartOnFreePorts(QString &AError)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        FPort = FreeLoopbackPort();
        FTlsPort = FCertificateFile.isEmpty() ? 0 : FreeLoopbackPort();
        if (StartOnPorts(AError))
            return true;
    }
    return false;
}

// "-d none" keeps slapd in the foreground and prints only its start and its errors.
// "slapd starting" comes just before its listening thread runs, so the port is asked too.
bool TSlapdServer::StartOnPorts(QString &AError)
{
    QStringList arguments{u"-h"_s, ListenUrls(), u"-f"_s, FFolder->filePath(u"slapd.conf"_s),
                          u"-d"_s, u"none"_s};
    if (RunsAsRoot())
        arguments << u"-u"_s << u"openldap"_s << u"-g"_s << u"openldap"_s;
    // Merging the channels puts slapd's diagnostic output, where the start message appears, into
    // what the loop searches.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.start(Slapd, arguments);
    QByteArray output;
    QDeadlineTimer deadline(StartTimeoutMs);
    // Polls about every 100 ms until the start message has appeared and the plain port accepts a
    // connection. A process that exits early ends the loop at once instead of waiting for the
    // deadline.
    while (!deadline.hasExpired()) {
        output += FProcess.readAll();
        if (output.contains("slapd starting") && LoopbackPortAccepts(FPort))
            return true;
        if (FProcess.state() == QProcess::NotRunning)
            break;
        FProcess.waitForReadyRead(100);
    }
    output += FProcess.readAll();
    // Killing and waiting leaves FProcess stopped, so the next attempt can start it again.
    FProcess.kill();
    FProcess.waitForFinished(5000);
    AError = u"slapd did not start: "_s + QString::fromLocal8Bit(output);
    return false;
}

QString TSlapdServer::ListenUrls() const
{
    QString urls = Url() + u'/';
    if (FTlsPort > 0)
        urls += u' ' + LdapsUrl() + u'/';
    return urls;
}

bool TSlapdServer::AddTree(QString &AError) const
{
    return Modify(TreeLdif(), AError);
}

bool TSlapdServer::Pause(QString &AError)
{
    if (!FFolder) {
        AError = u"the directory was never started"_s;
        return false;
    }
    // terminate asks slapd to shut down rather than killing it, so the data in the folder stays
    // usable. The folder and ports are kept for Resume.
    FProcess.terminate();
    if (FProcess.waitForFinished(30000))
        return true;
    AError = u"slapd did not stop"_s;
    return false;
}

bool TSlapdServer::Resume(QString &AError)
{
    if (!FFolder) {
        AError = u"the directory was never started"_s;
        return false;
    }
    // Reuses FPort and FTlsPort and does not add the tree again, since the data stays in the
    // folder. If another process has taken a port in the meantime, the start fails.
    return StartOnPorts(AError);
}

QString TSlapdServer::Url() const
{
    return u"ldap://127.0.0.1:%1"_s.arg(FPort);
}

QString TSlapdServer::LdapsUrl() const
{
    return u"ldaps://127.0.0.1:%1"_s.arg(FTlsPort);
}

QStringList TSlapdServer::IsmsdArguments() const
{
    // Only the plain URL is passed, never the LDAPS one.
    return {u"--ldap-url"_s, Url(), u"--ldap-base-dn"_s, BaseDn(), u"--ldap-bind-dn"_s, SearchAccountDn()};
}

bool TSlapdServer::Modify(const QString &ALdif, QString &AError) const
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // -x selects a simple bind with the administrator's DN and password.
    tool.start(LdapModify,
               {u"-x"_s, u"-H"_s, Url(), u"-D"_s, AdministratorDn(), u"-w"_s, AdministratorPassword});
    tool.write(ALdif.toUtf8());
    // ldapmodify reads the LDIF from stdin and sees the end of input only after the channel is
    // closed. Without this it would wait until the timeout.
    tool.closeWriteChannel();
    const bool finished = tool.waitForFinished(ToolTimeoutMs);
    if (finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return true;
    AError = u"ldapmodify failed: "_s + QString::fromLocal8Bit(tool.readAll());
    // On a non-zero exit, AError carries the tool's merged output; a tool still running after the
    // timeout is also killed.
    if (!finished)
        tool.kill();
    return false;
}

bool TSlapdServer::AddPerson(const QString &AUid, const QString &AEmail, const QString &AName,
                             const QString &APassword, QString &AError) const
{
    // uid and sn are written as plain values, while cn, displayName, mail and the password go
    // base64 through LdifValue. The auxiliary class ismsTestAccount allows userAccountControl to
    // be set on the entry later.
    const QString ldif =
        u"dn: %1\nchangetype: add\nobjectClass: inetOrgPerson\nobjectClass: ismsTestAccount\n"
        "uid: %2\nsn: %2\n"_s.arg(PersonDn(AUid), AUid) +
        LdifValue(u"cn"_s, AName) + LdifValue(u"displayName"_s, AName) + LdifValue(u"mail"_s, AEmail) +
        LdifValue(u"userPassword"_s, APassword);
    return Modify(ldif, AError);
}

bool TSlapdServer::SetGroupMember(const QString &AGroup, const QString &APersonDn, bool AMember,
                                  QString &AError) const
{
    const QString change = AMember ? u"add"_s : u"delete"_s;
    // One modify record that adds or deletes a single member value. Adding a value the group
    // already has, or deleting one it lacks, makes ldapmodify fail, so this returns false.
    return Modify(u"dn: %1\nchangetype: modify\n%2: member\n"_s.arg(GroupDn(AGroup), change) +
                      LdifValue(u"member"_s, APersonDn),
                  AError);
}

bool TSlapdServer::LockAccount(const QString &AUid, QString &AError) const
{
    // ppolicy's mark for a lock that only an administrator lifts.
    return Modify(u"dn: %1\nchangetype: modify\nreplace: pwdAccountLockedTime\npwdAccountLockedTime: "
                  "000001010000Z\n"_s.arg(PersonDn(AUid)),
                  AError);
}
