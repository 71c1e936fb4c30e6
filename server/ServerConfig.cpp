#include "ServerConfig.h"

#include "DatabaseAddress.h"
#include "IpAddress.h"
#include "LoginThrottle.h"

#include <QFile>
#include <QHash>
#include <QProcessEnvironment>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Flag name -> environment variable that stands in for it.
const QList<std::pair<QString, QString>> &ServeFlags()
{
    static const QList<std::pair<QString, QString>> flags = {
        {u"--listen"_s, u"ISMS_LISTEN"_s},
        {u"--db"_s, u"ISMS_DB"_s},
        {u"--prefix"_s, u"ISMS_PREFIX"_s},
        {u"--token-ttl"_s, u"ISMS_TOKEN_TTL"_s},
        {u"--catalog-xml"_s, u"CATALOG_XML_PATH"_s},
        {u"--tls-cert"_s, u"ISMS_TLS_CERT"_s},
        {u"--tls-key"_s, u"ISMS_TLS_KEY"_s},
        {u"--catalog-oscal"_s, u"CATALOG_OSCAL_PATH"_s},
        {u"--trusted-proxies"_s, u"ISMS_TRUSTED_PROXIES"_s},
        {u"--ldap-url"_s, u"ISMS_LDAP_URL"_s},
        {u"--ldap-starttls"_s, u"ISMS_LDAP_STARTTLS"_s},
        {u"--ldap-base-dn"_s, u"ISMS_LDAP_BASE_DN"_s},
        {u"--ldap-user-filter"_s, u"ISMS_LDAP_USER_FILTER"_s},
        {u"--ldap-lookup-filter"_s, u"ISMS_LDAP_LOOKUP_FILTER"_s},
        {u"--ldap-bind-dn"_s, u"ISMS_LDAP_BIND_DN"_s},
        {u"--ldap-bind-password-file"_s, u"ISMS_LDAP_BIND_PASSWORD_FILE"_s},
        {u"--ldap-ca-file"_s, u"ISMS_LDAP_CA_FILE"_s},
        {u"--ldap-insecure-tls"_s, u"ISMS_LDAP_INSECURE_TLS"_s},
        {u"--ldap-user-group"_s, u"ISMS_LDAP_USER_GROUP"_s},
        {u"--ldap-admin-group"_s, u"ISMS_LDAP_ADMIN_GROUP"_s},
        {u"--ldap-creator-group"_s, u"ISMS_LDAP_CREATOR_GROUP"_s},
        {u"--ldap-timeout"_s, u"ISMS_LDAP_TIMEOUT"_s},
        {u"--ldap-recheck"_s, u"ISMS_LDAP_RECHECK"_s},
        {u"--local-sign-in"_s, u"ISMS_LOCAL_SIGN_IN"_s},
    };
    return flags;
}

const QString BindPasswordVariable = u"ISMS_LDAP_BIND_PASSWORD"_s;

// Collects "--flag value" and "--flag=value" pairs; every flag must be in AKnown.
bool ReadFlagValues(const QStringList &AArguments, const QStringList &AKnown,
                    QHash<QString, QString> &AValues, QString &AError)
{
    for (qsizetype index = 0; index < AArguments.size(); ++index) {
        QString flag = AArguments.at(index);
        QString value;
        const qsizetype equals = flag.indexOf(u'=');
        if (flag.startsWith(u"--"_s) && equals > 0) {
            value = flag.mid(equals + 1);
            flag = flag.left(equals);
        } else if (index + 1 < AArguments.size()) {
            value = AArguments.at(++index);
        } else {
            AError = u"Wert fehlt für %1"_s.arg(flag);
            return false;
        }
        if (!AKnown.contains(flag)) {
            AError = u"Unbekannte Option: %1"_s.arg(flag);
            return false;
        }
        AValues.insert(flag, value);
    }
    return true;
}

