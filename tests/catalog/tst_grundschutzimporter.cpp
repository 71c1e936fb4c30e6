#include "GrundschutzImporter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Section(const QString &ATitle, const QString &AInner = QString())
{
    return QStringLiteral("<section><title>") + ATitle + QStringLiteral("</title>") + AInner +
           QStringLiteral("</section>");
}

QString Chapter(const QString &ATitle, const QString &AInner)
{
    return QStringLiteral("<chapter><title>") + ATitle + QStringLiteral("</title>") + AInner +
           QStringLiteral("</chapter>");
}

QString Book(const QString &AInner)
{
    return QStringLiteral("<book>") + AInner + QStringLiteral("</book>\n");
}

QString Describe(const TBaustein &ABaustein)
{
    return QStringList{ABaustein.ExternalId, ABaustein.Title, ABaustein.GroupName}.join(u'|');
}

// Id, Baustein, title, level, role and a trailing "entfallen" for withdrawn requirements.
QString Describe(const TRequirement &ARequirement)
{
    QStringList Parts{ARequirement.ExternalId, ARequirement.BausteinExternalId, ARequirement.Title,
                      RequirementLevelToText(ARequirement.Level), ARequirement.ResponsibleRole};
    if (ARequirement.Withdrawn)
        Parts.append(QStringLiteral("entfallen"));
    return Parts.join(u'|');
}

template <typename T> QStringList DescribeAll(const QVector<T> &AItems)
{
    QStringList Result;
    for (const T &Item : AItems)
        Result.append(Describe(Item));
    return Result;
}

// Every text the importer hands out, to check that something never reaches the result.
QString AllTexts(const TGrundschutzImportResult &AResult)
{
    QStringList Texts{AResult.ErrorMessage};
    Texts += DescribeAll(AResult.Bausteine);
    for (const TRequirement &Requirement : AResult.Requirements)
        Texts << Describe(Requirement) << Requirement.Text;
    return Texts.join(u'\n');
}

const TRequirement *FindRequirement(const TGrundschutzImportResult &AResult, const QString &AExternalId)
{
    for (const TRequirement &Requirement : AResult.Requirements)
        if (Requirement.ExternalId == AExternalId)
            return &Requirement;
    return nullptr;
}

// The first capture of every match, sorted.
QStringList AllMatches(const QString &AText, const QString &APattern)
{
    QStringList captures;
    for (const QRegularExpressionMatch &match : QRegularExpression(APattern).globalMatch(AText))
        captures << match.captured(1);
    captures.sort();
    return captures;
}

} // namespace

class TestGrundschutzImporter : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();

    void walk_data();
    void walk();
    void requirementText_data();
    void requirementText();
    void badInput_data();
    void badInput();
    void entities_data();
    void entities();

    void realKompendiumTotals();
    void realKompendiumGroups();
    void realKompendiumRequirement_data();
    void realKompendiumRequirement();
    void realKompendiumKeepsPlaceholders();

  private:
    QString WriteFixture(const QString &AName, const QByteArray &AContent);
    TGrundschutzImportResult ImportText(const QString &ADocument);

    QTemporaryDir FDir;
    TGrundschutzImportResult FKompendium;
};

void TestGrundschutzImporter::initTestCase()
{
    QVERIFY(FDir.isValid());
    FKompendium =
        TGrundschutzImporter::ImportFromFile(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"));
}

QString TestGrundschutzImporter::WriteFixture(const QString &AName, const QByteArray &AContent)
{
    const QString Path = FDir.filePath(AName);
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(AContent) != AContent.size())
        qFatal("cannot write fixture %s", qPrintable(Path));
    return Path;
}

TGrundschutzImportResult TestGrundschutzImporter::ImportText(const QString &ADocument)
{
    return TGrundschutzImporter::ImportFromFile(
        WriteFixture(QStringLiteral("fixture.xml"), ADocument.toUtf8()));
}

