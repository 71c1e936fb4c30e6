#include "TargetTree.h"

#include "DomainTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound for every walk along ParentId; a real tree is far shallower, and
// corrupt data with a cycle must not hang the caller.
constexpr int MaxParentSteps = 64;

} // namespace

QVector<TTargetObjectType> AllowedChildTypes(TTargetObjectType AParentType)
{
    switch (AParentType) {
    case totScope: return LayerTypes();
    case totProcess: return {totProcess, totApplication};
    case totApplication: return {};
    case totITSystem: return {totApplication, totITSystem, totNetwork};
    case totNetwork: return {};
    case totInfrastructure: return {totITSystem, totInfrastructure, totNetwork};
    }
    return {};
}

bool CanHaveChildren(TTargetObjectType AType)
{
    return !AllowedChildTypes(AType).isEmpty();
}

bool IsAllowedChildType(TTargetObjectType AParentType, TTargetObjectType AChildType)
{
    return AllowedChildTypes(AParentType).contains(AChildType);
}

TTargetObjectType DefaultChildType(TTargetObjectType AParentType)
{
    switch (AParentType) {
    case totProcess: return totApplication;
    case totITSystem: return totApplication;
    case totInfrastructure: return totITSystem;
    default: return totProcess;
    }
}

bool IsScopeRoot(const TTargetObject &AObject)
{
    return AObject.ParentId == 0 && AObject.ObjType == totScope;
}

TTargetObject NewInformationDomain(int AProjectId, const QString &AProjectName)
{
    TTargetObject scope;
    scope.ProjectId = AProjectId;
    scope.ParentId = 0;
    scope.ObjType = totScope;
    scope.Confidentiality = clNormal;
    scope.Integrity = clNormal;
    scope.Availability = clNormal;
    scope.ProtectionNeed = pnNormal;
    scope.Name = AProjectName;
    scope.Description = u"Informationsverbund"_s;
    return scope;
}

TTargetObject FindTargetObject(const TTargetObjectList &AObjects, int AId)
{
    if (AId <= 0)
        return {};
    for (const TTargetObject &object : AObjects) {
        if (object.Id == AId)
            return object;
    }
    return {};
}

TTargetObject FindRootScope(const TTargetObjectList &AObjects)
{
    for (const TTargetObject &object : AObjects) {
        if (IsScopeRoot(object))
            return object;
    }
    // Older or hand-made data may lack a scope object; any top-level object then serves.
    for (const TTargetObject &object : AObjects) {
        if (object.ParentId == 0)
            return object;
    }
    return {};
}

bool IsSelfOrDescendant(const TTargetObjectList &AObjects, int AAncestorId, int ACandidateId)
{
    if (AAncestorId <= 0 || ACandidateId <= 0)
        return false;
    int currentId = ACandidateId;
    for (int step = 0; step < MaxParentSteps && currentId > 0; ++step) {
        if (currentId == AAncestorId)
            return true;
        const TTargetObject current = FindTargetObject(AObjects, currentId);
        if (current.Id == 0)
            return false;
        currentId = current.ParentId;
    }
    return false;
}

QString ValidateMove(const TTargetObjectList &AObjects, const TTargetObject &AMoving, int ANewParentId)
{
    if (AMoving.Id <= 0)
        return u"Kein Zielobjekt ausgewählt."_s;
    if (IsScopeRoot(AMoving))
        return u"Der Informationsverbund kann nicht verschoben werden."_s;
    if (ANewParentId <= 0)
        return u"Bitte ein übergeordnetes Zielobjekt wählen."_s;
    if (IsSelfOrDescendant(AObjects, AMoving.Id, ANewParentId))
        return u"Ein Zielobjekt kann nicht unter ein eigenes Unterobjekt verschoben werden."_s;
    const TTargetObject newParent = FindTargetObject(AObjects, ANewParentId);
    if (newParent.Id == 0)
        return u"Übergeordnetes Zielobjekt wurde nicht gefunden."_s;
    if (!IsAllowedChildType(newParent.ObjType, AMoving.ObjType))
        return u"Dieser Zielobjekt-Typ ist unter %1 nicht zulässig."_s.arg(
            TargetObjectTypeToText(newParent.ObjType));
    return {};
}

bool CanMoveTo(const TTargetObjectList &AObjects, const TTargetObject &AMoving, int ANewParentId)
{
    return ValidateMove(AObjects, AMoving, ANewParentId).isEmpty();
}

QVector<TTargetMoveDestination> MoveDestinations(const TTargetObjectList &AObjects,
                                                 const TTargetObject &AMoving)
{
    QVector<TTargetMoveDestination> destinations;
    if (AMoving.Id <= 0 || IsScopeRoot(AMoving))
        return destinations;

    // Objects directly under the information domain appear in their layer group,
    // so the root is offered under the name of that layer.
    const TTargetObject root = FindRootScope(AObjects);
    if (root.Id > 0 && root.Id != AMoving.ParentId && CanMoveTo(AObjects, AMoving, root.Id))
        destinations.append({root.Id, u"Schicht: "_s + LayerCaption(AMoving.ObjType)});

    for (const TTargetObject &object : AObjects) {
        if (object.Id == AMoving.Id || object.Id == AMoving.ParentId || object.Id == root.Id)
            continue;
        if (CanMoveTo(AObjects, AMoving, object.Id))
            destinations.append({object.Id, TargetObjectCaption(object)});
    }
    return destinations;
}

