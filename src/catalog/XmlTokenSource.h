#pragma once

// Reads an XML document as a stream of tokens for a walk that has to know a
// node's title (or a paragraph's text) before it walks the node's children.
// Text is copied only for tokens that are looked at ahead of time; everything
// else streams through without being stored.
//
// Safety: external entities are never resolved, and a document whose DTD
// declares entities is refused before any entity could be expanded, so neither
// an entity bomb nor a SYSTEM entity pointing at a local file reaches the result.
// Nesting deeper than MaxNestingDepth is refused so that recursive walks over
// the tokens cannot exhaust the stack, and more elements than TImportBudget::MaxElements
// so that a title or paragraph looked at ahead cannot make it hold millions of tokens. The file is handed to
// the reader in chunks, each scanned first for a start tag with more than MaxAttributesPerElement attributes,
// which the reader would take quadratic time over. Looking ahead is bounded too: a document whose titles
// stand behind deeply nested content would make every enclosing element look over the same tokens again, so
// more than PeeksPerTokenRead looks per token read (beyond a fixed allowance) end the document.
//
// Failures are reported through the reader: once one occurs, every further token
// is xtEnd and HasError() is true. A walk may refuse the document itself (Refuse).

#include "ImportBudget.h"
#include "XmlAttributeScanner.h"

#include <QString>
#include <QXmlStreamReader>

#include <optional>
#include <utility>

#include <deque>

class QIODevice;

// The element names the Kompendium walk cares about; all others are xnOther.
enum TXmlNodeName { xnOther, xnBook, xnChapter, xnSection, xnTitle, xnPara, xnLinebreak };

// xtText is character data (CDATA sections are xtOther, as are comments,
// processing instructions and unresolved entity references). xtEnd stands for
// the end of the document or the first error.
enum TXmlTokenKind { xtStartElement, xtEndElement, xtText, xtOther, xtEnd };

struct TXmlToken
{
    TXmlTokenKind Kind = xtEnd;
    TXmlNodeName Name = xnOther;
    // Adjacent character data merged into one run, as one DOM text node holds it.
    QString Text;
};

class TXmlTokenSource
{
  public:
    static constexpr int MaxNestingDepth = 1000;
    // The Kompendium uses at most three.
    static constexpr int MaxAttributesPerElement = 256;
    // The Kompendium needs less than one look per token.
    static constexpr qint64 PeeksPerTokenRead = 16;
    static constexpr qint64 PeekAllowance = 1000000;

    // The device must stay open for the lifetime of the source.
    explicit TXmlTokenSource(QIODevice *ADevice);

    // Called first: reads the prolog and the start tag of the document element and
    // returns the element's qualified name; empty when the document fails before it.
    [[nodiscard]] QString ReadDocumentElement();

    // Consumes tokens up to the next start tag, end tag or end of the document
    // and returns that token. Text and other tokens in between are skipped.
    TXmlToken NextBoundary();

    // The token AOffset places ahead of the consumed position, text included.
    // The reference stays valid until the token is consumed.
    const TXmlToken &Peek(qsizetype AOffset);

    // Consumes the rest of the document, so that errors after the document
    // element's end (or after an early stop) are reported too.
    void ReadToEnd();

    [[nodiscard]] bool HasError() const;
    // German description of the failure with its line and column.
    [[nodiscard]] QString ErrorMessage() const;

    // Ends the document with an error at the reader's position: every further token is xtEnd.
    void Refuse(const QString &AReason);

  private:
    TXmlTokenKind Advance();
    QXmlStreamReader::TokenType ReadNext();
    bool FeedNextChunk();
    TXmlToken CurrentToken(TXmlTokenKind AKind) const;
    void AppendAhead();

    QIODevice *FDevice;
    QXmlStreamReader FReader;
    TXmlAttributeScanner FScanner;
    std::deque<TXmlToken> FAhead;
    int FDepth = 0;
    qint64 FElements = 0;
    bool FFinished = false;
    qint64 FTokensRead = 0;
    qint64 FPeeks = 0;
    // Line and column of a refusal made before the reader saw the bytes.
    std::optional<std::pair<qint64, qint64>> FScannerRefusal;
};
