#pragma once

// The record a project session (TProjectSession) keeps about the open project, without a
// widget: the active project, target object, Baustein and requirement, the maps loaded for
// them, the remembered selections, and the rules read from them: the permission predicates,
// the view records and the selection cascade's decisions (which target becomes active,
// where a new or dropped target object goes). Only the session writes it; windows read it
// through the session. Being plain data, its rules are tested as tables of states. The
// context is never owned; repository load failures of local mode propagate as EDatabaseError.

#include "IsmsDomain.h"
#include "RequirementView.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <optional>

class TAppContext;

// Tree nodes carry a target's id, or for a layer group -1000 - the ordinal of its type.
int LayerNodeData(TTargetObjectType AType);
bool IsLayerNodeData(int AData);
TTargetObjectType LayerTypeOfNodeData(int AData);

// How a Baustein of the list is marked for the active target; the list picks its colour.
enum TBausteinMark {
    bmPlain,
    bmCoreRecommendation,
    bmSupplementaryRecommendation,
    bmRequired,
    bmPossible,
    bmNotApplicable
};

// Where a dragged target object would go, and why not.
struct TDropDecision
{
    bool Accepted = false;
    int NewParentId = 0;
    QString Message;
};

class TSessionState
{
  public:
    TAppContext *Context = nullptr;
    // The mode of the bound context, kept here so that the rules below need no back end.
    bool Remote = false;
    TProject ActiveProject;
    TTargetObject ActiveTarget;
    int ActiveBausteinId = 0;
    int ActiveRequirementId = 0;
    QVector<TBaustein> CatalogBausteine;
    QVector<TRequirement> CatalogRequirements;
    // The version CatalogBausteine and CatalogRequirements were loaded for.
    QString LoadedCatalogVersion;
    // Own assignments of the active target plus the inherited ones it does not set itself.
    QHash<int, TApplicabilityStatus> ApplicabilityMap;
    // Every target's own assignments, loaded once with the tree; nothing when that load
    // failed, and then each target's are asked for one by one.
    std::optional<TProjectApplicability> ProjectAssignments;
    QHash<int, TInheritedBaustein> InheritedBausteine;
    // Bausteine recommended for the active target, with their tier.
    QHash<int, TBausteinRecommendationTier> RecommendationTiers;
    // Routing slips of the active target's Bausteine (server mode with the workflow on).
    QHash<int, TBausteinReview> Reviews;
    // Members of the open project in server mode, for the reviewer list.
    QVector<TProjectMember> ProjectMembers;
    // Measures per requirement on the target the active Baustein's assessments come from.
    QHash<int, int> MeasureCounts;
    // The active Baustein's requirements as loaded (before level and status filter).
    QVector<TRequirement> CurrentRequirements;
    QVector<TMeasure> CurrentMeasures;
    // The version the next assessment save sends.
    int CurrentAssessmentVersion = 0;
    // The requirement whose silent version conflict was last announced.
    int LastConflictNotifiedRequirementId = 0;
    TReportSummary ProjectSummary;
    QHash<int, TReportSummary> SummariesByTarget;
    // Why the summaries could not be computed; empty when they could.
    QString ProgressError;
    QHash<int, int> LastBausteinByTarget;
    QHash<int, int> LastRequirementByTarget;

    // The catalog the window works on: the open project's, else the context's.
    QString CatalogVersion() const;

    // Permission predicates on the state at the moment of the call.
    bool HasProject() const;
    bool HasTarget() const;
    bool IsRemote() const;
    bool CanEditProject() const;
    QString EffectiveRole() const;
    bool IsProjectOwner() const;
    bool CanManageMembers() const;
    bool CanLockModel() const;
    bool CanEditStructure() const;
    bool CanMoveOrDeleteTarget() const;
    bool IsViewer() const;
    bool IsAssignedBaustein(int ABausteinId) const;
    // "Modell lösen" for an active target with a locked model, else "Modell festziehen".
    QString ModelLockCaption() const;
    bool IsInheritedBaustein(int ABausteinId) const;
    bool IsWorkflowActive() const;
    // The active Baustein's routing slip, or the default one ("in_progress").
    TBausteinReview CurrentReview() const;
    // The routing slip forbids changing the active requirement's assessment.
    bool IsRequirementLocked() const;
    // The target whose assessments and measures the Baustein shows: the source of an
    // inherited assignment, else the active target.
    int AssignmentSourceTarget(int ABausteinId) const;
    // The routing slip forbids changing the Baustein's assignment or assessments.
    bool IsBausteinLocked(int ABausteinId) const;
    // Entries of ApplicabilityMap that are required or possible.
    int AssignedCount() const;
    // Required and possible Bausteine, ascending by id.
    QVector<int> AssignedBausteinIds() const;
    TApplicabilityStatus StatusOf(int ABausteinId) const;
    // Project open and a target active: only then do marks, filter and recommendations apply.
    bool ShowsTargetAssignments() const;