QVector<TTargetObjectType> LayerTypes()
{
    return {totProcess, totApplication, totITSystem, totNetwork, totInfrastructure};
}

QString LayerCaption(TTargetObjectType AType)
{
    switch (AType) {
    case totProcess: return u"Geschäftsprozesse"_s;
    case totApplication: return u"Anwendungen"_s;
    case totITSystem: return u"IT-Systeme"_s;
    case totNetwork: return u"Netze"_s;
    case totInfrastructure: return u"Infrastruktur"_s;
    default: return TargetObjectTypeToText(AType);
    }
}

QString CiaSummaryText(const TTargetObject &AObject)
{
    QString summary =
        u"V %1, I %2, A %3"_s.arg(CiaLevelToText(AObject.Confidentiality), CiaLevelToText(AObject.Integrity),
                                  CiaLevelToText(AObject.Availability));
    if (AObject.InheritProtectionNeed)
        summary += u" – geerbt"_s;
    return summary;
}

QString TargetObjectCaption(const TTargetObject &AObject)
{
    QString caption =
        u"%1 – %2 [%3]"_s.arg(TargetObjectTypeToText(AObject.ObjType), AObject.Name, CiaSummaryText(AObject));
    if (AObject.ModelLocked)
        caption += u" [festgezogen]"_s;
    return caption;
}

TCiaLevel MaxCiaLevel(TCiaLevel A, TCiaLevel B)
{
    return A > B ? A : B;
}

TProtectionNeed ProtectionNeedFromCia(TCiaLevel AConfidentiality, TCiaLevel AIntegrity,
                                      TCiaLevel AAvailability)
{
    const TCiaLevel highest = MaxCiaLevel(MaxCiaLevel(AConfidentiality, AIntegrity), AAvailability);
    return highest > clNormal ? pnElevated : pnNormal;
}

void RecalcProtectionNeed(TTargetObject &AObject)
{
    const TProtectionNeed derived =
        ProtectionNeedFromCia(AObject.Confidentiality, AObject.Integrity, AObject.Availability);
    // "Basis-Anforderungen" is a deliberate choice of the user that all-normal levels
    // cannot express; it holds until a level is raised, and never for inheriting objects.
    const bool keepsBasisOnly =
        AObject.ProtectionNeed == pnBasisOnly && !AObject.InheritProtectionNeed && derived == pnNormal;
    if (!keepsBasisOnly)
        AObject.ProtectionNeed = derived;
}

void CopyCiaFrom(TTargetObject &AObject, const TTargetObject &ASource)
{
    AObject.Confidentiality = ASource.Confidentiality;
    AObject.Integrity = ASource.Integrity;
    AObject.Availability = ASource.Availability;
    RecalcProtectionNeed(AObject);
}

void ApplyParentProtection(TTargetObject &AObject, const TTargetObject &AParent)
{
    if (AObject.ParentId <= 0)
        AObject.InheritProtectionNeed = false;
    else if (AObject.InheritProtectionNeed && AParent.Id > 0)
        CopyCiaFrom(AObject, AParent);
    RecalcProtectionNeed(AObject);
}

namespace {

// The walk of an inheriting object up to the object whose levels it takes over: the
// nearest ancestor that keeps its own levels, or the last one reached where a parent is
// missing (AParentOf gives nullptr) or after 64 steps.
template <typename TParentOf>
const TTargetObject &WalkToProtectionSource(const TTargetObject &AObject, TParentOf AParentOf)
{
    const TTargetObject *source = &AObject;
    for (int step = 0; step < MaxParentSteps && source->InheritProtectionNeed && source->ParentId > 0;
         ++step) {
        const TTargetObject *parent = AParentOf(source->ParentId);
        if (!parent)
            break;
        source = parent;
    }
    return *source;
}

} // namespace

bool TakesParentProtection(const TTargetObject &AObject)
{
    return AObject.InheritProtectionNeed && AObject.ParentId > 0;
}

TTargetObject ProtectionSource(const TTargetObjectList &AObjects, const TTargetObject &AObject)
{
    if (!TakesParentProtection(AObject))
        return AObject;
    return WalkToProtectionSource(AObject, [&AObjects](int AId) -> const TTargetObject * {
        for (const TTargetObject &object : AObjects) {
            if (object.Id == AId)
                return &object;
        }
        return nullptr;
    });
}

void ResolveInheritedProtection(TTargetObjectList &AObjects)
{
    QHash<int, qsizetype> indexById;
    for (qsizetype i = 0; i < AObjects.size(); ++i) {
        if (AObjects.at(i).Id > 0)
            indexById.insert(AObjects.at(i).Id, i);
    }
    const auto parentOf = [&](int AId) -> const TTargetObject * {
        const auto parent = indexById.constFind(AId);
        return parent == indexById.constEnd() ? nullptr : &AObjects.at(*parent);
    };

    for (TTargetObject &object : AObjects) {
        if (!TakesParentProtection(object)) {
            RecalcProtectionNeed(object);
            continue;
        }
        // A copy: the source may be an entry of the array that object belongs to.
        const TTargetObject source = WalkToProtectionSource(object, parentOf);
        CopyCiaFrom(object, source);
    }
}