void TestGrundschutzImporter::walk_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("bausteine");
    QTest::addColumn<QStringList>("requirements");

    const QString Web = QStringLiteral("APP.3.2 Webserver");
    const QStringList WebBaustein{QStringLiteral("APP.3.2|Webserver|")};

    QTest::newRow("baustein-takes-chapter-as-group")
        << Chapter(QStringLiteral("APP Anwendungen"), Section(QStringLiteral("APP.1.1 some text")))
        << QStringList{QStringLiteral("APP.1.1|some text|APP Anwendungen")} << QStringList();
    QTest::newRow("untitled-chapter-keeps-outer-group")
        << Chapter(QStringLiteral("SYS IT-Systeme"), QStringLiteral("<chapter><title> </title>") +
                                                         Section(QStringLiteral("SYS.1.1 Server")) +
                                                         QStringLiteral("</chapter>"))
        << QStringList{QStringLiteral("SYS.1.1|Server|SYS IT-Systeme")} << QStringList();
    QTest::newRow("group-ends-with-its-chapter")
        << Chapter(QStringLiteral("SYS IT-Systeme"), QString()) + Section(QStringLiteral("SYS.1.1 Server"))
        << QStringList{QStringLiteral("SYS.1.1|Server|")} << QStringList();
    QTest::newRow("requirement-title-is-never-a-baustein")
        << Section(Web, Section(QStringLiteral("APP.3.2.A3 some text"))) << WebBaustein
        << QStringList{QStringLiteral("APP.3.2.A3|APP.3.2|some text|Unbekannt|")};
    QTest::newRow("mark-and-role-win-over-heading")
        << Section(Web, Section(QStringLiteral("Basis-Anforderungen"),
                                Section(QStringLiteral("APP.3.2.A1 Planung (S) [IT-Betrieb] "))))
        << WebBaustein
        << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|Planung (S) [IT-Betrieb]|Standard|IT-Betrieb")};
    QTest::newRow("headings-give-levels")
        << Section(Web,
                   Section(QStringLiteral("Basis-Anforderungen"), Section(QStringLiteral("APP.3.2.A1 a"))) +
                       Section(QStringLiteral("Standard-Anforderungen"),
                               Section(QStringLiteral("APP.3.2.A2 b"))) +
                       Section(QStringLiteral("Anforderungen bei erhöhtem Schutzbedarf"),
                               Section(QStringLiteral("APP.3.2.A3 c"))))
        << WebBaustein
        << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|a|Basis|"),
                       QStringLiteral("APP.3.2.A2|APP.3.2|b|Standard|"),
                       QStringLiteral("APP.3.2.A3|APP.3.2|c|Erhöht|")};
    QTest::newRow("anforderungen-resets-level")
        << Section(Web,
                   Section(QStringLiteral("Basis-Anforderungen"),
                           Section(QStringLiteral("Anforderungen"), Section(QStringLiteral("APP.3.2.A1 a")))))
        << WebBaustein << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|a|Unbekannt|")};
    QTest::newRow("heading-applies-below-itself-only")
        << Section(Web,
                   Section(QStringLiteral("Basis-Anforderungen")) + Section(QStringLiteral("APP.3.2.A1 a")))
        << WebBaustein << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|a|Unbekannt|")};
    QTest::newRow("heading-is-case-sensitive")
        << Section(Web,
                   Section(QStringLiteral("basis-anforderungen"), Section(QStringLiteral("APP.3.2.A1 a"))))
        << WebBaustein << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|a|Unbekannt|")};
    QTest::newRow("inner-baustein-resets-level-and-owns-its-requirements")
        << Section(Web, Section(QStringLiteral("Basis-Anforderungen"),
                                Section(QStringLiteral("APP.3.3 Fileserver"),
                                        Section(QStringLiteral("APP.3.3.A1 a")))) +
                            Section(QStringLiteral("APP.3.2.A2 b")))
        << QStringList{QStringLiteral("APP.3.2|Webserver|"), QStringLiteral("APP.3.3|Fileserver|")}
        << QStringList{QStringLiteral("APP.3.3.A1|APP.3.3|a|Unbekannt|"),
                       QStringLiteral("APP.3.2.A2|APP.3.2|b|Unbekannt|")};
    QTest::newRow("withdrawn-in-any-case")
        << Section(Web, Section(QStringLiteral("APP.3.2.A1 ENTFALLEN")) +
                            Section(QStringLiteral("APP.3.2.A2 Entfallen")) +
                            Section(QStringLiteral("APP.3.2.A3 ENTFALLEN (B)")) +
                            Section(QStringLiteral("APP.3.2.A4 Nicht ENTFALLEN")))
        << WebBaustein
        << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|ENTFALLEN|Unbekannt||entfallen"),
                       QStringLiteral("APP.3.2.A2|APP.3.2|Entfallen|Unbekannt||entfallen"),
                       QStringLiteral("APP.3.2.A3|APP.3.2|ENTFALLEN (B)|Basis||entfallen"),
                       QStringLiteral("APP.3.2.A4|APP.3.2|Nicht ENTFALLEN|Unbekannt|")};
    QTest::newRow("requirement-outside-every-baustein-is-dropped")
        << Section(QStringLiteral("APP.3.2.A1 vorher")) + Section(Web) +
               Section(QStringLiteral("APP.3.2.A2 daneben"))
        << WebBaustein << QStringList();
    QTest::newRow("repeated-identifiers-are-kept")
        << Section(Web, Section(QStringLiteral("APP.3.2.A1 a")) + Section(QStringLiteral("APP.3.2.A1 a")))
        << WebBaustein
        << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|a|Unbekannt|"),
                       QStringLiteral("APP.3.2.A1|APP.3.2|a|Unbekannt|")};
    QTest::newRow("title-with-child-elements-is-flattened")
        << Section(QStringLiteral("APP.3.2 <emphasis>Web</emphasis>server <?pi?>neu"))
        << QStringList{QStringLiteral("APP.3.2|Web server neu|")} << QStringList();
    QTest::newRow("title-with-line-break-matches-nothing")
        << Section(QStringLiteral("APP.3.2 Web<linebreak/>server")) +
               Section(QStringLiteral("APP.3.3 File\nserver"))
        << QStringList() << QStringList();
    // The title is read ahead, so a section whose title comes after other children
    // (here a requirement) is still taken as a Baustein before them.
    QTest::newRow("title-after-other-children")
        << QStringLiteral("<section><para>Vorab</para>") + Section(QStringLiteral("APP.3.2.A1 früh")) +
               QStringLiteral("<title>APP.3.2 Webserver</title></section>")
        << WebBaustein << QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|früh|Unbekannt|")};
    QTest::newRow("first-direct-title-counts")
        << QStringLiteral("<section><info><title>APP.3.1 Info</title></info><title>APP.3.2 Webserver</title>"
                          "<title>APP.3.3 Zweiter</title></section>")
        << WebBaustein << QStringList();
    QTest::newRow("other-elements-are-transparent")
        << QStringLiteral("<part><chapter><title>APP Anwendungen</title><div>") + Section(Web) +
               QStringLiteral("</div></chapter></part>")
        << QStringList{QStringLiteral("APP.3.2|Webserver|APP Anwendungen")} << QStringList();
}

