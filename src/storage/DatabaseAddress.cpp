#include "DatabaseAddress.h"

#include <QStringList>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsPostgresUrl(const QString &AText)
{
    return AText.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
           AText.startsWith(u"postgres://"_s, Qt::CaseInsensitive);
}

QString DatabaseName(const QUrl &AUrl)
{
    return AUrl.path(QUrl::FullyDecoded).mid(1);
}

// libpq's own keywords, in the form the Qt driver takes them: "key='value';key='value'".
// Quoted, so that a value may hold blanks (options=-c synchronous_commit=off).
QString ConnectOptions(const QUrl &AUrl)
{
    QStringList options;
    for (auto [key, value] : QUrlQuery(AUrl).queryItems(QUrl::FullyDecoded)) {
        value.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
        options << key + u"='"_s + value + u'\'';
    }
    return options.join(u';');
}

} // namespace

TDatabaseAddress TDatabaseAddress::FromText(const QString &AText)
{
    TDatabaseAddress address;
    address.FPostgres = IsPostgresUrl(AText);
    if (address.FPostgres)
        address.FUrl = QUrl(AText, QUrl::StrictMode);
    else
        address.FFilePath = AText;
    return address;
}

QString TDatabaseAddress::Problem() const
{
    if (!FPostgres)
        return FFilePath.isEmpty() ? u"Der Pfad der Datenbank fehlt."_s : QString();
    if (!FUrl.isValid())
        return u"Ungültige Datenbank-URL: %1"_s.arg(FUrl.errorString());
    if (DatabaseName(FUrl).isEmpty() || DatabaseName(FUrl).contains(u'/'))
        return u"Der Datenbank-URL fehlt der Name der Datenbank (postgresql://benutzer@host:port/datenbank)."_s;
    return {};
}

QString TDatabaseAddress::DisplayText() const
{
    return FPostgres ? FUrl.toString(QUrl::RemovePassword) : FFilePath;
}

QSqlDatabase TDatabaseAddress::AddConnection(const QString &AConnectionName) const
{
    if (!FPostgres) {
        QSqlDatabase connection = QSqlDatabase::addDatabase(u"QSQLITE"_s, AConnectionName);
        connection.setDatabaseName(FFilePath);
        return connection;
    }
    QSqlDatabase connection = QSqlDatabase::addDatabase(u"QPSQL"_s, AConnectionName);
    connection.setDatabaseName(DatabaseName(FUrl));
    connection.setHostName(FUrl.host(QUrl::FullyDecoded));
    if (FUrl.port() > 0)
        connection.setPort(FUrl.port());
    connection.setUserName(FUrl.userName(QUrl::FullyDecoded));
    connection.setPassword(FUrl.password(QUrl::FullyDecoded));
    connection.setConnectOptions(ConnectOptions(FUrl));
    return connection;
}
