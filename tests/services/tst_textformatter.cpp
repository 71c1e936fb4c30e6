#include "RequirementTextFormatter.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Set separates characters covered by a range from unformatted ones, which would otherwise equal a
// range with colour 0 and no flags.
struct TCharFormat
{
    TRgbColor Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Set = false;

    // The defaulted comparison covers all four fields, so a change in colour, weight or coverage
    // starts a new run.
    bool operator==(const TCharFormat &) const = default;
};

// What the reader sees: the ranges laid over the text in their order, then every run of
// equally formatted characters as "text=RRGGBB b" (bold) or "text=RRGGBB i" (italic). Unformatted text is
// left out.
QStringList VisibleRuns(const QString &AText)
{
    QVector<TCharFormat> formats(AText.size());
    // Ranges are applied in order, so where they overlap the later one wins for the shared
    // characters. Every range must lie inside the text.
    for (const THighlightRange &range : TRequirementTextFormatter::HighlightRanges(AText)) {
        for (qsizetype index = range.Start; index < range.Start + range.Length; ++index)
            formats[index] = {range.Color, range.Bold, range.Italic, true};
    }
    QStringList runs;
    for (qsizetype start = 0; start < AText.size();) {
        qsizetype end = start + 1;
        while (end < AText.size() && formats.at(end) == formats.at(start))
            ++end;
        const TCharFormat &format = formats.at(start);
        // The marker is "b" for bold and "i" otherwise, so a range that is not bold prints as "i"
        // whatever its Italic flag.
        if (format.Set)
            runs << u"%1=%2 %3"_s.arg(AText.mid(start, end - start),
                                      QString::number(format.Color, 16).rightJustified(6, u'0').toUpper(),
                                      format.Bold ? u"b"_s : u"i"_s);
        start = end;
    }
    return runs;
}

QVector<qsizetype> Starts(const QVector<THighlightRange> &ARanges)
{
    QVector<qsizetype> result;
    for (const THighlightRange &range : ARanges)
        result.append(range.Start);
    return result;
}

} // namespace

class TestTextFormatter : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void visibleRuns_data();
    void visibleRuns();
    void longerFormIsMatchedOnlyByItsOwnRule();
    void documentPositions_data();
    void documentPositions();
};

void TestTextFormatter::visibleRuns_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QStringList>("Expected");

    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("lower-case-in-running-text")
        << u"Der Server muss gehärtet werden."_s << QStringList{u"muss=C64028 b"_s};
    // MUSS keeps its own colour while the following " NICHT", including its leading space, gets a
    // second one. Compare DARF NICHT below, which is one run.
    QTest::newRow("muss-nicht-keeps-dark-red-only-on-nicht")
        << u"Es MUSS NICHT sein."_s << QStringList{u"MUSS=C64028 b"_s, u" NICHT=B71C1C b"_s};
    QTest::newRow("darf-nicht-green-over-whole-phrase")
        << u"Er DARF NICHT."_s << QStringList{u"DARF NICHT=2E7D28 b"_s};
    QTest::newRow("kann-nicht-grey-italic") << u"KANN NICHT"_s << QStringList{u"KANN NICHT=616161 i"_s};
    QTest::newRow("start-end-full-stop-line-break")
        << u"SOLLTE.\nDARF"_s << QStringList{u"SOLLTE=E65100 b"_s, u"DARF=2E7D28 b"_s};
    QTest::newRow("umlaut-forms-case-insensitive")
        << u"Sie können, dürfen, MÜSSEN"_s
        << QStringList{u"können=616161 i"_s, u"dürfen=2E7D28 b"_s, u"MÜSSEN=C64028 b"_s};
    QTest::newRow("past-and-plural-forms") << u"MUSSTEN KONNTE DURFTEN SOLLEN"_s
                                           << QStringList{u"MUSSTEN=C64028 b"_s, u"KONNTE=616161 i"_s,
                                                          u"DURFTEN=2E7D28 b"_s, u"SOLLEN=E65100 b"_s};
    // Letters including umlauts and ß join a word, so a verb glued to them or inside a longer word
    // is not matched.
    QTest::newRow("glued-to-umlaut") << u"MUSSÄ ÄMUSS ßKANN"_s << QStringList{};
    QTest::newRow("inside-longer-word") << u"DARFST SOLLBRUCH UMKANN"_s << QStringList{};
    // Digits and underscores end a word here, so MUSS inside "1MUSS2" and SOLL inside "_SOLL_" are
    // found.
    QTest::newRow("digits-and-underscore-delimit")
        << u"1MUSS2 _SOLL_"_s << QStringList{u"MUSS=C64028 b"_s, u"SOLL=E65100 b"_s};
    // Statements as Grundschutz++ words them, its modal verb in capitals after the practice.
    QTest::newRow("grundschutz-plus-plus-muss")
        << u"Informationen und Assets MUSS die Verfahren und Regelungen dokumentieren."_s
        << QStringList{u"MUSS=C64028 b"_s};
    QTest::newRow("grundschutz-plus-plus-sollte-and-kann")
        << u"Konfiguration SOLLTE Protokolle zentral speichern.\r\n\r\nDie Speicherung KANN verschlüsselt "
           "erfolgen."_s
        << QStringList{u"SOLLTE=E65100 b"_s, u"KANN=616161 i"_s};
    QTest::newRow("grundschutz-plus-plus-negations")
        << u"Er SOLLTE NICHT, MUSS NICHT und KANN NICHT."_s
        << QStringList{u"SOLLTE NICHT=E65100 b"_s, u"MUSS=C64028 b"_s, u" NICHT=B71C1C b"_s,
                       u"KANN NICHT=616161 i"_s};
    // Verbs are found in every paragraph, whether separated by CRLF pairs or a single CRLF.
    QTest::newRow("every-paragraph") << u"Erstens SOLL.\r\n\r\nZweitens KANN.\r\nDrittens DARF"_s
                                     << QStringList{u"SOLL=E65100 b"_s, u"KANN=616161 i"_s,
                                                    u"DARF=2E7D28 b"_s};
}