void TestGrundschutzImporter::walk()
{
    QFETCH(QString, body);
    QFETCH(QStringList, bausteine);
    QFETCH(QStringList, requirements);

    const TGrundschutzImportResult Result = ImportText(Book(body));

    QVERIFY2(Result.Success, qPrintable(Result.ErrorMessage));
    QCOMPARE(Result.ErrorMessage, QString());
    QCOMPARE(DescribeAll(Result.Bausteine), bausteine);
    QCOMPARE(DescribeAll(Result.Requirements), requirements);
    for (const TBaustein &Baustein : Result.Bausteine) {
        QCOMPARE(Baustein.Id, 0);
        QCOMPARE(Baustein.CatalogVersion, QStringLiteral("2023"));
        QCOMPARE(Baustein.Standard, stITGrundschutz);
    }
}

void TestGrundschutzImporter::requirementText_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text");

    QTest::newRow("no-paragraphs") << QString() << QString();
    QTest::newRow("paragraphs-joined-by-blank-line")
        << QStringLiteral("<para> Erster. </para><para>Zweiter.</para>")
        << QStringLiteral("Erster.\r\n\r\nZweiter.");
    QTest::newRow("whitespace-paragraphs-leave-no-separator")
        << QStringLiteral("<para>A</para><para> \n\t </para><para><emphasis/></para><para>B</para>")
        << QStringLiteral("A\r\n\r\nB");
    QTest::newRow("inline-elements-separated-by-blanks")
        << QStringLiteral("<para>Das <emphasis role=\"strong\">MUSS</emphasis>, immer</para>")
        << QStringLiteral("Das MUSS , immer");
    QTest::newRow("linebreak-element-is-a-bare-line-feed")
        << QStringLiteral("<para>Zeile 1 <linebreak/> Zeile 2</para>") << QStringLiteral("Zeile 1\nZeile 2");
    // Every element trims its own text, so a break at the end of an inline element is lost there.
    QTest::newRow("linebreak-at-end-of-inline-element-vanishes")
        << QStringLiteral("<para>a <emphasis>x<linebreak/></emphasis>y</para>") << QStringLiteral("a x y");
    QTest::newRow("linebreaks-at-paragraph-edges-vanish")
        << QStringLiteral("<para><linebreak/>Text<linebreak/></para>") << QStringLiteral("Text");
    // The published Kompendium writes its line breaks this way.
    QTest::newRow("processing-instruction-yields-nothing")
        << QStringLiteral("<para>Satz<?linebreak?>weiter<?linebreak?>\n</para>")
        << QStringLiteral("Satz weiter");
    QTest::newRow("comment-and-cdata-yield-nothing")
        << QStringLiteral("<para>A<!-- Notiz -->B<![CDATA[C]]>D</para>") << QStringLiteral("A B D");
    // The file escapes formatting markup and placeholders alike; only the markup goes.
    QTest::newRow("escaped-markup-removed")
        << QStringLiteral("<para>Das ist &lt;b&gt;wichtig&lt;/b&gt;.</para>")
        << QStringLiteral("Das ist wichtig.");
    QTest::newRow("every-formatting-tag-removed")
        << u"<para>&lt;i&gt;a&lt;/i&gt; &lt;u&gt;b&lt;/u&gt; &lt;em&gt;c&lt;/em&gt; "
           "&lt;strong&gt;d&lt;/strong&gt; &lt;p&gt;e&lt;/p&gt; &lt;span&gt;f&lt;/span&gt; "
           "x&lt;sub&gt;2&lt;/sub&gt; y&lt;sup&gt;3&lt;/sup&gt;</para>"_s
        << u"a b c d e f x2 y3"_s;
    QTest::newRow("formatting-tags-in-any-case")
        << u"<para>&lt;B&gt;fett&lt;/b&gt; &lt;Strong&gt;stark&lt;/STRONG&gt;</para>"_s << u"fett stark"_s;
    QTest::newRow("formatting-tags-with-attributes")
        << u"<para>&lt;span class=\"x\"&gt;rot&lt;/span&gt; "
           "&lt;span title='a&gt;b' style=\"c\"&gt;blau&lt;/span &gt;</para>"_s
        << u"rot blau"_s;
    QTest::newRow("line-break-tags-in-every-form")
        << u"<para>A&lt;br&gt;B&lt;br/&gt;C&lt;BR /&gt;D</para>"_s << u"ABCD"_s;
    QTest::newRow("placeholders-kept") << u"<para>Konten wie &lt;sid&gt;adm, &lt;db&gt;&lt;SID&gt; und "
                                          "&lt;database-specific users&gt;</para>"_s
                                       << u"Konten wie <sid>adm, <db><SID> und <database-specific users>"_s;
    QTest::newRow("names-beginning-like-a-tag-kept")
        << u"<para>&lt;bold&gt; &lt;pre&gt; &lt;b-x&gt; &lt;subject&gt; &lt;spanx/&gt;</para>"_s
        << u"<bold> <pre> <b-x> <subject> <spanx/>"_s;
    QTest::newRow("lone-angle-brackets-kept")
        << u"<para>a &lt; b &gt; c &lt;&gt; &lt;/&gt;</para>"_s << u"a < b > c <> </>"_s;
    QTest::newRow("entities-and-references-inside-a-text-node")
        << QStringLiteral("<para>A &amp; B&#10;C</para>") << QStringLiteral("A & B\nC");
    QTest::newRow("paragraphs-below-lists-and-tables")
        << QStringLiteral(
               "<para>Vorab:</para><itemizedlist><listitem><para>Punkt</para></listitem></itemizedlist>"
               "<informaltable><tr><td><para>Zelle</para></td></tr></informaltable>")
        << QStringLiteral("Vorab:\r\n\r\nPunkt\r\n\r\nZelle");
    QTest::newRow("nested-paragraph-counted-once")
        << QStringLiteral("<para>Außen <para>innen</para></para>") << QStringLiteral("Außen innen");
    QTest::newRow("nested-requirement-paragraphs-belong-to-both")
        << QStringLiteral("<para>Eigen</para>") +
               Section(QStringLiteral("APP.3.2.A2 Innen"), QStringLiteral("<para>Innen</para>"))
        << QStringLiteral("Eigen\r\n\r\nInnen");
}

