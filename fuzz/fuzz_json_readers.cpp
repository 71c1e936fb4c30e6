// Feeds any bytes through every JSON reader the client applies to server answers and the
// server applies to request bodies. The readers promise never to fail or throw on what they
// get; the sanitizers report anything else.

#include "HttpJson.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

void ReadAsObject(const QJsonObject &AObject)
{
    QStringList problems;
    (void)ProjectFromJson(AObject, &problems);
    (void)TargetObjectFromJson(AObject);
    (void)BausteinFromJson(AObject);
    (void)RequirementFromJson(AObject);
    (void)AssessmentFromJson(AObject, &problems);
    (void)MeasureFromJson(AObject, &problems);
    (void)BausteinReviewFromJson(AObject);
    (void)ReviewEventFromJson(AObject, &problems);
    (void)ServerUserFromJson(AObject);
    (void)ProjectMemberFromJson(AObject);
    (void)NotificationFromJson(AObject, &problems);
    (void)ApplicabilityMapFromJson(AObject);
    (void)MeasureCountsFromJson(AObject);
    (void)ProjectApplicabilityFromJson(AObject);
    (void)ProjectMeasureCountsFromJson(AObject);
    (void)DeviationFromJson(AObject);
    (void)JsonErrorCode(AObject);
    (void)IsReviewLockedError(AObject);
    (void)IsModelLockedError(AObject);
    (void)JsonErrorText(AObject, {});
    // What the server writes back must read again.
    (void)AssessmentFromJson(AssessmentToAnswerJson(AssessmentFromJson(AObject)));
    (void)MeasureFromJson(MeasureToAnswerJson(MeasureFromJson(AObject)));
    (void)ProjectFromJson(ProjectToAnswerJson(ProjectFromJson(AObject)));
}

void ReadAsArray(const QJsonArray &AArray)
{
    QStringList problems;
    (void)ProjectsFromJson(AArray, &problems);
    (void)TargetObjectsFromJson(AArray);
    (void)BausteineFromJson(AArray);
    (void)RequirementsFromJson(AArray);
    (void)MeasuresFromJson(AArray, &problems);
    (void)ServerUsersFromJson(AArray);
    (void)ProjectMembersFromJson(AArray);
    (void)NotificationsFromJson(AArray, &problems);
    (void)BausteinReviewsFromJson(AArray);
    (void)ReviewEventsFromJson(AArray, &problems);
    (void)ProjectAssessmentsFromJson(AArray, &problems);
    (void)CatalogVersionsFromJson(AArray);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(AData), static_cast<qsizetype>(ASize));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        ReadAsObject(document.object());
    else if (document.isArray())
        ReadAsArray(document.array());
    (void)RepairDoubleUtf8(QString::fromUtf8(bytes));
    return 0;
}
