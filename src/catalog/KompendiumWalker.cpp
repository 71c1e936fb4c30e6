#include "KompendiumWalker.h"

#include "DomainTexts.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// Patterns with default options: "." stops at a line feed, so a title that
// spans lines is neither a Baustein nor a requirement.
const QRegularExpression &RequirementPattern()
{
    static const QRegularExpression Pattern(
        QStringLiteral(R"(^(?<id>[A-Z]{2,4}(?:\.\d+)+\.A\d+)\s+(?<title>.+)$)"));
    return Pattern;
}

const QRegularExpression &BausteinPattern()
{
    static const QRegularExpression Pattern(
        QStringLiteral(R"(^(?<id>[A-Z]{2,4}(?:\.\d+)+)\s+(?<title>.+)$)"));
    return Pattern;
}

const QRegularExpression &LevelMarkPattern()
{
    static const QRegularExpression Pattern(QStringLiteral(R"(\(([BSH])\))"));
    return Pattern;
}

const QRegularExpression &RolePattern()
{
    static const QRegularExpression Pattern(QStringLiteral(R"(\[(?<role>[^\]]+)\])"));
    return Pattern;
}

// Formatting markup that arrives as escaped text, e.g. "&lt;b&gt;wichtig&lt;/b&gt;" in
// the file. Only known HTML formatting tags count: the file escapes placeholders
// such as "<sid>" the same way, and those belong to the text.
const QRegularExpression &FormattingTagPattern()
{
    static const QRegularExpression pattern(
        uR"(</?(?:b|i|u|em|strong|br|p|span|sub|sup)(?:\s(?:[^>"']|"[^"]*"|'[^']*')*)?/?>)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

TRequirementLevel LevelOfHeading(const QString &ATitle, TRequirementLevel ALevelInForce)
{
    if (ATitle == QStringLiteral("Basis-Anforderungen"))
        return rlBasis;
    if (ATitle == QStringLiteral("Standard-Anforderungen"))
        return rlStandard;
    if (ATitle == QStringLiteral("Anforderungen bei erhöhtem Schutzbedarf"))
        return rlErhoeht;
    return ALevelInForce;
}

// "(B)", "(S)" or "(H)" anywhere in the section title overrides the heading.
TRequirementLevel LevelOfMark(const QString &ATitle, TRequirementLevel ALevelInForce)
{
    const QRegularExpressionMatch Match = LevelMarkPattern().match(ATitle);
    if (!Match.hasMatch())
        return ALevelInForce;
    const QChar Letter = Match.capturedView(1).front();
    if (Letter == u'B')
        return rlBasis;
    if (Letter == u'S')
        return rlStandard;
    return rlErhoeht;
}

QString ResponsibleRoleOf(const QString &ATitle)
{
    const QRegularExpressionMatch Match = RolePattern().match(ATitle);
    return Match.hasMatch() ? TrimControl(Match.captured(u"role")) : QString();
}

QString RequirementText(const QStringList &AParagraphs)
{
    return TrimControl(AParagraphs.join(QStringLiteral("\r\n\r\n")).remove(FormattingTagPattern()));
}

// A chapter without a title leaves the group of the enclosing chapter in force.
void TakeChapterTitle(const QString &ATitle, QString &AGroupName)
{
    if (!ATitle.isEmpty())
        AGroupName = ATitle;
}

// Inline pieces flow into the sentence separated by one blank; a line break
// stays a bare line feed without blanks around it.
void AppendTextPiece(QString &AText, const QString &APiece)
{
    if (APiece.isEmpty())
        return;
    if (!AText.isEmpty() && !APiece.startsWith(u'\n') && !AText.endsWith(u'\n'))
        AText += u' ';
    AText += APiece;
}

} // namespace

TKompendiumWalker::TKompendiumWalker(TXmlTokenSource &ASource, const QString &ACatalogVersion)
    : FSource(ASource), FCatalogVersion(ACatalogVersion)
{
}

void TKompendiumWalker::WalkDocumentElement()
{
    WalkChildren(TContext());
}

void TKompendiumWalker::MoveListsInto(TGrundschutzImportResult &AResult)
{
    AResult.Bausteine = std::move(FBausteine);
    AResult.Requirements = std::move(FRequirements);
}

void TKompendiumWalker::WalkChildren(const TContext &AContext)
{
    for (;;) {
        const TXmlToken Token = FSource.NextBoundary();
        if (Token.Kind != xtStartElement)
            return;
        WalkElement(Token.Name, AContext);
    }
}

void TKompendiumWalker::WalkElement(TXmlNodeName AName, TContext AContext)
{
    bool BeganRequirement = false;
    if (AName == xnChapter)
        TakeChapterTitle(PeekTitle(), AContext.GroupName);
    else if (AName == xnSection)
        BeganRequirement = TakeSection(PeekTitle(), AContext);
    else if (AName == xnPara)
        CollectParagraph();

    const int ParaLevel = AName == xnPara ? 1 : 0;
    FParaDepth += ParaLevel;
    WalkChildren(AContext);
    FParaDepth -= ParaLevel;

    if (BeganRequirement)
        FinishRequirement();
}

