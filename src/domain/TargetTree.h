#pragma once

// Rules of a project's target-object tree: which type may stand under which,
// move validation and destinations, captions, and the protection need derived
// from confidentiality, integrity and availability, including levels taken over
// from ancestors. Objects are passed as arrays in any order; every walk up the
// parent chain stops after 64 steps so that corrupt (cyclic) data cannot hang.

#include "DomainTypes.h"

QVector<TTargetObjectType> AllowedChildTypes(TTargetObjectType AParentType);
bool CanHaveChildren(TTargetObjectType AType);
bool IsAllowedChildType(TTargetObjectType AParentType, TTargetObjectType AChildType);
TTargetObjectType DefaultChildType(TTargetObjectType AParentType);
bool IsScopeRoot(const TTargetObject &AObject);
// The information domain a new project starts with, the same in local and server mode.
TTargetObject NewInformationDomain(int AProjectId, const QString &AProjectName);
TTargetObject FindTargetObject(const TTargetObjectList &AObjects, int AId);
TTargetObject FindRootScope(const TTargetObjectList &AObjects);
bool IsSelfOrDescendant(const TTargetObjectList &AObjects, int AAncestorId, int ACandidateId);
QString ValidateMove(const TTargetObjectList &AObjects, const TTargetObject &AMoving, int ANewParentId);
bool CanMoveTo(const TTargetObjectList &AObjects, const TTargetObject &AMoving, int ANewParentId);
QVector<TTargetMoveDestination> MoveDestinations(const TTargetObjectList &AObjects,
                                                 const TTargetObject &AMoving);
QVector<TTargetObjectType> LayerTypes();
QString LayerCaption(TTargetObjectType AType);

QString CiaSummaryText(const TTargetObject &AObject);
QString TargetObjectCaption(const TTargetObject &AObject);

TCiaLevel MaxCiaLevel(TCiaLevel A, TCiaLevel B);
TProtectionNeed ProtectionNeedFromCia(TCiaLevel AConfidentiality, TCiaLevel AIntegrity,
                                      TCiaLevel AAvailability);
void RecalcProtectionNeed(TTargetObject &AObject);
void CopyCiaFrom(TTargetObject &AObject, const TTargetObject &ASource);
void ApplyParentProtection(TTargetObject &AObject, const TTargetObject &AParent);
// Whether AObject takes its levels from its ancestors: it inherits and has a parent.
bool TakesParentProtection(const TTargetObject &AObject);
// The object whose levels AObject shows: the nearest ancestor that keeps its own levels
// (the last one reached when a parent is missing); AObject itself when it does not inherit.
TTargetObject ProtectionSource(const TTargetObjectList &AObjects, const TTargetObject &AObject);
void ResolveInheritedProtection(TTargetObjectList &AObjects);
