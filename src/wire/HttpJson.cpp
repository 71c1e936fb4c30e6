/*
 * Converts between server JSON and the program's records in both directions. A missing or wrongly
 * typed member reads as 0, false or empty text, and every string read passes through
 * RepairDoubleUtf8. A date that fails to convert is logged and, when a list is passed, added to
 * it. Array readers either keep one record per element (RecordsFromJson) or skip non-objects
 * (ObjectElementsFromJson). Map readers take decimal member names as ids. Writers build
 * TJsonObjectWriter request bodies or QJsonObject answers that use the readers' member names and
 * write invalid dates as null.
 */
#include "HttpJson.h"

#include "DomainTexts.h"
#include "ReviewRules.h"

#include <QLoggingCategory>
#include <QStringDecoder>

#include <climits>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// ReportProblem writes its warnings under this category.
Q_LOGGING_CATEGORY(lcHttpJson, "isms.json")

// "12", "-3" or "+7"; blanks, fractions, hex and numbers beyond 32 bits are not integers here.
int DecimalTextToInteger(QStringView AText)
{
    // The sign is split off only for the digit check; toInt still gets it, so "-3" gives -3 while
    // "--3" fails the check.
    const QStringView digits = AText.startsWith(u'-') || AText.startsWith(u'+') ? AText.mid(1) : AText;
    // A lone sign or empty text gives 0, the same as any rejected input, so callers cannot tell
    // "0" from a rejection.
    if (digits.isEmpty())
        return 0;
    for (const QChar character : digits) {
        // The check runs before toInt, because toInt alone would accept text that has leading or
        // trailing whitespace.
        if (character < u'0' || character > u'9')
            return 0;
    }
    bool ok = false;
    const int value = AText.toInt(&ok, 10);
    // toInt also fails outside the int range, e.g. "2147483648", which gives 0.
    return ok ? value : 0;
}

int IntegralNumberToInteger(double AValue)
{
    // For example, 3.0 gives 3, while 2.5, NaN, infinity and 1e10 all give 0.
    if (!std::isfinite(AValue) || std::trunc(AValue) != AValue || AValue < INT_MIN || AValue > INT_MAX)
        return 0;
    return static_cast<int>(AValue);
}

// The number as a JSON writer puts it: whole numbers without a fraction, others in the
// shortest form that reads back exactly.
QString NumberJsonText(const QJsonValue &ANumber)
{
    // toInteger returns this default when the double has a fraction or does not fit in qint64; so
    // 7.0 prints "7" and 2.5 goes on to print "2.5".
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    const qint64 whole = ANumber.toInteger(notWhole);
    if (whole != notWhole)
        return QString::number(whole);
    return QString::number(ANumber.toDouble(), 'g', QLocale::FloatingPointShortest);
}

bool IsScalarOrNull(const QJsonValue &AValue)
{
    // Objects and arrays fail this test, so JsonErrorText moves on to the next member for them.
    return AValue.isString() || AValue.isDouble() || AValue.isBool() || AValue.isNull();
}

void ReportProblem(QStringList *AProblems, QStringView AName, const EConvertError &AError)
{
    // The result looks like "<converter message> (Feld "<name>")". It is always logged, and
    // collected only when a list was passed in.
    const QString problem = u"%1 (Feld \"%2\")"_s.arg(QString::fromUtf8(AError.what()), AName);
    qCWarning(lcHttpJson).noquote() << problem;
    if (AProblems)
        AProblems->append(problem);
}

TDateTime ReadIsoMember(const QJsonObject &AObject, QStringView AName, TDateTime (*AConvert)(const QString &),
                        QStringList *AProblems)
{
    const QJsonValue value = AObject.value(AName);
    // An absent, null or non-string member gives 0 and no problem; only a string that fails to
    // convert is reported.
    if (!value.isString())
        return 0;
    // Only EConvertError is caught; the value that failed reads as 0.
    try {
        return AConvert(value.toString());
    } catch (const EConvertError &error) {
        ReportProblem(AProblems, AName, error);
        return 0;
    }
}

template <typename TRecord, typename TReader>
QVector<TRecord> RecordsFromJson(const QJsonArray &AArray, TReader AReadObject)
{
    QVector<TRecord> records;
    records.reserve(AArray.size());
    // A non-object element becomes a default record, so each record keeps its element's index, and
    // the reserve above is exact.
    for (const QJsonValue &element : AArray)
        records.append(element.isObject() ? AReadObject(element.toObject()) : TRecord{});
    return records;
}

template <typename TRecord, typename TReader>
QVector<TRecord> ObjectElementsFromJson(const QJsonArray &AArray, TReader AReadObject)
{
    QVector<TRecord> records;
    for (const QJsonValue &element : AArray) {
        // Non-objects are dropped, so the result can be shorter than the array.
        if (element.isObject())
            records.append(AReadObject(element.toObject()));
    }
    return records;
}

