#include "GrundschutzImporter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Section(const QString &ATitle, const QString &AInner = QString())
{
    return u"<section><title>"_s + ATitle + u"</title>"_s + AInner + u"</section>"_s;
}

QString Chapter(const QString &ATitle, const QString &AInner)
{
    return u"<chapter><title>"_s + ATitle + u"</title>"_s + AInner + u"</chapter>"_s;
}

QString Book(const QString &AInner)
{
    return u"<book>"_s + AInner + u"</book>\n"_s;
}

QString Describe(const TBaustein &ABaustein)
{
    return QStringList{ABaustein.ExternalId, ABaustein.Title, ABaustein.GroupName}.join(u'|');
}

// Id, Baustein, title, level, role and a trailing "entfallen" for withdrawn requirements.
QString Describe(const TRequirement &ARequirement)
{
    QStringList parts{ARequirement.ExternalId, ARequirement.BausteinExternalId, ARequirement.Title,
                      RequirementLevelToText(ARequirement.Level), ARequirement.ResponsibleRole};
    if (ARequirement.Withdrawn)
        parts.append(u"entfallen"_s);
    return parts.join(u'|');
}

template <typename T> QStringList DescribeAll(const QVector<T> &AItems)
{
    QStringList result;
    for (const T &item : AItems)
        result.append(Describe(item));
    return result;
}

// Every text the importer hands out, to check that something never reaches the result.
QString AllTexts(const TGrundschutzImportResult &AResult)
{
    QStringList texts{AResult.ErrorMessage};
    texts += DescribeAll(AResult.Bausteine);
    for (const TRequirement &requirement : AResult.Requirements)
        texts << Describe(requirement) << requirement.Text;
    return texts.join(u'\n');
}

const TRequirement *FindRequirement(const TGrundschutzImportResult &AResult, const QString &AExternalId)
{
    for (const TRequirement &requirement : AResult.Requirements)
        if (requirement.ExternalId == AExternalId)
            return &requirement;
    return nullptr;
}

// One Baustein with one requirement whose paragraph element carries AAttributes.
QString CatalogWithParaAttributes(const QString &AAttributes)
{
    return Book(Section(u"APP.1 Anwendung"_s,
                        Section(u"APP.1.A1 Regel"_s, u"<para "_s + AAttributes + u">Text</para>"_s)));
}

QString Attributes(int ACount)
{
    QString attributes;
    for (int index = 0; index < ACount; ++index)
        attributes += u" a%1=\"\""_s.arg(index);
    return attributes;
}

// Requirement sections ALevels deep, each with its own paragraph, the innermost with AInnerText.
QString NestedRequirements(int ALevels, const QString &AInnerText)
{
    QString inner = u"<para>"_s + AInnerText + u"</para>"_s;
    for (int level = ALevels; level >= 1; --level)
        inner = Section(u"APP.1.A%1 Ebene %1"_s.arg(level), u"<para>Ebene</para>"_s + inner);
    return Book(Section(u"APP.1 Anwendung"_s, inner));
}

// ACount requirement sections side by side, APP.1.A1 first.
QString RequirementSections(int ACount)
{
    QString sections;
    for (int index = 1; index <= ACount; ++index)
        sections += Section(u"APP.1.A%1 Regel"_s.arg(index), u"<para>Text</para>"_s);
    return sections;
}

