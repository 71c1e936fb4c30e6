#include "CatalogVersions.h"
#include "DomainTexts.h"
#include "FailureReasons.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(TReportSummary)

namespace {

// One enumeration seen through its two text functions, with values as ordinals so
// that a single table can cover every parser.
struct TEnumCodec
{
    int Count = 0;
    std::function<QString(int)> ToText;
    std::function<int(const QString &)> FromText;
};

template <typename E> TEnumCodec MakeCodec(int ACount, QString (*AToText)(E), E (*AFromText)(const QString &))
{
    return {ACount, [AToText](int AValue) { return AToText(static_cast<E>(AValue)); },
            [AFromText](const QString &AText) { return static_cast<int>(AFromText(AText)); }};
}

const QHash<QString, TEnumCodec> &Codecs()
{
    static const QHash<QString, TEnumCodec> codecs = {
        {u"standard"_s, MakeCodec<TStandardType>(2, StandardTypeToText, TextToStandardType)},
        {u"assessment"_s, MakeCodec<TAssessmentStatus>(4, AssessmentStatusToText, TextToAssessmentStatus)},
        {u"applicability"_s,
         MakeCodec<TApplicabilityStatus>(4, ApplicabilityStatusToText, TextToApplicabilityStatus)},
        {u"protection"_s, MakeCodec<TProtectionNeed>(3, ProtectionNeedToText, TextToProtectionNeed)},
        {u"cia"_s, MakeCodec<TCiaLevel>(3, CiaLevelToText, TextToCiaLevel)},
        {u"target"_s, MakeCodec<TTargetObjectType>(6, TargetObjectTypeToText, TextToTargetObjectType)},
        {u"level"_s, MakeCodec<TRequirementLevel>(4, RequirementLevelToText, TextToRequirementLevel)},
        {u"measure"_s, MakeCodec<TMeasureStatus>(3, MeasureStatusToText, TextToMeasureStatus)},
    };
    return codecs;
}

void AddParseRow(const char *ATag, const QString &AKind, const QString &AText, int AExpected)
{
    QTest::newRow(ATag) << AKind << AText << AExpected;
}

// Qt's local time follows TZ only after tzset(); the zone id shows that it took effect.
bool UseTimeZone(const QByteArray &AZone)
{
    qputenv("TZ", AZone);
    tzset();
    return QTimeZone::systemTimeZoneId() == AZone;
}

// "yyyy-MM-dd HH:mm:ss" as a local day count, built without Qt's local-time resolution.
TDateTime LocalDayCount(const QString &AText)
{
    const QDate date = QDate::fromString(AText.left(10), Qt::ISODate);
    const QTime time = QTime::fromString(AText.mid(11), Qt::ISODate);
    return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

TReportSummary Summary(int ATotal, int AFulfilled, int ANotApplicable)
{
    TReportSummary summary;
    summary.TotalRequirements = ATotal;
    summary.FulfilledCount = AFulfilled;
    summary.NotApplicableCount = ANotApplicable;
    return summary;
}

} // namespace

class TestDomainTexts : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void parseText_data();
    void parseText();
    void catalogVersionTitle_data();
    void catalogVersionTitle();
    void textRoundTrip_data();
    void textRoundTrip();
    void caseAndTrimHelpers();
    void levelRequired_data();
    void levelRequired();
    void failureReasonsInGerman_data();
    void failureReasonsInGerman();

    void encodeDate();
    void validDate_data();
    void validDate();
    void isoUtcToLocal_data();
    void isoUtcToLocal();
    void localToIsoUtc_data();
    void localToIsoUtc();
    void isoUtcRoundsToNearestSecond();
    void qDateTimeKeepsMilliseconds();
    void isoDateToDate_data();
    void isoDateToDate();
    void emptyTextsAndNoDate();
    void invalidIsoText_data();
    void invalidIsoText();

    void progressPercent_data();
    void progressPercent();
    void cockpitItemDone_data();
    void cockpitItemDone();
    void dueWithinWeek_data();
    void dueWithinWeek();
    void defaultCockpitFilter();

  private:
    QByteArray FOriginalZone;
    bool FHadZone = false;
};

