#pragma once

// Builds one JSON object member by member for a request body. QJsonObject sorts its
// members; the server's contract is written in member order, so this writer keeps
// the order of the Add calls. The result is compact and pure ASCII: every character
// below U+0020 or above U+007F is written as \uXXXX (upper-case hex, characters beyond
// the BMP as their surrogate pair), so no proxy or server can mistake the encoding.

#include "DomainTypes.h"

#include <QByteArray>
#include <QStringView>
#include <QVector>

class TJsonObjectWriter
{
  public:
    // An empty text is written as "", never left out.
    TJsonObjectWriter &AddText(QStringView AName, QStringView AValue);
    TJsonObjectWriter &AddInteger(QStringView AName, int AValue);
    TJsonObjectWriter &AddBoolean(QStringView AName, bool AValue);
    // "yyyy-MM-dd"; left out unless IsValidDate, which the server reads as "no date".
    TJsonObjectWriter &AddDate(QStringView AName, TDateTime AValue);
    TJsonObjectWriter &AddIntegerArray(QStringView AName, const QVector<int> &AValues);

    [[nodiscard]] QByteArray ToJson() const;

  private:
    TJsonObjectWriter &AddMember(QStringView AName, const QByteArray &AJsonValue);

    // The members written so far, each "name":value, separated by commas.
    QByteArray FMembers;
};