// Old servers send only the overall protection need; an elevated one then stands for
// "hoch" in all three levels, as the local schema migration sets it for old rows.
void ApplyLevelsOfElevatedNeed(TTargetObject &ATarget, const QString &AConfidentiality,
                               const QString &AIntegrity)
{
    // This applies only when confidentiality and integrity were both empty or absent and the
    // overall need is elevated. Availability is not checked, so a sent availability is overwritten
    // with clHigh.
    if (!AConfidentiality.isEmpty() || !AIntegrity.isEmpty() || ATarget.ProtectionNeed != pnElevated)
        return;
    ATarget.Confidentiality = clHigh;
    ATarget.Integrity = clHigh;
    ATarget.Availability = clHigh;
}

QJsonValue DateAnswer(TDateTime AValue)
{
    // An invalid date becomes JSON null rather than an empty string.
    return IsValidDate(AValue) ? QJsonValue(DateToIsoDate(AValue)) : QJsonValue(QJsonValue::Null);
}

QJsonValue TimestampAnswer(TDateTime AValue)
{
    return IsValidDate(AValue) ? QJsonValue(DateTimeToIsoUtc(AValue)) : QJsonValue(QJsonValue::Null);
}

QJsonArray IntegersAnswer(const QVector<int> &AValues)
{
    QJsonArray array;
    for (const int value : AValues)
        array.append(value);
    return array;
}

} // namespace

QString RepairDoubleUtf8(const QString &AText)
{
    // U+00C3 is how the UTF-8 lead byte C3 of umlauts reads when each byte is taken as one
    // character; e.g. "ä" misread as "Ã¤" is repaired to "ä". Text without it is returned
    // unchanged.
    if (!AText.contains(QChar(0x00C3)))
        return AText;
    QByteArray bytes;
    bytes.reserve(AText.size());
    for (const QChar character : AText) {
        // One byte misread as one character never gives more than U+00FF.
        if (character.unicode() > 0xFF)
            return AText;
        // Each character becomes one byte, rebuilding the byte sequence as first received.
        bytes.append(static_cast<char>(character.unicode()));
    }
    // A leading BOM stays in the result as a character instead of being dropped.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString repaired = decoder.decode(bytes);
    // Any invalid UTF-8 keeps the input, e.g. a lone "Ã" at the end, which has no continuation
    // byte.
    return decoder.hasError() ? AText : repaired;
}

int JsonValueToInteger(const QJsonValue &AValue)
{
    // Numbers must be whole and within int, as checked by IntegralNumberToInteger.
    if (AValue.isDouble())
        return IntegralNumberToInteger(AValue.toDouble());
    // Numeric strings such as "42" are accepted too.
    if (AValue.isString())
        return DecimalTextToInteger(AValue.toString());
    // Booleans, null, objects and arrays read as 0.
    return 0;
}

QString JsonValueToText(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    // Every string read through here gets the double-UTF-8 repair.
    case QJsonValue::String: return RepairDoubleUtf8(AValue.toString());
    // A number read as text keeps its JSON form, e.g. 5 gives "5", so numeric values still fill
    // text fields.
    case QJsonValue::Double: return NumberJsonText(AValue);
    case QJsonValue::Bool: return AValue.toBool() ? u"true"_s : u"false"_s;
    // Null, absent, object and array members read as empty text.
    default: return {};
    }
}

int ReadJsonInteger(const QJsonObject &AObject, QStringView AName)
{
    return JsonValueToInteger(AObject.value(AName));
}

bool ReadJsonBoolean(const QJsonObject &AObject, QStringView AName)
{
    // Only a JSON true gives true; the string "true" and the number 1 read as false.
    return AObject.value(AName).toBool(false);
}

QString ReadJsonText(const QJsonObject &AObject, QStringView AName)
{
    return JsonValueToText(AObject.value(AName));
}

TDateTime ReadJsonDate(const QJsonObject &AObject, QStringView AName, QStringList *AProblems)
{
    return ReadIsoMember(AObject, AName, IsoDateToDate, AProblems);
}

TDateTime ReadJsonTimestamp(const QJsonObject &AObject, QStringView AName, QStringList *AProblems)
{
    return ReadIsoMember(AObject, AName, IsoUtcToDateTime, AProblems);
}

QVector<int> ReadJsonIntegerArray(const QJsonObject &AObject, QStringView AName)
{
    QVector<int> values;
    const QJsonArray array = AObject.value(AName).toArray();
    values.reserve(array.size());
    // A missing or non-array member gives an empty list; elements that are not integers become 0
    // rather than being dropped.
    for (const QJsonValue &element : array)
        values.append(JsonValueToInteger(element));
    return values;
}

