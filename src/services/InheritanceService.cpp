#include "InheritanceService.h"

namespace {

// Bounds the walk up the tree so that corrupt data with a parent cycle cannot hang.
constexpr int MaxChainLength = 64;

bool IsInheritableStatus(TApplicabilityStatus AStatus)
{
    return AStatus == apRequired || AStatus == apPossible;
}

} // namespace

bool TInheritanceService::PassesAssignments(TTargetObjectType AParentType, TTargetObjectType AChildType)
{
    switch (AParentType) {
    case totProcess: return AChildType == totProcess || AChildType == totApplication;
    case totITSystem:
        return AChildType == totApplication || AChildType == totITSystem || AChildType == totNetwork;
    case totInfrastructure:
        return AChildType == totITSystem || AChildType == totNetwork || AChildType == totInfrastructure;
    case totScope:
    case totApplication:
    case totNetwork: return false;
    }
    return false;
}

TTargetObject TInheritanceService::FindById(const TTargetObjectList &AObjects, int AId)
{
    return FindTargetObject(AObjects, AId);
}

TTargetObjectList TInheritanceService::AncestorChain(const TTargetObjectList &AObjects,
                                                     const TTargetObject &ATarget)
{
    TTargetObjectList chain;
    TTargetObject current = ATarget;
    for (int step = 0; step < MaxChainLength && current.ParentId > 0; ++step) {
        const TTargetObject parent = FindById(AObjects, current.ParentId);
        if (parent.Id == 0 || !PassesAssignments(parent.ObjType, current.ObjType))
            break;
        chain.append(parent);
        current = parent;
    }
    return chain;
}

QHash<int, TInheritedBaustein>
TInheritanceService::CollectInherited(const TTargetObjectList &AObjects, const TTargetObject &ATarget,
                                      const TApplicabilityMap &AOwnMap,
                                      const QHash<int, TApplicabilityMap> &AParentMaps)
{
    QHash<int, TInheritedBaustein> inherited;
    for (const TTargetObject &ancestor : AncestorChain(AObjects, ATarget)) {
        const auto mapEntry = AParentMaps.constFind(ancestor.Id);
        if (mapEntry == AParentMaps.constEnd())
            continue;
        for (auto entry = mapEntry->constBegin(); entry != mapEntry->constEnd(); ++entry) {
            const int bausteinId = entry.key();
            if (!IsInheritableStatus(entry.value()) || AOwnMap.contains(bausteinId) ||
                inherited.contains(bausteinId))
                continue;
            inherited.insert(bausteinId,
                             {bausteinId, entry.value(), ancestor.Id, TargetObjectCaption(ancestor)});
        }
    }
    return inherited;
}