void TestDomainTexts::initTestCase()
{
    FHadZone = qEnvironmentVariableIsSet("TZ");
    FOriginalZone = qgetenv("TZ");
}

void TestDomainTexts::cleanup()
{
    if (FHadZone)
        qputenv("TZ", FOriginalZone);
    else
        qunsetenv("TZ");
    tzset();
}

void TestDomainTexts::parseText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    AddParseRow("standard: without blank", u"standard"_s, u"ISO27001"_s, stISO27001);
    AddParseRow("standard: not trimmed", u"standard"_s, u" ISO 27001"_s, stITGrundschutz);
    AddParseRow("standard: case counts", u"standard"_s, u"iso 27001"_s, stITGrundschutz);

    AddParseRow("assessment: teilweise is exact", u"assessment"_s, u"teilweise"_s, asOpen);
    AddParseRow("assessment: control chars trimmed", u"assessment"_s, u"\t\u0001Teilweise\r\n"_s, asPartial);
    AddParseRow("assessment: no-break space kept", u"assessment"_s, u"\u00A0Teilweise"_s, asOpen);
    AddParseRow("assessment: ERFüLLT folds", u"assessment"_s, u"ERFüLLT"_s, asFulfilled);
    AddParseRow("assessment: ERFÜLLT capital umlaut", u"assessment"_s, u"ERFÜLLT"_s, asOpen);
    AddParseRow("assessment: entfällt", u"assessment"_s, u" entfällt "_s, asNotApplicable);

    AddParseRow("applicability: Benoetigt with blanks", u"applicability"_s, u"  Benoetigt "_s, apRequired);
    AddParseRow("applicability: BENÖTIGT by stems", u"applicability"_s, u"BENÖTIGT"_s, apRequired);
    AddParseRow("applicability: möglich by stems", u"applicability"_s, u"möglich"_s, apPossible);
    AddParseRow("applicability: MÖGLICH capital umlaut", u"applicability"_s, u"MÖGLICH"_s, apUndefined);
    AddParseRow("applicability: MOEGLICHERWEISE", u"applicability"_s, u"MOEGLICHERWEISE"_s, apPossible);
    AddParseRow("applicability: nicht RELEVANT", u"applicability"_s, u"nicht RELEVANT"_s, apNotApplicable);
    AddParseRow("applicability: empty", u"applicability"_s, QString(), apUndefined);

    AddParseRow("protection: Erhöht alone", u"protection"_s, u"Erhöht"_s, pnElevated);
    AddParseRow("protection: erhöht lower case", u"protection"_s, u"erhöht"_s, pnNormal);
    AddParseRow("protection: trailing blank", u"protection"_s, u"Basis-Anforderungen "_s, pnBasisOnly);
    AddParseRow("protection: basis is exact", u"protection"_s, u"basis-anforderungen"_s, pnNormal);

    AddParseRow("cia: HOCH", u"cia"_s, u"HOCH"_s, clHigh);
    AddParseRow("cia: high with blanks", u"cia"_s, u" high\t"_s, clHigh);
    AddParseRow("cia: Sehr Hoch", u"cia"_s, u"Sehr Hoch"_s, clVeryHigh);
    AddParseRow("cia: SEHRHOCH", u"cia"_s, u"SEHRHOCH"_s, clVeryHigh);
    AddParseRow("cia: very high", u"cia"_s, u"very high"_s, clVeryHigh);
    AddParseRow("cia: other text", u"cia"_s, u"hoch!"_s, clNormal);

    AddParseRow("target: Netze", u"target"_s, u"Netze"_s, totNetwork);
    AddParseRow("target: kommunikationsverbindung", u"target"_s, u"kommunikationsverbindung"_s, totNetwork);
    AddParseRow("target: Geltungsbereich", u"target"_s, u"Geltungsbereich"_s, totScope);
    AddParseRow("target: geschäftsprozess", u"target"_s, u"geschäftsprozess"_s, totProcess);
    AddParseRow("target: GESCHÄFTSPROZESS capital umlaut", u"target"_s, u"GESCHÄFTSPROZESS"_s, totScope);
    AddParseRow("target: it-system", u"target"_s, u"it-system "_s, totITSystem);
    AddParseRow("target: unknown", u"target"_s, u"Server"_s, totScope);

    AddParseRow("level: ERHöHT folds", u"level"_s, u"ERHöHT"_s, rlErhoeht);
    AddParseRow("level: ERHÖHT capital umlaut", u"level"_s, u"ERHÖHT"_s, rlUnknown);
    AddParseRow("level: basis is exact", u"level"_s, u"basis"_s, rlUnknown);
    AddParseRow("level: Standard trimmed", u"level"_s, u" Standard\t"_s, rlStandard);

    AddParseRow("measure: erledigt is exact", u"measure"_s, u"erledigt"_s, msOpen);
    AddParseRow("measure: In Bearbeitung trimmed", u"measure"_s, u"\nIn Bearbeitung "_s, msInProgress);
}