TProject ProjectFromJson(const QJsonObject &AObject, QStringList *AProblems)
{
    TProject project;
    project.Id = ReadJsonInteger(AObject, u"id");
    project.Name = ReadJsonText(AObject, u"name");
    project.Description = ReadJsonText(AObject, u"description");
    project.CatalogVersion = ReadJsonText(AObject, u"catalogVersion");
    project.Visibility = NormalizeVisibility(ReadJsonText(AObject, u"visibility"));
    project.Role = ReadJsonText(AObject, u"role");
    project.IsMember = ReadJsonBoolean(AObject, u"isMember");
    project.WorkflowEnabled = ReadJsonBoolean(AObject, u"workflowEnabled");
    // The two timestamps are the only members of a project that can report problems.
    project.CreatedAt = ReadJsonTimestamp(AObject, u"createdAt", AProblems);
    project.UpdatedAt = ReadJsonTimestamp(AObject, u"updatedAt", AProblems);
    return project;
}

TTargetObject TargetObjectFromJson(const QJsonObject &AObject)
{
    TTargetObject target;
    target.Id = ReadJsonInteger(AObject, u"id");
    target.ProjectId = ReadJsonInteger(AObject, u"projectId");
    target.ParentId = ReadJsonInteger(AObject, u"parentId");
    target.ObjType = TextToTargetObjectType(ReadJsonText(AObject, u"type"));
    target.ProtectionNeed = TextToProtectionNeed(ReadJsonText(AObject, u"protectionNeed"));
    // The raw level texts are kept so that ApplyLevelsOfElevatedNeed can tell whether the server
    // sent them at all.
    const QString confidentiality = ReadJsonText(AObject, u"confidentiality");
    const QString integrity = ReadJsonText(AObject, u"integrity");
    target.Confidentiality = TextToCiaLevel(confidentiality);
    target.Integrity = TextToCiaLevel(integrity);
    target.Availability = TextToCiaLevel(ReadJsonText(AObject, u"availability"));
    target.InheritProtectionNeed = ReadJsonBoolean(AObject, u"inheritProtectionNeed");
    target.ProtectionNeedNote = ReadJsonText(AObject, u"protectionNeedNote");
    target.Name = ReadJsonText(AObject, u"name");
    target.Description = ReadJsonText(AObject, u"description");
    target.ModelLocked = ReadJsonBoolean(AObject, u"modelLocked");
    // This must run after ProtectionNeed and the three levels are set, because it overwrites the
    // levels.
    ApplyLevelsOfElevatedNeed(target, confidentiality, integrity);
    return target;
}

TBaustein BausteinFromJson(const QJsonObject &AObject)
{
    TBaustein baustein;
    baustein.Id = ReadJsonInteger(AObject, u"id");
    // The standard is not read from JSON; every Baustein read here is stITGrundschutz.
    baustein.Standard = stITGrundschutz;
    baustein.ExternalId = ReadJsonText(AObject, u"externalId");
    baustein.Title = ReadJsonText(AObject, u"title");
    baustein.GroupName = ReadJsonText(AObject, u"groupName");
    baustein.CatalogVersion = ReadJsonText(AObject, u"catalogVersion");
    return baustein;
}

TRequirement RequirementFromJson(const QJsonObject &AObject)
{
    TRequirement requirement;
    requirement.Id = ReadJsonInteger(AObject, u"id");
    requirement.BausteinDbId = ReadJsonInteger(AObject, u"bausteinId");
    // As with Bausteine, the standard is fixed rather than read.
    requirement.Standard = stITGrundschutz;
    requirement.ExternalId = ReadJsonText(AObject, u"externalId");
    requirement.BausteinExternalId = ReadJsonText(AObject, u"bausteinExternalId");
    requirement.Title = ReadJsonText(AObject, u"title");
    requirement.Text = ReadJsonText(AObject, u"text");
    requirement.Level = TextToRequirementLevel(ReadJsonText(AObject, u"level"));
    requirement.ResponsibleRole = ReadJsonText(AObject, u"responsibleRole");
    requirement.Withdrawn = ReadJsonBoolean(AObject, u"withdrawn");
    return requirement;
}

TRequirementAssessment AssessmentFromJson(const QJsonObject &AObject, QStringList *AProblems)
{
    TRequirementAssessment assessment;
    assessment.Id = ReadJsonInteger(AObject, u"id");
    assessment.ProjectId = ReadJsonInteger(AObject, u"projectId");
    assessment.TargetObjectId = ReadJsonInteger(AObject, u"targetObjectId");
    assessment.RequirementDbId = ReadJsonInteger(AObject, u"requirementId");
    assessment.Status = TextToAssessmentStatus(ReadJsonText(AObject, u"status"));
    assessment.Note = ReadJsonText(AObject, u"note");
    assessment.Responsible = ReadJsonText(AObject, u"responsible");
    assessment.DueDate = ReadJsonDate(AObject, u"dueDate", AProblems);
    assessment.Version = ReadJsonInteger(AObject, u"version");
    return assessment;
}