void TestGrundschutzImporter::requirementText()
{
    QFETCH(QString, content);
    QFETCH(QString, text);

    const TGrundschutzImportResult Result =
        ImportText(Book(Section(QStringLiteral("APP.3.2 Webserver"),
                                Section(QStringLiteral("APP.3.2.A1 &lt;b&gt;Titel&lt;/b&gt;"), content))));

    QVERIFY2(Result.Success, qPrintable(Result.ErrorMessage));
    QVERIFY(!Result.Requirements.isEmpty());
    QCOMPARE(Result.Requirements.first().Text, text);
    // Markup is removed from the text only; the title keeps it.
    QCOMPARE(Result.Requirements.first().Title, QStringLiteral("<b>Titel</b>"));
}

void TestGrundschutzImporter::badInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const QString Missing = FDir.filePath(QStringLiteral("fehlt.xml"));
    QTest::newRow("missing-file") << Missing
                                  << QStringLiteral("Datei konnte nicht geöffnet werden: ") + Missing;
    QTest::newRow("directory") << FDir.path()
                               << QStringLiteral("Datei konnte nicht geöffnet werden: ") + FDir.path();
    QTest::newRow("empty-file") << WriteFixture(QStringLiteral("leer.xml"), QByteArray())
                                << QStringLiteral(
                                       "Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 0): Premature end");
    QTest::newRow("not-xml") << WriteFixture(QStringLiteral("text.xml"), "Das ist kein XML.")
                             << QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 1): ");
    QTest::newRow("wrong-root") << WriteFixture(QStringLiteral("root.xml"),
                                                "<chapter><title>x</title></chapter>")
                                << QStringLiteral("Unerwartete Wurzel: chapter");
    QTest::newRow("malformed-behind-wrong-root")
        << WriteFixture(QStringLiteral("root2.xml"), "<chapter>\n<section></chapter>")
        << QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile 2, Spalte 19): ");
    QTest::newRow("content-after-the-book")
        << WriteFixture(QStringLiteral("after.xml"),
                        "<book><section><title>APP.3.2 W</title></section></book><book/>")
        << QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 63): ");
    QTest::newRow("undeclared-entity")
        << WriteFixture(QStringLiteral("entity.xml"), "<book><para>&nbsp;</para></book>")
        << QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 18): ");

    QFile Kompendium(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"));
    QVERIFY(Kompendium.open(QIODevice::ReadOnly));
    const QByteArray Head = Kompendium.read(Kompendium.size() / 2);
    QTest::newRow("truncated-kompendium")
        << WriteFixture(QStringLiteral("halb.xml"), Head)
        << QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile %1, Spalte ").arg(Head.count('\n') + 1);

    QByteArray Deep;
    for (int Level = 0; Level < 1001; ++Level)
        Deep += "<section>";
    QTest::newRow("nesting-too-deep")
        << WriteFixture(QStringLiteral("tief.xml"), "<book>" + Deep)
        << QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 9006): "
                          "Die Elemente sind tiefer als 1000 Ebenen verschachtelt.");
}

