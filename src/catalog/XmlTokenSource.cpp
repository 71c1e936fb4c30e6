#include "XmlTokenSource.h"

#include "FailureReasons.h"

#include <QIODevice>

using namespace Qt::Literals::StringLiterals;

namespace {

TXmlNodeName ClassifyName(QStringView AName)
{
    if (AName == u"section")
        return xnSection;
    if (AName == u"para")
        return xnPara;
    if (AName == u"title")
        return xnTitle;
    if (AName == u"linebreak")
        return xnLinebreak;
    if (AName == u"chapter")
        return xnChapter;
    if (AName == u"book")
        return xnBook;
    return xnOther;
}

bool IsBoundary(TXmlTokenKind AKind)
{
    return AKind != xtText && AKind != xtOther;
}

constexpr qint64 ChunkBytes = 64 * 1024;

} // namespace

TXmlTokenSource::TXmlTokenSource(QIODevice *ADevice) : FDevice(ADevice), FScanner(MaxAttributesPerElement) {}

QString TXmlTokenSource::ReadDocumentElement()
{
    for (;;) {
        const TXmlTokenKind kind = Advance();
        if (kind == xtStartElement)
            return FReader.qualifiedName().toString();
        if (kind == xtEnd)
            return QString();
    }
}

TXmlToken TXmlTokenSource::NextBoundary()
{
    while (!FAhead.empty()) {
        TXmlToken token = std::move(FAhead.front());
        FAhead.pop_front();
        if (IsBoundary(token.Kind))
            return token;
    }
    for (;;) {
        const TXmlTokenKind kind = Advance();
        if (IsBoundary(kind))
            return CurrentToken(kind);
    }
}

const TXmlToken &TXmlTokenSource::Peek(qsizetype AOffset)
{
    if (!FFinished && ++FPeeks > PeeksPerTokenRead * FTokensRead + PeekAllowance)
        Refuse(u"Die Datei ist so verschachtelt aufgebaut, dass sie nicht in vertretbarer Zeit gelesen "
               "werden kann."_s);
    while (qsizetype(FAhead.size()) <= AOffset) {
        if (!FAhead.empty() && FAhead.back().Kind == xtEnd)
            return FAhead.back();
        AppendAhead();
    }
    return FAhead[size_t(AOffset)];
}

void TXmlTokenSource::ReadToEnd()
{
    FAhead.clear();
    while (Advance() != xtEnd) {
    }
}

bool TXmlTokenSource::HasError() const
{
    return FReader.hasError();
}

QString TXmlTokenSource::ErrorMessage() const
{
    const auto [line, column] =
        FScannerRefusal.value_or(std::pair{FReader.lineNumber(), FReader.columnNumber()});
    return u"Die XML-Datei ist fehlerhaft (Zeile %1, Spalte %2): %3"_s.arg(line).arg(column).arg(
        GermanFailureReason(FReader.errorString()));
}

// The reader reports running out of data as a premature end, from which it recovers
// once more data is added; only at the end of the file is that end real.
QXmlStreamReader::TokenType TXmlTokenSource::ReadNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType type = FReader.readNext();
        if (type != QXmlStreamReader::Invalid ||
            FReader.error() != QXmlStreamReader::PrematureEndOfDocumentError || !FeedNextChunk())
            return type;
    }
}

bool TXmlTokenSource::FeedNextChunk()
{
    if (FFinished || FDevice->atEnd())
        return false;
    const QByteArray chunk = FDevice->read(ChunkBytes);
    if (chunk.isEmpty())
        return false;
    if (!FScanner.Scan(chunk)) {
        FScannerRefusal = std::pair{FScanner.Line(), FScanner.Column()};
        Refuse(u"Ein Element hat mehr als %1 Attribute."_s.arg(MaxAttributesPerElement));
        return false;
    }
    FReader.addData(chunk);
    return true;
}

TXmlTokenKind TXmlTokenSource::Advance()
{
    if (FFinished)
        return xtEnd;
    ++FTokensRead;
    switch (ReadNext()) {
    case QXmlStreamReader::StartElement:
        if (++FDepth > MaxNestingDepth) {
            Refuse(u"Die Elemente sind tiefer als %1 Ebenen verschachtelt."_s.arg(MaxNestingDepth));
            return xtEnd;
        }
        if (++FElements > TImportBudget::MaxElements) {
            Refuse(u"Die Datei enthält mehr als %1 Elemente; so viele hat kein Katalog."_s.arg(
                TImportBudget::MaxElements));
            return xtEnd;
        }
        return xtStartElement;
    case QXmlStreamReader::EndElement: --FDepth; return xtEndElement;
    case QXmlStreamReader::Characters: return FReader.isCDATA() ? xtOther : xtText;
    case QXmlStreamReader::DTD:
        // Refused before the document element, hence before any entity reference is expanded.
        if (!FReader.entityDeclarations().isEmpty()) {
            Refuse(u"Die Datei deklariert Entitäten in einer DTD; "
                   "solche Dateien werden aus Sicherheitsgründen nicht gelesen."_s);
            return xtEnd;
        }
        return xtOther;
    case QXmlStreamReader::EndDocument:
    case QXmlStreamReader::Invalid: FFinished = true; return xtEnd;
    default: return xtOther;
    }
}

TXmlToken TXmlTokenSource::CurrentToken(TXmlTokenKind AKind) const
{
    TXmlToken token;
    token.Kind = AKind;
    if (AKind == xtStartElement)
        token.Name = ClassifyName(FReader.qualifiedName());
    return token;
}

// Character data may arrive in several pieces; a DOM would hold them as one
// text node, and the text rules (trimming, blanks between pieces) depend on that.
void TXmlTokenSource::AppendAhead()
{
    TXmlTokenKind kind = Advance();
    if (kind != xtText) {
        FAhead.push_back(CurrentToken(kind));
        return;
    }
    TXmlToken run;
    run.Kind = xtText;
    run.Text = FReader.text().toString();
    while ((kind = Advance()) == xtText)
        run.Text += FReader.text();
    FAhead.push_back(std::move(run));
    FAhead.push_back(CurrentToken(kind));
}

// Tokens read ahead are dropped too, so that a walk that refuses the document sees its end at once.
void TXmlTokenSource::Refuse(const QString &AReason)
{
    FReader.raiseError(AReason);
    FFinished = true;
    FAhead.clear();
}