TMeasure MeasureFromJson(const QJsonObject &AObject, QStringList *AProblems)
{
    TMeasure measure;
    measure.Id = ReadJsonInteger(AObject, u"id");
    measure.ProjectId = ReadJsonInteger(AObject, u"projectId");
    measure.TargetObjectId = ReadJsonInteger(AObject, u"targetObjectId");
    measure.RequirementDbId = ReadJsonInteger(AObject, u"requirementId");
    measure.Title = ReadJsonText(AObject, u"title");
    measure.Description = ReadJsonText(AObject, u"description");
    measure.Responsible = ReadJsonText(AObject, u"responsible");
    measure.DueDate = ReadJsonDate(AObject, u"dueDate", AProblems);
    measure.Status = TextToMeasureStatus(ReadJsonText(AObject, u"status"));
    measure.Version = ReadJsonInteger(AObject, u"version");
    return measure;
}

TBausteinReview BausteinReviewFromJson(const QJsonObject &AObject)
{
    TBausteinReview review;
    review.ProjectId = ReadJsonInteger(AObject, u"projectId");
    review.TargetObjectId = ReadJsonInteger(AObject, u"targetObjectId");
    review.BausteinId = ReadJsonInteger(AObject, u"bausteinId");
    review.State = NormalizeReviewState(ReadJsonText(AObject, u"state"));
    review.ReviewNote = ReadJsonText(AObject, u"reviewNote");
    // Entries of returnedRequirementIds that are not integers stay in the list as 0.
    review.ReturnedRequirementIds = ReadJsonIntegerArray(AObject, u"returnedRequirementIds");
    review.AssignedReviewerId = ReadJsonInteger(AObject, u"assignedReviewerId");
    review.AssignedReviewerName = ReadJsonText(AObject, u"assignedReviewerName");
    return review;
}

TBausteinReviewEvent ReviewEventFromJson(const QJsonObject &AObject, QStringList *AProblems)
{
    TBausteinReviewEvent event;
    event.Id = ReadJsonInteger(AObject, u"id");
    event.ProjectId = ReadJsonInteger(AObject, u"projectId");
    event.TargetObjectId = ReadJsonInteger(AObject, u"targetObjectId");
    event.BausteinId = ReadJsonInteger(AObject, u"bausteinId");
    event.Action = ReadJsonText(AObject, u"action");
    event.FromState = ReadJsonText(AObject, u"fromState");
    event.ToState = ReadJsonText(AObject, u"toState");
    event.Note = ReadJsonText(AObject, u"note");
    event.ReturnedRequirementIds = ReadJsonIntegerArray(AObject, u"returnedRequirementIds");
    event.ActorId = ReadJsonInteger(AObject, u"actorId");
    event.ActorName = ReadJsonText(AObject, u"actorName");
    event.CreatedAt = ReadJsonTimestamp(AObject, u"createdAt", AProblems);
    return event;
}

TServerUser ServerUserFromJson(const QJsonObject &AObject)
{
    TServerUser user;
    user.Id = ReadJsonInteger(AObject, u"id");
    user.Email = ReadJsonText(AObject, u"email");
    user.DisplayName = ReadJsonText(AObject, u"displayName");
    user.IsAdmin = ReadJsonBoolean(AObject, u"isAdmin");
    return user;
}

TProjectMember ProjectMemberFromJson(const QJsonObject &AObject)
{
    TProjectMember member;
    member.UserId = ReadJsonInteger(AObject, u"userId");
    member.Email = ReadJsonText(AObject, u"email");
    member.DisplayName = ReadJsonText(AObject, u"displayName");
    member.Role = ReadJsonText(AObject, u"role");
    return member;
}

TNotification NotificationFromJson(const QJsonObject &AObject, QStringList *AProblems)
{
    TNotification notification;
    notification.Id = ReadJsonInteger(AObject, u"id");
    notification.UserId = ReadJsonInteger(AObject, u"userId");
    notification.ProjectId = ReadJsonInteger(AObject, u"projectId");
    notification.ProjectName = ReadJsonText(AObject, u"projectName");
    notification.TargetObjectId = ReadJsonInteger(AObject, u"targetObjectId");
    notification.BausteinId = ReadJsonInteger(AObject, u"bausteinId");
    notification.Kind = ReadJsonText(AObject, u"kind");
    notification.Title = ReadJsonText(AObject, u"title");
    notification.Body = ReadJsonText(AObject, u"body");
    notification.LinkPath = ReadJsonText(AObject, u"linkPath");
    notification.ReadAt = ReadJsonTimestamp(AObject, u"readAt", AProblems);
    notification.CreatedAt = ReadJsonTimestamp(AObject, u"createdAt", AProblems);
    // Unread follows from ReadAt: an absent, null or unparsable readAt reads as 0, which marks the
    // notification unread.
    notification.Unread = notification.ReadAt == 0;
    return notification;
}

QVector<TProject> ProjectsFromJson(const QJsonArray &AArray, QStringList *AProblems)
{
    // The lambda passes the same problem list to each element's reader.
    return RecordsFromJson<TProject>(
        AArray, [AProblems](const QJsonObject &AObject) { return ProjectFromJson(AObject, AProblems); });
}

