#pragma once

// One exchange of a remote repository or service with the server, read the way all of
// them read it: the status, the answer as a JSON object or array, and the text that says
// why the answer was not the expected one. Each endpoint succeeds with exactly one status
// (200, 201 or 204); everything else is a failure of the calling operation.

#include "ApiClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class TRemoteCall
{
  public:
    static TRemoteCall Get(TApiClient &AClient, const QString &APath);
    static TRemoteCall Post(TApiClient &AClient, const QString &APath, const TJsonObjectWriter &ABody);
    static TRemoteCall Put(TApiClient &AClient, const QString &APath, const TJsonObjectWriter &ABody);
    static TRemoteCall Patch(TApiClient &AClient, const QString &APath, const TJsonObjectWriter &ABody);
    static TRemoteCall Delete(TApiClient &AClient, const QString &APath);
    static TRemoteCall Upload(TApiClient &AClient, const QString &APath, const QString &AFieldName,
                              const QString &AFilePath);

    int Status() const { return FStatus; }
    bool HasStatus(int AStatus) const { return FStatus == AStatus; }
    // No answer body at all, or JSON null.
    bool IsEmptyAnswer() const { return !FValue || FValue->isNull(); }
    // The answer when the status is ASuccessStatus and the answer has that JSON kind.
    std::optional<QJsonObject> ObjectOn(int ASuccessStatus) const;
    std::optional<QJsonArray> ArrayOn(int ASuccessStatus) const;
    // The answer object whatever the status, as error bodies come; none for other answers.
    std::optional<QJsonObject> Object() const;
    // A 409 whose body is an object, the form of version conflicts and locks.
    std::optional<QJsonObject> ConflictObject() const;

    // Why the call failed, never empty: the client's text of this exchange (the server's
    // "error" or "message", "HTTP %d", "Ungültige JSON-Antwort vom Server.", a transport
    // message). A well-formed answer with a success status other than the expected one, or
    // of the wrong JSON kind, leaves no text there, and neither does an error answer whose
    // "error" is empty, so the call names the status itself instead of showing an older,
    // unrelated failure.
    QString FailureText() const;
    // The team services' reading of a failure: the answer's "error" member, else its
    // "message", each as the server wrote it (no repair of double encoding), else (also
    // when that text is empty) FailureText.
    QString ServerErrorText() const;

  private:
    TRemoteCall(const TApiClient &AClient, TJsonAnswer AValue, int AStatus);

    TJsonAnswer FValue;
    int FStatus = 0;
    QString FExchangeError;
};

// A versioned save (assessment or measure) as the server answered it, in the order the
// answers are tested: 403 first, then a 409 with "current" (a conflict, even when the
// body also names a lock), a 409 "review_locked", any other 409, and 200 with the record.
enum TVersionedSaveOutcome { vsoOk, vsoVersionConflict, vsoForbidden, vsoReviewLocked, vsoFailed };

struct TVersionedSaveAnswer
{
    TVersionedSaveOutcome Outcome = vsoFailed;
    // The stored record (ok) or the server's current record (conflict).
    QJsonObject Record;
    // The repository's error text for this call; empty for ok and conflict.
    QString Error;
};

TVersionedSaveAnswer ReadVersionedSave(const TRemoteCall &ACall);

// The reads every load makes: GET answered with 200 and a JSON array or object. Any other
// answer gives none and sets AError to the call's FailureText.
std::optional<QJsonArray> FetchArray(TApiClient &AClient, const QString &APath, QString &AError);
std::optional<QJsonObject> FetchObject(TApiClient &AClient, const QString &APath, QString &AError);
// The same for the team services, with AError from the call's ServerErrorText.
std::optional<QJsonArray> FetchServiceArray(TApiClient &AClient, const QString &APath, QString &AError);

// The readers' notes about dates that were not ISO 8601 (they read as no date) are kept
// as the repository's error text, so that the loss is not silent.
void KeepReadProblems(const QStringList &AProblems, QString &ALastError);