// ALevels sections around AFiller empty elements, each with its title behind its content,
// so that every section looks over the same content for its title.
QString TitlesBehindContent(int ALevels, int AFiller)
{
    QString inner = u"<a/>"_s.repeated(AFiller);
    for (int level = 0; level < ALevels; ++level)
        inner = u"<section>"_s + inner + u"<title>Kapitel</title></section>"_s;
    return Book(Section(u"APP.1 Anwendung"_s, Section(u"APP.1.A1 Regel"_s, u"<para>Text</para>"_s + inner)));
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
    void notACatalog_data();
    void notACatalog();
    void resourceBounds_data();
    void resourceBounds();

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
    const QString path = FDir.filePath(AName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AContent) != AContent.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

TGrundschutzImportResult TestGrundschutzImporter::ImportText(const QString &ADocument)
{
    return TGrundschutzImporter::ImportFromFile(WriteFixture(u"fixture.xml"_s, ADocument.toUtf8()));
}

void TestGrundschutzImporter::walk_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("bausteine");
    QTest::addColumn<QStringList>("requirements");

    const QString web = u"APP.3.2 Webserver"_s;
    const QStringList webBaustein{u"APP.3.2|Webserver|"_s};

    QTest::newRow("baustein-takes-chapter-as-group")
        << Chapter(u"APP Anwendungen"_s, Section(u"APP.1.1 some text"_s))
        << QStringList{u"APP.1.1|some text|APP Anwendungen"_s} << QStringList();
    QTest::newRow("untitled-chapter-keeps-outer-group")
        << Chapter(u"SYS IT-Systeme"_s,
                   u"<chapter><title> </title>"_s + Section(u"SYS.1.1 Server"_s) + u"</chapter>"_s)
        << QStringList{u"SYS.1.1|Server|SYS IT-Systeme"_s} << QStringList();
    QTest::newRow("group-ends-with-its-chapter")
        << Chapter(u"SYS IT-Systeme"_s, QString()) + Section(u"SYS.1.1 Server"_s)
        << QStringList{u"SYS.1.1|Server|"_s} << QStringList();
    QTest::newRow("requirement-title-is-never-a-baustein")
        << Section(web, Section(u"APP.3.2.A3 some text"_s)) << webBaustein
        << QStringList{u"APP.3.2.A3|APP.3.2|some text|Unbekannt|"_s};
    QTest::newRow("mark-and-role-win-over-heading")
        << Section(web, Section(u"Basis-Anforderungen"_s, Section(u"APP.3.2.A1 Planung (S) [IT-Betrieb] "_s)))
        << webBaustein << QStringList{u"APP.3.2.A1|APP.3.2|Planung (S) [IT-Betrieb]|Standard|IT-Betrieb"_s};
    QTest::newRow("headings-give-levels")
        << Section(web, Section(u"Basis-Anforderungen"_s, Section(u"APP.3.2.A1 a"_s)) +
                            Section(u"Standard-Anforderungen"_s, Section(u"APP.3.2.A2 b"_s)) +
                            Section(u"Anforderungen bei erhöhtem Schutzbedarf"_s, Section(u"APP.3.2.A3 c"_s)))
        << webBaustein
        << QStringList{u"APP.3.2.A1|APP.3.2|a|Basis|"_s, u"APP.3.2.A2|APP.3.2|b|Standard|"_s,
                       u"APP.3.2.A3|APP.3.2|c|Erhöht|"_s};
    QTest::newRow("anforderungen-resets-level")
        << Section(web,
                   Section(u"Basis-Anforderungen"_s, Section(u"Anforderungen"_s, Section(u"APP.3.2.A1 a"_s))))
        << webBaustein << QStringList{u"APP.3.2.A1|APP.3.2|a|Unbekannt|"_s};
    QTest::newRow("heading-applies-below-itself-only")
        << Section(web, Section(u"Basis-Anforderungen"_s) + Section(u"APP.3.2.A1 a"_s)) << webBaustein
        << QStringList{u"APP.3.2.A1|APP.3.2|a|Unbekannt|"_s};
    QTest::newRow("heading-is-case-sensitive")
        << Section(web, Section(u"basis-anforderungen"_s, Section(u"APP.3.2.A1 a"_s))) << webBaustein
        << QStringList{u"APP.3.2.A1|APP.3.2|a|Unbekannt|"_s};
    QTest::newRow("inner-baustein-resets-level-and-owns-its-requirements")
        << Section(web, Section(u"Basis-Anforderungen"_s,
                                Section(u"APP.3.3 Fileserver"_s, Section(u"APP.3.3.A1 a"_s))) +
                            Section(u"APP.3.2.A2 b"_s))
        << QStringList{u"APP.3.2|Webserver|"_s, u"APP.3.3|Fileserver|"_s}
        << QStringList{u"APP.3.3.A1|APP.3.3|a|Unbekannt|"_s, u"APP.3.2.A2|APP.3.2|b|Unbekannt|"_s};
    QTest::newRow("withdrawn-in-any-case")
        << Section(web, Section(u"APP.3.2.A1 ENTFALLEN"_s) + Section(u"APP.3.2.A2 Entfallen"_s) +
                            Section(u"APP.3.2.A3 ENTFALLEN (B)"_s) + Section(u"APP.3.2.A4 Nicht ENTFALLEN"_s))
        << webBaustein
        << QStringList{u"APP.3.2.A1|APP.3.2|ENTFALLEN|Unbekannt||entfallen"_s,
                       u"APP.3.2.A2|APP.3.2|Entfallen|Unbekannt||entfallen"_s,
                       u"APP.3.2.A3|APP.3.2|ENTFALLEN (B)|Basis||entfallen"_s,
                       u"APP.3.2.A4|APP.3.2|Nicht ENTFALLEN|Unbekannt|"_s};
    QTest::newRow("requirement-outside-every-baustein-is-dropped")
        << Section(u"APP.3.2.A1 vorher"_s) + Section(web) + Section(u"APP.3.2.A2 daneben"_s) << webBaustein
        << QStringList();
    QTest::newRow("repeated-identifiers-are-kept")
        << Section(web, Section(u"APP.3.2.A1 a"_s) + Section(u"APP.3.2.A1 a"_s)) << webBaustein
        << QStringList{u"APP.3.2.A1|APP.3.2|a|Unbekannt|"_s, u"APP.3.2.A1|APP.3.2|a|Unbekannt|"_s};
    QTest::newRow("title-with-child-elements-is-flattened")
        << Section(u"APP.3.2 <emphasis>Web</emphasis>server <?pi?>neu"_s)
        << QStringList{u"APP.3.2|Web server neu|"_s} << QStringList();
    QTest::newRow("title-with-line-break-matches-nothing")
        << Section(u"APP.3.2 Web<linebreak/>server"_s) + Section(u"APP.3.3 File\nserver"_s) << QStringList()
        << QStringList();
    // The title is read ahead, so a section whose title comes after other children
    // (here a requirement) is still taken as a Baustein before them.
    QTest::newRow("title-after-other-children")
        << u"<section><para>Vorab</para>"_s + Section(u"APP.3.2.A1 früh"_s) +
               u"<title>APP.3.2 Webserver</title></section>"_s
        << webBaustein << QStringList{u"APP.3.2.A1|APP.3.2|früh|Unbekannt|"_s};
    QTest::newRow("first-direct-title-counts")
        << u"<section><info><title>APP.3.1 Info</title></info><title>APP.3.2 Webserver</title>"
           "<title>APP.3.3 Zweiter</title></section>"_s
        << webBaustein << QStringList();
    QTest::newRow("other-elements-are-transparent")
        << u"<part><chapter><title>APP Anwendungen</title><div>"_s + Section(web) +
               u"</div></chapter></part>"_s
        << QStringList{u"APP.3.2|Webserver|APP Anwendungen"_s} << QStringList();
}

