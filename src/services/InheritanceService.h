#pragma once

// Which Baustein assignments a target object takes over from its ancestors.
// Stateless: the caller loads the objects and applicability maps, this only
// combines them. Missing parents, foreign parent ids and type pairs that pass
// nothing end the ancestor chain quietly; a cyclic parent chain stops after 64 links.

#include "IsmsDomain.h"

#include <QHash>

// Baustein row id -> assignment status of one target object.
using TApplicabilityMap = QHash<int, TApplicabilityStatus>;

class TInheritanceService
{
  public:
    TInheritanceService() = delete;

    // True when assignments on a parent of AParentType pass to a direct child of AChildType.
    static bool PassesAssignments(TTargetObjectType AParentType, TTargetObjectType AChildType);
    // A copy of the first object with AId; an all-zero record when AId <= 0 or not present.
    static TTargetObject FindById(const TTargetObjectList &AObjects, int AId);
    // The ancestors through which assignments flow, nearest first; ATarget itself is never part of it.
    static TTargetObjectList AncestorChain(const TTargetObjectList &AObjects, const TTargetObject &ATarget);
    // Baustein row id -> inherited assignment. The own map always wins; among ancestors the
    // nearest one assigning the Baustein as required or possible does. AParentMaps holds the
    // maps of the ancestors keyed by their id; an ancestor without a map contributes nothing.
    static QHash<int, TInheritedBaustein> CollectInherited(const TTargetObjectList &AObjects,
                                                           const TTargetObject &ATarget,
                                                           const TApplicabilityMap &AOwnMap,
                                                           const QHash<int, TApplicabilityMap> &AParentMaps);
};
