#include "DirectoryClient.h"

#include <ldap.h>

#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

const char *PersonAttributes[] = {"mail", "displayName", "cn", "memberOf",
                                  // Active Directory: bit 2 marks a disabled account.
                                  "userAccountControl",
                                  // OpenLDAP's ppolicy: set while the account is locked.
                                  "pwdAccountLockedTime", nullptr};
constexpr int AccountDisabledFlag = 0x2;

// Codes that say nothing about the person, only that the directory did not serve.
bool MeansUnreachable(int ACode)
{
    return ACode == LDAP_SERVER_DOWN || ACode == LDAP_TIMEOUT || ACode == LDAP_CONNECT_ERROR ||
           ACode == LDAP_UNAVAILABLE || ACode == LDAP_BUSY || ACode == LDAP_TIMELIMIT_EXCEEDED;
}

struct TMessageFree
{
    void operator()(LDAPMessage *AMessage) const { ldap_msgfree(AMessage); }
};
using TMessage = std::unique_ptr<LDAPMessage, TMessageFree>;

QStringList Values(LDAP *AHandle, LDAPMessage *AEntry, const char *AAttribute)
{
    QStringList values;
    berval **found = ldap_get_values_len(AHandle, AEntry, AAttribute);
    if (found == nullptr)
        return values;
    for (berval **value = found; *value != nullptr; ++value)
        values << QString::fromUtf8((*value)->bv_val, static_cast<qsizetype>((*value)->bv_len));
    ldap_value_free_len(found);
    return values;
}

TDirectoryPerson ReadEntry(LDAP *AHandle, LDAPMessage *AEntry)
{
    TDirectoryPerson person;
    if (char *dn = ldap_get_dn(AHandle, AEntry)) {
        person.Dn = QString::fromUtf8(dn);
        ldap_memfree(dn);
    }
    person.Email = Values(AHandle, AEntry, "mail").value(0).trimmed();
    person.DisplayName = Values(AHandle, AEntry, "displayName").value(0).trimmed();
    if (person.DisplayName.isEmpty())
        person.DisplayName = Values(AHandle, AEntry, "cn").value(0).trimmed();
    person.MemberOf = Values(AHandle, AEntry, "memberOf");
    const int accountControl = Values(AHandle, AEntry, "userAccountControl").value(0).toInt();
    person.Disabled = (accountControl & AccountDisabledFlag) != 0 ||
                      !Values(AHandle, AEntry, "pwdAccountLockedTime").isEmpty();
    return person;
}

timeval TimeValue(qint64 AMilliseconds)
{
    timeval value{};
    value.tv_sec = static_cast<time_t>(AMilliseconds / 1000);
    value.tv_usec = static_cast<suseconds_t>((AMilliseconds % 1000) * 1000);
    return value;
}

} // namespace

TDirectoryClient::TDirectoryClient(const TDirectorySettings &ASettings)
    : FSettings(ASettings), FDeadline(static_cast<qint64>(ASettings.TimeoutSeconds) * 1000)
{
}

TDirectoryClient::~TDirectoryClient()
{
    if (FHandle != nullptr)
        ldap_unbind_ext_s(FHandle, nullptr, nullptr);
}