QVector<TTargetObject> TargetObjectsFromJson(const QJsonArray &AArray)
{
    return RecordsFromJson<TTargetObject>(AArray, TargetObjectFromJson);
}

QVector<TBaustein> BausteineFromJson(const QJsonArray &AArray)
{
    return RecordsFromJson<TBaustein>(AArray, BausteinFromJson);
}

QVector<TRequirement> RequirementsFromJson(const QJsonArray &AArray)
{
    return RecordsFromJson<TRequirement>(AArray, RequirementFromJson);
}

QVector<TMeasure> MeasuresFromJson(const QJsonArray &AArray, QStringList *AProblems)
{
    return RecordsFromJson<TMeasure>(
        AArray, [AProblems](const QJsonObject &AObject) { return MeasureFromJson(AObject, AProblems); });
}

QVector<TServerUser> ServerUsersFromJson(const QJsonArray &AArray)
{
    return RecordsFromJson<TServerUser>(AArray, ServerUserFromJson);
}

QVector<TProjectMember> ProjectMembersFromJson(const QJsonArray &AArray)
{
    return RecordsFromJson<TProjectMember>(AArray, ProjectMemberFromJson);
}

QVector<TNotification> NotificationsFromJson(const QJsonArray &AArray, QStringList *AProblems)
{
    return RecordsFromJson<TNotification>(
        AArray, [AProblems](const QJsonObject &AObject) { return NotificationFromJson(AObject, AProblems); });
}

QVector<TBausteinReview> BausteinReviewsFromJson(const QJsonArray &AArray)
{
    QVector<TBausteinReview> reviews =
        ObjectElementsFromJson<TBausteinReview>(AArray, BausteinReviewFromJson);
    // Reviews whose bausteinId is absent, 0 or negative are dropped after reading.
    reviews.removeIf([](const TBausteinReview &AReview) { return AReview.BausteinId <= 0; });
    return reviews;
}

QVector<TBausteinReviewEvent> ReviewEventsFromJson(const QJsonArray &AArray, QStringList *AProblems)
{
    return ObjectElementsFromJson<TBausteinReviewEvent>(
        AArray, [AProblems](const QJsonObject &AObject) { return ReviewEventFromJson(AObject, AProblems); });
}

QHash<int, TApplicabilityStatus> ApplicabilityMapFromJson(const QJsonObject &AObject)
{
    QHash<int, TApplicabilityStatus> map;
    for (auto member = AObject.begin(); member != AObject.end(); ++member) {
        // Member names are Baustein ids; names such as "0", "-4" or "abc" give 0 or less and are
        // skipped.
        const int bausteinId = DecimalTextToInteger(member.key());
        if (bausteinId > 0)
            map.insert(bausteinId, TextToApplicabilityStatus(JsonValueToText(member.value())));
    }
    return map;
}

QHash<int, int> MeasureCountsFromJson(const QJsonObject &AObject)
{
    QHash<int, int> counts;
    // Unlike the other maps, keys are not checked: a non-numeric name maps to 0, and several such
    // names overwrite each other there. Counts go through text, so 3 and "3" give 3, while 2.5
    // becomes "2.5" and thus 0.
    for (auto member = AObject.begin(); member != AObject.end(); ++member)
        counts.insert(DecimalTextToInteger(member.key()),
                      DecimalTextToInteger(JsonValueToText(member.value())));
    return counts;
}

namespace {

// Baustein id -> note of one target object; names that are not an id above 0 are skipped.
QHash<int, QString> DeviationMapFromJson(const QJsonObject &AObject)
{
    QHash<int, QString> notes;
    for (auto member = AObject.begin(); member != AObject.end(); ++member) {
        const int bausteinId = DecimalTextToInteger(member.key());
        // A note that is null, an object or an array is stored as empty text, not skipped.
        if (bausteinId > 0)
            notes.insert(bausteinId, JsonValueToText(member.value()));
    }
    return notes;
}

QJsonObject DeviationMapToAnswerJson(const QHash<int, QString> &ANotes)
{
    QJsonObject object;
    // Keys are written as decimal names, the reverse of DeviationMapFromJson.
    for (auto entry = ANotes.begin(); entry != ANotes.end(); ++entry)
        object.insert(QString::number(entry.key()), entry.value());
    return object;
}

// Target object id -> AReadMap of the member's object.
template <typename TMap>
QHash<int, TMap> PerTargetFromJson(const QJsonObject &AObject, TMap (*AReadMap)(const QJsonObject &))
{
    QHash<int, TMap> perTarget;
    for (auto member = AObject.begin(); member != AObject.end(); ++member) {
        const int targetId = DecimalTextToInteger(member.key());
        // A member is kept only if its name is an id above 0 and its value is an object.
        if (targetId > 0 && member.value().isObject())
            perTarget.insert(targetId, AReadMap(member.value().toObject()));
    }
    return perTarget;
}

template <typename TMap>
QJsonObject PerTargetToAnswerJson(const QHash<int, TMap> &APerTarget, QJsonObject (*AWriteMap)(const TMap &))
{
    QJsonObject object;
    // QJsonObject keeps its members sorted by key text, so "10" is written before "9".
    for (auto entry = APerTarget.begin(); entry != APerTarget.end(); ++entry)
        object.insert(QString::number(entry.key()), AWriteMap(entry.value()));
    return object;
}

} // namespace

