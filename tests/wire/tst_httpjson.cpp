/*
 * Checks the JSON layer between client records and server answers and request bodies. Table-driven
 * rows feed raw JSON text to the readers and compare single members: lenient conversions such as
 * numbers sent as strings or doubled UTF-8, defaults for missing or wrongly typed values, and
 * problem reports for unreadable dates and time stamps. Writers are compared byte for byte,
 * including their ASCII-only escaping. Round trips send a record through a writer, serialisation
 * and parsing (OverTheWire) and back through its reader, then compare the two Fields lists.
 * initTestCase sets a zone with daylight saving time first, and every date row depends on it.
 */
#include "DomainTexts.h"
#include "HttpJson.h"
#include "ReviewRules.h"

#include <QJsonDocument>
#include <QtTest>

#include <climits>
#include <ctime>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// AObject is assigned even on failure, and is then empty; the result is true only for a JSON text
// whose top level is an object.
bool ParseObject(const QByteArray &AJson, QJsonObject &AObject)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AJson, &error);
    AObject = document.object();
    return error.error == QJsonParseError::NoError && document.isObject();
}

// Parse errors are not checked here: malformed text or an object at the top level yields an empty
// array.
QJsonArray ParseArray(const QByteArray &AJson)
{
    return QJsonDocument::fromJson(AJson).array();
}

// What a server does with an answer object: serialise it, and the client parses the bytes.
QJsonObject OverTheWire(const QJsonObject &AObject)
{
    // Compact output parsed again, so the reader sees only what survives the text form.
    return QJsonDocument::fromJson(QJsonDocument(AObject).toJson(QJsonDocument::Compact)).object();
}

// Parses the writer's exact bytes, the same ones the requestBodies rows compare.
QJsonObject OverTheWire(const TJsonObjectWriter &ABody)
{
    return QJsonDocument::fromJson(ABody.ToJson()).object();
}

// The domain writes 0 as the instant it stands for; here 0 means "no time stamp".
QString UtcText(TDateTime AValue)
{
    return AValue == 0 ? QString() : DateTimeToIsoUtc(AValue);
}

// Makes id lists comparable as one text, e.g. {3, 7, 0} gives "3,7,0" and an empty list gives an
// empty text.
QString IdsText(const QVector<int> &AIds)
{
    QStringList texts;
    for (const int id : AIds)
        texts.append(QString::number(id));
    return texts.join(u',');
}

// Every field of a record as comparable values; dates as their ISO texts, because a day
// count that went through text may differ from the original in the last bit.
QVariantList Fields(const TProject &A)
{
    // Ten values; both time stamps go through UtcText, so a missing stamp compares equal to one
    // read back as 0.
    return {A.Id,   A.Name,     A.Description,     A.CatalogVersion,     A.Visibility,
            A.Role, A.IsMember, A.WorkflowEnabled, UtcText(A.CreatedAt), UtcText(A.UpdatedAt)};
}

QVariantList Fields(const TTargetObject &A)
{
    // Enum members are stored as int, so each QVariant holds a plain number that compares by
    // value.
    return {A.Id,
            A.ProjectId,
            A.ParentId,
            int(A.ObjType),
            int(A.ProtectionNeed),
            int(A.Confidentiality),
            int(A.Integrity),
            int(A.Availability),
            A.InheritProtectionNeed,
            A.ProtectionNeedNote,
            A.Name,
            A.Description,
            A.ModelLocked};
}

QVariantList Fields(const TBaustein &A)
{
    return {A.Id, int(A.Standard), A.ExternalId, A.Title, A.GroupName, A.CatalogVersion};
}

QVariantList Fields(const TRequirement &A)
{
    return {A.Id,    A.BausteinDbId, int(A.Standard), A.ExternalId,      A.BausteinExternalId,
            A.Title, A.Text,         int(A.Level),    A.ResponsibleRole, A.Withdrawn};
}

QVariantList Fields(const TRequirementAssessment &A)
{
    return {A.Id,   A.ProjectId,   A.TargetObjectId,         A.RequirementDbId, int(A.Status),
            A.Note, A.Responsible, DateToIsoDate(A.DueDate), A.MeasureCount,    A.Version};
}

QVariantList Fields(const TMeasure &A)
{
    return {A.Id,          A.ProjectId,   A.TargetObjectId,         A.RequirementDbId, A.Title,
            A.Description, A.Responsible, DateToIsoDate(A.DueDate), int(A.Status),     A.Version};
}

QVariantList Fields(const TBausteinReview &A)
{
    // A review carries no id or time stamp of its own; the returned ids go in as one text through
    // IdsText.
    return {A.ProjectId,          A.TargetObjectId,
            A.BausteinId,         A.State,
            A.ReviewNote,         IdsText(A.ReturnedRequirementIds),
            A.AssignedReviewerId, A.AssignedReviewerName};
}

QVariantList Fields(const TBausteinReviewEvent &A)
{
    return {A.Id,         A.ProjectId, A.TargetObjectId,
            A.BausteinId, A.Action,    A.FromState,
            A.ToState,    A.Note,      IdsText(A.ReturnedRequirementIds),
            A.ActorId,    A.ActorName, UtcText(A.CreatedAt)};
}

QVariantList Fields(const TServerUser &A)
{
    return {A.Id, A.Email, A.DisplayName, A.IsAdmin};
}

QVariantList Fields(const TProjectMember &A)
{
    return {A.UserId, A.Email, A.DisplayName, A.Role};
}

QVariantList Fields(const TNotification &A)
{
    // Unread is listed apart from ReadAt, so a reader that derives one from the other is checked
    // on both.
    return {A.Id,    A.UserId, A.ProjectId, A.ProjectName,     A.TargetObjectId,     A.BausteinId, A.Kind,
            A.Title, A.Body,   A.LinkPath,  UtcText(A.ReadAt), UtcText(A.CreatedAt), A.Unread};
}

// Record fixtures with umlauts, dates across the daylight saving switch and empty texts.
TProject SampleProject()
{
    TProject project;
    project.Id = 7;
    project.Name = u"Geschäftsprozesse Süd – 2024"_s;
    project.CatalogVersion = u"2023"_s;
    project.Visibility = u"public"_s;
    project.Role = u"owner"_s;
    project.IsMember = true;
    project.WorkflowEnabled = true;
    // 31 March 2024 is the switch to summer time in Europe/Berlin: 01:30 lies before the skipped
    // hour and 03:30 after it.
    project.CreatedAt = EncodeDateTime(2024, 3, 31, 1, 30, 0);
    project.UpdatedAt = EncodeDateTime(2024, 3, 31, 3, 30, 0);
    return project;
}

