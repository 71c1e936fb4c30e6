#include "XmlTokenSource.h"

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

} // namespace

TXmlTokenSource::TXmlTokenSource(QIODevice *ADevice) : FReader(ADevice) {}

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
    return u"Die XML-Datei ist fehlerhaft (Zeile %1, Spalte %2): %3"_s.arg(FReader.lineNumber())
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
            Refuse(u"Die Elemente sind tiefer als %1 Ebenen verschachtelt."_s.arg(MaxNestingDepth));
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

void TXmlTokenSource::Refuse(const QString &AReason)
{
    FReader.raiseError(AReason);
    FFinished = true;
}
