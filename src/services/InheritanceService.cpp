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
    TTargetObjectList Chain;
    TTargetObject Current = ATarget;
    for (int Step = 0; Step < MaxChainLength && Current.ParentId > 0; ++Step) {
        const TTargetObject Parent = FindById(AObjects, Current.ParentId);
        if (Parent.Id == 0 || !PassesAssignments(Parent.ObjType, Current.ObjType))
            break;
        Chain.append(Parent);
        Current = Parent;
    }
    return Chain;
}

QHash<int, TInheritedBaustein>
TInheritanceService::CollectInherited(const TTargetObjectList &AObjects, const TTargetObject &ATarget,
                                      const TApplicabilityMap &AOwnMap,
                                      const QHash<int, TApplicabilityMap> &AParentMaps)
{
    QHash<int, TInheritedBaustein> Inherited;
    for (const TTargetObject &Ancestor : AncestorChain(AObjects, ATarget)) {
        const auto MapEntry = AParentMaps.constFind(Ancestor.Id);
        if (MapEntry == AParentMaps.constEnd())
            continue;
        for (auto Entry = MapEntry->constBegin(); Entry != MapEntry->constEnd(); ++Entry) {
            const int BausteinId = Entry.key();
            if (!IsInheritableStatus(Entry.value()) || AOwnMap.contains(BausteinId) ||
                Inherited.contains(BausteinId))
                continue;
            Inherited.insert(BausteinId,
                             {BausteinId, Entry.value(), Ancestor.Id, TargetObjectCaption(Ancestor)});
        }
    }
    return Inherited;
}