void TestDomainTexts::parseText()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(Codecs().value(kind).FromText(text), expected);
}

void TestDomainTexts::textRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : Codecs().keys())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestDomainTexts::textRoundTrip()
{
    QFETCH(QString, kind);
    const TEnumCodec codec = Codecs().value(kind);
    for (int value = 0; value < codec.Count; ++value)
        QCOMPARE(codec.FromText(codec.ToText(value)), value);
}

void TestDomainTexts::caseAndTrimHelpers()
{
    QCOMPARE(AsciiLowerCase(u"GRÖßE Äpfel"_s), u"grÖße Äpfel"_s);
    QCOMPARE(AsciiUpperCase(u"größe äpfel"_s), u"GRößE äPFEL"_s);
    QVERIFY(!SameTextAscii(u"ä"_s, u"Ä"_s));
    QCOMPARE(TrimControl(QChar(0) + u"\u001F a b \u00A0 "_s), u"a b \u00A0"_s);
    QCOMPARE(TrimControl(u" \t\r\n"_s), QString());
}

void TestDomainTexts::levelRequired_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("need");
    QTest::addColumn<bool>("expected");

    // Rows: protection need; columns: unknown, basis, standard, elevated level.
    const bool expected[3][4] = {
        {true, true, false, false},
        {true, true, true, false},
        {true, true, true, true},
    };
    for (int need = pnBasisOnly; need <= pnElevated; ++need) {
        for (int level = rlUnknown; level <= rlErhoeht; ++level) {
            const QString tag = RequirementLevelToText(TRequirementLevel(level)) + u" for "_s +
                                ProtectionNeedToText(TProtectionNeed(need));
            QTest::newRow(qPrintable(tag)) << level << need << expected[need][level];
        }
    }
}

void TestDomainTexts::levelRequired()
{
    QFETCH(int, level);
    QFETCH(int, need);
    QFETCH(bool, expected);
    QCOMPARE(IsLevelRequired(TRequirementLevel(level), TProtectionNeed(need)), expected);
}

void TestDomainTexts::encodeDate()
{
    QCOMPARE(EncodeDate(1900, 1, 1), 2.0);
    QCOMPARE(EncodeDate(2024, 1, 15), 45306.0);
    QCOMPARE(EncodeDateTime(2024, 1, 15, 18, 0, 0), 45306.75);
    QCOMPARE(EncodeDate(2023, 2, 29), 0.0);
    QCOMPARE(EncodeDateTime(2024, 1, 15, 24, 0, 0), 0.0);
}

void TestDomainTexts::validDate_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("expected");

    const TDateTime lastDay = EncodeDate(9999, 12, 31);
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("negative") << -1.0 << false;
    QTest::newRow("just above zero") << 1e-9 << true;
    QTest::newRow("day before last") << EncodeDateTime(9999, 12, 30, 23, 59, 59) << true;
    QTest::newRow("last day itself") << lastDay << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestDomainTexts::validDate()
{
    QFETCH(double, value);
    QFETCH(bool, expected);
    QCOMPARE(IsValidDate(value), expected);
}