TProjectApplicability ProjectApplicabilityFromJson(const QJsonObject &AObject)
{
    return PerTargetFromJson(AObject, &ApplicabilityMapFromJson);
}

TProjectMeasureCounts ProjectMeasureCountsFromJson(const QJsonObject &AObject)
{
    return PerTargetFromJson(AObject, &MeasureCountsFromJson);
}

TProjectDeviations ProjectDeviationsFromJson(const QJsonObject &AObject)
{
    return PerTargetFromJson(AObject, &DeviationMapFromJson);
}

TProjectAssessments ProjectAssessmentsFromJson(const QJsonArray &AArray, QStringList *AProblems)
{
    TProjectAssessments assessments;
    for (const QJsonValue &element : AArray) {
        if (!element.isObject())
            continue;
        const TRequirementAssessment assessment = AssessmentFromJson(element.toObject(), AProblems);
        // Elements without a positive target object id and requirement id are dropped. operator[]
        // creates the target's inner map on first use, and a later duplicate pair replaces the
        // earlier one.
        if (assessment.TargetObjectId > 0 && assessment.RequirementDbId > 0)
            assessments[assessment.TargetObjectId].insert(assessment.RequirementDbId, assessment);
    }
    return assessments;
}

QString DeviationFromJson(const QJsonObject &AObject)
{
    return ReadJsonText(AObject, u"note");
}

QStringList CatalogVersionsFromJson(const QJsonArray &AArray)
{
    QStringList versions;
    versions.reserve(AArray.size());
    // Numbers become their text, while null, object and array elements become empty entries rather
    // than being dropped.
    for (const QJsonValue &element : AArray)
        versions.append(JsonValueToText(element));
    return versions;
}

QString JsonErrorCode(const QJsonObject &AObject)
{
    // An absent "error" gives empty text, which matches neither lock code.
    return ReadJsonText(AObject, u"error");
}

bool IsReviewLockedError(const QJsonObject &AObject)
{
    return JsonErrorCode(AObject) == u"review_locked";
}

bool IsModelLockedError(const QJsonObject &AObject)
{
    return JsonErrorCode(AObject) == u"model_locked";
}

QString JsonErrorText(const QJsonValue &AValue, const QString &AFallback)
{
    // A value that is not an object reads as an empty object.
    const QJsonObject object = AValue.toObject();
    const QJsonValue error = object.value(u"error");
    // An absent member is undefined, which is not null, so "message" is tried next; an explicit
    // null "error" returns empty text at once.
    if (IsScalarOrNull(error))
        return JsonValueToText(error);
    const QJsonValue message = object.value(u"message");
    if (IsScalarOrNull(message))
        return JsonValueToText(message);
    // The fallback is reached only when neither member is a scalar or null, e.g. {"error":
    // {"code": 1}} with no "message".
    return AFallback;
}

TJsonObjectWriter TargetObjectToJson(const TTargetObject &ATargetObject, bool AIncludeModelLock)
{
    TJsonObjectWriter body;
    // The request body carries no id or projectId; modelLocked goes in only when AIncludeModelLock
    // is set.
    body.AddInteger(u"parentId", ATargetObject.ParentId)
        .AddText(u"type", TargetObjectTypeToText(ATargetObject.ObjType))
        .AddText(u"protectionNeed", ProtectionNeedToText(ATargetObject.ProtectionNeed))
        .AddText(u"confidentiality", CiaLevelToText(ATargetObject.Confidentiality))
        .AddText(u"integrity", CiaLevelToText(ATargetObject.Integrity))
        .AddText(u"availability", CiaLevelToText(ATargetObject.Availability))
        .AddBoolean(u"inheritProtectionNeed", ATargetObject.InheritProtectionNeed)
        .AddText(u"protectionNeedNote", ATargetObject.ProtectionNeedNote)
        .AddText(u"name", ATargetObject.Name)
        .AddText(u"description", ATargetObject.Description);
    if (AIncludeModelLock)
        body.AddBoolean(u"modelLocked", ATargetObject.ModelLocked);
    return body;
}

TJsonObjectWriter AssessmentToJson(const TRequirementAssessment &AAssessment)
{
    TJsonObjectWriter body;
    body.AddText(u"status", AssessmentStatusToText(AAssessment.Status))
        .AddText(u"note", AAssessment.Note)
        .AddText(u"responsible", AAssessment.Responsible)
        .AddDate(u"dueDate", AAssessment.DueDate)
        .AddInteger(u"version", AAssessment.Version);
    return body;
}