void TestGrundschutzImporter::badInput()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    const TGrundschutzImportResult Result = TGrundschutzImporter::ImportFromFile(path);

    QVERIFY(!Result.Success);
    QVERIFY2(Result.ErrorMessage.startsWith(message), qPrintable(Result.ErrorMessage));
    QCOMPARE(Result.CatalogVersion, QStringLiteral("2023"));
    QVERIFY(Result.Bausteine.isEmpty());
    QVERIFY(Result.Requirements.isEmpty());
}

void TestGrundschutzImporter::entities_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("message");

    const QString SecretUrl =
        QUrl::fromLocalFile(WriteFixture(QStringLiteral("secret.txt"), "GEHEIM")).toString();
    const QString SecretDtdUrl =
        QUrl::fromLocalFile(WriteFixture(QStringLiteral("secret.dtd"), "<!ENTITY secret \"GEHEIM\">"))
            .toString();
    const QString Body =
        Section(QStringLiteral("APP.3.2 Webserver"), Section(QStringLiteral("APP.3.2.A1 Titel &secret;"),
                                                             QStringLiteral("<para>&secret;</para>")));
    const QString Refused = QStringLiteral("Die Datei deklariert Entitäten in einer DTD");

    QString Laughs = QStringLiteral("<!ENTITY lol0 \"lol\">");
    for (int Level = 1; Level < 10; ++Level)
        Laughs +=
            QStringLiteral(
                "<!ENTITY lol%1 \"&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;\">")
                .arg(Level)
                .arg(Level - 1);
    QTest::newRow("billion-laughs") << QStringLiteral("<!DOCTYPE book [") + Laughs +
                                           QStringLiteral("]><book><para>&lol9;</para></book>")
                                    << Refused;
    QTest::newRow("external-system-entity") << QStringLiteral("<!DOCTYPE book [<!ENTITY secret SYSTEM \"") +
                                                   SecretUrl + QStringLiteral("\">]>") + Book(Body)
                                            << Refused;
    QTest::newRow("internal-entity") << QStringLiteral("<!DOCTYPE book [<!ENTITY secret \"GEHEIM\">]>") +
                                            Book(Body)
                                     << Refused;
    // An external DTD is never loaded: its entities stay unresolved and yield nothing.
    QTest::newRow("external-dtd-is-not-read")
        << QStringLiteral("<!DOCTYPE book SYSTEM \"") + SecretDtdUrl + QStringLiteral("\">") + Book(Body)
        << QString();
}

