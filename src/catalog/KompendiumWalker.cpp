#include "KompendiumWalker.h"

#include "DomainTexts.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// Patterns with default options: "." stops at a line feed, so a title that
// spans lines is neither a Baustein nor a requirement.
const QRegularExpression &RequirementPattern()
{
    static const QRegularExpression pattern(uR"(^(?<id>[A-Z]{2,4}(?:\.\d+)+\.A\d+)\s+(?<title>.+)$)"_s);
    return pattern;
}

const QRegularExpression &BausteinPattern()
{
    static const QRegularExpression pattern(uR"(^(?<id>[A-Z]{2,4}(?:\.\d+)+)\s+(?<title>.+)$)"_s);
    return pattern;
}

const QRegularExpression &LevelMarkPattern()
{
    static const QRegularExpression pattern(uR"(\(([BSH])\))"_s);
    return pattern;
}

const QRegularExpression &RolePattern()
{
    static const QRegularExpression pattern(uR"(\[(?<role>[^\]]+)\])"_s);
    return pattern;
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
    if (ATitle == u"Basis-Anforderungen"_s)
        return rlBasis;
    if (ATitle == u"Standard-Anforderungen"_s)
        return rlStandard;
    if (ATitle == u"Anforderungen bei erhöhtem Schutzbedarf"_s)
        return rlErhoeht;
    return ALevelInForce;
}

// "(B)", "(S)" or "(H)" anywhere in the section title overrides the heading.
TRequirementLevel LevelOfMark(const QString &ATitle, TRequirementLevel ALevelInForce)
{
    const QRegularExpressionMatch match = LevelMarkPattern().match(ATitle);
    if (!match.hasMatch())
        return ALevelInForce;
    const QChar letter = match.capturedView(1).front();
    if (letter == u'B')
        return rlBasis;
    if (letter == u'S')
        return rlStandard;
    return rlErhoeht;
}

QString ResponsibleRoleOf(const QString &ATitle)
{
    const QRegularExpressionMatch match = RolePattern().match(ATitle);
    return match.hasMatch() ? TrimControl(match.captured(u"role")) : QString();
}

QString RequirementText(const QStringList &AParagraphs)
{
    return TrimControl(AParagraphs.join(u"\r\n\r\n"_s).remove(FormattingTagPattern()));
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

TKompendiumWalker::TKompendiumWalker(TXmlTokenSource &ASource, const QString &ACatalogVersion,
                                     TImportBudget &ABudget)
    : FSource(ASource), FCatalogVersion(ACatalogVersion), FBudget(ABudget)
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
        const TXmlToken token = FSource.NextBoundary();
        if (token.Kind != xtStartElement)
            return;
        WalkElement(token.Name, AContext);
    }
}

void TKompendiumWalker::WalkElement(TXmlNodeName AName, TContext AContext)
{
    if (FBudget.IsCancelled()) {
        FSource.Refuse(TImportBudget::CancelledText());
        return;
    }
    bool beganRequirement = false;
    if (AName == xnChapter)
        TakeChapterTitle(PeekTitle(), AContext.GroupName);
    else if (AName == xnSection)
        beganRequirement = TakeSection(PeekTitle(), AContext);
    else if (AName == xnPara)
        CollectParagraph();

    const int paraLevel = AName == xnPara ? 1 : 0;
    FParaDepth += paraLevel;
    WalkChildren(AContext);
    FParaDepth -= paraLevel;

    if (beganRequirement)
        FinishRequirement();
}

// Returns true when the section began a requirement, whose text is complete at the section's end.
bool TKompendiumWalker::TakeSection(const QString &ATitle, TContext &AContext)
{
    // Every requirement title also fits the Baustein pattern, so it is ruled out first.
    const QRegularExpressionMatch requirement = RequirementPattern().match(ATitle);
    if (!requirement.hasMatch()) {
        const QRegularExpressionMatch baustein = BausteinPattern().match(ATitle);
        if (baustein.hasMatch()) {
            BeginBaustein(baustein, AContext);
            return false;
        }
    }
    if (ATitle == u"Anforderungen"_s) {
        AContext.Level = rlUnknown;
        return false;
    }
    AContext.Level = LevelOfHeading(ATitle, AContext.Level);
    if (AContext.BausteinIndex < 0 || !requirement.hasMatch())
        return false;
    return BeginRequirement(ATitle, requirement, AContext);
}

void TKompendiumWalker::BeginBaustein(const QRegularExpressionMatch &AMatch, TContext &AContext)
{
    TBaustein baustein;
    baustein.Standard = stITGrundschutz;
    baustein.ExternalId = AMatch.captured(u"id");
    baustein.Title = TrimControl(AMatch.captured(u"title"));
    baustein.GroupName = AContext.GroupName;
    baustein.CatalogVersion = FCatalogVersion;
    if (!Accept(FBudget.Take(baustein)))
        return;
    FBausteine.append(baustein);

    AContext.BausteinIndex = FBausteine.size() - 1;
    AContext.Level = rlUnknown;
}