TTargetObject SampleTargetObject()
{
    TTargetObject target;
    target.Id = 11;
    target.ProjectId = 7;
    target.ParentId = 3;
    target.ObjType = totProcess;
    target.ProtectionNeed = pnElevated;
    target.Confidentiality = clNormal;
    target.Integrity = clVeryHigh;
    target.Availability = clHigh;
    target.InheritProtectionNeed = true;
    // Quotes and a CRLF, which the writer must escape (see the target-create body).
    target.ProtectionNeedNote = u"Ausfall > 24 h \"kritisch\"\r\nsiehe BIA"_s;
    target.Name = u"Lohnabrechnung Ärzte"_s;
    target.ModelLocked = true;
    return target;
}

TRequirementAssessment SampleAssessment()
{
    TRequirementAssessment assessment;
    assessment.Id = 5;
    assessment.ProjectId = 7;
    assessment.TargetObjectId = 11;
    assessment.RequirementDbId = 2048;
    assessment.Status = asNotApplicable;
    assessment.Note = u"Entfällt, weil ausgelagert 😀"_s;
    assessment.DueDate = EncodeDate(2024, 3, 31);
    assessment.Version = 4;
    return assessment;
}

TMeasure SampleMeasure()
{
    TMeasure measure;
    measure.Id = 21;
    measure.ProjectId = 7;
    measure.TargetObjectId = 11;
    measure.RequirementDbId = 2048;
    measure.Title = u"Schulung für Außendienst"_s;
    measure.Responsible = u"Jörg Müller"_s;
    // 27 October 2024 is the return to winter time in Europe/Berlin, the other end of summer time
    // from the project dates.
    measure.DueDate = EncodeDate(2024, 10, 27);
    measure.Status = msInProgress;
    measure.Version = 2;
    return measure;
}

// Qt's local time follows TZ only after tzset(); the zone id shows that it took effect.
bool UseTimeZone(const QByteArray &AZone)
{
    // If the zone database does not know the id, the reported system zone differs and initTestCase
    // fails rather than running the tests in the wrong zone.
    qputenv("TZ", AZone);
    tzset();
    return QTimeZone::systemTimeZoneId() == AZone;
}

using TOrdinalOf = std::function<int(const QJsonObject &)>;

const QHash<QString, TOrdinalOf> &EnumerationMembers()
{
    // Built once on first use; every enumerationMember row must name one of these five keys.
    static const QHash<QString, TOrdinalOf> members = {
        {u"assessment.status"_s, [](const QJsonObject &A) { return int(AssessmentFromJson(A).Status); }},
        {u"measure.status"_s, [](const QJsonObject &A) { return int(MeasureFromJson(A).Status); }},
        {u"requirement.level"_s, [](const QJsonObject &A) { return int(RequirementFromJson(A).Level); }},
        {u"target.type"_s, [](const QJsonObject &A) { return int(TargetObjectFromJson(A).ObjType); }},
        {u"target.protectionNeed"_s,
         [](const QJsonObject &A) { return int(TargetObjectFromJson(A).ProtectionNeed); }},
    };
    return members;
}

} // namespace

// Slots come in groups: readers for single members, readers for lists and maps, error-answer
// helpers, text repair, writers, and round trips through writer and reader.
class TestHttpJson : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void integerMember_data();
    void integerMember();
    void textMember_data();
    void textMember();
    void booleanMember_data();
    void booleanMember();
    void dateMember_data();
    void dateMember();
    void timestampMember_data();
    void timestampMember();
    void enumerationMember_data();
    void enumerationMember();
    void integerArrayMember_data();
    void integerArrayMember();
    void projectVisibility_data();
    void projectVisibility();
    void targetObjectLevels_data();
    void targetObjectLevels();
    void reviewState_data();
    void reviewState();

    void listKeepsPositionOfNonObjects();
    void reviewListsSkipNonObjectsAndMissingBaustein();
    void applicabilityMap();
    void measureCounts();
    void deviationAndCatalogVersions();

    void errorText_data();
    void errorText();
    void errorCodePredicates_data();
    void errorCodePredicates();

    void repairDoubleUtf8_data();
    void repairDoubleUtf8();

    void asciiEscapes_data();
    void asciiEscapes();
    void requestBodies_data();
    void requestBodies();

    void answerRoundTrip_data();
    void answerRoundTrip();
    void requestBodyRoundTrip_data();
    void requestBodyRoundTrip();
};

// Runs once before every other slot; the Berlin zone stays set for the rest of the process.
void TestHttpJson::initTestCase()
{
    // A zone with daylight saving time, so that dates and time stamps really are converted.
    QVERIFY(UseTimeZone("Europe/Berlin"));
}

// Integer rule as the rows show it: a JSON number with a whole value inside 32 bits (1e3 gives
// 1000, -2147483648 gives INT_MIN) or a string of an optional sign and digits; 3000000000,
// "2147483648", fractions, blanks, hex, a lone sign and every other type give 0.
void TestHttpJson::integerMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("expected");

    QTest::newRow("number") << QByteArray(R"({"id":12})") << 12;
    QTest::newRow("negative-number") << QByteArray(R"({"id":-4})") << -4;
    QTest::newRow("exponent-with-integral-value") << QByteArray(R"({"id":1e3})") << 1000;
    QTest::newRow("lowest-32-bit") << QByteArray(R"({"id":-2147483648})") << INT_MIN;
    QTest::newRow("decimal-string") << QByteArray(R"({"id":"12"})") << 12;
    QTest::newRow("signed-string") << QByteArray(R"({"id":"-7"})") << -7;
    QTest::newRow("fraction") << QByteArray(R"({"id":12.5})") << 0;
    QTest::newRow("beyond-32-bit") << QByteArray(R"({"id":3000000000})") << 0;
    QTest::newRow("string-beyond-32-bit") << QByteArray(R"({"id":"2147483648"})") << 0;
    QTest::newRow("string-fraction") << QByteArray(R"({"id":"12.5"})") << 0;
    QTest::newRow("string-with-blank") << QByteArray(R"({"id":" 12"})") << 0;
    QTest::newRow("string-hex") << QByteArray(R"({"id":"0x1F"})") << 0;
    QTest::newRow("string-sign-only") << QByteArray(R"({"id":"-"})") << 0;
    QTest::newRow("empty-string") << QByteArray(R"({"id":""})") << 0;
    QTest::newRow("boolean") << QByteArray(R"({"id":true})") << 0;
    QTest::newRow("null") << QByteArray(R"({"id":null})") << 0;
    QTest::newRow("object") << QByteArray(R"({"id":{"value":3}})") << 0;
    // Member names match case-sensitively: "ID" is not "id".
    QTest::newRow("missing") << QByteArray(R"({"ID":12})") << 0;
}

