/*
 * Tests TCatalogSearchService on fixed in-memory lists of three Bausteine and four requirements,
 * without a database. Search results are reduced by Described to "label @ field" strings, so one
 * compare checks both which hits come back and in what order. SnippetOf builds a one-requirement
 * service to read the excerpt of a single hit. FilterRequirements is checked by the indices it
 * keeps, and FindBaustein and RequirementsOf by direct lookups. The data rows pin the field order,
 * case rules, trimming and excerpt lengths the service is expected to follow.
 */
#include "CatalogSearchService.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

TBaustein Baustein(int AId, const QString &AExternalId, const QString &ATitle, const QString &AGroup)
{
    TBaustein baustein;
    baustein.Id = AId;
    baustein.ExternalId = AExternalId;
    baustein.Title = ATitle;
    baustein.GroupName = AGroup;
    return baustein;
}

TRequirement Requirement(int AId, int ABausteinId, const QString &AExternalId, const QString &ATitle,
                         const QString &AText, const QString &ARole = {})
{
    TRequirement requirement;
    requirement.Id = AId;
    requirement.BausteinDbId = ABausteinId;
    requirement.ExternalId = AExternalId;
    requirement.Title = ATitle;
    requirement.Text = AText;
    requirement.ResponsibleRole = ARole;
    return requirement;
}

// Each group name carries a colon, so a needle such as "net:" can match only the group field and
// not an id or a title.
const QVector<TBaustein> Bausteine{Baustein(1, u"SYS.1.1"_s, u"Allgemeiner Server"_s, u"SYS: IT-Systeme"_s),
                                   Baustein(2, u"APP.1.1"_s, u"Office-Produkte"_s, u"APP: Anwendungen"_s),
                                   Baustein(3, u"NET.1.1"_s, u"Netzarchitektur"_s, u"NET: Netze"_s)};

// The last requirement belongs to a Baustein that is not in the list.
const QVector<TRequirement> Requirements{
    Requirement(10, 1, u"SYS.1.1.A1"_s, u"Zugriffsschutz"_s,
                u"Der Server MUSS vor unbefugtem Zugriff geschützt werden."_s, u"Administrator"_s),
    Requirement(11, 1, u"SYS.1.1.A2"_s, u"Benutzerauthentisierung"_s,
                u"Jede ÄNDERUNG SOLLTE protokolliert werden."_s, u"IT-Betrieb"_s),
    Requirement(20, 2, u"APP.1.1.A1"_s, u"Integrität"_s,
                u"Office-Produkte auf dem Server SOLLTEN geprüft werden."_s),
    Requirement(99, 9, u"XYZ.1.A1"_s, u"Waise"_s, u"Netzwerke sind zu beschreiben."_s)};

// "label @ field": the requirement label for a requirement hit, the Baustein label otherwise.
QStringList Described(const QVector<TSearchHit> &AHits)
{
    QStringList described;
    for (const TSearchHit &hit : AHits)
        described.append((hit.RequirementId > 0 ? hit.RequirementLabel : hit.BausteinLabel) + u" @ "_s +
                         hit.MatchField);
    return described;
}

QString SnippetOf(const QString &AText, const QString &ANeedle)
{
    // The single requirement belongs to Baustein 1 and has the title "T", so only the text is
    // expected to match the needles used here.
    const TCatalogSearchService search(Bausteine, {Requirement(1, 1, u"R"_s, u"T"_s, AText)});
    const QVector<TSearchHit> hits = search.Search(ANeedle);
    // Any count other than one comes back as "<n hits>", so a failing row shows how many hits
    // there were instead of an empty snippet.
    return hits.size() == 1 ? hits.constFirst().Snippet : u"<%1 hits>"_s.arg(hits.size());
}

} // namespace

class TestCatalogSearch : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void searchFindsTheFirstMatchingField_data();
    void searchFindsTheFirstMatchingField();
    void requirementHitCarriesItsBausteinAndWholeField();
    void bausteinHitHasNoRequirement();
    void excerptCutsAroundTheFirstOccurrence_data();
    void excerptCutsAroundTheFirstOccurrence();
    void filterKeepsOrderAndLooksAtEveryField_data();
    void filterKeepsOrderAndLooksAtEveryField();
    void bausteinLookups();
};