void TestGrundschutzImporter::entities()
{
    QFETCH(QString, document);
    QFETCH(QString, message);

    const TGrundschutzImportResult Result = ImportText(document);

    QVERIFY(!AllTexts(Result).contains(QStringLiteral("GEHEIM")));
    QCOMPARE(Result.Success, message.isEmpty());
    QVERIFY2(Result.ErrorMessage.contains(message), qPrintable(Result.ErrorMessage));
    if (Result.Success)
        QCOMPARE(DescribeAll(Result.Requirements),
                 QStringList{QStringLiteral("APP.3.2.A1|APP.3.2|Titel|Unbekannt|")});
    else
        QVERIFY(Result.Bausteine.isEmpty() && Result.Requirements.isEmpty());
}

// Figures counted independently over the published file.
void TestGrundschutzImporter::realKompendiumTotals()
{
    QVERIFY2(FKompendium.Success, qPrintable(FKompendium.ErrorMessage));
    QCOMPARE(FKompendium.CatalogVersion, QStringLiteral("2023"));
    QCOMPARE(FKompendium.Bausteine.size(), 111);
    QCOMPARE(FKompendium.Requirements.size(), 2124);
    QCOMPARE(Describe(FKompendium.Bausteine.first()),
             QStringLiteral("ISMS.1|Sicherheitsmanagement|ISMS Sicherheitsmanagement"));
    QCOMPARE(Describe(FKompendium.Bausteine.last()),
             QStringLiteral("INF.14|Gebäudeautomation|INF Infrastruktur"));

    QMap<TRequirementLevel, int> Levels;
    int Withdrawn = 0;
    int WithRole = 0;
    for (const TRequirement &Requirement : FKompendium.Requirements) {
        QVERIFY2(Requirement.ExternalId.startsWith(Requirement.BausteinExternalId + QStringLiteral(".A")),
                 qPrintable(Requirement.ExternalId));
        QVERIFY2(!Requirement.Text.isEmpty(), qPrintable(Requirement.ExternalId));
        ++Levels[Requirement.Level];
        Withdrawn += Requirement.Withdrawn ? 1 : 0;
        WithRole += Requirement.ResponsibleRole.isEmpty() ? 0 : 1;
    }
    const QMap<TRequirementLevel, int> ExpectedLevels{{rlBasis, 652}, {rlStandard, 1014}, {rlErhoeht, 458}};
    QCOMPARE(Levels, ExpectedLevels);
    QCOMPARE(Withdrawn, 290);
    QCOMPARE(WithRole, 569);
}

