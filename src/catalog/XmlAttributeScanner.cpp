#include "XmlAttributeScanner.h"

#include <cstring>

TXmlAttributeScanner::TXmlAttributeScanner(int AMaxAttributes) : FMaxAttributes(AMaxAttributes) {}

// Character data is most of a document; it is skipped up to the next "<" at once.
bool TXmlAttributeScanner::Scan(const QByteArray &AChunk)
{
    const char *position = AChunk.constData();
    const char *const end = position + AChunk.size();
    while (position < end) {
        if (FState == stText) {
            const void *found = std::memchr(position, '<', size_t(end - position));
            const char *const markup = found ? static_cast<const char *>(found) : end;
            CountPosition(position, markup);
            position = markup;
            if (position == end)
                break;
        }
        CountPosition(position, position + 1);
        if (!Step(*position++))
            return false;
    }
    return true;
}

void TXmlAttributeScanner::CountPosition(const char *AFrom, const char *ATo)
{
    for (;;) {
        const void *found = std::memchr(AFrom, '\n', size_t(ATo - AFrom));
        if (!found)
            break;
        ++FLine;
        FColumn = 0;
        AFrom = static_cast<const char *>(found) + 1;
    }
    FColumn += ATo - AFrom;
}

bool TXmlAttributeScanner::Step(char ACharacter)
{
    switch (FState) {
    case stText:
        if (ACharacter == '<')
            FState = stMarkupStart;
        break;
    case stMarkupStart:
        FTerminatorMatched = 0;
        if (ACharacter == '!') {
            FBang.clear();
            FState = stBang;
        } else if (ACharacter == '?') {
            FState = stProcessingInstruction;
        } else if (ACharacter == '/') {
            FState = stEndTag;
        } else {
            FAttributes = 0;
            FState = stStartTag;
        }
        break;
    case stStartTag:
        if (ACharacter == '"' || ACharacter == '\'') {
            FQuote = ACharacter;
            FState = stAttributeValue;
        } else if (ACharacter == '=') {
            return ++FAttributes <= FMaxAttributes;
        } else if (ACharacter == '>') {
            FState = stText;
        }
        break;
    case stAttributeValue:
        if (ACharacter == FQuote)
            FState = stStartTag;
        break;
    case stEndTag:
        if (ACharacter == '>')
            FState = stText;
        break;
    case stBang: StepBang(ACharacter); break;
    case stComment:
        if (Completes(ACharacter, "-->"))
            FState = stText;
        break;
    case stCData:
        if (Completes(ACharacter, "]]>"))
            FState = stText;
        break;
    case stProcessingInstruction:
        if (Completes(ACharacter, "?>"))
            FState = stText;
        break;
    case stDeclaration:
    case stDeclarationLiteral:
    case stDeclarationComment: StepDeclaration(ACharacter); break;
    }
    return true;
}

// "<!--" begins a comment, "<![CDATA[" a CDATA section, anything else a declaration.
void TXmlAttributeScanner::StepBang(char ACharacter)
{
    static const QByteArray comment = "--";
    static const QByteArray cdata = "[CDATA[";
    FBang += ACharacter;
    if (FBang == comment) {
        FState = stComment;
    } else if (FBang == cdata) {
        FState = stCData;
    } else if (!comment.startsWith(FBang) && !cdata.startsWith(FBang)) {
        FState = stDeclaration;
        FBracketDepth = 0;
        StepDeclaration(ACharacter);
    }
}

// A declaration ends at the first ">" outside its literals and its internal subset
// ("[...]"), whose own declarations and comments may hold any character.
void TXmlAttributeScanner::StepDeclaration(char ACharacter)
{
    if (FState == stDeclarationLiteral) {
        if (ACharacter == FQuote)
            FState = stDeclaration;
        return;
    }
    if (FState == stDeclarationComment) {
        if (Completes(ACharacter, "-->"))
            FState = stDeclaration;
        return;
    }
    if (FBracketDepth > 0 && Completes(ACharacter, "<!--")) {
        FState = stDeclarationComment;
        return;
    }
    if (ACharacter == '"' || ACharacter == '\'') {
        FQuote = ACharacter;
        FState = stDeclarationLiteral;
    } else if (ACharacter == '[') {
        ++FBracketDepth;
    } else if (ACharacter == ']') {
        --FBracketDepth;
    } else if (ACharacter == '>' && FBracketDepth <= 0) {
        FState = stText;
    }
}

// The terminators here repeat only their first character ("-->", "]]>") or not at all,
// so on a mismatch a run of that character still counts as the terminator's start.
bool TXmlAttributeScanner::Completes(char ACharacter, const char *ATerminator)
{
    if (ACharacter == ATerminator[FTerminatorMatched]) {
        if (ATerminator[++FTerminatorMatched] != '\0')
            return false;
        FTerminatorMatched = 0;
        return true;
    }
    const bool repeatsFirst = ATerminator[1] == ATerminator[0];
    if (ACharacter != ATerminator[0])
        FTerminatorMatched = 0;
    else if (!repeatsFirst || FTerminatorMatched == 0)
        FTerminatorMatched = 1;
    return false;
}
