#include "XmlTokenSource.h"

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

} // namespace

TXmlTokenSource::TXmlTokenSource(QIODevice *ADevice) : FReader(ADevice) {}

QString TXmlTokenSource::ReadDocumentElement()
{
    for (;;) {
        const TXmlTokenKind Kind = Advance();
        if (Kind == xtStartElement)
            return FReader.qualifiedName().toString();
        if (Kind == xtEnd)
            return QString();
    }
}

TXmlToken TXmlTokenSource::NextBoundary()
{
    while (!FAhead.empty()) {
        TXmlToken Token = std::move(FAhead.front());
        FAhead.pop_front();
        if (IsBoundary(Token.Kind))
            return Token;
    }
    for (;;) {
        const TXmlTokenKind Kind = Advance();
        if (IsBoundary(Kind))
            return CurrentToken(Kind);
    }
}

const TXmlToken &TXmlTokenSource::Peek(qsizetype AOffset)
{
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
    return QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile %1, Spalte %2): %3")
        .arg(FReader.lineNumber())
        .arg(FReader.columnNumber())
        .arg(FReader.errorString());
}

TXmlTokenKind TXmlTokenSource::Advance()
{
    if (FFinished)
        return xtEnd;
    switch (FReader.readNext()) {
    case QXmlStreamReader::StartElement:
        if (++FDepth > MaxNestingDepth) {
            Refuse(
                QStringLiteral("Die Elemente sind tiefer als %1 Ebenen verschachtelt.").arg(MaxNestingDepth));
            return xtEnd;
        }
        return xtStartElement;
    case QXmlStreamReader::EndElement: --FDepth; return xtEndElement;
    case QXmlStreamReader::Characters: return FReader.isCDATA() ? xtOther : xtText;
    case QXmlStreamReader::DTD:
        // Refused before the document element, hence before any entity reference is expanded.
        if (!FReader.entityDeclarations().isEmpty()) {
            Refuse(QStringLiteral("Die Datei deklariert Entitäten in einer DTD; "
                                  "solche Dateien werden aus Sicherheitsgründen nicht gelesen."));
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
    TXmlToken Token;
    Token.Kind = AKind;
    if (AKind == xtStartElement)
        Token.Name = ClassifyName(FReader.qualifiedName());
    return Token;
}

// Character data may arrive in several pieces; a DOM would hold them as one
// text node, and the text rules (trimming, blanks between pieces) depend on that.
void TXmlTokenSource::AppendAhead()
{
    TXmlTokenKind Kind = Advance();
    if (Kind != xtText) {
        FAhead.push_back(CurrentToken(Kind));
        return;
    }
    TXmlToken Run;
    Run.Kind = xtText;
    Run.Text = FReader.text().toString();
    while ((Kind = Advance()) == xtText)
        Run.Text += FReader.text();
    FAhead.push_back(std::move(Run));
    FAhead.push_back(CurrentToken(Kind));
}

void TXmlTokenSource::Refuse(const QString &AReason)
{
    FReader.raiseError(AReason);
    FFinished = true;
}
