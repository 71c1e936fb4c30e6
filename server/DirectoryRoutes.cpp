// The owners' look-up of people in the organisation's directory, so that they can add
// someone to a project before that person's first sign-in:
//
//   GET  /api/v1/directory/users?search=TEXT  up to 20 people whose name or address contains
//                                             TEXT: {"email", "displayName", "userId"} (0 while
//                                             the person is no user of the server yet)
//   POST /api/v1/directory/users {"email"}    the user record of that person, created from the
//                                             directory (201) or as it is (200); the member
//                                             routes then take the address
//
// Administrators and owners of a project may ask; the directory's own error texts never
// reach the answer.

#include "ApiRouter.h"
#include "DirectoryAccounts.h"
#include "HttpJson.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "UserStore.h"

#include <QUrlQuery>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxPeople = 20;
constexpr int MinSearchLength = 2;
constexpr int MaxSearchLength = 100;

TRefusal RequireOwnerOrAdmin(const TApiRequest &ARequest, const TDirectorySettings &ADirectory)
{
    if (!ADirectory.IsConfigured())
        return ErrorAnswer(404, u"no_directory"_s,
                           u"Der Server ist an keinen Verzeichnisdienst angebunden."_s);
    if (!ARequest.User.IsAdmin && !TUserStore(ARequest.Db).OwnsAnyProject(ARequest.User.Id))
        return ForbiddenAnswer();
    return std::nullopt;
}

TApiAnswer UnreachableAnswer()
{
    return ErrorAnswer(503, u"directory_unreachable"_s, u"Der Verzeichnisdienst ist nicht erreichbar."_s);
}

QString SearchText(const TServerRequest &ARequest)
{
    const size_t question = ARequest.Target.find('?');
    if (question == std::string::npos)
        return {};
    const QUrlQuery query(QString::fromUtf8(ARequest.Target.substr(question + 1)));
    return query.queryItemValue(u"search"_s, QUrl::FullyDecoded).trimmed();
}

QJsonObject PersonAnswerJson(const TDirectoryPerson &APerson, int AUserId)
{
    return {{u"email"_s, TUserStore::NormalizeEmail(APerson.Email)},
            {u"displayName"_s, APerson.DisplayName},
            {u"userId"_s, AUserId}};
}

TApiAnswer LookUpPeople(const TApiRequest &ARequest, const TDirectorySettings &ADirectory)
{
    if (auto refusal = RequireOwnerOrAdmin(ARequest, ADirectory))
        return *refusal;
    const QString text = SearchText(ARequest.Http);
    if (text.size() < MinSearchLength || text.size() > MaxSearchLength)
        return ErrorAnswer(
            400, u"invalid_search"_s,
            u"Bitte %1 bis %2 Zeichen für die Suche eingeben."_s.arg(MinSearchLength).arg(MaxSearchLength));
    QVector<TDirectoryPerson> people;
    if (TDirectoryAccounts(ADirectory).Lookup(text, MaxPeople, people) != dsOk)
        return UnreachableAnswer();
    std::sort(people.begin(), people.end(), [](const TDirectoryPerson &A, const TDirectoryPerson &B) {
        return A.DisplayName.localeAwareCompare(B.DisplayName) < 0;
    });
    TUserStore users(ARequest.Db);
    QJsonArray answer;
    for (const TDirectoryPerson &person : people)
        answer.append(PersonAnswerJson(person, users.FindUserByEmail(person.Email).Id));
    return JsonAnswer(answer);
}

TApiAnswer DirectoryVerdictAnswer(TDirectoryVerdict AVerdict)
{
    if (AVerdict == dvUnreachable)
        return UnreachableAnswer();
    if (AVerdict == dvNotPermitted)
        return ErrorAnswer(403, u"not_permitted"_s,
                           u"Diese Person darf sich am Server nicht anmelden (gesperrt oder nicht in der "
                           "Benutzergruppe)."_s);
    return ErrorAnswer(404, u"user_not_found"_s,
                       u"Keine Person mit dieser E-Mail-Adresse im Verzeichnisdienst."_s);
}

// Asks the directory outside the write lock, so a slow directory holds up no other writer.
TApiAnswer ProvideUser(const TApiRequest &ARequest, const TDirectorySettings &ADirectory)
{
    if (auto refusal = RequireOwnerOrAdmin(ARequest, ADirectory))
        return *refusal;
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body, {{u"email", mkText, true}}, body))
        return *refusal;
    const QString email = body.value(u"email"_s).toString().trimmed();
    if (!TUserStore::IsPossibleLogin(email))
        return DirectoryVerdictAnswer(dvRefused);
    TUserStore users(ARequest.Db);
    if (const TServerUser known = users.FindUserByEmail(email); known.Id > 0)
        return JsonAnswer(ServerUserToAnswerJson(known));
    const TDirectoryAccount account = TDirectoryAccounts(ADirectory).FindByEmail(email);
    if (account.Verdict != dvAccepted)
        return DirectoryVerdictAnswer(account.Verdict);
    TWriteTransaction transaction(ARequest.Db);
    const TDirectoryUserResult saved = users.SaveDirectoryUser(account.Record);
    transaction.Commit();
    if (saved.Status != dusOk)
        return ErrorAnswer(409, u"email_exists"_s, u"Diese E-Mail-Adresse ist bereits vergeben."_s);
    return JsonAnswer(ServerUserToAnswerJson(saved.User), saved.Created ? 201 : 200);
}

} // namespace

void RegisterDirectoryRoutes(TApiRouter &ARouter, const TDirectorySettings &ADirectory)
{
    // Owners and administrators only, which the handlers check: the paths name no project.
    ARouter.Get(
        "/api/v1/directory/users",
        [ADirectory](const TApiRequest &ARequest) { return LookUpPeople(ARequest, ADirectory); }, rrAnyone);
    ARouter.PostLockingItself(
        "/api/v1/directory/users",
        [ADirectory](const TApiRequest &ARequest) { return ProvideUser(ARequest, ADirectory); }, rrAnyone);
}