bool ParseListen(const QString &AText, TServerConfig &AConfig, QString &AError)
{
    const qsizetype colon = AText.lastIndexOf(u':');
    bool portOk = false;
    const int port = colon > 0 ? AText.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || port < 0 || port > 65535) {
        AError = u"Ungültige Adresse für --listen (HOST:PORT erwartet): %1"_s.arg(AText);
        return false;
    }
    QString host = AText.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    AConfig.Host = host;
    AConfig.Port = port;
    return true;
}

// "/isms/" and "isms" both become "/isms"; "/" becomes empty.
QString NormalizePrefix(const QString &AText)
{
    QString prefix = AText.trimmed();
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    if (!prefix.isEmpty() && !prefix.startsWith(u'/'))
        prefix.prepend(u'/');
    return prefix;
}

bool IsSafePrefix(const QString &APrefix)
{
    for (const QChar character : APrefix) {
        const bool allowed = (character >= u'a' && character <= u'z') ||
                             (character >= u'A' && character <= u'Z') ||
                             (character >= u'0' && character <= u'9') || character == u'/' ||
                             character == u'-' || character == u'_' || character == u'.';
        if (!allowed)
            return false;
    }
    return true;
}

// "10.0.0.5, ::1" -> the addresses in the form the server compares them; false for anything
// that is not an IP address.
bool ParseTrustedProxies(const QString &AText, QStringList &AProxies, QString &AError)
{
    for (const QString &entry : AText.split(u',', Qt::SkipEmptyParts)) {
        const std::string address = CanonicalIpAddress(entry.trimmed().toStdString());
        if (address.empty()) {
            AError = u"Ungültige Proxy-Adresse für --trusted-proxies: %1"_s.arg(entry.trimmed());
            return false;
        }
        AProxies << QString::fromStdString(address);
    }
    return true;
}

QString DatabaseOrDefault(const QHash<QString, QString> &AValues)
{
    return AValues.value(
        u"--db"_s, QProcessEnvironment::systemEnvironment().value(u"ISMS_DB"_s, TServerConfig().Database));
}

bool IsUsableDatabase(const QString &ADatabase, QString &AError)
{
    AError = TDatabaseAddress::FromText(ADatabase).Problem();
    return AError.isEmpty();
}

bool ApplyValues(const QHash<QString, QString> &AValues, TServerConfig &AConfig, QString &AError)
{
    if (AValues.contains(u"--listen"_s) && !ParseListen(AValues.value(u"--listen"_s), AConfig, AError))
        return false;
    if (AValues.contains(u"--db"_s))
        AConfig.Database = AValues.value(u"--db"_s);
    if (!IsUsableDatabase(AConfig.Database, AError))
        return false;
    AConfig.Prefix = NormalizePrefix(AValues.value(u"--prefix"_s));
    if (!IsSafePrefix(AConfig.Prefix)) {
        AError = u"Ungültiges Präfix: %1"_s.arg(AConfig.Prefix);
        return false;
    }
    if (AValues.contains(u"--token-ttl"_s)) {
        bool ok = false;
        AConfig.TokenTtlSeconds = AValues.value(u"--token-ttl"_s).toInt(&ok);
        if (!ok || AConfig.TokenTtlSeconds <= 0) {
            AError = u"Ungültige Token-Laufzeit: %1"_s.arg(AValues.value(u"--token-ttl"_s));
            return false;
        }
    }
    AConfig.CatalogXmlPath = AValues.value(u"--catalog-xml"_s);
    AConfig.CatalogOscalPath = AValues.value(u"--catalog-oscal"_s);
    AConfig.TlsCertFile = AValues.value(u"--tls-cert"_s);
    AConfig.TlsKeyFile = AValues.value(u"--tls-key"_s);
    if (AConfig.TlsCertFile.isEmpty() != AConfig.TlsKeyFile.isEmpty()) {
        AError = u"--tls-cert und --tls-key müssen zusammen angegeben werden."_s;
        return false;
    }
    return ParseTrustedProxies(AValues.value(u"--trusted-proxies"_s), AConfig.TrustedProxies, AError);
}