void TestGrundschutzImporter::walk()
{
    QFETCH(QString, body);
    QFETCH(QStringList, bausteine);
    QFETCH(QStringList, requirements);

    // A file without Bausteine or requirements is no catalog; this last Baustein keeps
    // every case one, whatever its body yields.
    const TGrundschutzImportResult result =
        ImportText(Book(body + Section(u"ZZZ.9 Anker"_s, Section(u"ZZZ.9.A1 Anker"_s))));

    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QCOMPARE(result.ErrorMessage, QString());
    QCOMPARE(DescribeAll(result.Bausteine), bausteine << u"ZZZ.9|Anker|"_s);
    QCOMPARE(DescribeAll(result.Requirements), requirements << u"ZZZ.9.A1|ZZZ.9|Anker|Unbekannt|"_s);
    for (const TBaustein &baustein : result.Bausteine) {
        QCOMPARE(baustein.Id, 0);
        QCOMPARE(baustein.CatalogVersion, u"2023"_s);
        QCOMPARE(baustein.Standard, stITGrundschutz);
    }
}

void TestGrundschutzImporter::requirementText_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text");

    QTest::newRow("no-paragraphs") << QString() << QString();
    QTest::newRow("paragraphs-joined-by-blank-line")
        << u"<para> Erster. </para><para>Zweiter.</para>"_s << u"Erster.\r\n\r\nZweiter."_s;
    QTest::newRow("whitespace-paragraphs-leave-no-separator")
        << u"<para>A</para><para> \n\t </para><para><emphasis/></para><para>B</para>"_s << u"A\r\n\r\nB"_s;
    QTest::newRow("inline-elements-separated-by-blanks")
        << u"<para>Das <emphasis role=\"strong\">MUSS</emphasis>, immer</para>"_s << u"Das MUSS , immer"_s;
    QTest::newRow("linebreak-element-is-a-bare-line-feed")
        << u"<para>Zeile 1 <linebreak/> Zeile 2</para>"_s << u"Zeile 1\nZeile 2"_s;
    // Every element trims its own text, so a break at the end of an inline element is lost there.
    QTest::newRow("linebreak-at-end-of-inline-element-vanishes")
        << u"<para>a <emphasis>x<linebreak/></emphasis>y</para>"_s << u"a x y"_s;
    QTest::newRow("linebreaks-at-paragraph-edges-vanish")
        << u"<para><linebreak/>Text<linebreak/></para>"_s << u"Text"_s;
    // The published Kompendium writes its line breaks this way.
    QTest::newRow("processing-instruction-yields-nothing")
        << u"<para>Satz<?linebreak?>weiter<?linebreak?>\n</para>"_s << u"Satz weiter"_s;
    QTest::newRow("comment-and-cdata-yield-nothing")
        << u"<para>A<!-- Notiz -->B<![CDATA[C]]>D</para>"_s << u"A B D"_s;
    // The file escapes formatting markup and placeholders alike; only the markup goes.
    QTest::newRow("escaped-markup-removed")
        << u"<para>Das ist &lt;b&gt;wichtig&lt;/b&gt;.</para>"_s << u"Das ist wichtig."_s;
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
        << u"<para>A &amp; B&#10;C</para>"_s << u"A & B\nC"_s;
    QTest::newRow("paragraphs-below-lists-and-tables")
        << u"<para>Vorab:</para><itemizedlist><listitem><para>Punkt</para></listitem></itemizedlist>"
           "<informaltable><tr><td><para>Zelle</para></td></tr></informaltable>"_s
        << u"Vorab:\r\n\r\nPunkt\r\n\r\nZelle"_s;
    QTest::newRow("nested-paragraph-counted-once")
        << u"<para>Außen <para>innen</para></para>"_s << u"Außen innen"_s;
    QTest::newRow("nested-requirement-paragraphs-belong-to-both")
        << u"<para>Eigen</para>"_s + Section(u"APP.3.2.A2 Innen"_s, u"<para>Innen</para>"_s)
        << u"Eigen\r\n\r\nInnen"_s;
}