void TestCatalogSearch::searchFindsTheFirstMatchingField_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("hits");

    const QString a1 = u"SYS.1.1.A1 Zugriffsschutz"_s;
    const QString a2 = u"SYS.1.1.A2 Benutzerauthentisierung"_s;
    // "zugriff" occurs both in the text of A1 ("unbefugtem Zugriff") and in its title; the
    // expected field is the text, so text is checked before title.
    QTest::newRow("text before title") << u"zugriff"_s << QStringList{a1 + u" @ Anforderungstext"_s};
    QTest::newRow("title") << u"ZUGRIFFSSCHUTZ"_s << QStringList{a1 + u" @ Anforderungstitel"_s};
    QTest::newRow("id prefix; the matching Baustein id adds nothing")
        << u"sys.1.1.a"_s << QStringList{a1 + u" @ Anforderungs-ID"_s, a2 + u" @ Anforderungs-ID"_s};
    QTest::newRow("role") << u"it-betrieb"_s << QStringList{a2 + u" @ Rolle"_s};
    // "Server" matches the SYS.1.1 title and the texts of SYS.1.1.A1 and APP.1.1.A1; only the two
    // requirement hits are expected, and they come in list order.
    QTest::newRow("Baustein titles with requirement hits add nothing")
        << u"Server"_s
        << QStringList{a1 + u" @ Anforderungstext"_s, u"APP.1.1.A1 Integrität @ Anforderungstext"_s};
    // "netz" also occurs in the text of requirement 99, whose Baustein 9 is not in the list; that
    // hit is expected to be dropped, leaving only the NET.1.1 title.
    QTest::newRow("requirement of an unknown Baustein; Baustein title")
        << u"netz"_s << QStringList{u"NET.1.1 Netzarchitektur @ Baustein-Titel"_s};
    QTest::newRow("Baustein id") << u"net.1"_s << QStringList{u"NET.1.1 Netzarchitektur @ Baustein-ID"_s};
    QTest::newRow("group") << u"net:"_s << QStringList{u"NET.1.1 Netzarchitektur @ Kapitel"_s};
    // ASCII letters match in any case, as in the rows above, but the next row expects "ä" not to
    // find "Ä", so non-ASCII letters must match in their own case.
    QTest::newRow("umlaut in its own case") << u"ÄNDERUNG"_s << QStringList{a2 + u" @ Anforderungstext"_s};
    QTest::newRow("umlaut in the other case") << u"änderung"_s << QStringList();
    // Blanks, tabs and the CR LF around the needle are stripped before matching; the next row
    // shows that a needle that is blank after trimming finds nothing.
    QTest::newRow("trimmed") << u" \t administrator \r\n"_s << QStringList{a1 + u" @ Rolle"_s};
    QTest::newRow("blank") << u"  "_s << QStringList();
    QTest::newRow("nothing") << u"Quantenkryptografie"_s << QStringList();
}

void TestCatalogSearch::searchFindsTheFirstMatchingField()
{
    QFETCH(QString, needle);
    QFETCH(QStringList, hits);
    QCOMPARE(Described(TCatalogSearchService(Bausteine, Requirements).Search(needle)), hits);
}

void TestCatalogSearch::requirementHitCarriesItsBausteinAndWholeField()
{
    // "Office" matches only the text of requirement 20 and the title of Baustein 2; one hit is
    // expected, the requirement, carrying its Baustein's id, group and label.
    const QVector<TSearchHit> hits = TCatalogSearchService(Bausteine, Requirements).Search(u"Office"_s);
    QCOMPARE(hits.size(), 1);
    const TSearchHit &hit = hits.constFirst();
    QCOMPARE(hit.BausteinDbId, 2);
    QCOMPARE(hit.RequirementId, 20);
    QCOMPARE(hit.GroupName, u"APP: Anwendungen"_s);
    QCOMPARE(hit.BausteinLabel, u"APP.1.1 Office-Produkte"_s);
    QCOMPARE(hit.PreviewText, Requirements.at(2).Text);
}

void TestCatalogSearch::bausteinHitHasNoRequirement()
{
    // "architektur" occurs only in the NET.1.1 title, so the hit has no requirement and previews
    // that title.
    const QVector<TSearchHit> hits = TCatalogSearchService(Bausteine, Requirements).Search(u"architektur"_s);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.constFirst().BausteinDbId, 3);
    QCOMPARE(hits.constFirst().RequirementId, 0);
    QCOMPARE(hits.constFirst().RequirementLabel, u"—"_s);
    QCOMPARE(hits.constFirst().PreviewText, u"Netzarchitektur"_s);
}

