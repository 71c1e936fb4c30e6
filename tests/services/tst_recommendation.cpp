#include "BausteinRecommendationService.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A value of the type that names no target object type. The enumeration's values reach 7 (its
// enumerators need three bits); a value beyond that would be undefined behaviour to convert.
constexpr int UnnamedTargetType = 7;

TTargetObject MakeTarget(TTargetObjectType AType, TProtectionNeed ANeed)
{
    TTargetObject target;
    target.Id = 1;
    target.ObjType = AType;
    target.ProtectionNeed = ANeed;
    return target;
}

TBaustein MakeBaustein(int AId, const QString &AExternalId, const QString &AGroupName = u"Gruppe"_s)
{
    TBaustein baustein;
    baustein.Id = AId;
    baustein.ExternalId = AExternalId;
    baustein.Title = u"Titel "_s + AExternalId;
    baustein.GroupName = AGroupName;
    return baustein;
}

// A slice of the catalog with one or two Bausteine per group, deliberately unsorted.
QVector<TBaustein> SampleCatalog()
{
    return {MakeBaustein(1, u"SYS.1.1"_s),   MakeBaustein(2, u"APP.2"_s), MakeBaustein(3, u"APP.10"_s),
            MakeBaustein(4, u"OPS.1.1.2"_s), MakeBaustein(5, u"CON.3"_s), MakeBaustein(6, u"DER.1"_s),
            MakeBaustein(7, u"NET.1.1"_s),   MakeBaustein(8, u"INF.2"_s), MakeBaustein(9, u"ISMS.1"_s),
            MakeBaustein(10, u"ORP.4"_s),    MakeBaustein(11, u"IND.1"_s)};
}

// "ExternalId:Tier:SuggestedStatus" per recommendation, in result order.
QStringList Describe(const QVector<TBausteinRecommendation> &ARecommendations)
{
    QStringList lines;
    for (const TBausteinRecommendation &recommendation : ARecommendations)
        lines << u"%1:%2:%3"_s.arg(recommendation.ExternalId, RecommendationTierToText(recommendation.Tier),
                                   ApplicabilityStatusToText(recommendation.SuggestedStatus));
    return lines;
}

} // namespace

class TestRecommendation : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void bausteinPrefix_data();
    void bausteinPrefix();
    void buildRecommendations_data();
    void buildRecommendations();
    void duplicateBausteinKeepsCoreRecommendation();
    void reasonNamesGroup();
    void tierAndRecommended_data();
    void tierAndRecommended();
    void recommendationHint_data();
    void recommendationHint();
    void catalogsWithoutRulesRecommendNothing_data();
    void catalogsWithoutRulesRecommendNothing();
};

void TestRecommendation::bausteinPrefix_data()
{
    QTest::addColumn<QString>("ExternalId");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("lower-case-id") << u"sys.1.1"_s << u"SYS"_s;
    QTest::newRow("blank-before-prefix-kept") << u" SYS.1"_s << u" SYS"_s;
    QTest::newRow("no-dot-trimmed") << u" ISMS "_s << u"ISMS"_s;
    QTest::newRow("dot-first-whole-id") << u".sys "_s << u".SYS"_s;
    QTest::newRow("umlaut-not-upper-cased") << u"bär.1"_s << u"BäR"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestRecommendation::bausteinPrefix()
{
    QFETCH(QString, ExternalId);
    QFETCH(QString, Expected);
    QCOMPARE(TBausteinRecommendationService::BausteinPrefix(ExternalId), Expected);
}

void TestRecommendation::buildRecommendations_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<int>("Need");
    QTest::addColumn<QStringList>("Expected");

    QTest::newRow("application-normal")
        << int(totApplication) << int(pnNormal)
        << QStringList{u"APP.10:Kern:Benötigt"_s, u"APP.2:Kern:Benötigt"_s,
                       u"CON.3:Ergänzend:Möglicherweise"_s, u"OPS.1.1.2:Ergänzend:Möglicherweise"_s};
    QTest::newRow("application-elevated-adds-der-and-sys-as-possible")
        << int(totApplication) << int(pnElevated)
        << QStringList{u"APP.10:Kern:Benötigt"_s,
                       u"APP.2:Kern:Benötigt"_s,
                       u"CON.3:Ergänzend:Möglicherweise"_s,
                       u"DER.1:Ergänzend:Möglicherweise"_s,
                       u"OPS.1.1.2:Ergänzend:Möglicherweise"_s,
                       u"SYS.1.1:Ergänzend:Möglicherweise"_s};
    QTest::newRow("scope-elevated-der-required")
        << int(totScope) << int(pnElevated)
        << QStringList{u"CON.3:Kern:Benötigt"_s, u"ISMS.1:Kern:Benötigt"_s, u"ORP.4:Kern:Benötigt"_s,
                       u"DER.1:Ergänzend:Benötigt"_s, u"OPS.1.1.2:Ergänzend:Möglicherweise"_s};
    QTest::newRow("basis-only-counts-as-not-elevated")
        << int(totNetwork) << int(pnBasisOnly)
        << QStringList{u"NET.1.1:Kern:Benötigt"_s, u"CON.3:Ergänzend:Möglicherweise"_s,
                       u"INF.2:Ergänzend:Möglicherweise"_s, u"OPS.1.1.2:Ergänzend:Möglicherweise"_s};
    QTest::newRow("type-outside-enumeration") << UnnamedTargetType << int(pnElevated) << QStringList{};
}

