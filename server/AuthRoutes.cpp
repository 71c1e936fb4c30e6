#include "ApiRouter.h"
#include "DirectoryAccounts.h"
#include "HttpJson.h"
#include "LoginThrottle.h"
#include "SecretHash.h"
#include "ServerRoutes.h"
#include "ServerStore.h"
#include "UserStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A load balancer takes an instance whose database is gone out of the rotation by the 503.
// The login dialog learns from "directorySignIn" that the server takes account names of the
// directory; without a directory the answer is the plain one.
TApiAnswer Health(const TApiRequest &, bool ADirectorySignIn)
{
    if (!TServerStore::IsReachable())
        return JsonAnswer(QJsonObject{{u"status"_s, u"unavailable"_s}, {u"database"_s, u"unreachable"_s}},
                          503);
    QJsonObject answer{{u"status"_s, u"ok"_s}};
    if (ADirectorySignIn)
        answer.insert(u"directorySignIn"_s, true);
    return JsonAnswer(answer);
}

TApiAnswer LoginNeedsPost(const TApiRequest &)
{
    return ErrorAnswer(405, u"method_not_allowed"_s, u"Anmeldung nur mit POST."_s);
}

// Refusals carry the German sentence in "error", which the client shows as it stands.
const QString CWrongCredentials = u"E-Mail-Adresse oder Passwort ist falsch."_s;
const QString CDirectoryUnreachable = u"Der Verzeichnisdienst ist nicht erreichbar."_s;
const QString CNotPermitted = u"Ihr Konto im Verzeichnisdienst ist für diesen Server nicht freigegeben."_s;
const QString CNoEmail = u"Im Verzeichnisdienst ist für Ihr Konto keine E-Mail-Adresse hinterlegt."_s;
const QString CLocalAccount =
    u"Zu dieser E-Mail-Adresse gibt es ein lokales Konto, das die Anmeldung über den Verzeichnisdienst nicht "
    "übernimmt."_s;

TApiAnswer SentenceAnswer(int AStatus, const QString &ASentence)
{
    return ErrorAnswer(AStatus, ASentence, ASentence);
}

TApiAnswer TooManyFailuresAnswer(int ASeconds)
{
    const QString wait = ASeconds == 1 ? u"einer Sekunde"_s : u"%1 Sekunden"_s.arg(ASeconds);
    TApiAnswer answer = SentenceAnswer(
        429, u"Zu viele fehlgeschlagene Anmeldungen. Bitte in %1 erneut versuchen."_s.arg(wait));
    answer.Headers.emplace_back("Retry-After", std::to_string(ASeconds));
    return answer;
}

// The user as the client reads it, and whether they may create projects.
QJsonObject UserAnswerJson(const QSqlDatabase &AConnection, const TServerUser &AUser)
{
    QJsonObject answer = ServerUserToAnswerJson(AUser);
    answer.insert(u"mayCreateProjects"_s, TUserStore(AConnection).MayCreateProjects(AUser.Id));
    return answer;
}

// Inside the write transaction that also settles the throttle.
TApiAnswer TokenAnswer(const QSqlDatabase &AConnection, const TServerUser &AUser, int ATokenTtlSeconds)
{
    const TIssuedToken token = TUserStore(AConnection).IssueToken(AUser.Id, ATokenTtlSeconds);
    return JsonAnswer(QJsonObject{{u"accessToken"_s, token.Token},
                                  {u"expiresAt"_s, token.ExpiresAt.toString(Qt::ISODate)},
                                  {u"user"_s, UserAnswerJson(AConnection, AUser)}});
}

// One sign-in attempt after its reservation in the throttle; each way of signing in settles
// the reservation in the transaction that issues the token.
struct TLoginAttempt
{
    const TApiRequest &Request;
    QString Login;
    QString Password;
    TLoginThrottle &Throttle;
    const TLoginReservation &Reservation;
    int TokenTtlSeconds = 0;
};

TApiAnswer LocalLogin(const TLoginAttempt &AAttempt, bool AAllowed)
{
    const QSqlDatabase &db = AAttempt.Request.Db;
    TServerUser user;
    if (AAllowed)
        user = TUserStore(db).Authenticate(AAttempt.Login, AAttempt.Password);
    else
        TSecretHash::VerifyAgainstDummy(AAttempt.Password);
    TWriteTransaction transaction(db);
    if (user.Id <= 0) {
        AAttempt.Throttle.ConfirmFailure(AAttempt.Reservation);
        transaction.Commit();
        return SentenceAnswer(401, CWrongCredentials);
    }
    AAttempt.Throttle.Release(AAttempt.Reservation);
    TApiAnswer answer = TokenAnswer(db, user, AAttempt.TokenTtlSeconds);
    transaction.Commit();
    return answer;
}