void TestHttpJson::integerMember()
{
    QFETCH(QByteArray, json);
    QFETCH(int, expected);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(ReadJsonInteger(object, u"id"), expected);
    // ProjectFromJson reads its id with the same rule as ReadJsonInteger.
    QCOMPARE(ProjectFromJson(object).Id, expected);
}

void TestHttpJson::textMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // Text rule: strings as they are, numbers and booleans as their JSON spelling, null, objects,
    // arrays and missing members as an empty text, doubled UTF-8 repaired.
    QTest::newRow("string") << QByteArray(R"({"note":"Grün – „so“"})") << u"Grün – „so“"_s;
    QTest::newRow("empty-string") << QByteArray(R"({"note":""})") << QString();
    QTest::newRow("integral-number") << QByteArray(R"({"note":5})") << u"5"_s;
    QTest::newRow("fraction") << QByteArray(R"({"note":12.5})") << u"12.5"_s;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the expected text keeps the last
    // digit exactly.
    QTest::newRow("large-whole-number")
        << QByteArray(R"({"note":9007199254740993})") << u"9007199254740993"_s;
    QTest::newRow("huge-number") << QByteArray(R"({"note":1e300})") << u"1e+300"_s;
    QTest::newRow("true") << QByteArray(R"({"note":true})") << u"true"_s;
    QTest::newRow("false") << QByteArray(R"({"note":false})") << u"false"_s;
    QTest::newRow("null-is-not-the-word-null") << QByteArray(R"({"note":null})") << QString();
    QTest::newRow("object") << QByteArray(R"({"note":{"a":1}})") << QString();
    QTest::newRow("array") << QByteArray(R"({"note":["a"]})") << QString();
    QTest::newRow("missing") << QByteArray(R"({"Note":"x"})") << QString();
    QTest::newRow("double-encoded") << QByteArray(R"({"note":"GeschÃ¤ft"})") << u"Geschäft"_s;
    QTest::newRow("escaped-double-encoded")
        << QByteArray(R"({"note":"Gesch\u00C3\u00A4ft"})") << u"Geschäft"_s;
}

void TestHttpJson::textMember()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(ReadJsonText(object, u"note"), expected);
    // The assessment note follows the same text rule.
    QCOMPARE(AssessmentFromJson(object).Note, expected);
}

void TestHttpJson::booleanMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("expected");

    // Only JSON true counts as true; the string "true" and the number 1 do not.
    QTest::newRow("true") << QByteArray(R"({"isAdmin":true})") << true;
    QTest::newRow("false") << QByteArray(R"({"isAdmin":false})") << false;
    QTest::newRow("string-true") << QByteArray(R"({"isAdmin":"true"})") << false;
    QTest::newRow("number-one") << QByteArray(R"({"isAdmin":1})") << false;
    QTest::newRow("null") << QByteArray(R"({"isAdmin":null})") << false;
    QTest::newRow("missing") << QByteArray(R"({})") << false;
}

void TestHttpJson::booleanMember()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, expected);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(ServerUserFromJson(object).IsAdmin, expected);
}

void TestHttpJson::dateMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expectedDate");
    QTest::addColumn<bool>("expectProblem");

    // A plain date keeps its day even on the switch day; the instant 22:30 UTC on 31 March is
    // 00:30 summer time in Berlin on 1 April, hence "2024-04-01".
    QTest::newRow("date-on-dst-switch")
        << QByteArray(R"({"dueDate":"2024-03-31"})") << u"2024-03-31"_s << false;
    QTest::newRow("instant-is-local-date")
        << QByteArray(R"({"dueDate":"2024-03-31T22:30:00Z"})") << u"2024-04-01"_s << false;
    // Empty, blank, null, missing and number values mean "no date" without a problem; only strings
    // that are not ISO dates are reported.
    QTest::newRow("empty-string") << QByteArray(R"({"dueDate":""})") << QString() << false;
    QTest::newRow("blank-string") << QByteArray(R"({"dueDate":"  "})") << QString() << false;
    QTest::newRow("null") << QByteArray(R"({"dueDate":null})") << QString() << false;
    QTest::newRow("missing") << QByteArray(R"({})") << QString() << false;
    QTest::newRow("number") << QByteArray(R"({"dueDate":20240331})") << QString() << false;
    QTest::newRow("german-date") << QByteArray(R"({"dueDate":"31.03.2024"})") << QString() << true;
    QTest::newRow("word") << QByteArray(R"({"dueDate":"morgen"})") << QString() << true;
}

// A date that is not ISO 8601 reads as "no date" without losing the rest of the record,
// and the caller learns about it through the problem list.
void TestHttpJson::dateMember()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expectedDate);
    QFETCH(bool, expectProblem);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    // Extra members that must survive an unreadable date unchanged.
    object.insert(u"note"_s, u"bleibt"_s);
    object.insert(u"version"_s, 3);

    QStringList problems;
    const TRequirementAssessment assessment = AssessmentFromJson(object, &problems);

    QCOMPARE(DateToIsoDate(assessment.DueDate), expectedDate);
    // A due date of 0 stands for "no date".
    QCOMPARE(assessment.DueDate == 0, expectedDate.isEmpty());
    QCOMPARE(assessment.Note, u"bleibt"_s);
    QCOMPARE(assessment.Version, 3);
    QCOMPARE(problems.size(), expectProblem ? 1 : 0);
    if (expectProblem) {
        // The problem text names the member in quotes and quotes the rejected value.
        QVERIFY2(problems.first().contains(u"\"dueDate\""), qPrintable(problems.first()));
        QVERIFY2(problems.first().contains(object.value(u"dueDate").toString()),
                 qPrintable(problems.first()));
    }
    // MeasureFromJson reads dates by the same rule; its problems are not collected here.
    QCOMPARE(DateToIsoDate(MeasureFromJson(object).DueDate), expectedDate);
}