void TestDomainTexts::isoUtcToLocal_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("local");

    QTest::newRow("berlin winter") << "Europe/Berlin"_ba << u"2024-01-15T12:00:00Z"_s
                                   << u"2024-01-15 13:00:00"_s;
    QTest::newRow("berlin summer") << "Europe/Berlin"_ba << u"2024-07-15T12:00:00Z"_s
                                   << u"2024-07-15 14:00:00"_s;
    QTest::newRow("berlin before spring switch")
        << "Europe/Berlin"_ba << u"2024-03-31T00:30:00Z"_s << u"2024-03-31 01:30:00"_s;
    QTest::newRow("berlin after spring switch")
        << "Europe/Berlin"_ba << u"2024-03-31T01:30:00Z"_s << u"2024-03-31 03:30:00"_s;
    QTest::newRow("berlin repeated hour, first")
        << "Europe/Berlin"_ba << u"2024-10-27T00:30:00Z"_s << u"2024-10-27 02:30:00"_s;
    QTest::newRow("berlin repeated hour, second")
        << "Europe/Berlin"_ba << u"2024-10-27T01:30:00Z"_s << u"2024-10-27 02:30:00"_s;
    QTest::newRow("berlin fraction cut, not rounded")
        << "Europe/Berlin"_ba << u" 2024-01-15T12:00:00.999Z\n"_s << u"2024-01-15 13:00:00"_s;
    QTest::newRow("berlin no designator is utc")
        << "Europe/Berlin"_ba << u"2024-01-15T12:00:00"_s << u"2024-01-15 13:00:00"_s;
    QTest::newRow("berlin date alone is utc midnight")
        << "Europe/Berlin"_ba << u"2024-01-15"_s << u"2024-01-15 01:00:00"_s;
    QTest::newRow("new york summer") << "America/New_York"_ba << u"2024-07-04T16:00:00Z"_s
                                     << u"2024-07-04 12:00:00"_s;
    QTest::newRow("new york winter, day before")
        << "America/New_York"_ba << u"2024-01-15T03:00:00Z"_s << u"2024-01-14 22:00:00"_s;
    QTest::newRow("new york negative offset")
        << "America/New_York"_ba << u"2024-01-15T12:00:00-05:00"_s << u"2024-01-15 12:00:00"_s;
    QTest::newRow("new york fraction before negative offset keeps the offset")
        << "America/New_York"_ba << u"2024-01-15T12:00:00.5-05:00"_s << u"2024-01-15 12:00:00"_s;
    QTest::newRow("utc") << "UTC"_ba << u"2024-07-15T12:00:00Z"_s << u"2024-07-15 12:00:00"_s;
    QTest::newRow("kolkata half hour, next day")
        << "Asia/Kolkata"_ba << u"2024-01-15T20:00:00Z"_s << u"2024-01-16 01:30:00"_s;
    QTest::newRow("kolkata fraction before offset")
        << "Asia/Kolkata"_ba << u"2024-01-15T20:00:00.987654+05:30"_s << u"2024-01-15 20:00:00"_s;
}

void TestDomainTexts::isoUtcToLocal()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, iso);
    QFETCH(QString, local);
    QVERIFY2(UseTimeZone(zone), zone.constData());
    QCOMPARE(IsoUtcToDateTime(iso), LocalDayCount(local));
}