TJsonObjectWriter MeasureToJson(const TMeasure &AMeasure, bool AIncludeVersion)
{
    TJsonObjectWriter body;
    body.AddText(u"title", AMeasure.Title)
        .AddText(u"description", AMeasure.Description)
        .AddText(u"responsible", AMeasure.Responsible)
        .AddDate(u"dueDate", AMeasure.DueDate)
        .AddText(u"status", MeasureStatusToText(AMeasure.Status));
    // The version goes in only when AIncludeVersion is set.
    if (AIncludeVersion)
        body.AddInteger(u"version", AMeasure.Version);
    return body;
}

QJsonObject ProjectToAnswerJson(const TProject &AProject)
{
    // Timestamps are written as ISO UTC text, or as null when invalid.
    return {{u"id"_s, AProject.Id},
            {u"name"_s, AProject.Name},
            {u"description"_s, AProject.Description},
            {u"catalogVersion"_s, AProject.CatalogVersion},
            {u"visibility"_s, AProject.Visibility},
            {u"role"_s, AProject.Role},
            {u"isMember"_s, AProject.IsMember},
            {u"workflowEnabled"_s, AProject.WorkflowEnabled},
            {u"createdAt"_s, TimestampAnswer(AProject.CreatedAt)},
            {u"updatedAt"_s, TimestampAnswer(AProject.UpdatedAt)}};
}

QJsonObject TargetObjectToAnswerJson(const TTargetObject &ATargetObject)
{
    // Unlike TargetObjectToJson, this answer always includes id, projectId and modelLocked.
    return {{u"id"_s, ATargetObject.Id},
            {u"projectId"_s, ATargetObject.ProjectId},
            {u"parentId"_s, ATargetObject.ParentId},
            {u"type"_s, TargetObjectTypeToText(ATargetObject.ObjType)},
            {u"protectionNeed"_s, ProtectionNeedToText(ATargetObject.ProtectionNeed)},
            {u"confidentiality"_s, CiaLevelToText(ATargetObject.Confidentiality)},
            {u"integrity"_s, CiaLevelToText(ATargetObject.Integrity)},
            {u"availability"_s, CiaLevelToText(ATargetObject.Availability)},
            {u"inheritProtectionNeed"_s, ATargetObject.InheritProtectionNeed},
            {u"protectionNeedNote"_s, ATargetObject.ProtectionNeedNote},
            {u"name"_s, ATargetObject.Name},
            {u"description"_s, ATargetObject.Description},
            {u"modelLocked"_s, ATargetObject.ModelLocked}};
}

QJsonObject BausteinToAnswerJson(const TBaustein &ABaustein)
{
    // There is no standard member here, since BausteinFromJson fixes the standard and never reads
    // one.
    return {{u"id"_s, ABaustein.Id},
            {u"externalId"_s, ABaustein.ExternalId},
            {u"title"_s, ABaustein.Title},
            {u"groupName"_s, ABaustein.GroupName},
            {u"catalogVersion"_s, ABaustein.CatalogVersion}};
}

QJsonObject RequirementToAnswerJson(const TRequirement &ARequirement)
{
    return {{u"id"_s, ARequirement.Id},
            {u"bausteinId"_s, ARequirement.BausteinDbId},
            {u"externalId"_s, ARequirement.ExternalId},
            {u"bausteinExternalId"_s, ARequirement.BausteinExternalId},
            {u"title"_s, ARequirement.Title},
            {u"text"_s, ARequirement.Text},
            {u"level"_s, RequirementLevelToText(ARequirement.Level)},
            {u"responsibleRole"_s, ARequirement.ResponsibleRole},
            {u"withdrawn"_s, ARequirement.Withdrawn}};
}

QJsonObject AssessmentToAnswerJson(const TRequirementAssessment &AAssessment)
{
    return {{u"id"_s, AAssessment.Id},
            {u"projectId"_s, AAssessment.ProjectId},
            {u"targetObjectId"_s, AAssessment.TargetObjectId},
            {u"requirementId"_s, AAssessment.RequirementDbId},
            {u"status"_s, AssessmentStatusToText(AAssessment.Status)},
            {u"note"_s, AAssessment.Note},
            {u"responsible"_s, AAssessment.Responsible},
            {u"dueDate"_s, DateAnswer(AAssessment.DueDate)},
            {u"version"_s, AAssessment.Version}};
}

QJsonObject MeasureToAnswerJson(const TMeasure &AMeasure)
{
    return {{u"id"_s, AMeasure.Id},
            {u"projectId"_s, AMeasure.ProjectId},
            {u"targetObjectId"_s, AMeasure.TargetObjectId},
            {u"requirementId"_s, AMeasure.RequirementDbId},
            {u"title"_s, AMeasure.Title},
            {u"description"_s, AMeasure.Description},
            {u"responsible"_s, AMeasure.Responsible},
            {u"dueDate"_s, DateAnswer(AMeasure.DueDate)},
            {u"status"_s, MeasureStatusToText(AMeasure.Status)},
            {u"version"_s, AMeasure.Version}};
}