void TestGrundschutzImporter::requirementText()
{
    QFETCH(QString, content);
    QFETCH(QString, text);

    const TGrundschutzImportResult result = ImportText(
        Book(Section(u"APP.3.2 Webserver"_s, Section(u"APP.3.2.A1 &lt;b&gt;Titel&lt;/b&gt;"_s, content))));

    QVERIFY2(result.Success, qPrintable(result.ErrorMessage));
    QVERIFY(!result.Requirements.isEmpty());
    QCOMPARE(result.Requirements.first().Text, text);
    // Markup is removed from the text only; the title keeps it.
    QCOMPARE(result.Requirements.first().Title, u"<b>Titel</b>"_s);
}

void TestGrundschutzImporter::badInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const QString missing = FDir.filePath(u"fehlt.xml"_s);
    QTest::newRow("missing-file") << missing << u"Datei konnte nicht geöffnet werden: "_s + missing;
    QTest::newRow("directory") << FDir.path() << u"Datei konnte nicht geöffnet werden: "_s + FDir.path();
    QTest::newRow("empty-file")
        << WriteFixture(u"leer.xml"_s, QByteArray())
        << u"Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 0): Das Dokument endet vorzeitig."_s;
    QTest::newRow("not-xml") << WriteFixture(u"text.xml"_s, "Das ist kein XML.")
                             << u"Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 1): "_s;
    QTest::newRow("wrong-root") << WriteFixture(u"root.xml"_s, "<chapter><title>x</title></chapter>")
                                << u"Unerwartete Wurzel: chapter"_s;
    QTest::newRow("malformed-behind-wrong-root")
        << WriteFixture(u"root2.xml"_s, "<chapter>\n<section></chapter>")
        << u"Die XML-Datei ist fehlerhaft (Zeile 2, Spalte 19): "_s;
    QTest::newRow("content-after-the-book")
        << WriteFixture(u"after.xml"_s, "<book><section><title>APP.3.2 W</title></section></book><book/>")
        << u"Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 63): "_s;
    QTest::newRow("undeclared-entity") << WriteFixture(u"entity.xml"_s, "<book><para>&nbsp;</para></book>")
                                       << u"Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 18): "_s;

    QFile kompendium(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"));
    QVERIFY(kompendium.open(QIODevice::ReadOnly));
    const QByteArray head = kompendium.read(kompendium.size() / 2);
    QTest::newRow("truncated-kompendium")
        << WriteFixture(u"halb.xml"_s, head)
        << u"Die XML-Datei ist fehlerhaft (Zeile %1, Spalte "_s.arg(head.count('\n') + 1);

    QByteArray deep;
    for (int level = 0; level < 1001; ++level)
        deep += "<section>";
    QTest::newRow("nesting-too-deep") << WriteFixture(u"tief.xml"_s, "<book>" + deep)
                                      << u"Die XML-Datei ist fehlerhaft (Zeile 1, Spalte 9006): "
                                         "Die Elemente sind tiefer als 1000 Ebenen verschachtelt."_s;
}