// "on"/"off" and their usual synonyms; AValue stays as it was when the flag is missing.
bool ReadSwitch(const QHash<QString, QString> &AValues, const QString &AFlag, bool &AValue, QString &AError)
{
    if (!AValues.contains(AFlag))
        return true;
    const QString text = AValues.value(AFlag).trimmed().toLower();
    if (QStringList{u"on"_s, u"true"_s, u"yes"_s, u"1"_s}.contains(text))
        AValue = true;
    else if (QStringList{u"off"_s, u"false"_s, u"no"_s, u"0"_s}.contains(text))
        AValue = false;
    else
        AError = u"Ungültiger Wert für %1 (on oder off erwartet): %2"_s.arg(AFlag, AValues.value(AFlag));
    return AError.isEmpty();
}

// Whole seconds from AMinimum to AMaximum; AValue stays as it was when the flag is missing.
bool ReadSeconds(const QHash<QString, QString> &AValues, const QString &AFlag, int AMinimum, int AMaximum,
                 int &AValue, QString &AError)
{
    if (!AValues.contains(AFlag))
        return true;
    bool ok = false;
    const int seconds = AValues.value(AFlag).trimmed().toInt(&ok);
    if (!ok || seconds < AMinimum || seconds > AMaximum) {
        AError =
            u"Ungültige Sekundenzahl für %1 (%2 bis %3): %4"_s.arg(AFlag).arg(AMinimum).arg(AMaximum).arg(
                AValues.value(AFlag));
        return false;
    }
    AValue = seconds;
    return true;
}

bool IsDirectoryUrl(const QString &AUrls)
{
    const QStringList urls = AUrls.split(u' ', Qt::SkipEmptyParts);
    return !urls.isEmpty() && std::all_of(urls.cbegin(), urls.cend(), [](const QString &AUrl) {
        return AUrl.startsWith(u"ldap://"_s, Qt::CaseInsensitive) ||
               AUrl.startsWith(u"ldaps://"_s, Qt::CaseInsensitive);
    });
}

bool IsUsableFilter(const QHash<QString, QString> &AValues, const QString &AFlag, const QString &AFilter,
                    QString &AError)
{
    if (AFilter.startsWith(u'(') && AFilter.endsWith(u')') && AFilter.contains(u"%s"_s))
        return true;
    AError = u"Ungültiger Suchfilter für %1 (in Klammern, mit %s für den Suchtext): %2"_s.arg(
        AFlag, AValues.value(AFlag, AFilter));
    return false;
}

// The first line of the file; trailing line breaks belong to no password.
bool ReadBindPassword(const QString &AFile, QString &APassword, QString &AError)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly)) {
        AError =
            u"Die Passwortdatei für --ldap-bind-password-file kann nicht gelesen werden: %1"_s.arg(AFile);
        return false;
    }
    APassword = QString::fromUtf8(file.readLine()).remove(u'\n').remove(u'\r');
    return true;
}

void ApplyDirectoryTexts(const QHash<QString, QString> &AValues, TDirectorySettings &ADirectory)
{
    ADirectory.Url = AValues.value(u"--ldap-url"_s).trimmed();
    ADirectory.BaseDn = AValues.value(u"--ldap-base-dn"_s).trimmed();
    ADirectory.UserFilter = AValues.value(u"--ldap-user-filter"_s, ADirectory.UserFilter).trimmed();
    ADirectory.LookupFilter = AValues.value(u"--ldap-lookup-filter"_s, ADirectory.LookupFilter).trimmed();
    ADirectory.BindDn = AValues.value(u"--ldap-bind-dn"_s).trimmed();
    ADirectory.CaFile = AValues.value(u"--ldap-ca-file"_s).trimmed();
    ADirectory.UserGroup = AValues.value(u"--ldap-user-group"_s).trimmed();
    ADirectory.AdminGroup = AValues.value(u"--ldap-admin-group"_s).trimmed();
    ADirectory.CreatorGroup = AValues.value(u"--ldap-creator-group"_s).trimmed();
}

