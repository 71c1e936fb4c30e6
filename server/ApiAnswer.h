#pragma once

// What a route handler gives back, the error bodies every route shares, and the
// strict reading of request bodies: a body that is no JSON object, or a member of
// the wrong JSON type, is refused with 400 before any rule runs.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TApiAnswer
{
    int Status = 200;
    // Compact JSON; empty for 204.
    QByteArray Body;
    // Header fields beyond the content's type and length, such as Retry-After.
    std::vector<std::pair<std::string, std::string>> Headers;
};

// A check that passes gives nothing; one that fails gives the answer to send.
using TRefusal = std::optional<TApiAnswer>;

TApiAnswer JsonAnswer(const QJsonObject &AObject, int AStatus = 200);
TApiAnswer JsonAnswer(const QJsonArray &AArray, int AStatus = 200);
TApiAnswer NoContentAnswer();
TApiAnswer ErrorAnswer(int AStatus, const QString &ACode, const QString &AMessage = {});
TApiAnswer NotFoundAnswer();
TApiAnswer ForbiddenAnswer();

enum TMemberKind { mkText, mkInteger, mkBoolean, mkDate, mkIntegerArray };

struct TMemberRule
{
    QStringView Name;
    TMemberKind Kind;
    bool Required = false;
};

// Null counts as missing. Integers are JSON numbers with a whole value in 32-bit range;
// a date is "yyyy-mm-dd" or the empty text.
[[nodiscard]] TRefusal ParseJsonBody(const std::string &ABody, std::initializer_list<TMemberRule> ARules,
                                     QJsonObject &AObject);