void TestHttpJson::timestampMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expectedUtc");
    QTest::addColumn<bool>("expectProblem");

    // Fractions of a second are dropped; an offset is applied, so 14:00:00.5+02:00 gives
    // 12:00:00Z; a stamp without a zone counts as UTC, not Berlin time, which would have given
    // 10:00Z.
    QTest::newRow("utc") << QByteArray(R"({"readAt":"2024-03-05T10:15:30Z"})") << u"2024-03-05T10:15:30Z"_s
                         << false;
    QTest::newRow("fraction-dropped")
        << QByteArray(R"({"readAt":"2024-03-05T10:15:30.987654Z"})") << u"2024-03-05T10:15:30Z"_s << false;
    QTest::newRow("fraction-before-offset")
        << QByteArray(R"({"readAt":"2024-07-01T14:00:00.5+02:00"})") << u"2024-07-01T12:00:00Z"_s << false;
    QTest::newRow("no-zone-is-utc") << QByteArray(R"({"readAt":"2024-07-01T12:00:00"})")
                                    << u"2024-07-01T12:00:00Z"_s << false;
    QTest::newRow("empty-string") << QByteArray(R"({"readAt":""})") << QString() << false;
    QTest::newRow("null") << QByteArray(R"({"readAt":null})") << QString() << false;
    QTest::newRow("missing") << QByteArray(R"({})") << QString() << false;
    // A number is neither a time stamp nor a reported problem, while a non-ISO string is both
    // unread and reported.
    QTest::newRow("number") << QByteArray(R"({"readAt":1709633730})") << QString() << false;
    QTest::newRow("not-iso") << QByteArray(R"({"readAt":"gestern 10 Uhr"})") << QString() << true;
}

void TestHttpJson::timestampMember()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expectedUtc);
    QFETCH(bool, expectProblem);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    object.insert(u"title"_s, u"Zur Prüfung"_s);

    QStringList problems;
    const TNotification notification = NotificationFromJson(object, &problems);

    QCOMPARE(UtcText(notification.ReadAt), expectedUtc);
    // Unread holds exactly when no read time was read.
    QCOMPARE(notification.Unread, expectedUtc.isEmpty());
    QCOMPARE(notification.Title, u"Zur Prüfung"_s);
    QCOMPARE(problems.size(), expectProblem ? 1 : 0);
    if (expectProblem)
        QVERIFY2(problems.first().contains(u"\"readAt\""), qPrintable(problems.first()));
}

void TestHttpJson::enumerationMember_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("expected");

    const QString assessment = u"assessment.status"_s;
    // Enum texts must match the German display text exactly in case; doubled UTF-8 is repaired
    // and, as the measure row shows, surrounding blanks are ignored.
    QTest::newRow("assessment-fulfilled")
        << assessment << QByteArray(R"({"status":"Erfüllt"})") << int(asFulfilled);
    QTest::newRow("assessment-double-encoded")
        << assessment << QByteArray(R"({"status":"ErfÃ¼llt"})") << int(asFulfilled);
    QTest::newRow("assessment-case-sensitive")
        << assessment << QByteArray(R"({"status":"teilweise"})") << int(asOpen);
    QTest::newRow("assessment-missing") << assessment << QByteArray(R"({})") << int(asOpen);
    const QString measure = u"measure.status"_s;
    QTest::newRow("measure-in-progress")
        << measure << QByteArray(R"({"status":" In Bearbeitung "})") << int(msInProgress);
    // Unknown texts and numbers fall back to each enum's default: asOpen, msOpen, rlUnknown,
    // totScope or pnNormal.
    QTest::newRow("measure-unknown") << measure << QByteArray(R"({"status":"fertig"})") << int(msOpen);
    QTest::newRow("measure-number") << measure << QByteArray(R"({"status":2})") << int(msOpen);
    const QString level = u"requirement.level"_s;
    QTest::newRow("level-elevated") << level << QByteArray(R"({"level":"Erhöht"})") << int(rlErhoeht);
    QTest::newRow("level-lower-case") << level << QByteArray(R"({"level":"basis"})") << int(rlUnknown);
    const QString type = u"target.type"_s;
    QTest::newRow("type-networks") << type << QByteArray(R"({"type":"Netze"})") << int(totNetwork);
    QTest::newRow("type-unknown") << type << QByteArray(R"({"type":"Rakete"})") << int(totScope);
    const QString need = u"target.protectionNeed"_s;
    QTest::newRow("need-basis") << need << QByteArray(R"({"protectionNeed":"Basis-Anforderungen"})")
                                << int(pnBasisOnly);
    QTest::newRow("need-missing") << need << QByteArray(R"({})") << int(pnNormal);
}

void TestHttpJson::enumerationMember()
{
    QFETCH(QString, member);
    QFETCH(QByteArray, json);
    QFETCH(int, expected);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(EnumerationMembers().value(member)(object), expected);
}

void TestHttpJson::integerArrayMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVector<int>>("expected");

    // Elements are read one by one with the integer rule; unreadable ones become 0 in their place,
    // so positions stay aligned, and "-9" gives -9.
    QTest::newRow("numbers-and-strings")
        << QByteArray(R"({"returnedRequirementIds":[3,"7","x"]})") << QVector<int>{3, 7, 0};
    QTest::newRow("other-elements-keep-their-place")
        << QByteArray(R"({"returnedRequirementIds":[2.5,null,true,{"id":4},[5],"-9"]})")
        << QVector<int>{0, 0, 0, 0, 0, -9};
    QTest::newRow("empty-array") << QByteArray(R"({"returnedRequirementIds":[]})") << QVector<int>();
    // A member that is not an array, or null, gives an empty list.
    QTest::newRow("not-an-array") << QByteArray(R"({"returnedRequirementIds":5})") << QVector<int>();
    QTest::newRow("null") << QByteArray(R"({"returnedRequirementIds":null})") << QVector<int>();
}

void TestHttpJson::integerArrayMember()
{
    QFETCH(QByteArray, json);
    QFETCH(QVector<int>, expected);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(BausteinReviewFromJson(object).ReturnedRequirementIds, expected);
    // Reviews and history events share the array rule.
    QCOMPARE(ReviewEventFromJson(object).ReturnedRequirementIds, expected);
}

void TestHttpJson::projectVisibility_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // Visibility is trimmed and compared without case; anything but "public" becomes "private".
    QTest::newRow("missing") << QByteArray(R"({})") << u"private"_s;
    QTest::newRow("public") << QByteArray(R"({"visibility":"public"})") << u"public"_s;
    QTest::newRow("public-capital-with-blanks") << QByteArray(R"({"visibility":" Public "})") << u"public"_s;
    QTest::newRow("unknown") << QByteArray(R"({"visibility":"team"})") << u"private"_s;
}