QJsonObject BausteinReviewToAnswerJson(const TBausteinReview &AReview)
{
    // This answer has no id member, matching BausteinReviewFromJson, which reads none.
    return {{u"projectId"_s, AReview.ProjectId},
            {u"targetObjectId"_s, AReview.TargetObjectId},
            {u"bausteinId"_s, AReview.BausteinId},
            {u"state"_s, AReview.State},
            {u"reviewNote"_s, AReview.ReviewNote},
            {u"returnedRequirementIds"_s, IntegersAnswer(AReview.ReturnedRequirementIds)},
            {u"assignedReviewerId"_s, AReview.AssignedReviewerId},
            {u"assignedReviewerName"_s, AReview.AssignedReviewerName}};
}

QJsonObject ReviewEventToAnswerJson(const TBausteinReviewEvent &AEvent)
{
    return {{u"id"_s, AEvent.Id},
            {u"projectId"_s, AEvent.ProjectId},
            {u"targetObjectId"_s, AEvent.TargetObjectId},
            {u"bausteinId"_s, AEvent.BausteinId},
            {u"action"_s, AEvent.Action},
            {u"fromState"_s, AEvent.FromState},
            {u"toState"_s, AEvent.ToState},
            {u"note"_s, AEvent.Note},
            {u"returnedRequirementIds"_s, IntegersAnswer(AEvent.ReturnedRequirementIds)},
            {u"actorId"_s, AEvent.ActorId},
            {u"actorName"_s, AEvent.ActorName},
            {u"createdAt"_s, TimestampAnswer(AEvent.CreatedAt)}};
}

QJsonObject ServerUserToAnswerJson(const TServerUser &AUser)
{
    return {{u"id"_s, AUser.Id},
            {u"email"_s, AUser.Email},
            {u"displayName"_s, AUser.DisplayName},
            {u"isAdmin"_s, AUser.IsAdmin}};
}

QJsonObject ProjectMemberToAnswerJson(const TProjectMember &AMember)
{
    return {{u"userId"_s, AMember.UserId},
            {u"email"_s, AMember.Email},
            {u"displayName"_s, AMember.DisplayName},
            {u"role"_s, AMember.Role}};
}

QJsonObject NotificationToAnswerJson(const TNotification &ANotification)
{
    return {{u"id"_s, ANotification.Id},
            {u"userId"_s, ANotification.UserId},
            {u"projectId"_s, ANotification.ProjectId},
            {u"projectName"_s, ANotification.ProjectName},
            {u"targetObjectId"_s, ANotification.TargetObjectId},
            {u"bausteinId"_s, ANotification.BausteinId},
            {u"kind"_s, ANotification.Kind},
            {u"title"_s, ANotification.Title},
            {u"body"_s, ANotification.Body},
            {u"linkPath"_s, ANotification.LinkPath},
            {u"readAt"_s, TimestampAnswer(ANotification.ReadAt)},
            {u"createdAt"_s, TimestampAnswer(ANotification.CreatedAt)}};
}

QJsonObject ApplicabilityMapToAnswerJson(const QHash<int, TApplicabilityStatus> &AMap)
{
    QJsonObject object;
    // Keys become decimal names; each status is written as its text.
    for (auto entry = AMap.begin(); entry != AMap.end(); ++entry)
        object.insert(QString::number(entry.key()), ApplicabilityStatusToText(entry.value()));
    return object;
}

QJsonObject MeasureCountsToAnswerJson(const QHash<int, int> &ACounts)
{
    QJsonObject object;
    for (auto entry = ACounts.begin(); entry != ACounts.end(); ++entry)
        object.insert(QString::number(entry.key()), entry.value());
    return object;
}

QJsonObject ProjectApplicabilityToAnswerJson(const TProjectApplicability &AApplicability)
{
    return PerTargetToAnswerJson(AApplicability, &ApplicabilityMapToAnswerJson);
}

QJsonObject ProjectMeasureCountsToAnswerJson(const TProjectMeasureCounts &ACounts)
{
    return PerTargetToAnswerJson(ACounts, &MeasureCountsToAnswerJson);
}

QJsonObject ProjectDeviationsToAnswerJson(const TProjectDeviations &ADeviations)
{
    return PerTargetToAnswerJson(ADeviations, &DeviationMapToAnswerJson);
}

QJsonObject DeviationToAnswerJson(const QString &ANote)
{
    return {{u"note"_s, ANote}};
}

QJsonArray CatalogVersionsToAnswerJson(const QStringList &AVersions)
{
    // Each version becomes a JSON string, in list order.
    return QJsonArray::fromStringList(AVersions);
}

QJsonObject ErrorToAnswerJson(const QString &ACode, const QString &AMessage)
{
    QJsonObject object{{u"error"_s, ACode}};
    // An empty message leaves the member out, so JsonErrorText on this answer returns the code.
    if (!AMessage.isEmpty())
        object.insert(u"message"_s, AMessage);
    return object;
}