void TestTextFormatter::visibleRuns()
{
    QFETCH(QString, Text);
    QFETCH(QStringList, Expected);
    QCOMPARE(VisibleRuns(Text), Expected);
}

void TestTextFormatter::longerFormIsMatchedOnlyByItsOwnRule()
{
    const QVector<THighlightRange> ranges =
        TRequirementTextFormatter::HighlightRanges(u"Er MUSSTE, SOLLTEN"_s);
    // Exactly two ranges: MUSSTE at 3 with length 6 and SOLLTEN at 11 with length 7. The shorter
    // MUSS and SOLL add no ranges of their own.
    QCOMPARE(ranges.size(), 2);
    QCOMPARE(ranges.at(0).Start, 3);
    QCOMPARE(ranges.at(0).Length, 6);
    QCOMPARE(ranges.at(1).Start, 11);
    QCOMPARE(ranges.at(1).Length, 7);
}

void TestTextFormatter::documentPositions_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QVector<qsizetype>>("TextStarts");
    QTest::addColumn<QVector<qsizetype>>("DocumentStarts");

    QTest::newRow("no-line-break") << u"A MUSS"_s << QVector<qsizetype>{2} << QVector<qsizetype>{2};
    QTest::newRow("lf-stays") << u"A\nMUSS\nSOLL"_s << QVector<qsizetype>{2, 7} << QVector<qsizetype>{2, 7};
    // MUSS sits at 3 in the text (A, CR, LF before it) but at 2 in the document. SOLL at 13 is
    // preceded by three CRLFs and moves to 10.
    QTest::newRow("crlf-counts-once")
        << u"A\r\nMUSS\r\n\r\nB SOLL"_s << QVector<qsizetype>{3, 13} << QVector<qsizetype>{2, 10};
    // A lone CR or LF is one position in both, so starts stay unchanged.
    QTest::newRow("lone-cr-stays") << u"A\rMUSS"_s << QVector<qsizetype>{2} << QVector<qsizetype>{2};
}

void TestTextFormatter::documentPositions()
{
    QFETCH(QString, Text);
    QFETCH(QVector<qsizetype>, TextStarts);
    QFETCH(QVector<qsizetype>, DocumentStarts);
    const QVector<THighlightRange> ranges = TRequirementTextFormatter::HighlightRanges(Text);
    QCOMPARE(Starts(ranges), TextStarts);
    const QVector<THighlightRange> mapped = TRequirementTextFormatter::ToDocumentPositions(Text, ranges);
    QCOMPARE(Starts(mapped), DocumentStarts);
    // Mapping moves starts only. Each range keeps its length.
    for (qsizetype index = 0; index < ranges.size(); ++index)
        QCOMPARE(mapped.at(index).Length, ranges.at(index).Length);
}

QTEST_GUILESS_MAIN(TestTextFormatter)
#include "tst_textformatter.moc"
