#pragma once

// Counts the attributes of every start tag in the raw bytes of an XML document, chunk
// by chunk, before QXmlStreamReader sees them. The reader compares every attribute of
// a tag with all before it, so one tag with 80,000 attributes costs it many seconds; a
// single cheap pass over the bytes refuses such a tag first.
//
// The scan knows just enough of XML to tell start tags from everything else: comments,
// CDATA sections, processing instructions, declarations (with an internal DTD subset)
// and quoted attribute values. An attribute is counted at its "=". It checks no
// well-formedness; the reader does that. It reads bytes as ASCII, exact for UTF-8 and
// the Latin encodings; for UTF-16 the count is an estimate.

#include <QByteArray>
#include <QString>

class TXmlAttributeScanner
{
  public:
    explicit TXmlAttributeScanner(int AMaxAttributes);

    // False as soon as a start tag has more attributes than allowed; the chunk must
    // not reach the reader then. Chunks continue each other.
    [[nodiscard]] bool Scan(const QByteArray &AChunk);

    // Where the refused tag's attribute count went over the limit: line from 1, column from 1 (bytes).
    qint64 Line() const { return FLine; }
    qint64 Column() const { return FColumn; }

  private:
    enum TState {
        stText,
        stMarkupStart,
        stStartTag,
        stAttributeValue,
        stEndTag,
        stBang,
        stComment,
        stCData,
        stProcessingInstruction,
        stDeclaration,
        stDeclarationLiteral,
        stDeclarationComment
    };

    void CountPosition(const char *AFrom, const char *ATo);
    [[nodiscard]] bool Step(char ACharacter);
    void StepBang(char ACharacter);
    void StepDeclaration(char ACharacter);
    // True when ACharacter completes ATerminator, given the characters seen before it.
    bool Completes(char ACharacter, const char *ATerminator);

    int FMaxAttributes;
    TState FState = stText;
    int FAttributes = 0;
    char FQuote = 0;
    int FBracketDepth = 0;
    // The characters after "<!" while it is not yet known what they begin.
    QByteArray FBang;
    // How many characters of the terminator of a comment, CDATA section or PI are seen.
    int FTerminatorMatched = 0;
    qint64 FLine = 1;
    qint64 FColumn = 0;
};