// A refusal of the directory whose password was right settles the throttle like a success.
TRefusal DirectoryRefusal(const TLoginAttempt &AAttempt, TDirectoryVerdict AVerdict)
{
    switch (AVerdict) {
    case dvAccepted: return std::nullopt;
    case dvRefused:
        AAttempt.Throttle.ConfirmFailure(AAttempt.Reservation);
        return SentenceAnswer(401, CWrongCredentials);
    case dvUnreachable:
        AAttempt.Throttle.Withdraw(AAttempt.Reservation);
        return SentenceAnswer(503, CDirectoryUnreachable);
    case dvNotPermitted:
        AAttempt.Throttle.Release(AAttempt.Reservation);
        return SentenceAnswer(403, CNotPermitted);
    case dvNoEmail: AAttempt.Throttle.Release(AAttempt.Reservation); return SentenceAnswer(403, CNoEmail);
    }
    return SentenceAnswer(401, CWrongCredentials);
}

// The person signs in with the directory's password and becomes (or stays) a user of this
// server, with name, address and roles as the directory has them now.
TApiAnswer DirectoryLogin(const TLoginAttempt &AAttempt, const TDirectorySettings &ADirectory)
{
    const TDirectoryAccount account =
        TDirectoryAccounts(ADirectory).SignIn(AAttempt.Login, AAttempt.Password);
    // A wrong password costs as long as a wrong local one, so the answer's time tells nobody
    // which addresses are local accounts.
    if (account.Verdict == dvRefused)
        TSecretHash::VerifyAgainstDummy(AAttempt.Password);
    const QSqlDatabase &db = AAttempt.Request.Db;
    TWriteTransaction transaction(db);
    if (TRefusal refusal = DirectoryRefusal(AAttempt, account.Verdict)) {
        transaction.Commit();
        return *refusal;
    }
    const TDirectoryUserResult saved = TUserStore(db).SaveDirectoryUser(account.Record);
    AAttempt.Throttle.Release(AAttempt.Reservation);
    TApiAnswer answer = saved.Status == dusLocalAccount ? SentenceAnswer(409, CLocalAccount)
                        : saved.Status == dusInvalidEmail
                            ? SentenceAnswer(403, CNoEmail)
                            : TokenAnswer(db, saved.User, AAttempt.TokenTtlSeconds);
    transaction.Commit();
    return answer;
}

// A wrong address and a wrong password get the same answer, and so does a throttled one
// whether the account exists or not. With a directory, a login that is no local account's
// address goes to the directory; local accounts keep their own password.
TApiAnswer Login(const TApiRequest &ARequest, int ATokenTtlSeconds, const TSignInSettings &ASignIn)
{
    QJsonObject body;
    if (auto refusal =
            ParseJsonBody(ARequest.Http.Body, {{u"email", mkText, true}, {u"password", mkText, true}}, body))
        return *refusal;
    const QString login = body.value(u"email"_s).toString();
    // Such a login names nobody; it costs no password check and cannot be counted.
    if (!TUserStore::IsPossibleLogin(login))
        return SentenceAnswer(401, CWrongCredentials);
    const QString address = QString::fromStdString(ARequest.Http.ClientAddress);
    TLoginThrottle throttle(ARequest.Db);
    const TLoginReservation reservation = throttle.Reserve(login, address);
    if (reservation.SecondsToWait > 0)
        return TooManyFailuresAnswer(reservation.SecondsToWait);
    const TLoginAttempt attempt{ARequest, login.trimmed(), body.value(u"password"_s).toString(),
                                throttle, reservation,     ATokenTtlSeconds};
    if (ASignIn.Directory.IsConfigured() && !TUserStore(ARequest.Db).HasLocalPassword(attempt.Login))
        return DirectoryLogin(attempt, ASignIn.Directory);
    return LocalLogin(attempt, ASignIn.LocalPasswords || !ASignIn.Directory.IsConfigured());
}

// Ends the session of the token the request carries, on every instance.
TApiAnswer Logout(const TApiRequest &ARequest)
{
    TUserStore(ARequest.Db).RevokeToken(BearerToken(ARequest.Http));
    return NoContentAnswer();
}

TApiAnswer CurrentUser(const TApiRequest &ARequest)
{
    return JsonAnswer(UserAnswerJson(ARequest.Db, ARequest.User));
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

void RegisterAuthRoutes(TApiRouter &ARouter, const TSignInSettings &ASignIn)
{
    ARouter.Probe("/health", [directory = ASignIn.Directory.IsConfigured()](const TApiRequest &ARequest) {
        return Health(ARequest, directory);
    });
    ARouter.GetWithoutStore("/api/v1/auth/login", &LoginNeedsPost);
    ARouter.PostLockingItself(
        "/api/v1/auth/login",
        [ttl = ARouter.TokenTtlSeconds(), ASignIn](const TApiRequest &ARequest) {
            return Login(ARequest, ttl, ASignIn);
        },
        rrAnyone);
    ARouter.Post("/api/v1/auth/logout", &Logout, rrAnyone);
    ARouter.Get("/api/v1/auth/me", &CurrentUser, rrAnyone);
    ARouter.Get("/api/v1/admin/users", &ListUsers, rrAdmin);
    ARouter.Post("/api/v1/admin/users", &CreateUser, rrAdmin);
}
