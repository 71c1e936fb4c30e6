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

#include "DomainTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

// Which controls of a catalog a profile takes: all, or the listed ones, with or
// without the controls nested below them.
struct TOscalSelection
{
    bool All = true;
    QSet<QString> Ids;
    bool WithChildControls = false;
};

class TOscalCatalogWalker
{
  public:
    // AParameterValues: parameter id -> the text a profile sets for it.
    TOscalCatalogWalker(const QJsonObject &ACatalog, TStandardType AStandard,
                        const QHash<QString, QString> &AParameterValues);

    // Appends the selected Bausteine and requirements in document order.
    void Walk(const TOscalSelection &ASelection, TGrundschutzImportResult &AResult);
    // The selected identifiers the catalog does not hold.
    QStringList MissingIds(const TOscalSelection &ASelection) const;

  private:
    using TParameterLabels = QHash<QString, QString>;

    void WalkGroup(const QJsonObject &AGroup, const QString &AGroupName);
    void WalkControl(const QJsonObject &AControl, const QString &ABausteinId, bool AParentSelected,
                     const TParameterLabels &ALabels);
    [[nodiscard]] TRequirement MakeRequirement(const QJsonObject &AControl, const QString &ABausteinId,
                                               const TParameterLabels &ALabels) const;
    [[nodiscard]] QString ResolveParameters(const QString &AProse, const TParameterLabels &ALabels) const;

    QJsonObject FCatalog;
    TStandardType FStandard;
    QHash<QString, QString> FParameterValues;
    TOscalSelection FSelection;
    QSet<QString> FFoundIds;
    TGrundschutzImportResult *FResult = nullptr;
};