void TestHttpJson::projectVisibility()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(ProjectFromJson(object).Visibility, expected);
}

void TestHttpJson::targetObjectLevels_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("confidentiality");
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("availability");

    // Delimited raw string: the text holds ')' followed by a quote, which would end an R"( literal
    // early.
    const QByteArray elevated = R"x("protectionNeed":"Erhöht (Basis + Standard + Erhöht)")x";
    // Without a confidentiality or integrity text all three levels follow the protection need
    // (elevated gives high, normal gives normal), and availability alone changes nothing; once
    // either is given, the rows expect unset levels at normal.
    QTest::newRow("elevated-without-levels")
        << '{' + elevated + '}' << int(clHigh) << int(clHigh) << int(clHigh);
    QTest::newRow("elevated-with-confidentiality") << '{' + elevated + R"(,"confidentiality":"normal"})"
                                                   << int(clNormal) << int(clNormal) << int(clNormal);
    QTest::newRow("elevated-with-integrity") << '{' + elevated + R"(,"integrity":"sehr hoch"})"
                                             << int(clNormal) << int(clVeryHigh) << int(clNormal);
    QTest::newRow("availability-is-not-consulted")
        << '{' + elevated + R"(,"availability":"sehr hoch"})" << int(clHigh) << int(clHigh) << int(clHigh);
    // Empty text and null count as absent, so the levels again follow the protection need.
    QTest::newRow("empty-and-null-levels") << '{' + elevated + R"(,"confidentiality":"","integrity":null})"
                                           << int(clHigh) << int(clHigh) << int(clHigh);
    QTest::newRow("normal-without-levels")
        << QByteArray(R"x({"protectionNeed":"Normal (Basis + Standard)"})x") << int(clNormal) << int(clNormal)
        << int(clNormal);
}

void TestHttpJson::targetObjectLevels()
{
    QFETCH(QByteArray, json);
    QFETCH(int, confidentiality);
    QFETCH(int, integrity);
    QFETCH(int, availability);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    const TTargetObject target = TargetObjectFromJson(object);
    QCOMPARE(int(target.Confidentiality), confidentiality);
    QCOMPARE(int(target.Integrity), integrity);
    QCOMPARE(int(target.Availability), availability);
}

void TestHttpJson::reviewState_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // Only known lower-case states survive; "paused", "Submitted" and a missing state become
    // "in_progress".
    QTest::newRow("returned") << QByteArray(R"({"state":"returned"})") << u"returned"_s;
    QTest::newRow("unknown") << QByteArray(R"({"state":"paused"})") << u"in_progress"_s;
    QTest::newRow("capital") << QByteArray(R"({"state":"Submitted"})") << u"in_progress"_s;
    QTest::newRow("missing") << QByteArray(R"({})") << u"in_progress"_s;
}

void TestHttpJson::reviewState()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(BausteinReviewFromJson(object).State, expected);
    // History entries keep the server's texts.
    QCOMPARE(ReviewEventFromJson({{u"toState"_s, object.value(u"state")}}).ToState,
             object.value(u"state").toString());
}

void TestHttpJson::listKeepsPositionOfNonObjects()
{
    // Five elements give five projects: non-objects become default records in their place, and the
    // string "2" is read as id 2.
    const QJsonArray array = ParseArray(R"([{"id":1,"name":"A"},5,null,"x",{"id":"2"}])");
    const QVector<TProject> projects = ProjectsFromJson(array);
    QCOMPARE(projects.size(), 5);
    QCOMPARE(Fields(projects.at(0)).mid(0, 2), (QVariantList{1, u"A"_s}));
    for (int index = 1; index <= 3; ++index)
        QCOMPARE(Fields(projects.at(index)), Fields(TProject{}));
    QCOMPARE(projects.at(4).Id, 2);

    // Measures, notifications and target objects keep the same one-to-one length.
    QCOMPARE(MeasuresFromJson(array).size(), 5);
    QCOMPARE(NotificationsFromJson(array).size(), 5);
    QCOMPARE(TargetObjectsFromJson(array).size(), 5);
}

void TestHttpJson::reviewListsSkipNonObjectsAndMissingBaustein()
{
    // Unlike other lists, review lists drop non-objects and entries without a Baustein id: 7,
    // {"bausteinId":0} and the state-only entry go, leaving the reviews for 3 and "4".
    const QJsonArray reviews = ParseArray(
        R"([{"bausteinId":3,"state":"submitted"},7,{"bausteinId":0},{"state":"accepted"},{"bausteinId":"4"}])");
    const QVector<TBausteinReview> read = BausteinReviewsFromJson(reviews);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).BausteinId, 3);
    QCOMPARE(read.at(0).State, u"submitted"_s);
    QCOMPARE(read.at(1).BausteinId, 4);

    QStringList problems;
    const QVector<TBausteinReviewEvent> events =
        ReviewEventsFromJson(ParseArray(R"([{"id":1},"x",{"id":2,"createdAt":"kaputt"}])"), &problems);
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(1).Id, 2);
    QCOMPARE(problems.size(), 1);
}

void TestHttpJson::applicabilityMap()
{
    QJsonObject object;
    // Keys must be positive ids: "abc", "0" and "-3" are dropped; the doubled UTF-8 value is
    // repaired and null becomes apUndefined.
    QVERIFY(ParseObject(R"({"12":"Möglicherweise","abc":"Benötigt","0":"Benötigt","-3":"Benötigt",)"
                        R"("7":"BenÃ¶tigt","9":"Nicht relevant","15":null})",
                        object));
    const QHash<int, TApplicabilityStatus> expected = {
        {12, apPossible}, {7, apRequired}, {9, apNotApplicable}, {15, apUndefined}};
    QCOMPARE(ApplicabilityMapFromJson(object), expected);
}

void TestHttpJson::measureCounts()
{
    QJsonObject object;
    // Here a key that is not a number is kept as 0 ("x" gives 0 → 5), and values follow the
    // integer rule: "3" gives 3, while 2.5 and "zwei" give 0.
    QVERIFY(ParseObject(R"({"17":2,"x":5,"4":"3","5":2.5,"6":"zwei"})", object));
    const QHash<int, int> expected = {{17, 2}, {0, 5}, {4, 3}, {5, 0}, {6, 0}};
    QCOMPARE(MeasureCountsFromJson(object), expected);
}