void TestRecommendation::buildRecommendations()
{
    QFETCH(int, Type);
    QFETCH(int, Need);
    QFETCH(QStringList, Expected);
    const TTargetObject target =
        MakeTarget(static_cast<TTargetObjectType>(Type), static_cast<TProtectionNeed>(Need));
    QCOMPARE(Describe(TBausteinRecommendationService::BuildRecommendations(SampleCatalog(), target)),
             Expected);
    QVERIFY(TBausteinRecommendationService::BuildRecommendations({}, target).isEmpty());
}

void TestRecommendation::duplicateBausteinKeepsCoreRecommendation()
{
    // The same row id under a supplementary and then a core prefix: the core one replaces it;
    // a third, supplementary occurrence does not take over again.
    const QVector<TBaustein> bausteine = {MakeBaustein(5, u"OPS.1"_s), MakeBaustein(5, u"APP.1"_s),
                                          MakeBaustein(5, u"CON.1"_s), MakeBaustein(6, u"APP.2"_s),
                                          MakeBaustein(6, u"APP.2"_s)};
    const QVector<TBausteinRecommendation> result =
        TBausteinRecommendationService::BuildRecommendations(bausteine, MakeTarget(totApplication, pnNormal));
    QCOMPARE(Describe(result), (QStringList{u"APP.1:Kern:Benötigt"_s, u"APP.2:Kern:Benötigt"_s}));
}

void TestRecommendation::reasonNamesGroup()
{
    const QVector<TBaustein> bausteine = {MakeBaustein(1, u"SYS.1.1"_s, u"SYS: IT-Systeme"_s),
                                          MakeBaustein(2, u"NET.1.1"_s, QString())};
    const QVector<TBausteinRecommendation> result =
        TBausteinRecommendationService::BuildRecommendations(bausteine, MakeTarget(totITSystem, pnNormal));
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).Reason, u"System- und Betriebsbausteine für IT-Systeme (SYS: IT-Systeme)"_s);
    QCOMPARE(result.at(0).Title, u"Titel SYS.1.1"_s);
    QCOMPARE(result.at(0).GroupName, u"SYS: IT-Systeme"_s);
    QCOMPARE(result.at(1).Reason, u"Einbindung in Konfiguration und Netzwerk"_s);
}

void TestRecommendation::tierAndRecommended_data()
{
    QTest::addColumn<QString>("ExternalId");
    QTest::addColumn<int>("Need");
    QTest::addColumn<bool>("Recommended");
    QTest::addColumn<int>("Tier");

    QTest::newRow("core") << u"sys.1.1"_s << int(pnNormal) << true << int(brtCore);
    QTest::newRow("supplementary") << u"IND.2"_s << int(pnNormal) << true << int(brtSupplementary);
    QTest::newRow("elevated-only-rule-absent") << u"DER.1"_s << int(pnNormal) << false << int(brtCore);
    QTest::newRow("elevated-only-rule-present")
        << u"DER.1"_s << int(pnElevated) << true << int(brtSupplementary);
    QTest::newRow("no-rule-gives-core") << u"APP.1"_s << int(pnElevated) << false << int(brtCore);
    QTest::newRow("blank-before-prefix") << u" SYS.1"_s << int(pnNormal) << false << int(brtCore);
}