void TestGrundschutzImporter::badInput()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    const TGrundschutzImportResult result = TGrundschutzImporter::ImportFromFile(path);

    QVERIFY(!result.Success);
    QVERIFY2(result.ErrorMessage.startsWith(message), qPrintable(result.ErrorMessage));
    QCOMPARE(result.CatalogVersion, u"2023"_s);
    QVERIFY(result.Bausteine.isEmpty());
    QVERIFY(result.Requirements.isEmpty());
}

void TestGrundschutzImporter::entities_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("message");

    const QString secretUrl = QUrl::fromLocalFile(WriteFixture(u"secret.txt"_s, "GEHEIM")).toString();
    const QString secretDtdUrl =
        QUrl::fromLocalFile(WriteFixture(u"secret.dtd"_s, "<!ENTITY secret \"GEHEIM\">")).toString();
    const QString body =
        Section(u"APP.3.2 Webserver"_s, Section(u"APP.3.2.A1 Titel &secret;"_s, u"<para>&secret;</para>"_s));
    const QString refused = u"Die Datei deklariert Entitäten in einer DTD"_s;

    QString laughs = u"<!ENTITY lol0 \"lol\">"_s;
    for (int level = 1; level < 10; ++level)
        laughs +=
            u"<!ENTITY lol%1 \"&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;\">"_s
                .arg(level)
                .arg(level - 1);
    QTest::newRow("billion-laughs") << u"<!DOCTYPE book ["_s + laughs +
                                           u"]><book><para>&lol9;</para></book>"_s
                                    << refused;
    QTest::newRow("external-system-entity")
        << u"<!DOCTYPE book [<!ENTITY secret SYSTEM \""_s + secretUrl + u"\">]>"_s + Book(body) << refused;
    QTest::newRow("internal-entity") << u"<!DOCTYPE book [<!ENTITY secret \"GEHEIM\">]>"_s + Book(body)
                                     << refused;
    // An external DTD is never loaded: its entities stay unresolved and yield nothing.
    QTest::newRow("external-dtd-is-not-read")
        << u"<!DOCTYPE book SYSTEM \""_s + secretDtdUrl + u"\">"_s + Book(body) << QString();
}