void TestHttpJson::deviationAndCatalogVersions()
{
    // The deviation is the note member's text, and null gives an empty text.
    QCOMPARE(DeviationFromJson({{u"note"_s, u"Abweichung: Straße gesperrt"_s}}),
             u"Abweichung: Straße gesperrt"_s);
    QCOMPARE(DeviationFromJson({{u"note"_s, QJsonValue::Null}}), QString());
    // Catalog versions keep their positions: the number becomes "2022" and null an empty text.
    QCOMPARE(CatalogVersionsFromJson(ParseArray(R"(["2023",2022,null])")),
             (QStringList{u"2023"_s, u"2022"_s, QString()}));
}

void TestHttpJson::errorText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // "error" wins over "message"; a null error gives an empty text without falling back, an
    // object error falls back to the message, a number is written out, and an answer with neither
    // member, or an array answer, gives the caller's fallback text.
    QTest::newRow("error-before-message")
        << QByteArray(R"({"error":"review_locked","message":"Gesperrt"})") << u"review_locked"_s;
    QTest::newRow("message-only") << QByteArray(R"({"message":"Zugriff verweigert"})")
                                  << u"Zugriff verweigert"_s;
    QTest::newRow("error-null-is-empty") << QByteArray(R"({"error":null,"message":"m"})") << QString();
    QTest::newRow("error-object-falls-to-message")
        << QByteArray(R"({"error":{"code":1},"message":"m"})") << u"m"_s;
    QTest::newRow("error-number") << QByteArray(R"({"error":409})") << u"409"_s;
    QTest::newRow("error-double-encoded") << QByteArray(R"({"error":"PrÃ¼fer fehlt"})") << u"Prüfer fehlt"_s;
    QTest::newRow("neither") << QByteArray(R"({"detail":"x"})") << u"HTTP 500"_s;
    QTest::newRow("array-answer") << QByteArray(R"([{"error":"x"}])") << u"HTTP 500"_s;
}

void TestHttpJson::errorText()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // An array answer is passed as a value, so the helper sees a value that is not an object.
    const QJsonValue value =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    QCOMPARE(JsonErrorText(value, u"HTTP 500"_s), expected);
}

void TestHttpJson::errorCodePredicates_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("reviewLocked");
    QTest::addColumn<bool>("modelLocked");

    // Codes come only from "error" and match exactly: a different case or a leading blank is no
    // lock, and a code in "message" is no code.
    QTest::newRow("review-locked") << QByteArray(R"({"error":"review_locked"})") << u"review_locked"_s << true
                                   << false;
    QTest::newRow("model-locked") << QByteArray(R"({"error":"model_locked","current":{}})")
                                  << u"model_locked"_s << false << true;
    QTest::newRow("exact-case") << QByteArray(R"({"error":"Review_Locked"})") << u"Review_Locked"_s << false
                                << false;
    QTest::newRow("no-trimming") << QByteArray(R"({"error":" model_locked"})") << u" model_locked"_s << false
                                 << false;
    QTest::newRow("message-is-no-code")
        << QByteArray(R"({"message":"review_locked"})") << QString() << false << false;
}

void TestHttpJson::errorCodePredicates()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, code);
    QFETCH(bool, reviewLocked);
    QFETCH(bool, modelLocked);
    QJsonObject object;
    QVERIFY(ParseObject(json, object));
    QCOMPARE(JsonErrorCode(object), code);
    QCOMPARE(IsReviewLockedError(object), reviewLocked);
    QCOMPARE(IsModelLockedError(object), modelLocked);
}

void TestHttpJson::repairDoubleUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Text is reinterpreted only when all its characters fit in Latin-1 and their bytes form
    // strict UTF-8; "Straße" stays, because byte DF followed by 'e' is no valid sequence, and "Ã¤
    // und ä" stays whole, because the final ä leaves a lone E4 byte.
    QTest::newRow("double-encoded") << u"GeschÃ¤ftsprozess"_s << u"Geschäftsprozess"_s;
    QTest::newRow("double-encoded-capital-and-emoji") << u"Ã\u0084rger ð\u009F\u0098\u0080"_s << u"Ärger 😀"_s;
    QTest::newRow("double-encoded-bom-kept") << u"\u00EF\u00BB\u00BFÃ¤"_s << u"\uFEFFä"_s;
    QTest::newRow("without-a-tilde") << u"Straße"_s << u"Straße"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("portuguese") << u"SÃO PAULO"_s << u"SÃO PAULO"_s;
    QTest::newRow("truncated-sequence") << u"Preis Ã"_s << u"Preis Ã"_s;
    QTest::newRow("already-decoded-umlaut-beside") << u"Ã¤ und ä"_s << u"Ã¤ und ä"_s;
    QTest::newRow("character-beyond-latin1") << u"Ã¤ – ok"_s << u"Ã¤ – ok"_s;
    // Overlong C0 80 and the encoded surrogate ED A0 80 are not strict UTF-8, so the whole string
    // stays, including the Ã¤ in front.
    QTest::newRow("overlong-encoding") << u"Ã¤\u00C0\u0080"_s << u"Ã¤\u00C0\u0080"_s;
    QTest::newRow("encoded-surrogate") << u"Ã¤\u00ED\u00A0\u0080"_s << u"Ã¤\u00ED\u00A0\u0080"_s;
}

void TestHttpJson::repairDoubleUtf8()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RepairDoubleUtf8(text), expected);
}

void TestHttpJson::asciiEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << u"Server 01/A"_s << QByteArray(R"("Server 01/A")");
    QTest::newRow("empty") << QString() << QByteArray(R"("")");
    QTest::newRow("umlauts") << u"äÖüß"_s << QByteArray(R"("\u00E4\u00D6\u00FC\u00DF")");
    QTest::newRow("dashes-and-quotes") << u"– „x“"_s << QByteArray(R"("\u2013 \u201Ex\u201C")");
    QTest::newRow("emoji-as-surrogate-pair") << u"😀"_s << QByteArray(R"("\uD83D\uDE00")");
    QTest::newRow("short-escapes") << u"\"\\\b\t\n\f\r"_s << QByteArray(R"("\"\\\b\t\n\f\r")");
    QTest::newRow("other-controls") << u"\u0000\u0001\u001F"_s << QByteArray(R"("\u0000\u0001\u001F")");
    QTest::newRow("delete-stays") << u"\u007F"_s << QByteArray("\"\x7F\"");
    QTest::newRow("first-above-delete") << u"\u0080\u00FF"_s << QByteArray(R"("\u0080\u00FF")");
}

