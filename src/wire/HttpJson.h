#pragma once

// The JSON form of the domain records, shared by the client's remote repositories and
// the team server: the readers for answers (the server also reads request bodies with
// them), the request bodies the client sends, the answer form the server writes, and the
// server's error bodies. Member names are case-sensitive; enumerations travel as their
// German texts (DomainTexts.h).
//
// Reading never fails and never throws. Every reader starts from an all-zero record, and
// a member that is missing, null or of a kind its rule does not accept keeps the default.
// A "dueDate", "createdAt", "updatedAt" or "readAt" text that is not ISO 8601 reads as 0
// too, so that one bad value does not lose a whole answer; when the caller passes
// AProblems, a German line naming the member and the text is added for it to report.

#include "DomainTypes.h"
#include "JsonObjectWriter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// Turns text that went through a UTF-8 to Latin-1 misreading back into the original:
// "GeschÃ¤ftsprozess" becomes "Geschäftsprozess". Text without "Ã", text with characters
// above U+00FF, and text whose low bytes are not valid UTF-8 (real Portuguese "SÃO")
// were not double-encoded and stay unchanged.
QString RepairDoubleUtf8(const QString &AText);

// Member kinds. An integer is a JSON number with an integral value in 32-bit range, or
// a string holding a decimal integer; anything else gives 0. A text is a string, or the
// JSON text of a number or Boolean (the number 5 gives "5"); objects, arrays and null
// give the empty text. Every text is passed through RepairDoubleUtf8.
int JsonValueToInteger(const QJsonValue &AValue);
QString JsonValueToText(const QJsonValue &AValue);
int ReadJsonInteger(const QJsonObject &AObject, QStringView AName);
bool ReadJsonBoolean(const QJsonObject &AObject, QStringView AName);
QString ReadJsonText(const QJsonObject &AObject, QStringView AName);
// A date ("yyyy-MM-dd" as local midnight) or an instant, read with IsoDateToDate.
TDateTime ReadJsonDate(const QJsonObject &AObject, QStringView AName, QStringList *AProblems = nullptr);
// A UTC time stamp, fraction of a second dropped, read with IsoUtcToDateTime.
TDateTime ReadJsonTimestamp(const QJsonObject &AObject, QStringView AName, QStringList *AProblems = nullptr);
// One entry per array element: a number gives its integer value, anything else its text
// read as a decimal integer, or 0.
QVector<int> ReadJsonIntegerArray(const QJsonObject &AObject, QStringView AName);

// Record readers.
TProject ProjectFromJson(const QJsonObject &AObject, QStringList *AProblems = nullptr);
// Answers without the three protection levels but with an elevated protection need read
// as "hoch" for all three, as the local schema migration treats old rows.
TTargetObject TargetObjectFromJson(const QJsonObject &AObject);
TBaustein BausteinFromJson(const QJsonObject &AObject);
TRequirement RequirementFromJson(const QJsonObject &AObject);
TRequirementAssessment AssessmentFromJson(const QJsonObject &AObject, QStringList *AProblems = nullptr);
TMeasure MeasureFromJson(const QJsonObject &AObject, QStringList *AProblems = nullptr);
TBausteinReview BausteinReviewFromJson(const QJsonObject &AObject);
TBausteinReviewEvent ReviewEventFromJson(const QJsonObject &AObject, QStringList *AProblems = nullptr);
TServerUser ServerUserFromJson(const QJsonObject &AObject);
TProjectMember ProjectMemberFromJson(const QJsonObject &AObject);
TNotification NotificationFromJson(const QJsonObject &AObject, QStringList *AProblems = nullptr);

// List answers: one record per element in array order; an element that is not an object
// leaves an all-zero record at its place.
QVector<TProject> ProjectsFromJson(const QJsonArray &AArray, QStringList *AProblems = nullptr);
QVector<TTargetObject> TargetObjectsFromJson(const QJsonArray &AArray);
QVector<TBaustein> BausteineFromJson(const QJsonArray &AArray);
QVector<TRequirement> RequirementsFromJson(const QJsonArray &AArray);
QVector<TMeasure> MeasuresFromJson(const QJsonArray &AArray, QStringList *AProblems = nullptr);
QVector<TServerUser> ServerUsersFromJson(const QJsonArray &AArray);
QVector<TProjectMember> ProjectMembersFromJson(const QJsonArray &AArray);
QVector<TNotification> NotificationsFromJson(const QJsonArray &AArray, QStringList *AProblems = nullptr);
// The review lists differ: elements that are not objects are skipped, and so are
// reviews without a Baustein (BausteinId 0 or less).
QVector<TBausteinReview> BausteinReviewsFromJson(const QJsonArray &AArray);
QVector<TBausteinReviewEvent> ReviewEventsFromJson(const QJsonArray &AArray,
                                                   QStringList *AProblems = nullptr);

