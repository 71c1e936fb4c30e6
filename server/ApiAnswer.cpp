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
    const double Number = AValue.toDouble();
    return std::floor(Number) == Number && Number >= std::numeric_limits<int>::min() &&
           Number <= std::numeric_limits<int>::max();
}

bool IsJsonDate(const QJsonObject &AObject, QStringView AName)
{
    if (!AObject.value(AName).isString())
        return false;
    QStringList Problems;
    ReadJsonDate(AObject, AName, &Problems);
    return Problems.isEmpty();
}

bool HasKind(const QJsonObject &AObject, const TMemberRule &ARule)
{
    const QJsonValue Value = AObject.value(ARule.Name);
    switch (ARule.Kind) {
    case mkText: return Value.isString();
    case mkInteger: return IsJsonInteger(Value);
    case mkBoolean: return Value.isBool();
    case mkDate: return IsJsonDate(AObject, ARule.Name);
    case mkIntegerArray: {
        if (!Value.isArray())
            return false;
        const QJsonArray Array = Value.toArray();
        return std::all_of(Array.begin(), Array.end(),
                           [](const QJsonValue &AItem) { return IsJsonInteger(AItem); });
    }
    }
    return false;
}

} // namespace

TApiAnswer JsonAnswer(const QJsonObject &AObject, int AStatus)
{
    return {AStatus, QJsonDocument(AObject).toJson(QJsonDocument::Compact)};
}

TApiAnswer JsonAnswer(const QJsonArray &AArray, int AStatus)
{
    return {AStatus, QJsonDocument(AArray).toJson(QJsonDocument::Compact)};
}

TApiAnswer NoContentAnswer()
{
    return {204, {}};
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
    QJsonParseError ParseError;
    const QJsonDocument Document = QJsonDocument::fromJson(
        QByteArray::fromRawData(ABody.data(), static_cast<qsizetype>(ABody.size())), &ParseError);
    if (ParseError.error != QJsonParseError::NoError || !Document.isObject())
        return ErrorAnswer(400, u"invalid_json"_s, u"Der Inhalt ist kein gültiges JSON-Objekt."_s);
    AObject = Document.object();
    for (const TMemberRule &Rule : ARules) {
        const QJsonValue Value = AObject.value(Rule.Name);
        if (Value.isUndefined() || Value.isNull()) {
            if (Rule.Required)
                return ErrorAnswer(400, u"missing_member"_s, u"Das Feld „%1“ fehlt."_s.arg(Rule.Name));
            continue;
        }
        if (!HasKind(AObject, Rule))
            return ErrorAnswer(400, u"invalid_member"_s,
                               u"Das Feld „%1“ hat einen ungültigen Wert."_s.arg(Rule.Name));
    }
    return std::nullopt;
}
