#pragma once

// The walk over a Kompendium document. Chapters name the group of the Bausteine
// below them; a section is taken as a Baustein, a level heading or a requirement
// by its title. The context (group, current Baustein, level in force) travels
// down the tree by value, so what a node changes applies to its descendants
// only, never to its later siblings; only the two result lists are shared.
//
// The walk streams: a chapter's or section's title and a paragraph's text are
// read ahead through the token source, everything else is walked once as it
// arrives. The result is the one a walk over the whole document tree would give.
//
// A paragraph belongs to every requirement section around it, so nested requirement
// sections multiply the text. The walk keeps the bounds of TImportBudget and refuses the
// document through the source when it would exceed them or when the caller cancels.

#include "DomainTypes.h"
#include "ImportBudget.h"
#include "XmlTokenSource.h"

#include <QRegularExpressionMatch>

#include <vector>

class TKompendiumWalker
{
  public:
    // Source and budget must outlive the walker.
    TKompendiumWalker(TXmlTokenSource &ASource, const QString &ACatalogVersion, TImportBudget &ABudget);

    // Walks the children of the document element, whose start tag has been read,
    // up to its end tag (or the first error of the source).
    void WalkDocumentElement();

    // Hands over both lists in document order.
    void MoveListsInto(TGrundschutzImportResult &AResult);

  private:
    struct TContext
    {
        QString GroupName;
        qsizetype BausteinIndex = -1;
        TRequirementLevel Level = rlUnknown;
    };

    // The paragraphs of one requirement section still open. A paragraph belongs
    // to it when no other paragraph lies between the two (ParaDepth).
    struct TParagraphCollector
    {
        qsizetype RequirementIndex = 0;
        int ParaDepth = 0;
        QStringList Paragraphs;
    };

    void WalkChildren(const TContext &AContext);
    void WalkElement(TXmlNodeName AName, TContext AContext);
    [[nodiscard]] bool TakeSection(const QString &ATitle, TContext &AContext);
    void BeginBaustein(const QRegularExpressionMatch &AMatch, TContext &AContext);
    [[nodiscard]] bool Accept(const QString &ABudgetRefusal);
    [[nodiscard]] bool BeginRequirement(const QString &ATitle, const QRegularExpressionMatch &AMatch,
                                        const TContext &AContext);
    void CollectParagraph();
    void FinishRequirement();

    [[nodiscard]] QString PeekTitle();
    [[nodiscard]] QString PeekText(qsizetype &AIndex);
    [[nodiscard]] QString PeekElementText(TXmlNodeName AName, qsizetype &AIndex);
    void SkipPeekedElement(qsizetype &AIndex);

    TXmlTokenSource &FSource;
    QString FCatalogVersion;
    QVector<TBaustein> FBausteine;
    QVector<TRequirement> FRequirements;
    std::vector<TParagraphCollector> FCollectors;
    int FParaDepth = 0;
    TImportBudget &FBudget;
};