void TestDomainTexts::localToIsoUtc_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("iso");

    QTest::newRow("berlin winter") << "Europe/Berlin"_ba << u"2024-01-15 13:00:00"_s
                                   << u"2024-01-15T12:00:00Z"_s;
    QTest::newRow("berlin summer") << "Europe/Berlin"_ba << u"2024-07-15 14:00:00"_s
                                   << u"2024-07-15T12:00:00Z"_s;
    QTest::newRow("berlin after spring switch")
        << "Europe/Berlin"_ba << u"2024-03-31 03:30:00"_s << u"2024-03-31T01:30:00Z"_s;
    // 02:30 does not exist that night; it is read with the winter offset.
    QTest::newRow("berlin skipped hour")
        << "Europe/Berlin"_ba << u"2024-03-31 02:30:00"_s << u"2024-03-31T01:30:00Z"_s;
    // 02:30 happens twice that night; the first occurrence wins.
    QTest::newRow("berlin repeated hour")
        << "Europe/Berlin"_ba << u"2024-10-27 02:30:00"_s << u"2024-10-27T00:30:00Z"_s;
    QTest::newRow("berlin after repeated hour")
        << "Europe/Berlin"_ba << u"2024-10-27 03:30:00"_s << u"2024-10-27T02:30:00Z"_s;
    QTest::newRow("new york winter, next day")
        << "America/New_York"_ba << u"2024-01-14 22:00:00"_s << u"2024-01-15T03:00:00Z"_s;
    QTest::newRow("new york repeated hour")
        << "America/New_York"_ba << u"2024-11-03 01:30:00"_s << u"2024-11-03T05:30:00Z"_s;
    QTest::newRow("utc") << "UTC"_ba << u"2024-07-15 12:00:00"_s << u"2024-07-15T12:00:00Z"_s;
    QTest::newRow("kolkata") << "Asia/Kolkata"_ba << u"2024-01-16 01:30:00"_s << u"2024-01-15T20:00:00Z"_s;
}

void TestDomainTexts::localToIsoUtc()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, local);
    QFETCH(QString, iso);
    QVERIFY2(UseTimeZone(zone), zone.constData());
    QCOMPARE(DateTimeToIsoUtc(LocalDayCount(local)), iso);
}

void TestDomainTexts::isoUtcRoundsToNearestSecond()
{
    QVERIFY(UseTimeZone("UTC"));
    const double secondAsDays = 1.0 / 86400;
    QCOMPARE(DateTimeToIsoUtc(EncodeDateTime(2024, 1, 15, 12, 0, 0) + 0.4 * secondAsDays),
             u"2024-01-15T12:00:00Z"_s);
    QCOMPARE(DateTimeToIsoUtc(EncodeDateTime(2024, 1, 15, 12, 0, 0) + 0.6 * secondAsDays),
             u"2024-01-15T12:00:01Z"_s);
    QCOMPARE(DateTimeToIsoUtc(EncodeDateTime(2024, 1, 15, 23, 59, 59) + 0.7 * secondAsDays),
             u"2024-01-16T00:00:00Z"_s);
}

void TestDomainTexts::qDateTimeKeepsMilliseconds()
{
    QVERIFY(UseTimeZone("Europe/Berlin"));
    const TDateTime value = EncodeDateTime(2024, 7, 15, 14, 5, 6) + 123.0 / 86400000;
    const QDateTime converted = DateTimeToQDateTime(value);
    QCOMPARE(converted.toUTC(), QDateTime(QDate(2024, 7, 15), QTime(12, 5, 6, 123), Qt::UTC));
    QCOMPARE(QDateTimeToDateTime(converted), value);
    QVERIFY(!DateTimeToQDateTime(std::numeric_limits<double>::infinity()).isValid());
    QCOMPARE(QDateTimeToDateTime(QDateTime()), 0.0);
}

void TestDomainTexts::isoDateToDate_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("local");

    // A date alone is a calendar date, the same in every zone, including the switch days.
    const QByteArray zones[] = {"Europe/Berlin", "America/New_York", "UTC", "Asia/Kolkata"};
    const QString dates[] = {u"2024-03-31"_s, u"2024-10-27"_s, u"2024-01-01"_s};
    for (const QByteArray &zone : zones) {
        for (const QString &date : dates)
            QTest::addRow("%s %s", zone.constData(), qPrintable(date))
                << zone << date << date + u" 00:00:00"_s;
    }
    QTest::newRow("berlin time stamp in utc")
        << "Europe/Berlin"_ba << u"2024-07-15T12:00:00Z"_s << u"2024-07-15 14:00:00"_s;
    QTest::newRow("berlin time stamp with offset")
        << "Europe/Berlin"_ba << u"2024-07-15T12:00:00+02:00"_s << u"2024-07-15 12:00:00"_s;
    QTest::newRow("kolkata time stamp, next day")
        << "Asia/Kolkata"_ba << u"2024-07-15T23:00:00Z"_s << u"2024-07-16 04:30:00"_s;
}