bool TKompendiumWalker::BeginRequirement(const QString &ATitle, const QRegularExpressionMatch &AMatch,
                                         const TContext &AContext)
{
    if (FCollectors.size() >= size_t(TImportBudget::MaxNestingLevels)) {
        FSource.Refuse(TImportBudget::NestingRefusal(u"Anforderungen"_s));
        return false;
    }
    TRequirement requirement;
    requirement.Standard = stITGrundschutz;
    requirement.ExternalId = AMatch.captured(u"id");
    requirement.BausteinExternalId = FBausteine.at(AContext.BausteinIndex).ExternalId;
    requirement.Title = TrimControl(AMatch.captured(u"title"));
    requirement.Withdrawn = AsciiUpperCase(requirement.Title).startsWith(u"ENTFALLEN"_s);
    requirement.Level = LevelOfMark(ATitle, AContext.Level);
    requirement.ResponsibleRole = ResponsibleRoleOf(ATitle);
    if (!Accept(FBudget.Take(requirement)))
        return false;
    FRequirements.append(requirement);

    TParagraphCollector collector;
    collector.RequirementIndex = FRequirements.size() - 1;
    collector.ParaDepth = FParaDepth;
    FCollectors.push_back(collector);
    return true;
}

// Called at the start tag of a paragraph: its text goes to every open requirement
// section that holds it directly, i.e. not through another paragraph.
void TKompendiumWalker::CollectParagraph()
{
    if (FCollectors.empty() || FCollectors.back().ParaDepth != FParaDepth)
        return;
    qsizetype index = 0;
    const QString text = PeekText(index);
    if (text.isEmpty())
        return;
    for (auto it = FCollectors.rbegin(); it != FCollectors.rend() && it->ParaDepth == FParaDepth; ++it) {
        if (!Accept(FBudget.TakeText(text.size(),
                                     u"Anforderung "_s + FRequirements.at(it->RequirementIndex).ExternalId)))
            return;
        it->Paragraphs.append(text);
    }
}

// False, with the document refused, when the budget gave a refusal.
bool TKompendiumWalker::Accept(const QString &ABudgetRefusal)
{
    if (ABudgetRefusal.isEmpty())
        return true;
    FSource.Refuse(ABudgetRefusal);
    return false;
}

void TKompendiumWalker::FinishRequirement()
{
    const TParagraphCollector collector = std::move(FCollectors.back());
    FCollectors.pop_back();
    FRequirements[collector.RequirementIndex].Text = RequirementText(collector.Paragraphs);
}

// The title of the chapter or section whose start tag was read last: the text
// of its first child element named "title"; empty without one.
QString TKompendiumWalker::PeekTitle()
{
    qsizetype index = 0;
    for (;;) {
        const TXmlToken &token = FSource.Peek(index++);
        if (token.Kind == xtEndElement || token.Kind == xtEnd)
            return QString();
        if (token.Kind != xtStartElement)
            continue;
        if (token.Name == xnTitle)
            return PeekText(index);
        SkipPeekedElement(index);
    }
}

// The text of the element whose children begin AIndex tokens ahead; leaves AIndex
// behind the element's end tag. Text nodes are trimmed, empty pieces skipped,
// comments, CDATA sections and processing instructions yield nothing.
QString TKompendiumWalker::PeekText(qsizetype &AIndex)
{
    QString text;
    for (;;) {
        const TXmlToken &token = FSource.Peek(AIndex++);
        switch (token.Kind) {
        case xtText: AppendTextPiece(text, TrimControl(token.Text)); break;
        case xtStartElement: AppendTextPiece(text, PeekElementText(token.Name, AIndex)); break;
        case xtOther: break;
        case xtEndElement:
        case xtEnd: return TrimControl(text);
        }
    }
}

QString TKompendiumWalker::PeekElementText(TXmlNodeName AName, qsizetype &AIndex)
{
    if (AName != xnLinebreak)
        return PeekText(AIndex);
    SkipPeekedElement(AIndex);
    return u"\n"_s;
}

void TKompendiumWalker::SkipPeekedElement(qsizetype &AIndex)
{
    for (int depth = 1; depth > 0;) {
        const TXmlTokenKind kind = FSource.Peek(AIndex++).Kind;
        if (kind == xtStartElement)
            ++depth;
        else if (kind == xtEndElement)
            --depth;
        else if (kind == xtEnd)
            return;
    }
}