bool ApplyBindPassword(const QHash<QString, QString> &AValues, TDirectorySettings &ADirectory,
                       QString &AError)
{
    if (AValues.contains(u"--ldap-bind-password-file"_s)) {
        if (!ReadBindPassword(AValues.value(u"--ldap-bind-password-file"_s), ADirectory.BindPassword, AError))
            return false;
    } else {
        ADirectory.BindPassword = QProcessEnvironment::systemEnvironment().value(BindPasswordVariable);
    }
    // A DN with an empty password is an anonymous bind, which would hide the mistake.
    if (!ADirectory.BindDn.isEmpty() && ADirectory.BindPassword.isEmpty()) {
        AError = u"Für --ldap-bind-dn fehlt das Passwort (--ldap-bind-password-file oder %1)."_s.arg(
            BindPasswordVariable);
        return false;
    }
    return true;
}

bool ApplySignInValues(const QHash<QString, QString> &AValues, TSignInSettings &ASignIn, QString &AError)
{
    TDirectorySettings &directory = ASignIn.Directory;
    ApplyDirectoryTexts(AValues, directory);
    if (!ReadSwitch(AValues, u"--ldap-starttls"_s, directory.StartTls, AError) ||
        !ReadSwitch(AValues, u"--ldap-insecure-tls"_s, directory.InsecureTls, AError) ||
        !ReadSwitch(AValues, u"--local-sign-in"_s, ASignIn.LocalPasswords, AError) ||
        // A directory check may keep the sign-in throttle's key closed only for so long.
        !ReadSeconds(AValues, u"--ldap-timeout"_s, 1, TLoginThrottle::MaxCheckSeconds,
                     directory.TimeoutSeconds, AError) ||
        !ReadSeconds(AValues, u"--ldap-recheck"_s, 1, 24 * 3600, directory.RecheckSeconds, AError))
        return false;
    const bool directoryFlags = std::any_of(AValues.keyBegin(), AValues.keyEnd(), [](const QString &AFlag) {
        return AFlag.startsWith(u"--ldap-"_s);
    });
    if (!directory.IsConfigured()) {
        if (directoryFlags || !ASignIn.LocalPasswords)
            AError = u"Die Anmeldung über den Verzeichnisdienst braucht --ldap-url."_s;
        return AError.isEmpty();
    }
    if (!IsDirectoryUrl(directory.Url)) {
        AError =
            u"Ungültige Adresse für --ldap-url (ldap:// oder ldaps:// erwartet): %1"_s.arg(directory.Url);
        return false;
    }
    if (directory.BaseDn.isEmpty()) {
        AError = u"--ldap-url braucht --ldap-base-dn."_s;
        return false;
    }
    if (directory.StartTls && directory.Url.contains(u"ldaps://"_s, Qt::CaseInsensitive)) {
        AError = u"--ldap-starttls gilt nur für ldap://-Adressen."_s;
        return false;
    }
    return IsUsableFilter(AValues, u"--ldap-user-filter"_s, directory.UserFilter, AError) &&
           IsUsableFilter(AValues, u"--ldap-lookup-filter"_s, directory.LookupFilter, AError) &&
           ApplyBindPassword(AValues, directory, AError);
}

} // namespace

bool ParseServerConfig(const QStringList &AArguments, TServerConfig &AConfig, QString &AError)
{
    QStringList known;
    for (const auto &[Flag, Variable] : ServeFlags())
        known << Flag;
    QHash<QString, QString> values;
    if (!ReadFlagValues(AArguments, known, values, AError))
        return false;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[Flag, Variable] : ServeFlags()) {
        if (!values.contains(Flag) && environment.contains(Variable) &&
            !environment.value(Variable).isEmpty())
            values.insert(Flag, environment.value(Variable));
    }
    AConfig.AdminEmail = environment.value(u"ISMS_ADMIN_EMAIL"_s);
    AConfig.AdminPassword = environment.value(u"ISMS_ADMIN_PASSWORD"_s);
    return ApplyValues(values, AConfig, AError) && ApplySignInValues(values, AConfig.SignIn, AError);
}