void TestHttpJson::asciiEscapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QByteArray json = TJsonObjectWriter().AddText(u"nämlich", text).ToJson();
    QCOMPARE(json, R"({"n\u00E4mlich":)" + expected + '}');

    // Any JSON reader gets the original text back.
    QJsonObject object;
    // A standard reader gets the same text back.
    QVERIFY(ParseObject(json, object));
    QCOMPARE(object.value(u"nämlich").toString(), text);
}

void TestHttpJson::requestBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    const TTargetObject target = SampleTargetObject();
    // Member order is fixed; a create body carries no id or project id and no modelLocked, and
    // enums travel as their German texts.
    QTest::newRow("target-create")
        << TargetObjectToJson(target, false).ToJson()
        << QByteArray(R"({"parentId":3,"type":"Gesch\u00E4ftsprozess",)"
                      R"x("protectionNeed":"Erh\u00F6ht (Basis + Standard + Erh\u00F6ht)",)x"
                      R"("confidentiality":"normal","integrity":"sehr hoch",)"
                      R"("availability":"hoch","inheritProtectionNeed":true,)"
                      R"("protectionNeedNote":"Ausfall > 24 h \"kritisch\"\r\nsiehe BIA",)"
                      R"("name":"Lohnabrechnung \u00C4rzte","description":""})");
    // An update adds modelLocked as the last member; a default target shows the written defaults.
    QTest::newRow("target-update-ends-with-lock")
        << TargetObjectToJson(TTargetObject{}, true).ToJson()
        << QByteArray(R"({"parentId":0,"type":"Informationsverbund","protectionNeed":"Basis-Anforderungen",)"
                      R"("confidentiality":"normal","integrity":"normal","availability":"normal",)"
                      R"("inheritProtectionNeed":false,"protectionNeedNote":"","name":"","description":"",)"
                      R"("modelLocked":false})");

    const TRequirementAssessment assessment = SampleAssessment();
    QTest::newRow("assessment")
        << AssessmentToJson(assessment).ToJson()
        << QByteArray(R"({"status":"Entf\u00E4llt","note":"Entf\u00E4llt, weil ausgelagert )"
                      R"(\uD83D\uDE00","responsible":"","dueDate":"2024-03-31","version":4})");
    TRequirementAssessment undated = assessment;
    undated.DueDate = 0;
    undated.Note.clear();
    // A zero due date leaves the dueDate member out entirely instead of writing an empty text.
    QTest::newRow("assessment-without-date")
        << AssessmentToJson(undated).ToJson()
        << QByteArray(R"({"status":"Entf\u00E4llt","note":"","responsible":"",)"
                      R"("version":4})");

    TMeasure measure = SampleMeasure();
    const QByteArray measureMembers = R"("title":"Schulung f\u00FCr Au\u00DFendienst","description":"",)"
                                      R"("responsible":"J\u00F6rg M\u00FCller","dueDate":"2024-10-27",)"
                                      R"("status":"In Bearbeitung")";
    // Version is written only for an update.
    QTest::newRow("measure-create") << MeasureToJson(measure, false).ToJson() << '{' + measureMembers + '}';
    QTest::newRow("measure-update") << MeasureToJson(measure, true).ToJson()
                                    << '{' + measureMembers + R"(,"version":2})";
    measure.DueDate = -1; // before the day-count origin: not a date
    // An invalid date is left out just like a missing one.
    QTest::newRow("measure-invalid-date-left-out")
        << MeasureToJson(measure, false).ToJson()
        << QByteArray(R"({"title":"Schulung f\u00FCr Au\u00DFendienst","description":"",)"
                      R"("responsible":"J\u00F6rg M\u00FCller","status":"In Bearbeitung"})");

    // Integer arrays are written as JSON arrays without blanks.
    QTest::newRow("review-action") << TJsonObjectWriter()
                                          .AddText(u"action", u"return")
                                          .AddText(u"note", u"Bitte prüfen")
                                          .AddIntegerArray(u"requirementIds", {4, 9})
                                          .ToJson()
                                   << QByteArray(R"({"action":"return","note":"Bitte pr\u00FCfen",)"
                                                 R"("requirementIds":[4,9]})");
    QTest::newRow("empty-object-and-array") << TJsonObjectWriter().ToJson() << QByteArray("{}");
    QTest::newRow("empty-array") << TJsonObjectWriter().AddIntegerArray(u"ids", {}).ToJson()
                                 << QByteArray(R"({"ids":[]})");
}

void TestHttpJson::requestBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    QCOMPARE(body, expected);
}