    // The Baustein list.
    TBaustein FindCatalogBaustein(int AId) const;
    // Bausteine whose id, title or group, or one of whose requirements, contains ASearch
    // (trimmed, ASCII letters folded).
    QSet<int> SearchBausteine(const QString &ASearch) const;
    // The catalog Bausteine the list shows for a search text and the ticked status boxes
    // (an empty set of statuses filters nothing).
    QVector<TBaustein> VisibleBausteine(const QString &ASearch,
                                        const QSet<TApplicabilityStatus> &AFilter) const;
    bool AnyBausteinPasses(const QSet<TApplicabilityStatus> &AFilter) const;
    QString BausteinCaption(const TBaustein &ABaustein, bool AHighlightRecommendations) const;
    TBausteinMark BausteinMark(int ABausteinId, bool AHighlightRecommendations) const;
    void RefreshRecommendations();

    void OpenProject(const TProject &AProject);
    // The open project's record as stored now; kept as it was when it is not listed.
    void ReloadActiveProject();
    void CloseProject();
    void ClearActiveTarget();

    TTargetObjectList LoadTargets() const;
    // The target's own assignments (inherited ones do not count).
    bool TargetHasAssignments(int ATargetId) const;
    // Among the targets with own assignments the first business process, else the first one.
    int FindTargetWithAssignments(const TTargetObjectList &AObjects, int AExcludedId = 0) const;
    // Depth first in list order below AParentId: the first with own assignments.
    int FindDescendantWithAssignments(const TTargetObjectList &AObjects, int AParentId) const;
    // Where a target without assignments finds them: a namesake, a descendant, or any target.
    int FindAssignmentSource(const TTargetObjectList &AObjects, const TTargetObject &ATarget) const;
    // The target a rebuilt tree activates. AFirstNodeData is the data of the tree's first node.
    int ChooseInitialTarget(const TTargetObjectList &AObjects, int APreferredId, int AFirstNodeData) const;
    TTargetObject DefaultParentForNewTarget(const TTargetObjectList &AObjects) const;
    static TDropDecision ValidateDrop(int ANodeData, bool AHasNode, const TTargetObjectList &AObjects,
                                      const TTargetObject &AMoving);

    void LoadProjectAssignments();
    // A target's own assignments, from ProjectAssignments when loaded.
    QHash<int, TApplicabilityStatus> OwnAssignments(int ATargetId) const;
    // Keeps ProjectAssignments in step with an assignment just stored.
    void NoteStoredAssignment(int ATargetId, int ABausteinId, TApplicabilityStatus AStatus);
    // Own and inherited assignments of the active target, and its routing slips.
    void LoadAssignments();
    // The same with the project's target objects already at hand.
    void LoadAssignments(const TTargetObjectList &AObjects);
    // The routing slips of the active target, and the members with them.
    void LoadReviews();
    void LoadProjectMembers();
    // The signed-in user in server mode, else 0.
    int CurrentUserId() const;
    TReviewPanelView ReviewPanelView() const;
    // The progress summaries of every target object; false with ProgressError when the
    // assessments could not be loaded (then no summary is shown rather than a wrong one).
    bool RefreshSummaries();
    // The Baustein and requirement last used on the active target, when the Baustein is still assigned.
    void RestoreRememberedBaustein();

    // The requirements grid of the active Baustein (see MainWindowRequirements.cpp).
    static bool IsAssessmentOverdue(const TRequirementAssessment &AAssessment);
    const TRequirement *FindCurrentRequirement(int ARequirementId) const;
    QVector<TRequirement> RequirementsOfBaustein(int ABausteinId) const;
    // Loads the Baustein's requirements, the measure counts and the assessments of its
    // source target at once and returns the rows the grid lists: withdrawn requirements
    // and levels the target's protection need does not call for are left out, and with a
    // non-empty AFilter only the statuses in it. Nothing, with AError, when the
    // assessments could not be loaded.
    std::optional<QVector<TRequirementGridRow>>
    LoadRequirementRows(int ABausteinId, const QSet<TAssessmentStatus> &AFilter, QString &AError);
    TRequirementGridRow GridRow(const TRequirement &ARequirement,
                                const TRequirementAssessment &AAssessment) const;
    // The summaries follow one stored assessment change of the active target, or one
    // measure more or less, without a new report.
    void ApplyAssessmentChange(const TRequirementAssessment &ABefore, const TRequirementAssessment &AAfter);
    // Never below 0 measures.
    void ApplyMeasureCountChange(int ARequirementId, int ADelta);
    // Which detail controls are enabled, given whether the due-date box is ticked.
    TDetailEnabling DetailEnabling(bool ADueDateTicked) const;
    // Why the active target's deviation text for the active Baustein cannot be stored now
    // (the role, the routing slip, the model lock); empty when it can.
    QString DeviationTextRefusal() const;
    // Recomputes one target's summary (after its assignments changed) and the project's with it.
    bool RefreshTargetSummary(int ATargetId);

    // The session store: the selection per target and the project's last selection.
    void RememberActiveSelection();
    void SaveSessionState();
    // Replaces the remembered maps by the stored ones; returns the last active target.
    int RestoreLastSelection();
};