bool ParseCreateAdminArguments(const QStringList &AArguments, TCreateAdminArguments &AResult, QString &AError)
{
    QHash<QString, QString> values;
    if (!ReadFlagValues(AArguments, {u"--db"_s, u"--email"_s, u"--name"_s}, values, AError))
        return false;
    AResult.Database = DatabaseOrDefault(values);
    AResult.Email = values.value(u"--email"_s).trimmed();
    AResult.DisplayName = values.value(u"--name"_s).trimmed();
    if (AResult.Email.isEmpty() || AResult.DisplayName.isEmpty()) {
        AError = u"create-admin braucht --email und --name."_s;
        return false;
    }
    return true;
}

bool ParseMigrateArguments(const QStringList &AArguments, TMigrateArguments &AResult, QString &AError)
{
    QHash<QString, QString> values;
    if (!ReadFlagValues(AArguments, {u"--from"_s, u"--to"_s}, values, AError))
        return false;
    AResult.Source = values.value(u"--from"_s);
    AResult.Target = values.value(u"--to"_s);
    if (AResult.Source.isEmpty() || AResult.Target.isEmpty()) {
        AError = u"migrate braucht --from und --to."_s;
        return false;
    }
    // A target that is no URL would silently become a new SQLite file, also from a mistyped URL.
    if (!TDatabaseAddress::FromText(AResult.Target).IsPostgres()) {
        AError = u"migrate kopiert nur in eine PostgreSQL-Datenbank (--to postgresql://…); "
                 "eine Kopie einer SQLite-Datei schreibt „ismsd backup DATEI --db PFAD“."_s;
        return false;
    }
    return IsUsableDatabase(AResult.Source, AError) && IsUsableDatabase(AResult.Target, AError);
}

bool ParseBackupArguments(const QStringList &AArguments, TBackupArguments &AResult, QString &AError)
{
    AResult.File = AArguments.value(0);
    if (AResult.File.isEmpty() || AResult.File.startsWith(u"--"_s)) {
        AError = u"backup braucht die Zieldatei: ismsd backup DATEI [--db PFAD]"_s;
        return false;
    }
    QHash<QString, QString> values;
    if (!ReadFlagValues(AArguments.mid(1), {u"--db"_s}, values, AError))
        return false;
    AResult.Database = DatabaseOrDefault(values);
    if (TDatabaseAddress::FromText(AResult.Database).IsPostgres()) {
        AError = u"backup sichert nur SQLite-Dateien; eine PostgreSQL-Datenbank sichert pg_dump."_s;
        return false;
    }
    return true;
}