void TestGrundschutzImporter::entities()
{
    QFETCH(QString, document);
    QFETCH(QString, message);

    const TGrundschutzImportResult result = ImportText(document);

    QVERIFY(!AllTexts(result).contains(u"GEHEIM"_s));
    QCOMPARE(result.Success, message.isEmpty());
    QVERIFY2(result.ErrorMessage.contains(message), qPrintable(result.ErrorMessage));
    if (result.Success)
        QCOMPARE(DescribeAll(result.Requirements), QStringList{u"APP.3.2.A1|APP.3.2|Titel|Unbekannt|"_s});
    else
        QVERIFY(result.Bausteine.isEmpty() && result.Requirements.isEmpty());
}

// A well-formed file that holds no catalog would, stored, remove every Baustein not in use.
void TestGrundschutzImporter::notACatalog_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("message");

    const QString noBausteine =
        u"Die Datei enthält keinen IT-Grundschutz-Katalog: Es wurden keine Bausteine gefunden."_s;
    QTest::newRow("empty-book") << u"<book/>"_s << noBausteine;
    QTest::newRow("book-of-prose") << Book(Chapter(u"Einleitung"_s, u"<para>Ein Buch.</para>"_s))
                                   << noBausteine;
    QTest::newRow("requirements-outside-bausteine")
        << Book(Section(u"Vorwort"_s, Section(u"APP.1.A1 Regel"_s))) << noBausteine;
    QTest::newRow("bausteine-without-requirements")
        << Book(Section(u"APP.1 Anwendung"_s, Section(u"Basis-Anforderungen"_s)))
        << u"Die Datei enthält keinen IT-Grundschutz-Katalog: Es wurden keine Anforderungen gefunden."_s;
}

void TestGrundschutzImporter::notACatalog()
{
    QFETCH(QString, document);
    QFETCH(QString, message);

    const TGrundschutzImportResult result = ImportText(document);

    QVERIFY(!result.Success);
    QCOMPARE(result.ErrorMessage, message);
    QVERIFY(result.Bausteine.isEmpty() && result.Requirements.isEmpty());
    QCOMPARE(result.CatalogVersion, u"2023"_s);
}

// Each bound once just kept and once just exceeded. Without the bounds the reader spends
// seconds on many attributes, and nested requirement sections copy every paragraph into
// each of them.
void TestGrundschutzImporter::resourceBounds_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("message");

    QTest::newRow("256-attributes") << CatalogWithParaAttributes(Attributes(256)) << QString();
    QTest::newRow("257-attributes-on-line-3")
        << u"<?xml version=\"1.0\"?>\n<!-- = -->\n"_s + CatalogWithParaAttributes(Attributes(257))
        << u"Die XML-Datei ist fehlerhaft (Zeile 3, Spalte "_s;
    QTest::newRow("80000-attributes")
        << CatalogWithParaAttributes(Attributes(80000)) << u"Ein Element hat mehr als 256 Attribute."_s;
    // Only the "=" of an attribute counts, not one in a value, text, comment, CDATA
    // section, processing instruction or declaration.
    const QString equals(300, u'=');
    QTest::newRow("equals-signs-outside-attributes")
        << u"<?xml version=\"1.0\"?><!DOCTYPE book [<!-- %1 ' --><!ATTLIST para x CDATA \"%1\">]>"_s.arg(
               equals) +
               CatalogWithParaAttributes(
                   u"a=\"%1\" b='%1'><?pi %1?><!-- %1 --><![CDATA[ %1 ]]> %1 <x/"_s.arg(equals))
        << QString();
    QTest::newRow("8-nested-requirements") << NestedRequirements(8, u"Innen"_s) << QString();
    QTest::newRow("9-nested-requirements")
        << NestedRequirements(9, u"Innen"_s)
        << u"Anforderungen sind tiefer als 8 Ebenen ineinander verschachtelt."_s;
    QTest::newRow("titles-behind-content-20-deep") << TitlesBehindContent(20, 10000) << QString();
    QTest::newRow("titles-behind-content-200-deep")
        << TitlesBehindContent(200, 10000)
        << u"Die Datei ist so verschachtelt aufgebaut, dass sie nicht in vertretbarer Zeit gelesen werden kann."_s;
    // Two requirements share the long text: twice the file at most. Three do not fit.
    const QString longText(20000, u'x');
    QTest::newRow("text-in-two-requirements") << NestedRequirements(2, longText) << QString();
    QTest::newRow("text-in-three-requirements")
        << NestedRequirements(3, longText)
        << u"Die Anforderungstexte wären mehr als 2-mal so lang wie die Datei (Anforderung APP.1.A1)."_s;
    // Every requirement repeats its Baustein's identifier, which the pattern lets grow without
    // end: the Baustein and one requirement hold it twice, ten requirements eleven times.
    const QString longBaustein = u"APP"_s + u".1"_s.repeated(10000) + u" Anwendung"_s;
    QTest::newRow("baustein-id-in-one-requirement")
        << Book(Section(longBaustein, RequirementSections(1))) << QString();
    // A paragraph is looked at ahead, token by token held in memory.
    QTest::newRow("200000-elements") << NestedRequirements(1, u"<a/>"_s.repeated(199990)) << QString();
    QTest::newRow("200001-elements")
        << NestedRequirements(1, u"<a/>"_s.repeated(200000))
        << u"Die Datei enthält mehr als 200000 Elemente; so viele hat kein Katalog."_s;
    // Every record costs far more to hold and store than its bytes in the file.
    QTest::newRow("10001-records") << Book(Section(u"APP.1 Anwendung"_s, RequirementSections(10000)))
                                   << u"Die Datei enthält mehr als 10000 Bausteine und Anforderungen."_s;
    QTest::newRow("baustein-id-in-ten-requirements")
        << Book(Section(longBaustein, RequirementSections(10)))
        << u"Die Anforderungstexte wären mehr als 2-mal so lang wie die Datei (Anforderung APP.1.A2)."_s;
}