// Special answer forms.
// Baustein id (member name) -> status text; names that are not an id above 0 are skipped.
QHash<int, TApplicabilityStatus> ApplicabilityMapFromJson(const QJsonObject &AObject);
// Requirement id (member name) -> number of measures; a name or count that is not a
// decimal integer reads as 0, and a later member overwrites an earlier one with the same id.
QHash<int, int> MeasureCountsFromJson(const QJsonObject &AObject);
// The project-wide forms: an object whose member names are target object ids, each
// holding that target's map in the form above. Names that are not an id above 0 and
// members that are not objects are skipped; targets without entries may be absent.
TProjectApplicability ProjectApplicabilityFromJson(const QJsonObject &AObject);
TProjectMeasureCounts ProjectMeasureCountsFromJson(const QJsonObject &AObject);
// Each target's map holds Baustein id (member name) -> deviation note (text rule).
TProjectDeviations ProjectDeviationsFromJson(const QJsonObject &AObject);
// An array of assessments grouped by target object and requirement; elements that are
// not objects or name no target object or requirement are skipped.
TProjectAssessments ProjectAssessmentsFromJson(const QJsonArray &AArray, QStringList *AProblems = nullptr);
// The deviation text of {"note": ...}.
QString DeviationFromJson(const QJsonObject &AObject);
QStringList CatalogVersionsFromJson(const QJsonArray &AArray);

// Error bodies: {"error": code, "message": text}, a 409 possibly with "current".
// The text of "error" (text rule), empty when there is none.
QString JsonErrorCode(const QJsonObject &AObject);
bool IsReviewLockedError(const QJsonObject &AObject);
bool IsModelLockedError(const QJsonObject &AObject);
// What the API client shows for a failed answer: "error" when it holds a string, number,
// Boolean or null (null gives the empty text), else "message" under the same condition,
// else AFallback. Also for answers that are not objects.
QString JsonErrorText(const QJsonValue &AValue, const QString &AFallback);

// Request bodies, members in the order the server's contract gives. "id" and "projectId"
// travel in the URL. Creating a target object writes it without "modelLocked", updating
// with; updating a measure adds "version" to the create body.
TJsonObjectWriter TargetObjectToJson(const TTargetObject &ATargetObject, bool AIncludeModelLock);
TJsonObjectWriter AssessmentToJson(const TRequirementAssessment &AAssessment);
TJsonObjectWriter MeasureToJson(const TMeasure &AMeasure, bool AIncludeVersion);

// Answer form written by the server: every member the matching reader reads, under the
// same name. Dates and time stamps that are not set are written as null.
QJsonObject ProjectToAnswerJson(const TProject &AProject);
QJsonObject TargetObjectToAnswerJson(const TTargetObject &ATargetObject);
QJsonObject BausteinToAnswerJson(const TBaustein &ABaustein);
QJsonObject RequirementToAnswerJson(const TRequirement &ARequirement);
QJsonObject AssessmentToAnswerJson(const TRequirementAssessment &AAssessment);
QJsonObject MeasureToAnswerJson(const TMeasure &AMeasure);
QJsonObject BausteinReviewToAnswerJson(const TBausteinReview &AReview);
QJsonObject ReviewEventToAnswerJson(const TBausteinReviewEvent &AEvent);
QJsonObject ServerUserToAnswerJson(const TServerUser &AUser);
QJsonObject ProjectMemberToAnswerJson(const TProjectMember &AMember);
QJsonObject NotificationToAnswerJson(const TNotification &ANotification);
QJsonObject ApplicabilityMapToAnswerJson(const QHash<int, TApplicabilityStatus> &AMap);
QJsonObject MeasureCountsToAnswerJson(const QHash<int, int> &ACounts);
QJsonObject ProjectApplicabilityToAnswerJson(const TProjectApplicability &AApplicability);
QJsonObject ProjectMeasureCountsToAnswerJson(const TProjectMeasureCounts &ACounts);
QJsonObject ProjectDeviationsToAnswerJson(const TProjectDeviations &ADeviations);
QJsonObject DeviationToAnswerJson(const QString &ANote);
QJsonArray CatalogVersionsToAnswerJson(const QStringList &AVersions);
// "message" is left out when empty.
QJsonObject ErrorToAnswerJson(const QString &ACode, const QString &AMessage = {});

template <typename TRecord>
QJsonArray RecordsToAnswerJson(const QVector<TRecord> &ARecords, QJsonObject (*AWriter)(const TRecord &))
{
    QJsonArray array;
    for (const TRecord &record : ARecords)
        array.append(AWriter(record));
    return array;
}