QString ServerUsageText()
{
    return u"Aufruf: ismsd [OPTIONEN]\n"
           "       ismsd create-admin --db PFAD|URL --email E-MAIL --name NAME\n"
           "       ismsd migrate --from QUELLE.db --to URL\n"
           "       ismsd backup DATEI [--db PFAD]\n"
           "\n"
           "Team-Server des ISMS nach IT-Grundschutz: REST-Schnittstelle für den Desktop-Client und\n"
           "isms-cli im Server-Modus, mit Rollen, Laufzettel und Benachrichtigungen.\n"
           "\n"
           "Befehle:\n"
           "  create-admin           einen Administrator anlegen; das Passwort wird von der\n"
           "                         Standardeingabe gelesen\n"
           "  migrate                eine SQLite-Datenbank vollständig in eine leere\n"
           "                         PostgreSQL-Datenbank kopieren und die Zahlen prüfen; --to\n"
           "                         muss eine postgresql://-URL sein (eine SQLite-Datei kopiert\n"
           "                         backup)\n"
           "  backup                 konsistente Sicherung einer laufenden SQLite-Datenbank\n"
           "\n"
           "Optionen:\n"
           "  --listen HOST:PORT     Adresse und Port (Standard: 127.0.0.1:8080; Port 0: frei)\n"
           "  --db PFAD|URL          SQLite-Datei oder\n"
           "                         postgresql://benutzer[:passwort]@host[:port]/datenbank\n"
           "                         (Standard: ismsd.db)\n"
           "  --prefix PFAD          Pfad, unter dem die Schnittstelle liegt, z. B. /isms\n"
           "  --token-ttl SEKUNDEN   Gültigkeit einer Anmeldung (Standard: 28800)\n"
           "  --catalog-xml PFAD     Kompendium-XML, das eine leere Datenbank beim Start erhält\n"
           "  --catalog-oscal PFAD   OSCAL-Katalog oder Grundschutz++-Profil, beim Start importiert,\n"
           "                         wenn seine Version noch nicht gespeichert ist\n"
           "  --tls-cert DATEI       TLS-Zertifikat (PEM); nur mit --tls-key\n"
           "  --tls-key DATEI        privater TLS-Schlüssel (PEM)\n"
           "  --trusted-proxies LISTE\n"
           "                         durch Kommas getrennte Adressen der Reverse-Proxys, deren\n"
           "                         X-Forwarded-For für die Anmeldesperre gilt\n"
           "\n"
           "Anmeldung über den Verzeichnisdienst (LDAP, Active Directory):\n"
           "  --ldap-url URL         ldap://HOST oder ldaps://HOST, mehrere durch Leerzeichen getrennt\n"
           "  --ldap-starttls on|off ldap:// mit StartTLS verschlüsseln (Standard: off)\n"
           "  --ldap-base-dn DN      Suchbasis für Personen\n"
           "  --ldap-user-filter FILTER\n"
           "                         findet die Person zum Anmeldenamen; %s steht für die Eingabe\n"
           "                         (Standard: (&(objectClass=person)(|(mail=%s)(uid=%s))))\n"
           "  --ldap-lookup-filter FILTER\n"
           "                         findet Personen für die Suche der Projektbesitzer; %s steht für\n"
           "                         den Suchtext\n"
           "  --ldap-bind-dn DN      Suchkonto (Standard: anonyme Suche)\n"
           "  --ldap-bind-password-file DATEI\n"
           "                         Datei mit dem Passwort des Suchkontos (oder die Umgebung\n"
           "                         ISMS_LDAP_BIND_PASSWORD; nie auf der Befehlszeile)\n"
           "  --ldap-ca-file DATEI   Zertifizierungsstellen für ldaps:// und StartTLS (Standard: die\n"
           "                         des Systems)\n"
           "  --ldap-insecure-tls on|off\n"
           "                         Zertifikat des Verzeichnisses nicht prüfen (nur für Tests)\n"
           "  --ldap-user-group DN   nur Mitglieder dieser Gruppe dürfen sich anmelden\n"
           "  --ldap-admin-group DN  Mitglieder dieser Gruppe sind Server-Administratoren\n"
           "  --ldap-creator-group DN\n"
           "                         nur Mitglieder dieser Gruppe dürfen Projekte anlegen\n"
           "  --ldap-timeout SEKUNDEN\n"
           "                         Zeitgrenze einer Anmeldung am Verzeichnis (Standard: 5, bis 10)\n"
           "  --ldap-recheck SEKUNDEN\n"
           "                         Abstand, in dem angemeldete Verzeichnisbenutzer erneut geprüft\n"
           "                         werden (Standard: 300)\n"
           "  --local-sign-in on|off lokale Passwörter neben dem Verzeichnis zulassen (Standard: on)\n"
           "  -h, --help             diese Hilfe\n"
           "\n"
           "Umgebung (wenn die Option fehlt):\n"
           "  ISMS_LISTEN, ISMS_DB, ISMS_PREFIX, ISMS_TOKEN_TTL, CATALOG_XML_PATH, CATALOG_OSCAL_PATH,\n"
           "  ISMS_TLS_CERT, ISMS_TLS_KEY, ISMS_TRUSTED_PROXIES, ISMS_LOCAL_SIGN_IN und zu jeder Option\n"
           "  --ldap-NAME die Variable ISMS_LDAP_NAME (ISMS_LDAP_URL, ISMS_LDAP_BASE_DN, …);\n"
           "  ISMS_LDAP_BIND_PASSWORD; ISMS_ADMIN_EMAIL und ISMS_ADMIN_PASSWORD legen beim\n"
           "  ersten Start den ersten Administrator an.\n"
           "\n"
           "Exit-Status: 0 bei Erfolg, 1 bei einem Fehler, 2 bei einem falschen Aufruf.\n"_s;
}