void TestDomainTexts::isoDateToDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, local);
    QVERIFY2(UseTimeZone(zone), zone.constData());
    const TDateTime value = IsoDateToDate(text);
    QCOMPARE(value, LocalDayCount(local));
    QCOMPARE(DateToIsoDate(value), local.left(10));
    // The exports' German date reads the same day without the zone's rules.
    QCOMPARE(DateToGermanText(value),
             QDate::fromString(local.left(10), Qt::ISODate).toString(u"dd.MM.yyyy"_s));
    QCOMPARE(DateToGermanText(value), DateTimeToQDateTime(value).toString(u"dd.MM.yyyy"_s));
}

void TestDomainTexts::emptyTextsAndNoDate()
{
    QCOMPARE(IsoDateToDate(QString()), 0.0);
    QCOMPARE(IsoDateToDate(u" \t"_s), 0.0);
    QCOMPARE(IsoUtcToDateTime(QString()), 0.0);
    QCOMPARE(IsoUtcToDateTime(u"\r\n"_s), 0.0);
    QCOMPARE(DateToIsoDate(0), QString());
    QCOMPARE(DateToIsoDate(-2), QString());
    QCOMPARE(DateToIsoDate(EncodeDate(9999, 12, 31)), QString());
    QCOMPARE(DateToGermanText(0), QString());
    QCOMPARE(DateToGermanText(-2), QString());
    // Written as a day although IsValidDate counts it as none.
    QCOMPARE(DateToGermanText(EncodeDate(9999, 12, 31)), u"31.12.9999"_s);
}

void TestDomainTexts::invalidIsoText_data()
{
    QTest::addColumn<bool>("utcReader");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");

    QTest::newRow("date: german form") << false << u"15.01.2024"_s << u"15.01.2024"_s;
    QTest::newRow("date: no such day") << false << u"2024-02-30"_s << u"2024-02-30"_s;
    QTest::newRow("date: one-digit month") << false << u"2024-1-05"_s << u"2024-1-05"_s;
    QTest::newRow("date: leading blank is not trimmed") << false << u" 2024-01-15"_s << u" 2024-01-15"_s;
    QTest::newRow("date: hour 24") << false << u"2024-01-15T24:00:00Z"_s << u"2024-01-15T24:00:00Z"_s;
    QTest::newRow("date: offset out of range")
        << false << u"2024-01-15T12:00:00+25:00"_s << u"2024-01-15T12:00:00+25:00"_s;
    QTest::newRow("utc: month 13") << true << u"2024-13-01T00:00:00Z"_s << u"2024-13-01T00:00:00Z"_s;
    QTest::newRow("utc: minute 60") << true << u"2024-01-15T12:60:00Z"_s << u"2024-01-15T12:60:00Z"_s;
    QTest::newRow("utc: words, named trimmed") << true << u" kein Datum "_s << u"kein Datum"_s;
    QTest::newRow("utc: fraction without time") << true << u"2024-01-15.5Z"_s << u"2024-01-15.5Z"_s;
}

void TestDomainTexts::invalidIsoText()
{
    QFETCH(bool, utcReader);
    QFETCH(QString, text);
    QFETCH(QString, named);
    try {
        utcReader ? IsoUtcToDateTime(text) : IsoDateToDate(text);
        QFAIL("no EConvertError");
    } catch (const EConvertError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"Ungültiges ISO-8601-Datum: '%1'"_s.arg(named));
    }
}

void TestDomainTexts::progressPercent_data()
{
    QTest::addColumn<TReportSummary>("summary");
    QTest::addColumn<int>("expected");

    QTest::newRow("12.5 goes down to even") << Summary(8, 1, 0) << 12;
    QTest::newRow("37.5 goes up to even") << Summary(8, 3, 0) << 38;
    QTest::newRow("not applicable counts as done") << Summary(8, 2, 1) << 38;
    QTest::newRow("0.5 goes down to zero") << Summary(200, 1, 0) << 0;
    QTest::newRow("below half rounds down") << Summary(3, 1, 0) << 33;
    QTest::newRow("above half rounds up") << Summary(3, 2, 0) << 67;
    QTest::newRow("all done") << Summary(5, 3, 2) << 100;
    QTest::newRow("no requirements") << Summary(0, 0, 0) << 0;
    QTest::newRow("negative total") << Summary(-4, 1, 0) << 0;
    QTest::newRow("large counts do not overflow") << Summary(30000000, 30000000, 0) << 100;
}

