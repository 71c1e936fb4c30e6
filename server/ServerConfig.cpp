#include "ServerConfig.h"

#include <QHash>
#include <QProcessEnvironment>

using namespace Qt::Literals::StringLiterals;

namespace {

// Flag name -> environment variable that stands in for it.
const QList<std::pair<QString, QString>> &ServeFlags()
{
    static const QList<std::pair<QString, QString>> Flags = {
        {u"--listen"_s, u"ISMS_LISTEN"_s},           {u"--db"_s, u"ISMS_DB"_s},
        {u"--prefix"_s, u"ISMS_PREFIX"_s},           {u"--token-ttl"_s, u"ISMS_TOKEN_TTL"_s},
        {u"--catalog-xml"_s, u"CATALOG_XML_PATH"_s}, {u"--tls-cert"_s, u"ISMS_TLS_CERT"_s},
        {u"--tls-key"_s, u"ISMS_TLS_KEY"_s},
    };
    return Flags;
}

// Collects "--flag value" and "--flag=value" pairs; every flag must be in AKnown.
bool ReadFlagValues(const QStringList &AArguments, const QStringList &AKnown,
                    QHash<QString, QString> &AValues, QString &AError)
{
    for (qsizetype Index = 0; Index < AArguments.size(); ++Index) {
        QString Flag = AArguments.at(Index);
        QString Value;
        const qsizetype Equals = Flag.indexOf(u'=');
        if (Flag.startsWith(u"--"_s) && Equals > 0) {
            Value = Flag.mid(Equals + 1);
            Flag = Flag.left(Equals);
        } else if (Index + 1 < AArguments.size()) {
            Value = AArguments.at(++Index);
        } else {
            AError = u"Wert fehlt für %1"_s.arg(Flag);
            return false;
        }
        if (!AKnown.contains(Flag)) {
            AError = u"Unbekannte Option: %1"_s.arg(Flag);
            return false;
        }
        AValues.insert(Flag, Value);
    }
    return true;
}

bool ParseListen(const QString &AText, TServerConfig &AConfig, QString &AError)
{
    const qsizetype Colon = AText.lastIndexOf(u':');
    bool PortOk = false;
    const int Port = Colon > 0 ? AText.mid(Colon + 1).toInt(&PortOk) : 0;
    if (!PortOk || Port < 0 || Port > 65535) {
        AError = u"Ungültige Adresse für --listen (HOST:PORT erwartet): %1"_s.arg(AText);
        return false;
    }
    QString Host = AText.left(Colon);
    if (Host.startsWith(u'[') && Host.endsWith(u']'))
        Host = Host.mid(1, Host.size() - 2);
    AConfig.Host = Host;
    AConfig.Port = Port;
    return true;
}

// "/isms/" and "isms" both become "/isms"; "/" becomes empty.
QString NormalizePrefix(const QString &AText)
{
    QString Prefix = AText.trimmed();
    while (Prefix.endsWith(u'/'))
        Prefix.chop(1);
    if (!Prefix.isEmpty() && !Prefix.startsWith(u'/'))
        Prefix.prepend(u'/');
    return Prefix;
}

bool IsSafePrefix(const QString &APrefix)
{
    for (const QChar Character : APrefix) {
        const bool Allowed = (Character >= u'a' && Character <= u'z') ||
                             (Character >= u'A' && Character <= u'Z') ||
                             (Character >= u'0' && Character <= u'9') || Character == u'/' ||
                             Character == u'-' || Character == u'_' || Character == u'.';
        if (!Allowed)
            return false;
    }
    return true;
}

bool ApplyValues(const QHash<QString, QString> &AValues, TServerConfig &AConfig, QString &AError)
{
    if (AValues.contains(u"--listen"_s) && !ParseListen(AValues.value(u"--listen"_s), AConfig, AError))
        return false;
    if (AValues.contains(u"--db"_s))
        AConfig.DatabasePath = AValues.value(u"--db"_s);
    AConfig.Prefix = NormalizePrefix(AValues.value(u"--prefix"_s));
    if (!IsSafePrefix(AConfig.Prefix)) {
        AError = u"Ungültiges Präfix: %1"_s.arg(AConfig.Prefix);
        return false;
    }
    if (AValues.contains(u"--token-ttl"_s)) {
        bool Ok = false;
        AConfig.TokenTtlSeconds = AValues.value(u"--token-ttl"_s).toInt(&Ok);
        if (!Ok || AConfig.TokenTtlSeconds <= 0) {
            AError = u"Ungültige Token-Laufzeit: %1"_s.arg(AValues.value(u"--token-ttl"_s));
            return false;
        }
    }
    AConfig.CatalogXmlPath = AValues.value(u"--catalog-xml"_s);
    AConfig.TlsCertFile = AValues.value(u"--tls-cert"_s);
    AConfig.TlsKeyFile = AValues.value(u"--tls-key"_s);
    if (AConfig.TlsCertFile.isEmpty() != AConfig.TlsKeyFile.isEmpty()) {
        AError = u"--tls-cert und --tls-key müssen zusammen angegeben werden."_s;
        return false;
    }
    return true;
}

} // namespace

bool ParseServerConfig(const QStringList &AArguments, TServerConfig &AConfig, QString &AError)
{
    QStringList Known;
    for (const auto &[Flag, Variable] : ServeFlags())
        Known << Flag;
    QHash<QString, QString> Values;
    if (!ReadFlagValues(AArguments, Known, Values, AError))
        return false;
    const QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[Flag, Variable] : ServeFlags()) {
        if (!Values.contains(Flag) && Environment.contains(Variable) &&
            !Environment.value(Variable).isEmpty())
            Values.insert(Flag, Environment.value(Variable));
    }
    AConfig.AdminEmail = Environment.value(u"ISMS_ADMIN_EMAIL"_s);
    AConfig.AdminPassword = Environment.value(u"ISMS_ADMIN_PASSWORD"_s);
    return ApplyValues(Values, AConfig, AError);
}

bool ParseCreateAdminArguments(const QStringList &AArguments, TCreateAdminArguments &AResult, QString &AError)
{
    QHash<QString, QString> Values;
    if (!ReadFlagValues(AArguments, {u"--db"_s, u"--email"_s, u"--name"_s}, Values, AError))
        return false;
    AResult.DatabasePath =
        Values.value(u"--db"_s, QProcessEnvironment::systemEnvironment().value(u"ISMS_DB"_s, u"ismsd.db"_s));
    AResult.Email = Values.value(u"--email"_s).trimmed();
    AResult.DisplayName = Values.value(u"--name"_s).trimmed();
    if (AResult.Email.isEmpty() || AResult.DisplayName.isEmpty()) {
        AError = u"create-admin braucht --email und --name."_s;
        return false;
    }
    return true;
}

QString ServerUsageText()
{
    return u"Aufruf: ismsd [--listen HOST:PORT] [--db PFAD] [--prefix PFAD] [--token-ttl SEKUNDEN]\n"
           "             [--catalog-xml PFAD] [--tls-cert DATEI --tls-key DATEI]\n"
           "       ismsd create-admin --db PFAD --email E-MAIL --name NAME   (Passwort über stdin)\n"
           "Umgebung: ISMS_LISTEN, ISMS_DB, ISMS_PREFIX, ISMS_TOKEN_TTL, CATALOG_XML_PATH, ISMS_TLS_CERT,\n"
           "          ISMS_TLS_KEY, ISMS_ADMIN_EMAIL und ISMS_ADMIN_PASSWORD (erster Administrator).\n"_s;
}
