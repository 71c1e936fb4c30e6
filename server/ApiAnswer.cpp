#include "ApiAnswer.h"

#include "HttpJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsJsonInteger(const QJsonValue &AValue)
{
    if (!AValue.isDouble())
        return false;
    const double number = AValue.toDouble();
    return std::floor(number) == number && number >= std::numeric_limits<int>::min() &&
           number <= std::numeric_limits<int>::max();
}

bool IsJsonDate(const QJsonObject &AObject, QStringView AName)
{
    if (!AObject.value(AName).isString())
        return false;
    QStringList problems;
    ReadJsonDate(AObject, AName, &problems);
    return problems.isEmpty();
}

bool HasKind(const QJsonObject &AObject, const TMemberRule &ARule)
{
    const QJsonValue value = AObject.value(ARule.Name);
    switch (ARule.Kind) {
    case mkText: return value.isString();
    case mkInteger: return IsJsonInteger(value);
    case mkBoolean: return value.isBool();
    case mkDate: return IsJsonDate(AObject, ARule.Name);
    case mkIntegerArray: {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue &AItem) { return IsJsonInteger(AItem); });
    }
    }
    return false;
}

} // namespace

TApiAnswer JsonAnswer(const QJsonObject &AObject, int AStatus)
{
    return {AStatus, QJsonDocument(AObject).toJson(QJsonDocument::Compact), {}};
}

TApiAnswer JsonAnswer(const QJsonArray &AArray, int AStatus)
{
    return {AStatus, QJsonDocument(AArray).toJson(QJsonDocument::Compact), {}};
}

TApiAnswer NoContentAnswer()
{
    return {204, {}, {}};
}

TApiAnswer ErrorAnswer(int AStatus, const QString &ACode, const QString &AMessage)
{
    return JsonAnswer(ErrorToAnswerJson(ACode, AMessage), AStatus);
}

TApiAnswer NotFoundAnswer()
{
    return ErrorAnswer(404, u"not_found"_s, u"Nicht gefunden."_s);
}

TApiAnswer ForbiddenAnswer()
{
    return ErrorAnswer(403, u"forbidden"_s, u"Dafür fehlt die Berechtigung."_s);
}

TRefusal ParseJsonBody(const std::string &ABody, std::initializer_list<TMemberRule> ARules,
                       QJsonObject &AObject)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(ABody.data(), static_cast<qsizetype>(ABody.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return ErrorAnswer(400, u"invalid_json"_s, u"Der Inhalt ist kein gültiges JSON-Objekt."_s);
    AObject = document.object();
    for (const TMemberRule &rule : ARules) {
        const QJsonValue value = AObject.value(rule.Name);
        if (value.isUndefined() || value.isNull()) {
            if (rule.Required)
                return ErrorAnswer(400, u"missing_member"_s, u"Das Feld „%1“ fehlt."_s.arg(rule.Name));
            continue;
        }
        if (!HasKind(AObject, rule))
            return ErrorAnswer(400, u"invalid_member"_s,
                               u"Das Feld „%1“ hat einen ungültigen Wert."_s.arg(rule.Name));
    }
    return std::nullopt;
}