void TestRecommendation::tierAndRecommended()
{
    QFETCH(QString, ExternalId);
    QFETCH(int, Need);
    QFETCH(bool, Recommended);
    QFETCH(int, Tier);
    const TBaustein baustein = MakeBaustein(1, ExternalId);
    const TTargetObject target = MakeTarget(totITSystem, static_cast<TProtectionNeed>(Need));
    QCOMPARE(TBausteinRecommendationService::IsRecommended(baustein, target), Recommended);
    QCOMPARE(int(TBausteinRecommendationService::RecommendationTier(baustein, target)), Tier);
}

void TestRecommendation::recommendationHint_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<int>("Need");
    QTest::addColumn<QString>("Expected");

    QTest::newRow("itsystem-elevated")
        << int(totITSystem) << int(pnElevated)
        << u"Kern-Bausteine: OPS,SYS\r\nErgänzende Bausteine: CON,DER,IND,NET\r\n"
           "Schutzbedarf: Erhöht (Basis + Standard + Erhöht)\r\n"
           "Bei erhöhtem Schutzbedarf werden zusätzliche Bausteine (z. B. DER) empfohlen."_s;
    QTest::newRow("scope-basis-only")
        << int(totScope) << int(pnBasisOnly)
        << u"Kern-Bausteine: CON,ISMS,ORP\r\nErgänzende Bausteine: OPS\r\nSchutzbedarf: Basis-Anforderungen"_s;
    QTest::newRow("process-normal")
        << int(totProcess) << int(pnNormal)
        << u"Kern-Bausteine: OPS,ORP\r\nErgänzende Bausteine: CON\r\nSchutzbedarf: Normal (Basis + Standard)"_s;
    QTest::newRow("no-rules") << UnnamedTargetType << int(pnElevated) << QString();
}

void TestRecommendation::recommendationHint()
{
    QFETCH(int, Type);
    QFETCH(int, Need);
    QFETCH(QString, Expected);
    QCOMPARE(TBausteinRecommendationService::RecommendationHint(
                 MakeTarget(static_cast<TTargetObjectType>(Type), static_cast<TProtectionNeed>(Need))),
             Expected);
}

// The rules name the Kompendium's groups. Another catalog's Baustein whose identifier
// happens to share a prefix (a Grundschutz++ practice "SYS" would) is not recommended,
// and the hint says why the list is empty.
void TestRecommendation::catalogsWithoutRulesRecommendNothing_data()
{
    QTest::addColumn<QString>("Version");
    QTest::addColumn<bool>("HasRules");

    QTest::newRow("kompendium") << u"2023"_s << true;
    QTest::newRow("stored-without-version") << QString() << true;
    QTest::newRow("grundschutz-plus-plus") << u"GSPP-2026-07-29"_s << false;
    QTest::newRow("iso-27001") << u"ISO-IEC-27001-Annex-A-2022-10-25"_s << false;
}

void TestRecommendation::catalogsWithoutRulesRecommendNothing()
{
    QFETCH(QString, Version);
    QFETCH(bool, HasRules);
    QVector<TBaustein> catalog = SampleCatalog();
    for (TBaustein &baustein : catalog)
        baustein.CatalogVersion = Version;
    const TTargetObject system = MakeTarget(totITSystem, pnElevated);

    QCOMPARE(TBausteinRecommendationService::HasRulesForCatalog(Version), HasRules);
    QCOMPARE(TBausteinRecommendationService::BuildRecommendations(catalog, system).isEmpty(), !HasRules);
    QCOMPARE(TBausteinRecommendationService::IsRecommended(catalog.first(), system), HasRules);
    const QString hint = TBausteinRecommendationService::RecommendationHint(system, Version);
    if (HasRules)
        QCOMPARE(hint, TBausteinRecommendationService::RecommendationHint(system));
    else
        QCOMPARE(hint,
                 u"Für den Katalog %1 gibt es keine Baustein-Empfehlungen: Die Empfehlungsregeln gelten "
                 "für die Bausteine des IT-Grundschutz-Kompendiums 2023, und dieser Katalog ordnet seine "
                 "Bausteine keinen Zielobjekttypen zu. Bitte wählen Sie die Bausteine in der "
                 "Bausteinliste selbst aus."_s.arg(CatalogVersionTitle(Version)));
}

QTEST_GUILESS_MAIN(TestRecommendation)
#include "tst_recommendation.moc"