// Returns true when the section began a requirement, whose text is complete at the section's end.
bool TKompendiumWalker::TakeSection(const QString &ATitle, TContext &AContext)
{
    // Every requirement title also fits the Baustein pattern, so it is ruled out first.
    const QRegularExpressionMatch Requirement = RequirementPattern().match(ATitle);
    if (!Requirement.hasMatch()) {
        const QRegularExpressionMatch Baustein = BausteinPattern().match(ATitle);
        if (Baustein.hasMatch()) {
            BeginBaustein(Baustein, AContext);
            return false;
        }
    }
    if (ATitle == QStringLiteral("Anforderungen")) {
        AContext.Level = rlUnknown;
        return false;
    }
    AContext.Level = LevelOfHeading(ATitle, AContext.Level);
    if (AContext.BausteinIndex < 0 || !Requirement.hasMatch())
        return false;
    BeginRequirement(ATitle, Requirement, AContext);
    return true;
}

void TKompendiumWalker::BeginBaustein(const QRegularExpressionMatch &AMatch, TContext &AContext)
{
    TBaustein Baustein;
    Baustein.Standard = stITGrundschutz;
    Baustein.ExternalId = AMatch.captured(u"id");
    Baustein.Title = TrimControl(AMatch.captured(u"title"));
    Baustein.GroupName = AContext.GroupName;
    Baustein.CatalogVersion = FCatalogVersion;
    FBausteine.append(Baustein);

    AContext.BausteinIndex = FBausteine.size() - 1;
    AContext.Level = rlUnknown;
}

void TKompendiumWalker::BeginRequirement(const QString &ATitle, const QRegularExpressionMatch &AMatch,
                                         const TContext &AContext)
{
    TRequirement Requirement;
    Requirement.Standard = stITGrundschutz;
    Requirement.ExternalId = AMatch.captured(u"id");
    Requirement.BausteinExternalId = FBausteine.at(AContext.BausteinIndex).ExternalId;
    Requirement.Title = TrimControl(AMatch.captured(u"title"));
    Requirement.Withdrawn = AsciiUpperCase(Requirement.Title).startsWith(QStringLiteral("ENTFALLEN"));
    Requirement.Level = LevelOfMark(ATitle, AContext.Level);
    Requirement.ResponsibleRole = ResponsibleRoleOf(ATitle);
    FRequirements.append(Requirement);

    TParagraphCollector Collector;
    Collector.RequirementIndex = FRequirements.size() - 1;
    Collector.ParaDepth = FParaDepth;
    FCollectors.push_back(Collector);
}

// Called at the start tag of a paragraph: its text goes to every open requirement
// section that holds it directly, i.e. not through another paragraph.
void TKompendiumWalker::CollectParagraph()
{
    if (FCollectors.empty() || FCollectors.back().ParaDepth != FParaDepth)
        return;
    qsizetype Index = 0;
    const QString Text = PeekText(Index);
    if (Text.isEmpty())
        return;
    for (auto It = FCollectors.rbegin(); It != FCollectors.rend() && It->ParaDepth == FParaDepth; ++It)
        It->Paragraphs.append(Text);
}

void TKompendiumWalker::FinishRequirement()
{
    const TParagraphCollector Collector = std::move(FCollectors.back());
    FCollectors.pop_back();
    FRequirements[Collector.RequirementIndex].Text = RequirementText(Collector.Paragraphs);
}

// The title of the chapter or section whose start tag was read last: the text
// of its first child element named "title"; empty without one.
QString TKompendiumWalker::PeekTitle()
{
    qsizetype Index = 0;
    for (;;) {
        const TXmlToken &Token = FSource.Peek(Index++);
        if (Token.Kind == xtEndElement || Token.Kind == xtEnd)
            return QString();
        if (Token.Kind != xtStartElement)
            continue;
        if (Token.Name == xnTitle)
            return PeekText(Index);
        SkipPeekedElement(Index);
    }
}

// The text of the element whose children begin AIndex tokens ahead; leaves AIndex
// behind the element's end tag. Text nodes are trimmed, empty pieces skipped,
// comments, CDATA sections and processing instructions yield nothing.
QString TKompendiumWalker::PeekText(qsizetype &AIndex)
{
    QString Text;
    for (;;) {
        const TXmlToken &Token = FSource.Peek(AIndex++);
        switch (Token.Kind) {
        case xtText: AppendTextPiece(Text, TrimControl(Token.Text)); break;
        case xtStartElement: AppendTextPiece(Text, PeekElementText(Token.Name, AIndex)); break;
        case xtOther: break;
        case xtEndElement:
        case xtEnd: return TrimControl(Text);
        }
    }
}

QString TKompendiumWalker::PeekElementText(TXmlNodeName AName, qsizetype &AIndex)
{
    if (AName != xnLinebreak)
        return PeekText(AIndex);
    SkipPeekedElement(AIndex);
    return QStringLiteral("\n");
}

void TKompendiumWalker::SkipPeekedElement(qsizetype &AIndex)
{
    for (int Depth = 1; Depth > 0;) {
        const TXmlTokenKind Kind = FSource.Peek(AIndex++).Kind;
        if (Kind == xtStartElement)
            ++Depth;
        else if (Kind == xtEndElement)
            --Depth;
        else if (Kind == xtEnd)
            return;
    }
}