void TestGrundschutzImporter::resourceBounds()
{
    QFETCH(QString, document);
    QFETCH(QString, message);

    const TGrundschutzImportResult result = ImportText(document);

    QVERIFY2(result.Success == message.isEmpty(), qPrintable(result.ErrorMessage));
    QVERIFY2(result.ErrorMessage.contains(message), qPrintable(result.ErrorMessage));
    if (!result.Success)
        QVERIFY(result.Bausteine.isEmpty() && result.Requirements.isEmpty());
}

// Figures counted independently over the published file.
void TestGrundschutzImporter::realKompendiumTotals()
{
    QVERIFY2(FKompendium.Success, qPrintable(FKompendium.ErrorMessage));
    QCOMPARE(FKompendium.CatalogVersion, u"2023"_s);
    QCOMPARE(FKompendium.Bausteine.size(), 111);
    QCOMPARE(FKompendium.Requirements.size(), 2124);
    QCOMPARE(Describe(FKompendium.Bausteine.first()),
             u"ISMS.1|Sicherheitsmanagement|ISMS Sicherheitsmanagement"_s);
    QCOMPARE(Describe(FKompendium.Bausteine.last()), u"INF.14|Gebäudeautomation|INF Infrastruktur"_s);

    QMap<TRequirementLevel, int> levels;
    int withdrawn = 0;
    int withRole = 0;
    for (const TRequirement &requirement : FKompendium.Requirements) {
        QVERIFY2(requirement.ExternalId.startsWith(requirement.BausteinExternalId + u".A"_s),
                 qPrintable(requirement.ExternalId));
        QVERIFY2(!requirement.Text.isEmpty(), qPrintable(requirement.ExternalId));
        ++levels[requirement.Level];
        withdrawn += requirement.Withdrawn ? 1 : 0;
        withRole += requirement.ResponsibleRole.isEmpty() ? 0 : 1;
    }
    const QMap<TRequirementLevel, int> expectedLevels{{rlBasis, 652}, {rlStandard, 1014}, {rlErhoeht, 458}};
    QCOMPARE(levels, expectedLevels);
    QCOMPARE(withdrawn, 290);
    QCOMPARE(withRole, 569);

    // The same bytes from memory give the same lists.
    QFile file(QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const TGrundschutzImportResult fromMemory = TGrundschutzImporter::ImportFromDevice(buffer);
    QVERIFY2(fromMemory.Success, qPrintable(fromMemory.ErrorMessage));
    QCOMPARE(fromMemory.Bausteine.size(), FKompendium.Bausteine.size());
    QCOMPARE(fromMemory.Requirements.size(), FKompendium.Requirements.size());
    for (qsizetype index = 0; index < fromMemory.Requirements.size(); ++index) {
        QCOMPARE(fromMemory.Requirements[index].ExternalId, FKompendium.Requirements[index].ExternalId);
        QCOMPARE(fromMemory.Requirements[index].Text, FKompendium.Requirements[index].Text);
    }
}

void TestGrundschutzImporter::realKompendiumGroups()
{
    QMap<QString, int> groups;
    for (const TBaustein &baustein : FKompendium.Bausteine)
        ++groups[baustein.GroupName];
    const QMap<QString, int> expected{{u"ISMS Sicherheitsmanagement"_s, 1},
                                      {u"ORP Organisation und Personal"_s, 5},
                                      {u"CON Konzepte und Vorgehensweisen"_s, 9},
                                      {u"OPS Betrieb"_s, 14},
                                      {u"DER Detektion und Reaktion"_s, 7},
                                      {u"APP Anwendungen"_s, 20},
                                      {u"SYS IT-Systeme"_s, 25},
                                      {u"IND Industrielle IT"_s, 7},
                                      {u"NET Netze und Kommunikation"_s, 11},
                                      {u"INF Infrastruktur"_s, 12}};
    QCOMPARE(groups, expected);
}

void TestGrundschutzImporter::realKompendiumRequirement_data()
{
    QTest::addColumn<QString>("externalId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");

    QTest::newRow("ISMS.1.A1")
        << u"ISMS.1.A1"_s
        << u"ISMS.1.A1|ISMS.1|Übernahme der Gesamtverantwortung für Informationssicherheit durch die "
           "Leitung (B) [Institutionsleitung]|Basis|Institutionsleitung"_s
        << u"Die Institutionsleitung MUSS die Gesamtverantwortung für Informationssicherheit in der "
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
           "fehlender Sicherheitsmaßnahmen informieren lassen."_s;
    QTest::newRow("APP.1.1.A2")
        << u"APP.1.1.A2"_s << u"APP.1.1.A2|APP.1.1|Einschränken von Aktiven Inhalten (B)|Basis|"_s
        << u"Die Funktion, dass eingebettete Aktive Inhalte automatisch ausgeführt werden, MUSS "
           "deaktiviert werden. "
           "Falls es dennoch notwendig ist, Aktive Inhalte auszuführen, MUSS darauf geachtet werden, "
           "dass Aktive "
           "Inhalte nur ausgeführt werden, wenn sie aus vertrauenswürdigen Quellen stammen. Alle "
           "Benutzenden "
           "MÜSSEN hinsichtlich der Funktionen, die Aktive Inhalte einschränken, eingewiesen werden."_s;
    QTest::newRow("withdrawn-ISMS.1.A14")
        << u"ISMS.1.A14"_s << u"ISMS.1.A14|ISMS.1|ENTFALLEN (S)|Standard||entfallen"_s
        << u"Diese Anforderung ist entfallen."_s;
    QTest::newRow("elevated-ORP.4.A21")
        << u"ORP.4.A21"_s
        << u"ORP.4.A21|ORP.4|Mehr-Faktor-Authentisierung (H) [IT-Betrieb]|Erhöht|IT-Betrieb"_s
        << u"Es SOLLTE eine sichere Mehr-Faktor-Authentisierung, z. B. mit kryptografischen "
           "Zertifikaten, Chipkarten oder Token, zur Authentisierung verwendet werden."_s;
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

    const TRequirement *requirement = FindRequirement(FKompendium, externalId);
    QVERIFY(requirement);
    QCOMPARE(Describe(*requirement), description);
    QCOMPARE(requirement->Text, text);
    QCOMPARE(requirement->Id, 0);
    QCOMPARE(requirement->BausteinDbId, 0);
    QCOMPARE(requirement->Standard, stITGrundschutz);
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