void TestHttpJson::answerRoundTrip_data()
{
    QTest::addColumn<QVariantList>("original");
    QTest::addColumn<QVariantList>("readBack");

    // Compares a record's Fields with the Fields of what its reader makes of its writer's answer
    // after serialisation; readers are wrapped where needed so that AReader always takes just the
    // object.
    const auto addRow = [](const char *ATag, const auto &ARecord, auto AWriter, auto AReader) {
        QTest::newRow(ATag) << Fields(ARecord) << Fields(AReader(OverTheWire(AWriter(ARecord))));
    };

    // Reading a missing or unknown visibility yields "private", so an empty project round-trips
    // only with that value.
    TProject emptyProject;
    emptyProject.Visibility = u"private"_s;
    addRow("project", SampleProject(), ProjectToAnswerJson,
           [](const QJsonObject &A) { return ProjectFromJson(A); });
    addRow("project-empty", emptyProject, ProjectToAnswerJson,
           [](const QJsonObject &A) { return ProjectFromJson(A); });
    addRow("target-object", SampleTargetObject(), TargetObjectToAnswerJson, TargetObjectFromJson);

    TBaustein baustein;
    baustein.Id = 41;
    baustein.ExternalId = u"OPS.1.1.2"_s;
    baustein.Title = u"Ordnungsgemäße IT-Administration"_s;
    baustein.GroupName = u"OPS: Betrieb"_s;
    baustein.CatalogVersion = u"2023"_s;
    addRow("baustein", baustein, BausteinToAnswerJson, BausteinFromJson);

    TRequirement requirement;
    requirement.Id = 2048;
    requirement.BausteinDbId = 41;
    requirement.ExternalId = u"OPS.1.1.2.A3"_s;
    requirement.BausteinExternalId = u"OPS.1.1.2"_s;
    requirement.Title = u"Nutzung getrennter Administrationskonten (ENTFALLEN)"_s;
    requirement.Text = u"Administrierende MÜSSEN …\nZeile 2"_s;
    requirement.Level = rlErhoeht;
    requirement.Withdrawn = true;
    addRow("requirement", requirement, RequirementToAnswerJson, RequirementFromJson);

    addRow("assessment", SampleAssessment(), AssessmentToAnswerJson,
           [](const QJsonObject &A) { return AssessmentFromJson(A); });
    // A default assessment must come back with the same defaults, its zero due date included.
    addRow("assessment-empty", TRequirementAssessment{}, AssessmentToAnswerJson,
           [](const QJsonObject &A) { return AssessmentFromJson(A); });
    addRow("measure", SampleMeasure(), MeasureToAnswerJson,
           [](const QJsonObject &A) { return MeasureFromJson(A); });

    TBausteinReview review = DefaultBausteinReview(7, 11, 41);
    review.State = u"returned"_s;
    review.ReviewNote = u"Bitte A3 überarbeiten"_s;
    review.ReturnedRequirementIds = {2048, 2050};
    review.AssignedReviewerId = 3;
    review.AssignedReviewerName = u"Zoë Prüferin"_s;
    addRow("review", review, BausteinReviewToAnswerJson, BausteinReviewFromJson);

    TBausteinReviewEvent event;
    event.Id = 99;
    event.ProjectId = 7;
    event.TargetObjectId = 11;
    event.BausteinId = 41;
    event.Action = u"return"_s;
    event.FromState = u"submitted"_s;
    event.ToState = u"returned"_s;
    event.ReturnedRequirementIds = {2048};
    event.ActorId = 3;
    event.ActorName = u"Zoë Prüferin"_s;
    // Noon on the day summer time ends; UtcText compares the stamp to the second.
    event.CreatedAt = EncodeDateTime(2024, 10, 27, 12, 0, 5);
    addRow("review-event", event, ReviewEventToAnswerJson,
           [](const QJsonObject &A) { return ReviewEventFromJson(A); });

    TServerUser user;
    user.Id = 3;
    user.Email = u"zoe@example.org"_s;
    user.DisplayName = u"Zoë Prüferin"_s;
    user.IsAdmin = true;
    addRow("server-user", user, ServerUserToAnswerJson, ServerUserFromJson);

    TProjectMember member;
    member.UserId = 3;
    member.Email = u"zoe@example.org"_s;
    member.Role = u"reviewer"_s;
    addRow("project-member", member, ProjectMemberToAnswerJson, ProjectMemberFromJson);

    TNotification unread;
    unread.Id = 5;
    unread.UserId = 3;
    unread.ProjectId = 7;
    unread.ProjectName = u"Geschäftsprozesse Süd – 2024"_s;
    unread.TargetObjectId = 11;
    unread.BausteinId = 41;
    unread.Kind = u"review_submitted"_s;
    unread.Title = u"Zur Prüfung"_s;
    unread.LinkPath = u"/projects/7/target-objects/11"_s;
    // 03:00 on 31 March 2024 is the first local time after the skipped hour in Berlin.
    unread.CreatedAt = EncodeDateTime(2024, 3, 31, 3, 0, 0);
    unread.Unread = true;
    // A copy with a read time and Unread false, so both forms of the derived flag are checked.
    TNotification read = unread;
    read.ReadAt = EncodeDateTime(2024, 4, 2, 8, 15, 0);
    read.Unread = false;
    const auto readNotification = [](const QJsonObject &A) { return NotificationFromJson(A); };
    addRow("notification-unread", unread, NotificationToAnswerJson, readNotification);
    addRow("notification-read", read, NotificationToAnswerJson, readNotification);
}

void TestHttpJson::answerRoundTrip()
{
    QFETCH(QVariantList, original);
    QFETCH(QVariantList, readBack);
    QCOMPARE(readBack, original);
}

// The server reads the client's request bodies with the same readers; what a body does
// not carry (ids travel in the URL) must come back as the reader's default.
void TestHttpJson::requestBodyRoundTrip_data()
{
    QTest::addColumn<QVariantList>("expected");
    QTest::addColumn<QVariantList>("readBack");

    TTargetObject target = SampleTargetObject();
    TTargetObject targetWithoutIds = target;
    targetWithoutIds.Id = 0;
    targetWithoutIds.ProjectId = 0;
    // Ids travel in the URL, so the reader returns 0 for them; the update body keeps modelLocked.
    QTest::newRow("target-update") << Fields(targetWithoutIds)
                                   << Fields(TargetObjectFromJson(
                                          OverTheWire(TargetObjectToJson(target, true))));
    // A create body carries no modelLocked, so it reads back as false.
    targetWithoutIds.ModelLocked = false;
    QTest::newRow("target-create") << Fields(targetWithoutIds)
                                   << Fields(TargetObjectFromJson(
                                          OverTheWire(TargetObjectToJson(target, false))));

    const TRequirementAssessment assessment = SampleAssessment();
    // Only status, note, due date and version travel in an assessment body; everything else comes
    // back as the default.
    TRequirementAssessment assessmentBody;
    assessmentBody.Status = assessment.Status;
    assessmentBody.Note = assessment.Note;
    assessmentBody.DueDate = assessment.DueDate;
    assessmentBody.Version = assessment.Version;
    QTest::newRow("assessment") << Fields(assessmentBody)
                                << Fields(AssessmentFromJson(OverTheWire(AssessmentToJson(assessment))));

    const TMeasure measure = SampleMeasure();
    // A measure body has no ids; the update carries the version.
    TMeasure measureBody = measure;
    measureBody.Id = 0;
    measureBody.ProjectId = 0;
    measureBody.TargetObjectId = 0;
    measureBody.RequirementDbId = 0;
    QTest::newRow("measure-update") << Fields(measureBody)
                                    << Fields(MeasureFromJson(OverTheWire(MeasureToJson(measure, true))));
    // A create body carries no version, which reads back as 0.
    measureBody.Version = 0;
    QTest::newRow("measure-create") << Fields(measureBody)
                                    << Fields(MeasureFromJson(OverTheWire(MeasureToJson(measure, false))));
}

void TestHttpJson::requestBodyRoundTrip()
{
    QFETCH(QVariantList, expected);
    QFETCH(QVariantList, readBack);
    QCOMPARE(readBack, expected);
}

// Needs no GUI: the tests run without a window system.
QTEST_GUILESS_MAIN(TestHttpJson)
#include "tst_httpjson.moc"