void TestCatalogSearch::excerptCutsAroundTheFirstOccurrence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("snippet");

    // In the rows below "Ziel" starts at index 45 and is 4 characters long: 45 characters before
    // it are kept whole and a 46th in front is cut with a leading "…".
    const QString x45(45, u'x');
    const QString y45(45, u'y');
    QTest::newRow("whole short text") << u"Kopf Ziel Fuß"_s << u"ziel"_s << u"Kopf Ziel Fuß"_s;
    QTest::newRow("45 characters either side: uncut")
        << x45 + u"Ziel"_s + y45 << u"ZIEL"_s << x45 + u"Ziel"_s + y45;
    QTest::newRow("one more in front: cut in front")
        << u"w"_s + x45 + u"Ziel"_s + y45 << u"ziel"_s << u"…"_s + x45 + u"Ziel"_s + y45;
    // The end counts the needle's length once more than the start does.
    QTest::newRow("46 behind: uncut")
        << x45 + u"Ziel"_s + y45 + u"z"_s << u"ziel"_s << x45 + u"Ziel"_s + y45 + u"z"_s;
    // The end keeps 46 characters after the match: with 47 behind it, the last "z" is cut and "…"
    // is appended.
    QTest::newRow("47 behind: cut behind")
        << x45 + u"Ziel"_s + y45 + u"zz"_s << u"ziel"_s << x45 + u"Ziel"_s + y45 + u"z…"_s;
    // With the match at index 0, the excerpt keeps 50 characters ("Ziel", the blank and 45 "y")
    // and ignores the second occurrence.
    QTest::newRow("first of two occurrences") << u"Ziel "_s + QString(100, u'y') + u" Ziel"_s << u"ziel"_s
                                              << u"Ziel "_s + QString(45, u'y') + u"…"_s;
    // The CR LF inside the text comes out as a single blank, and the leading CR LF and the
    // trailing blanks disappear.
    QTest::newRow("line breaks become blanks, ends trimmed")
        << u"\r\nKopf\r\nZiel  "_s << u"ziel"_s << u"Kopf Ziel"_s;
    QTest::newRow("trimmed before the mark")
        << u"w"_s + QString(44, u'x') + u" Ziel"_s << u"ziel"_s << u"…"_s + QString(44, u'x') + u" Ziel"_s;
}

void TestCatalogSearch::excerptCutsAroundTheFirstOccurrence()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QString, snippet);
    QCOMPARE(SnippetOf(text, needle), snippet);
}

void TestCatalogSearch::filterKeepsOrderAndLooksAtEveryField_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QVector<int>>("shown");

    // A blank needle keeps every index, including 3, whose Baustein is not in the list, so the
    // filter does not look at Bausteine.
    QTest::newRow("blank shows all") << u" "_s << QVector<int>{0, 1, 2, 3};
    QTest::newRow("id") << u"a2"_s << QVector<int>{1};
    QTest::newRow("title") << u"BENUTZER"_s << QVector<int>{1};
    QTest::newRow("text, in order") << u"server"_s << QVector<int>{0, 2};
    // The trailing blank is trimmed before matching, as in Search.
    QTest::newRow("role") << u"Administrator "_s << QVector<int>{0};
    QTest::newRow("umlaut in the other case") << u"änderung"_s << QVector<int>{};
}

void TestCatalogSearch::filterKeepsOrderAndLooksAtEveryField()
{
    QFETCH(QString, needle);
    QFETCH(QVector<int>, shown);
    QCOMPARE(TCatalogSearchService::FilterRequirements(Requirements, needle), shown);
}

void TestCatalogSearch::bausteinLookups()
{
    const TCatalogSearchService search(Bausteine, Requirements);
    TBaustein baustein;
    QVERIFY(search.FindBaustein(3, baustein));
    QCOMPARE(baustein.ExternalId, u"NET.1.1"_s);
    QVERIFY(!search.FindBaustein(9, baustein));
    QVector<int> ids;
    // RequirementsOf(1) is expected to return the requirements with that Baustein id in list
    // order.
    for (const TRequirement &requirement : search.RequirementsOf(1))
        ids.append(requirement.Id);
    QCOMPARE(ids, (QVector<int>{10, 11}));
}

QTEST_GUILESS_MAIN(TestCatalogSearch)
#include "tst_catalogsearch.moc"
