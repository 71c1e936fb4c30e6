#pragma once

// Maps one OSCAL catalog onto our records. A group that holds controls directly is a
// Baustein (ASST.1 "Grundlagen"); its group name is the enclosing group's identifier
// and title ("ASST Informationen und Assets"), or the catalog's title for a top-level
// group. Every control and nested control is a requirement of that Baustein:
//   Title   the control's title (ISO's German "de-title" where given), then the
//           statement's modal verb in brackets and a responsible role in square ones,
//           as the Kompendium writes its level mark and role: "Dokumentation (MUSS)"
//   Text    the statement's prose, then the guidance below it
//   Level   from sec_level: "normal-SdT" Standard, "erhöht" Erhöht, else Unbekannt
// Parameters in the prose ("{{ insert: param, id }}") read as the value a profile
// sets, else as their label. A Baustein without a selected control is left out.
//
// The walk keeps the bounds of TImportBudget (text, nesting, cancelling) and throws
// TOscalImportFailure when it would exceed them; what it appended then is to be dropped.

#include "DomainTypes.h"
#include "ImportBudget.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <vector>

// Which controls of a catalog a profile takes: all, or the listed ones, some of them
// with the controls nested below them.
struct TOscalSelection
{
    bool All = true;
    QSet<QString> Ids;
    // Listed ids whose nested controls are taken as well.
    QSet<QString> WithChildControls;

    // Takes what AOther takes as well.
    void Add(const TOscalSelection &AOther);
};

// Why an OSCAL import stops, in German.
struct TOscalImportFailure
{
    QString Message;
};

// Throws TOscalImportFailure when the caller of the import asks it to stop.
void RefuseWhenCancelled(const TImportBudget &ABudget);

class TOscalCatalogWalker
{
  public:
    // AParameterValues: parameter id -> the text a profile sets for it. The budget must
    // outlive the walker.
    TOscalCatalogWalker(const QJsonObject &ACatalog, TStandardType AStandard,
                        const QHash<QString, QString> &AParameterValues, TImportBudget &ABudget);

    // Appends the selected Bausteine and requirements in document order.
    void Walk(const TOscalSelection &ASelection, TGrundschutzImportResult &AResult);
    // The selected identifiers the catalog does not hold.
    QStringList MissingIds(const TOscalSelection &ASelection) const;

  private:
    // Parameter id -> label, one scope per control; a control's parameters are in scope
    // for the controls nested below it as well.
    using TParameterScope = QHash<QString, QString>;

    void WalkGroup(const QJsonObject &AGroup, const QString &AGroupName, int ALevel);
    void WalkControl(const QJsonObject &AControl, const QString &ABausteinId, bool AParentTaken, int ALevel);
    [[nodiscard]] TRequirement MakeRequirement(const QJsonObject &AControl, const QString &ABausteinId);
    [[nodiscard]] QString ResolveParameters(const QString &AProse, qint64 ALimit,
                                            const QString &AControlId) const;
    [[nodiscard]] QString ParameterText(const QString &AId) const;

    QJsonObject FCatalog;
    TStandardType FStandard;
    QHash<QString, QString> FParameterValues;
    TImportBudget &FBudget;
    TOscalSelection FSelection;
    QSet<QString> FFoundIds;
    std::vector<TParameterScope> FParameterScopes;
    TGrundschutzImportResult *FResult = nullptr;
};