void TestGrundschutzImporter::realKompendiumGroups()
{
    QMap<QString, int> Groups;
    for (const TBaustein &Baustein : FKompendium.Bausteine)
        ++Groups[Baustein.GroupName];
    const QMap<QString, int> Expected{{QStringLiteral("ISMS Sicherheitsmanagement"), 1},
                                      {QStringLiteral("ORP Organisation und Personal"), 5},
                                      {QStringLiteral("CON Konzepte und Vorgehensweisen"), 9},
                                      {QStringLiteral("OPS Betrieb"), 14},
                                      {QStringLiteral("DER Detektion und Reaktion"), 7},
                                      {QStringLiteral("APP Anwendungen"), 20},
                                      {QStringLiteral("SYS IT-Systeme"), 25},
                                      {QStringLiteral("IND Industrielle IT"), 7},
                                      {QStringLiteral("NET Netze und Kommunikation"), 11},
                                      {QStringLiteral("INF Infrastruktur"), 12}};
    QCOMPARE(Groups, Expected);
}

void TestGrundschutzImporter::realKompendiumRequirement_data()
{
    QTest::addColumn<QString>("externalId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");

    QTest::newRow("ISMS.1.A1")
        << QStringLiteral("ISMS.1.A1")
        << QStringLiteral(
               "ISMS.1.A1|ISMS.1|Übernahme der Gesamtverantwortung für Informationssicherheit durch die "
               "Leitung (B) [Institutionsleitung]|Basis|Institutionsleitung")
        << QStringLiteral(
               "Die Institutionsleitung MUSS die Gesamtverantwortung für Informationssicherheit in der "
               "Institution "
               "übernehmen. Dies MUSS für alle Beteiligten deutlich erkennbar sein. Die Institutionsleitung "
               "MUSS den "
               "Sicherheitsprozess initiieren, steuern und kontrollieren. Die Institutionsleitung MUSS "
               "Informationssicherheit vorleben.\r\n\r\n"
               "Die Institutionsleitung MUSS die Zuständigkeiten für Informationssicherheit festlegen. Die "
               "zuständigen "
               "Mitarbeitenden MÜSSEN mit den erforderlichen Kompetenzen und Ressourcen ausgestattet "
               "werden.\r\n\r\n"
               "Die Institutionsleitung MUSS sich regelmäßig über den Status der Informationssicherheit "
               "informieren "
               "lassen. Insbesondere MUSS sich die Institutionsleitung über mögliche Risiken und "
               "Konsequenzen aufgrund "
               "fehlender Sicherheitsmaßnahmen informieren lassen.");
    QTest::newRow("APP.1.1.A2")
        << QStringLiteral("APP.1.1.A2")
        << QStringLiteral("APP.1.1.A2|APP.1.1|Einschränken von Aktiven Inhalten (B)|Basis|")
        << QStringLiteral(
               "Die Funktion, dass eingebettete Aktive Inhalte automatisch ausgeführt werden, MUSS "
               "deaktiviert werden. "
               "Falls es dennoch notwendig ist, Aktive Inhalte auszuführen, MUSS darauf geachtet werden, "
               "dass Aktive "
               "Inhalte nur ausgeführt werden, wenn sie aus vertrauenswürdigen Quellen stammen. Alle "
               "Benutzenden "
               "MÜSSEN hinsichtlich der Funktionen, die Aktive Inhalte einschränken, eingewiesen werden.");
    QTest::newRow("withdrawn-ISMS.1.A14")
        << QStringLiteral("ISMS.1.A14")
        << QStringLiteral("ISMS.1.A14|ISMS.1|ENTFALLEN (S)|Standard||entfallen")
        << QStringLiteral("Diese Anforderung ist entfallen.");
    QTest::newRow("elevated-ORP.4.A21")
        << QStringLiteral("ORP.4.A21")
        << QStringLiteral("ORP.4.A21|ORP.4|Mehr-Faktor-Authentisierung (H) [IT-Betrieb]|Erhöht|IT-Betrieb")
        << QStringLiteral("Es SOLLTE eine sichere Mehr-Faktor-Authentisierung, z. B. mit kryptografischen "
                          "Zertifikaten, Chipkarten oder Token, zur Authentisierung verwendet werden.");
    // The file escapes placeholders such as "<sid>" as text; they stay in it.
    QTest::newRow("escaped-placeholders-APP.4.2.A16")
        << u"APP.4.2.A16"_s
        << u"APP.4.2.A16|APP.4.2|Umsetzung von Sicherheitsanforderungen für das Betriebssystem Windows "
           "(S)|Standard|"_s
        << u"Das SAP-ERP-System SOLLTE NICHT auf einem Windows-Domaincontroller installiert werden. Die "
           "SAP-spezifischen Konten wie <sid>adm oder SAPService <sid> SOLLTEN abgesichert werden. Nach der "
           "Installation SOLLTE das Konto <db><sid> gesperrt werden.\r\n\r\n"
           "Das Konto SAPService <sid> SOLLTE KEINE Rechte zur interaktiven Anmeldung besitzen. In Bezug auf "
           "diese Berechtigungen SOLLTEN die zum SAP-ERP-System dazugehörigen Systemressourcen wie Dateien, "
           "Prozesse und gemeinsam genutzte Speicher geschützt werden.\r\n\r\n"
           "Die spezifischen Berechtigungen der vom SAP-ERP-System angelegten Konten Guest, System, SAP "
           "system users = <sapsid>adm, SAPService<SAPSID> und Database users = <database-specific users> "
           "und Benutzendengruppen SOLLTEN mithilfe geeigneter Einstellungen abgesichert werden."_s;
    QTest::newRow("escaped-placeholder-APP.4.6.A6")
        << u"APP.4.6.A6"_s
        << u"APP.4.6.A6|APP.4.6|Vollständige Ausführung von Berechtigungsprüfungen (S)|Standard|"_s
        << u"Bei einer Berechtigungsprüfung im ABAP-Code ( AUTHORITY-CHECK <OBJECT> ) SOLLTE sichergestellt "
           "sein, dass alle Felder des relevanten Berechtigungsobjekts überprüft werden. Wenn einzelne "
           "Felder "
           "tatsächlich nicht benötigt werden, SOLLTEN sie als DUMMY gekennzeichnet werden. Zusätzlich "
           "SOLLTE "
           "am Feld der Grund für die Ausnahme dokumentiert werden."_s;
}

