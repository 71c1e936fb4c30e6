#include "ApiRouter.h"
#include "HttpJson.h"
#include "LoginThrottle.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "UserStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A load balancer takes an instance whose database is gone out of the rotation by the 503.
TApiAnswer Health(const TApiRequest &)
{
    if (!TServerStore::IsReachable())
        return JsonAnswer(QJsonObject{{u"status"_s, u"unavailable"_s}, {u"database"_s, u"unreachable"_s}},
                          503);
    return JsonAnswer(QJsonObject{{u"status"_s, u"ok"_s}});
}

TApiAnswer LoginNeedsPost(const TApiRequest &)
{
    return ErrorAnswer(405, u"method_not_allowed"_s, u"Anmeldung nur mit POST."_s);
}

const QString CWrongCredentials = u"E-Mail-Adresse oder Passwort ist falsch."_s;

// Like a wrong password, the German sentence stands in "error", which the client shows.
TApiAnswer TooManyFailuresAnswer(int ASeconds)
{
    const QString wait = ASeconds == 1 ? u"einer Sekunde"_s : u"%1 Sekunden"_s.arg(ASeconds);
    const QString text = u"Zu viele fehlgeschlagene Anmeldungen. Bitte in %1 erneut versuchen."_s.arg(wait);
    TApiAnswer answer = ErrorAnswer(429, text, text);
    answer.Headers.emplace_back("Retry-After", std::to_string(ASeconds));
    return answer;
}

// A wrong address and a wrong password get the same answer, and so does a throttled one
// whether the account exists or not. Its "error" carries the German sentence, not a code:
// the client shows a login failure's "error" text as it stands.
TApiAnswer Login(const TApiRequest &ARequest, int ATokenTtlSeconds)
{
    QJsonObject body;
    if (auto refusal =
            ParseJsonBody(ARequest.Http.Body, {{u"email", mkText, true}, {u"password", mkText, true}}, body))
        return *refusal;
    const QString email = body.value(u"email"_s).toString();
    const QString address = QString::fromStdString(ARequest.Http.ClientAddress);
    TLoginThrottle throttle(ARequest.Db);
    const TLoginReservation reservation = throttle.Reserve(email, address);
    if (reservation.SecondsToWait > 0)
        return TooManyFailuresAnswer(reservation.SecondsToWait);
    TUserStore users(ARequest.Db);
    const TServerUser user = users.Authenticate(email, body.value(u"password"_s).toString());
    TWriteTransaction transaction(ARequest.Db);
    if (user.Id <= 0) {
        throttle.ConfirmFailure(reservation);
        transaction.Commit();
        return ErrorAnswer(401, CWrongCredentials, CWrongCredentials);
    }
    throttle.Release(reservation);
    const TIssuedToken token = users.IssueToken(user.Id, ATokenTtlSeconds);
    transaction.Commit();
    return JsonAnswer(QJsonObject{{u"accessToken"_s, token.Token},
                                  {u"expiresAt"_s, token.ExpiresAt.toString(Qt::ISODate)},
                                  {u"user"_s, ServerUserToAnswerJson(user)}});
}

// Ends the session of the token the request carries, on every instance.
TApiAnswer Logout(const TApiRequest &ARequest)
{
    TUserStore(ARequest.Db).RevokeToken(BearerToken(ARequest.Http));
    return NoContentAnswer();
}

TApiAnswer CurrentUser(const TApiRequest &ARequest)
{
    return JsonAnswer(ServerUserToAnswerJson(ARequest.User));
}

TApiAnswer ListUsers(const TApiRequest &ARequest)
{
    return JsonAnswer(RecordsToAnswerJson(TUserStore(ARequest.Db).ListUsers(), &ServerUserToAnswerJson));
}

TApiAnswer CreateUser(const TApiRequest &ARequest)
{
    QJsonObject body;
    if (auto refusal = ParseJsonBody(ARequest.Http.Body,
                                     {{u"email", mkText, true},
                                      {u"displayName", mkText, true},
                                      {u"password", mkText, true},
                                      {u"isAdmin", mkBoolean}},
                                     body))
        return *refusal;
    const TCreateUserResult result =
        TUserStore(ARequest.Db)
            .CreateUser(body.value(u"email"_s).toString(), body.value(u"displayName"_s).toString(),
                        body.value(u"password"_s).toString(), body.value(u"isAdmin"_s).toBool());
    switch (result.Status) {
    case cusOk: return JsonAnswer(ServerUserToAnswerJson(result.User), 201);
    case cusInvalidEmail: return ErrorAnswer(400, u"invalid_email"_s, u"Ungültige E-Mail-Adresse."_s);
    case cusInvalidName: return ErrorAnswer(400, u"invalid_name"_s, u"Der Anzeigename fehlt."_s);
    case cusPasswordTooShort:
        return ErrorAnswer(400, u"password_too_short"_s,
                           u"Das Passwort muss mindestens 8 Zeichen lang sein."_s);
    case cusDuplicateEmail:
        return ErrorAnswer(409, u"email_exists"_s, u"Diese E-Mail-Adresse ist bereits vergeben."_s);
    case cusFailed: break;
    }
    return ErrorAnswer(500, u"internal_error"_s, u"Der Benutzer konnte nicht angelegt werden."_s);
}

} // namespace

void RegisterAuthRoutes(TApiRouter &ARouter)
{
    ARouter.Probe("/health", &Health);
    ARouter.GetWithoutStore("/api/v1/auth/login", &LoginNeedsPost);
    ARouter.PostLockingItself(
        "/api/v1/auth/login",
        [ttl = ARouter.TokenTtlSeconds()](const TApiRequest &ARequest) { return Login(ARequest, ttl); },
        rrAnyone);
    ARouter.Post("/api/v1/auth/logout", &Logout, rrAnyone);
    ARouter.Get("/api/v1/auth/me", &CurrentUser, rrAnyone);
    ARouter.Get("/api/v1/admin/users", &ListUsers, rrAdmin);
    ARouter.Post("/api/v1/admin/users", &CreateUser, rrAdmin);
}