void TestDomainTexts::progressPercent()
{
    QFETCH(TReportSummary, summary);
    QFETCH(int, expected);
    QCOMPARE(SummaryProgressPercent(summary), expected);
}

void TestDomainTexts::cockpitItemDone_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("assessment");
    QTest::addColumn<int>("measure");
    QTest::addColumn<bool>("expected");

    QTest::newRow("measure done") << int(ckMeasure) << int(asOpen) << int(msDone) << true;
    QTest::newRow("measure in progress, assessment fulfilled")
        << int(ckMeasure) << int(asFulfilled) << int(msInProgress) << false;
    QTest::newRow("assessment fulfilled") << int(ckAssessment) << int(asFulfilled) << int(msOpen) << true;
    QTest::newRow("assessment not applicable")
        << int(ckAssessment) << int(asNotApplicable) << int(msOpen) << true;
    QTest::newRow("assessment partial, measure done")
        << int(ckAssessment) << int(asPartial) << int(msDone) << false;
}

void TestDomainTexts::cockpitItemDone()
{
    QFETCH(int, kind);
    QFETCH(int, assessment);
    QFETCH(int, measure);
    QFETCH(bool, expected);
    TCockpitItem item;
    item.Kind = TCockpitKind(kind);
    item.AssessmentStatus = TAssessmentStatus(assessment);
    item.MeasureStatus = TMeasureStatus(measure);
    QCOMPARE(IsCockpitItemDone(item), expected);
}

void TestDomainTexts::dueWithinWeek_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("expected");

    const TDateTime today = Today();
    QTest::newRow("today at midnight") << today << true;
    QTest::newRow("today + 6, late evening") << today + 6 + 23.5 / 24 << true;
    QTest::newRow("today + 7") << today + 7 << false;
    QTest::newRow("yesterday, late evening") << today - 1 + 23.5 / 24 << false;
    QTest::newRow("no date") << 0.0 << false;
}

void TestDomainTexts::dueWithinWeek()
{
    QFETCH(double, value);
    QFETCH(bool, expected);
    QCOMPARE(IsDueWithinWeek(value), expected);
}

void TestDomainTexts::defaultCockpitFilter()
{
    const TCockpitFilter filter = DefaultCockpitFilter();
    QCOMPARE(filter.Kind, ckfAll);
    QCOMPARE(filter.Due, cdfAll);
    QCOMPARE(filter.Review, crfAll);
    QVERIFY(filter.HideDone);
    QVERIFY(!filter.MineOnly);
    QCOMPARE(filter.CurrentUserId, 0);
    QVERIFY(filter.CurrentUserName.isEmpty() && filter.CurrentUserEmail.isEmpty() &&
            filter.ResponsibleNeedle.isEmpty());
}

