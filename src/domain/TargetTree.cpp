#include "TargetTree.h"

#include "DomainTexts.h"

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

TTargetObject FindTargetObject(const TTargetObjectList &AObjects, int AId)
{
    if (AId <= 0)
        return {};
    for (const TTargetObject &Object : AObjects) {
        if (Object.Id == AId)
            return Object;
    }
    return {};
}

TTargetObject FindRootScope(const TTargetObjectList &AObjects)
{
    for (const TTargetObject &Object : AObjects) {
        if (IsScopeRoot(Object))
            return Object;
    }
    // Older or hand-made data may lack a scope object; any top-level object then serves.
    for (const TTargetObject &Object : AObjects) {
        if (Object.ParentId == 0)
            return Object;
    }
    return {};
}

bool IsSelfOrDescendant(const TTargetObjectList &AObjects, int AAncestorId, int ACandidateId)
{
    if (AAncestorId <= 0 || ACandidateId <= 0)
        return false;
    int CurrentId = ACandidateId;
    for (int Step = 0; Step < MaxParentSteps && CurrentId > 0; ++Step) {
        if (CurrentId == AAncestorId)
            return true;
        const TTargetObject Current = FindTargetObject(AObjects, CurrentId);
        if (Current.Id == 0)
            return false;
        CurrentId = Current.ParentId;
    }
    return false;
}

QString ValidateMove(const TTargetObjectList &AObjects, const TTargetObject &AMoving, int ANewParentId)
{
    if (AMoving.Id <= 0)
        return QStringLiteral("Kein Zielobjekt ausgewählt.");
    if (IsScopeRoot(AMoving))
        return QStringLiteral("Der Informationsverbund kann nicht verschoben werden.");
    if (ANewParentId <= 0)
        return QStringLiteral("Bitte ein übergeordnetes Zielobjekt wählen.");
    if (IsSelfOrDescendant(AObjects, AMoving.Id, ANewParentId))
        return QStringLiteral("Ein Zielobjekt kann nicht unter ein eigenes Unterobjekt verschoben werden.");
    const TTargetObject NewParent = FindTargetObject(AObjects, ANewParentId);
    if (NewParent.Id == 0)
        return QStringLiteral("Übergeordnetes Zielobjekt wurde nicht gefunden.");
    if (!IsAllowedChildType(NewParent.ObjType, AMoving.ObjType))
        return QStringLiteral("Dieser Zielobjekt-Typ ist unter %1 nicht zulässig.")
            .arg(TargetObjectTypeToText(NewParent.ObjType));
    return {};
}

bool CanMoveTo(const TTargetObjectList &AObjects, const TTargetObject &AMoving, int ANewParentId)
{
    return ValidateMove(AObjects, AMoving, ANewParentId).isEmpty();
}

QVector<TTargetMoveDestination> MoveDestinations(const TTargetObjectList &AObjects,
                                                 const TTargetObject &AMoving)
{
    QVector<TTargetMoveDestination> Destinations;
    if (AMoving.Id <= 0 || IsScopeRoot(AMoving))
        return Destinations;

    // Objects directly under the information domain appear in their layer group,
    // so the root is offered under the name of that layer.
    const TTargetObject Root = FindRootScope(AObjects);
    if (Root.Id > 0 && Root.Id != AMoving.ParentId && CanMoveTo(AObjects, AMoving, Root.Id))
        Destinations.append({Root.Id, QStringLiteral("Schicht: ") + LayerCaption(AMoving.ObjType)});

    for (const TTargetObject &Object : AObjects) {
        if (Object.Id == AMoving.Id || Object.Id == AMoving.ParentId || Object.Id == Root.Id)
            continue;
        if (CanMoveTo(AObjects, AMoving, Object.Id))
            Destinations.append({Object.Id, TargetObjectCaption(Object)});
    }
    return Destinations;
}

QVector<TTargetObjectType> LayerTypes()
{
    return {totProcess, totApplication, totITSystem, totNetwork, totInfrastructure};
}

QString LayerCaption(TTargetObjectType AType)
{
    switch (AType) {
    case totProcess: return QStringLiteral("Geschäftsprozesse");
    case totApplication: return QStringLiteral("Anwendungen");
    case totITSystem: return QStringLiteral("IT-Systeme");
    case totNetwork: return QStringLiteral("Netze");
    case totInfrastructure: return QStringLiteral("Infrastruktur");
    default: return TargetObjectTypeToText(AType);
    }
}

QString CiaSummaryText(const TTargetObject &AObject)
{
    QString Summary = QStringLiteral("V %1, I %2, A %3")
                          .arg(CiaLevelToText(AObject.Confidentiality), CiaLevelToText(AObject.Integrity),
                               CiaLevelToText(AObject.Availability));
    if (AObject.InheritProtectionNeed)
        Summary += QStringLiteral(" – geerbt");
    return Summary;
}

QString TargetObjectCaption(const TTargetObject &AObject)
{
    QString Caption =
        QStringLiteral("%1 – %2 [%3]")
            .arg(TargetObjectTypeToText(AObject.ObjType), AObject.Name, CiaSummaryText(AObject));
    if (AObject.ModelLocked)
        Caption += QStringLiteral(" [festgezogen]");
    return Caption;
}

TCiaLevel MaxCiaLevel(TCiaLevel A, TCiaLevel B)
{
    return A > B ? A : B;
}

TProtectionNeed ProtectionNeedFromCia(TCiaLevel AConfidentiality, TCiaLevel AIntegrity,
                                      TCiaLevel AAvailability)
{
    const TCiaLevel Highest = MaxCiaLevel(MaxCiaLevel(AConfidentiality, AIntegrity), AAvailability);
    return Highest > clNormal ? pnElevated : pnNormal;
}

void RecalcProtectionNeed(TTargetObject &AObject)
{
    const TProtectionNeed Derived =
        ProtectionNeedFromCia(AObject.Confidentiality, AObject.Integrity, AObject.Availability);
    // "Basis-Anforderungen" is a deliberate choice of the user that all-normal levels
    // cannot express; it holds until a level is raised, and never for inheriting objects.
    const bool KeepsBasisOnly =
        AObject.ProtectionNeed == pnBasisOnly && !AObject.InheritProtectionNeed && Derived == pnNormal;
    if (!KeepsBasisOnly)
        AObject.ProtectionNeed = Derived;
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

void ResolveInheritedProtection(TTargetObjectList &AObjects)
{
    QHash<int, qsizetype> IndexById;
    for (qsizetype I = 0; I < AObjects.size(); ++I) {
        if (AObjects.at(I).Id > 0)
            IndexById.insert(AObjects.at(I).Id, I);
    }

    for (TTargetObject &Object : AObjects) {
        if (!Object.InheritProtectionNeed || Object.ParentId <= 0) {
            RecalcProtectionNeed(Object);
            continue;
        }
        // The walk ends at the nearest ancestor that keeps its own levels (or at the
        // top, or where a parent is missing) and takes over that object's levels.
        TTargetObject Source = Object;
        for (int Step = 0; Step < MaxParentSteps && Source.InheritProtectionNeed && Source.ParentId > 0;
             ++Step) {
            const auto Parent = IndexById.constFind(Source.ParentId);
            if (Parent == IndexById.constEnd())
                break;
            Source = AObjects.at(*Parent);
        }
        CopyCiaFrom(Object, Source);
    }
}