TDirectoryStatus TDirectoryClient::Open()
{
    const int code = ldap_initialize(&FHandle, FSettings.Url.toUtf8().constData());
    if (code != LDAP_SUCCESS) {
        FHandle = nullptr;
        return Failure("Adresse", code);
    }
    const int version = LDAP_VERSION3;
    ldap_set_option(FHandle, LDAP_OPT_PROTOCOL_VERSION, &version);
    // A referral would be followed with an anonymous bind to wherever it points.
    ldap_set_option(FHandle, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    if (!ApplyTls() || !ApplyRemainingTime())
        return Failure("TLS-Einstellungen", LDAP_LOCAL_ERROR);
    if (FSettings.StartTls) {
        if (const int started = ldap_start_tls_s(FHandle, nullptr, nullptr); started != LDAP_SUCCESS)
            return Failure("StartTLS", started);
    }
    if (FSettings.BindDn.isEmpty())
        return dsOk;
    const TDirectoryStatus bound = Bind(FSettings.BindDn, FSettings.BindPassword);
    // A search account that is refused is a fault of the server's settings, not of the person.
    return bound == dsRefused ? Failure("Suchkonto", LDAP_INVALID_CREDENTIALS) : bound;
}

// The options of this handle only: a fresh TLS context, so that no setting of another
// handle or of the process's ldap.conf decides about the verification.
bool TDirectoryClient::ApplyTls()
{
    const int verify = FSettings.InsecureTls ? LDAP_OPT_X_TLS_NEVER : LDAP_OPT_X_TLS_DEMAND;
    if (ldap_set_option(FHandle, LDAP_OPT_X_TLS_REQUIRE_CERT, &verify) != LDAP_OPT_SUCCESS)
        return false;
    if (!FSettings.CaFile.isEmpty() &&
        ldap_set_option(FHandle, LDAP_OPT_X_TLS_CACERTFILE, FSettings.CaFile.toUtf8().constData()) !=
            LDAP_OPT_SUCCESS)
        return false;
    const int server = 0;
    return ldap_set_option(FHandle, LDAP_OPT_X_TLS_NEWCTX, &server) == LDAP_OPT_SUCCESS;
}

// The connect, the TLS handshake and every answer wait at most for what is left of the deadline.
bool TDirectoryClient::ApplyRemainingTime()
{
    const qint64 left = FDeadline.remainingTime();
    if (left <= 0)
        return false;
    const timeval wait = TimeValue(left);
    return ldap_set_option(FHandle, LDAP_OPT_NETWORK_TIMEOUT, &wait) == LDAP_OPT_SUCCESS &&
           ldap_set_option(FHandle, LDAP_OPT_TIMEOUT, &wait) == LDAP_OPT_SUCCESS;
}

TDirectoryStatus TDirectoryClient::Bind(const QString &ADn, const QString &APassword)
{
    if (!ApplyRemainingTime())
        return Failure("Anmeldung", LDAP_TIMEOUT);
    QByteArray password = APassword.toUtf8();
    berval credentials{static_cast<ber_len_t>(password.size()), password.data()};
    const int code = ldap_sasl_bind_s(FHandle, ADn.toUtf8().constData(), LDAP_SASL_SIMPLE, &credentials,
                                      nullptr, nullptr, nullptr);
    password.fill('\0');
    if (code == LDAP_SUCCESS)
        return dsOk;
    if (MeansUnreachable(code))
        return Failure("Anmeldung", code);
    return dsRefused;
}

TDirectoryStatus TDirectoryClient::CheckPassword(const QString &ADn, const QString &APassword)
{
    if (APassword.isEmpty())
        return dsRefused;
    return Bind(ADn, APassword);
}

TDirectoryStatus TDirectoryClient::Search(const QString &ABase, int AScope, const QString &AFilter,
                                          int ASizeLimit, QVector<TDirectoryPerson> &AEntries)
{
    if (!ApplyRemainingTime())
        return Failure("Suche", LDAP_TIMEOUT);
    timeval wait = TimeValue(FDeadline.remainingTime());
    LDAPMessage *answer = nullptr;
    const int code = ldap_search_ext_s(FHandle, ABase.toUtf8().constData(), AScope,
                                       AFilter.toUtf8().constData(), const_cast<char **>(PersonAttributes), 0,
                                       nullptr, nullptr, &wait, ASizeLimit, &answer);
    const TMessage owned(answer);
    if (code == LDAP_NO_SUCH_OBJECT)
        return dsRefused;
    if (code != LDAP_SUCCESS && code != LDAP_SIZELIMIT_EXCEEDED)
        return Failure("Suche", code);
    for (LDAPMessage *entry = ldap_first_entry(FHandle, answer); entry != nullptr;
         entry = ldap_next_entry(FHandle, entry))
        AEntries.append(ReadEntry(FHandle, entry));
    return dsOk;
}

TDirectoryStatus TDirectoryClient::FindPerson(const QString &ALogin, TDirectoryPerson &APerson)
{
    QVector<TDirectoryPerson> found;
    // Two are enough to tell that a login is ambiguous.
    const TDirectoryStatus status =
        Search(FSettings.BaseDn, LDAP_SCOPE_SUBTREE, FilledFilter(FSettings.UserFilter, ALogin), 2, found);
    if (status != dsOk)
        return status;
    if (found.size() != 1)
        return dsRefused;
    APerson = found.first();
    return dsOk;
}

TDirectoryStatus TDirectoryClient::ReadPerson(const QString &ADn, TDirectoryPerson &APerson)
{
    QVector<TDirectoryPerson> found;
    const TDirectoryStatus status = Search(ADn, LDAP_SCOPE_BASE, u"(objectClass=*)"_s, 1, found);
    if (status != dsOk)
        return status;
    if (found.isEmpty())
        return dsRefused;
    APerson = found.first();
    return dsOk;
}

TDirectoryStatus TDirectoryClient::SearchPeople(const QString &AText, int ALimit,
                                                QVector<TDirectoryPerson> &APeople)
{
    QVector<TDirectoryPerson> found;
    const TDirectoryStatus status = Search(FSettings.BaseDn, LDAP_SCOPE_SUBTREE,
                                           FilledFilter(FSettings.LookupFilter, AText), ALimit, found);
    for (const TDirectoryPerson &person : found) {
        if (!person.Email.isEmpty())
            APeople.append(person);
    }
    return status;
}

TDirectoryStatus TDirectoryClient::IsMember(const TDirectoryPerson &APerson, const QString &AGroupDn,
                                            bool &AMember)
{
    AMember = false;
    if (!APerson.MemberOf.isEmpty()) {
        const QString group = ComparableDn(AGroupDn);
        for (const QString &memberOf : APerson.MemberOf)
            AMember = AMember || ComparableDn(memberOf) == group;
        return dsOk;
    }
    const QString dn = EscapedFilterValue(APerson.Dn);
    QVector<TDirectoryPerson> groups;
    const TDirectoryStatus status =
        Search(AGroupDn, LDAP_SCOPE_BASE, u"(|(member=%1)(uniqueMember=%1))"_s.arg(dn), 1, groups);
    // A group that does not exist has no members.
    AMember = status == dsOk && !groups.isEmpty();
    return status == dsUnreachable ? dsUnreachable : dsOk;
}

void TDirectoryClient::PrepareLibrary()
{
    // A default context of the process: the handles make their own, this one only initialises.
    const int client = 0;
    ldap_set_option(nullptr, LDAP_OPT_X_TLS_NEWCTX, &client);
}

QString TDirectoryClient::EscapedFilterValue(const QString &AText)
{
    QByteArray text = AText.toUtf8();
    berval in{static_cast<ber_len_t>(text.size()), text.data()};
    berval out{0, nullptr};
    if (ldap_bv2escaped_filter_value(&in, &out) != 0)
        return {};
    const QString escaped = QString::fromLatin1(out.bv_val, static_cast<qsizetype>(out.bv_len));
    ber_memfree(out.bv_val);
    return escaped;
}

QString TDirectoryClient::FilledFilter(const QString &ATemplate, const QString &AValue)
{
    QString filter = ATemplate;
    return filter.replace(u"%s"_s, EscapedFilterValue(AValue));
}

QString TDirectoryClient::ComparableDn(const QString &ADn)
{
    char *normalised = nullptr;
    if (ldap_dn_normalize(ADn.toUtf8().constData(), LDAP_DN_FORMAT_LDAP, &normalised,
                          LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS ||
        normalised == nullptr)
        return ADn.trimmed().toLower();
    const QString comparable = QString::fromUtf8(normalised).toLower();
    ldap_memfree(normalised);
    return comparable;
}

TDirectoryStatus TDirectoryClient::Failure(const char *AStep, int ACode)
{
    QString detail = QString::fromUtf8(ldap_err2string(ACode));
    char *diagnostic = nullptr;
    if (FHandle != nullptr &&
        ldap_get_option(FHandle, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS &&
        diagnostic != nullptr) {
        if (*diagnostic != '\0')
            detail += u" ("_s + QString::fromUtf8(diagnostic) + u')';
        ldap_memfree(diagnostic);
    }
    std::fprintf(stderr, "error: Verzeichnisdienst: %s: %s\n", AStep, detail.toUtf8().constData());
    return dsUnreachable;
}