void TestGrundschutzImporter::realKompendiumRequirement()
{
    QFETCH(QString, externalId);
    QFETCH(QString, description);
    QFETCH(QString, text);

    const TRequirement *Requirement = FindRequirement(FKompendium, externalId);
    QVERIFY(Requirement);
    QCOMPARE(Describe(*Requirement), description);
    QCOMPARE(Requirement->Text, text);
    QCOMPARE(Requirement->Id, 0);
    QCOMPARE(Requirement->BausteinDbId, 0);
    QCOMPARE(Requirement->Standard, stITGrundschutz);
}

// The file holds no escaped formatting markup, so every escaped "<…>" in it is a
// placeholder that must reach the texts; the texts hold no other angle brackets.
void TestGrundschutzImporter::realKompendiumKeepsPlaceholders()
{
    QFile file(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList inFile = AllMatches(QString::fromUtf8(file.readAll()), u"&lt;([^&]*)&gt;"_s);
    QCOMPARE(inFile.size(), 14);

    QStringList texts;
    for (const TRequirement &requirement : FKompendium.Requirements)
        texts << requirement.Text;
    const QStringList inTexts = AllMatches(texts.join(u'\n'), u"<([^<>]*)>"_s);
    QCOMPARE(inTexts, inFile);
}

QTEST_GUILESS_MAIN(TestGrundschutzImporter)
#include "tst_grundschutzimporter.moc"