void TestDomainTexts::failureReasonsInGerman_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("german");

    QTest::newRow("sqlite-locked") << u"database is locked"_s
                                   << u"Die Datenbank ist von einem anderen Programm gesperrt; bitte später "
                                      "erneut versuchen."_s;
    QTest::newRow("sqlite-malformed")
        << u"database disk image is malformed"_s << u"Die Datenbankdatei ist beschädigt."_s;
    QTest::newRow("sqlite-full") << u"database or disk is full"_s
                                 << u"Die Datenbank oder der Datenträger ist voll."_s;
    QTest::newRow("sqlite-with-detail") << u"UNIQUE constraint failed: projects.name"_s
                                        << u"Ein Eintrag mit demselben Schlüssel ist schon vorhanden "
                                           "(projects.name)."_s;
    QTest::newRow("detail-with-placeholder")
        << u"no such table: a%2b"_s << u"Der Datenbank fehlt die Tabelle „a%2b“."_s;
    QTest::newRow("xml-premature-end")
        << u"Premature end of document."_s << u"Das Dokument endet vorzeitig."_s;
    QTest::newRow("xml-expected-one-of") << u"Expected '?', '>', or '/', but got '['."_s
                                         << u"Erwartet wurde '?', '>' oder '/', gefunden wurde „[“."_s;
    QTest::newRow("xml-entity") << u"Entity 'nbsp' not declared."_s
                                << u"Die Entität „nbsp“ ist nicht deklariert."_s;
    QTest::newRow("json-unterminated-object")
        << u"unterminated object"_s << u"Ein Objekt ist nicht abgeschlossen"_s;
    QTest::newRow("sqlite-cannot-open")
        << u"unable to open database file"_s << u"Die Datenbankdatei kann nicht geöffnet werden."_s;
    QTest::newRow("sqlite-no-database") << u"file is not a database"_s << u"Die Datei ist keine Datenbank."_s;
    QTest::newRow("file-missing") << u"No such file or directory"_s
                                  << u"Die Datei oder der Ordner existiert nicht."_s;
    QTest::newRow("file-denied") << u"Permission denied"_s << u"Zugriff verweigert."_s;
    QTest::newRow("file-disk-full") << u"No space left on device"_s
                                    << u"Auf dem Datenträger ist kein Platz mehr frei."_s;
    QTest::newRow("savefile-not-writable")
        << u"Existing file /tmp/a b/bericht.csv is not writable"_s
        << u"Die vorhandene Datei /tmp/a b/bericht.csv ist schreibgeschützt."_s;
    QTest::newRow("savefile-directory")
        << u"Filename refers to a directory"_s << u"Der Dateiname bezeichnet einen Ordner."_s;
    QTest::newRow("only-the-whole-reason")
        << u"file is not a database, or so"_s << u"file is not a database, or so"_s;
    QTest::newRow("unknown-kept") << u"near \"SELEC\": syntax error"_s << u"near \"SELEC\": syntax error"_s;
    QTest::newRow("german-kept") << u"Vorzeitiges Ende des Dokuments."_s
                                 << u"Vorzeitiges Ende des Dokuments."_s;
}

void TestDomainTexts::failureReasonsInGerman()
{
    QFETCH(QString, reason);
    QFETCH(QString, german);
    QCOMPARE(GermanFailureReason(reason), german);
}

void TestDomainTexts::catalogVersionTitle_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("standard");
    QTest::newRow("kompendium") << u"2023"_s << u"IT-Grundschutz 2023"_s << int(stITGrundschutz);
    QTest::newRow("grundschutz-plus-plus") << GrundschutzPlusPlusVersion(QDate(2026, 7, 29))
                                           << u"Grundschutz++ (Stand 29.07.2026)"_s << int(stITGrundschutz);
    QTest::newRow("catalog-by-title")
        << OscalDocumentVersion(u" BSI Stand der Technik Kernel"_s, QDate(2026, 7, 29))
        << u"BSI Stand der Technik Kernel (Stand 29.07.2026)"_s << int(stITGrundschutz);
    QTest::newRow("iso-27001") << OscalDocumentVersion(u"ISO/IEC 27001:2022 Annex A Catalog"_s,
                                                       QDate(2026, 7, 27))
                               << u"ISO IEC 27001 2022 Annex A Catalog (Stand 27.07.2026)"_s
                               << int(stISO27001);
    QTest::newRow("no-real-date") << u"GSPP-2026-13-45"_s << u"IT-Grundschutz GSPP-2026-13-45"_s
                                  << int(stITGrundschutz);
}

// Versions carry their title and standard, and only characters a URL path takes as they are.
void TestDomainTexts::catalogVersionTitle()
{
    QFETCH(QString, version);
    QFETCH(QString, title);
    QFETCH(int, standard);
    QCOMPARE(CatalogVersionTitle(version), title);
    QCOMPARE(int(CatalogVersionStandard(version)), standard);
    QVERIFY2(QRegularExpression(u"^[A-Za-z0-9-]+$"_s).match(version).hasMatch(), qPrintable(version));
}

QTEST_GUILESS_MAIN(TestDomainTexts)
#include "tst_domaintexts.moc"
