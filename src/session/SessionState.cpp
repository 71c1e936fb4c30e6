/*
 * Holds the main window's state of the open project without widgets: the active project, target,
 * Baustein and requirement, the target's own and inherited assignments, routing slips, members,
 * recommendations and progress summaries. Permission queries combine the remote flag with the
 * project's role and the target's model lock, and a local project acts as its owner. Opening or
 * closing a project clears the active target and the cached project assignments. LoadAssignments
 * runs once a target is active: it reads that target's assignments, merges the inherited ones and
 * reloads the routing slips. Selections are remembered per target and written to and read from the
 * app session store.
 */
#include "SessionState.h"

#include "AppContext.h"
#include "AppSession.h"
#include "BausteinRecommendationService.h"
#include "InheritanceService.h"
#include "ReportService.h"
#include "TeamServiceBase.h"

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {
// Tree nodes for layers carry data at or below this base, one value per target object type, so
// they do not collide with target ids above zero.
constexpr int layerDataBase = -1000;

bool IsAssignedStatus(TApplicabilityStatus AStatus)
{
    return AStatus == apRequired || AStatus == apPossible;
}
} // namespace

// A type with enum value n gives layerDataBase - n.
int LayerNodeData(TTargetObjectType AType)
{
    return layerDataBase - static_cast<int>(AType);
}

// Accepts data from layerDataBase down to the value for totInfrastructure, so a type with a larger
// enum value is not recognized as a layer.
bool IsLayerNodeData(int AData)
{
    return AData >= LayerNodeData(totInfrastructure) && AData <= layerDataBase;
}

// Inverse of LayerNodeData: layerDataBase - (layerDataBase - n) gives n back.
TTargetObjectType LayerTypeOfNodeData(int AData)
{
    return static_cast<TTargetObjectType>(layerDataBase - AData);
}

bool TSessionState::HasProject() const
{
    // An id of 0 or less means that no project is open.
    return ActiveProject.Id > 0;
}

bool TSessionState::HasTarget() const
{
    return ActiveTarget.Id > 0;
}

bool TSessionState::IsRemote() const
{
    return Remote;
}

bool TSessionState::CanEditProject() const
{
    // A local session may always edit. A remote one may edit when no project is open, or when
    // CanEditRole accepts the project's role.
    return !IsRemote() || !HasProject() || CanEditRole(ActiveProject.Role);
}

QString TSessionState::EffectiveRole() const
{
    // A local project acts with the owner's role code, so role-based rules treat its user as
    // owner.
    return IsRemote() ? ActiveProject.Role : ProjectRoleCode(prOwner);
}

bool TSessionState::IsProjectOwner() const
{
    return HasProject() && (!IsRemote() || ParseProjectRole(ActiveProject.Role) == prOwner);
}

bool TSessionState::CanManageMembers() const
{
    // Unlike IsProjectOwner, this is never true locally, since only a remote project has members
    // to manage.
    return IsRemote() && HasProject() && ParseProjectRole(ActiveProject.Role) == prOwner;
}

bool TSessionState::CanLockModel() const
{
    return HasProject() && CanToggleModelLock(EffectiveRole(), IsRemote());
}

bool TSessionState::CanEditStructure() const
{
    // Changing the structure also needs the active target's model lock rule to allow the effective
    // role.
    return CanEditProject() && CanChangeTargetModel(ActiveTarget.ModelLocked, EffectiveRole(), IsRemote());
}

bool TSessionState::CanMoveOrDeleteTarget() const
{
    // The scope root can never be moved or deleted.
    return CanEditProject() && HasTarget() && !IsScopeRoot(ActiveTarget);
}

bool TSessionState::IsViewer() const
{
    return IsRemote() && ParseProjectRole(ActiveProject.Role) == prViewer;
}

bool TSessionState::IsAssignedBaustein(int ABausteinId) const
{
    // Only required and possible count as assigned. Not applicable, undefined and ids missing from
    // the map do not.
    return IsAssignedStatus(ApplicabilityMap.value(ABausteinId, apUndefined));
}

int TSessionState::AssignedCount() const
{
    return static_cast<int>(
        std::count_if(ApplicabilityMap.cbegin(), ApplicabilityMap.cend(), IsAssignedStatus));
}

QString TSessionState::ModelLockCaption() const
{
    return HasTarget() && ActiveTarget.ModelLocked ? u"Modell lösen"_s : u"Modell festziehen"_s;
}

bool TSessionState::IsInheritedBaustein(int ABausteinId) const
{
    // Ids of 0 or less are never inherited, which covers "no Baustein active".
    return ABausteinId > 0 && InheritedBausteine.contains(ABausteinId);
}

bool TSessionState::IsWorkflowActive() const
{
    return IsRemote() && ActiveProject.WorkflowEnabled;
}

TBausteinReview TSessionState::CurrentReview() const
{
    // A Baustein without a stored routing slip gets a default one for the active project and
    // target.
    return Reviews.value(ActiveBausteinId,
                         DefaultBausteinReview(ActiveProject.Id, ActiveTarget.Id, ActiveBausteinId));
}

bool TSessionState::IsRequirementLocked() const
{
    // With the workflow off nothing is locked. Otherwise the slip's state and its returned
    // requirement ids decide for the active requirement.
    if (!IsWorkflowActive())
        return false;
    const TBausteinReview review = CurrentReview();
    return !CanEditRequirementInReview(true, review.State, review.ReturnedRequirementIds,
                                       ActiveRequirementId);
}

int TSessionState::AssignmentSourceTarget(int ABausteinId) const
{
    const auto inherited = InheritedBausteine.constFind(ABausteinId);
    // For an inherited Baustein this is the source target, whose assessments and measures are read
    // and stored; otherwise it is the active target.
    return inherited != InheritedBausteine.constEnd() ? inherited->SourceTargetId : ActiveTarget.Id;
}

bool TSessionState::IsBausteinLocked(int ABausteinId) const
{
    if (!IsWorkflowActive() || ABausteinId <= 0)
        return false;
    const TBausteinReview review =
        Reviews.value(ABausteinId, DefaultBausteinReview(ActiveProject.Id, ActiveTarget.Id, ABausteinId));
    return !CanEditBausteinInReview(true, review.State, review.ReturnedRequirementIds);
}

QVector<int> TSessionState::AssignedBausteinIds() const
{
    QVector<int> ids;
    for (auto entry = ApplicabilityMap.cbegin(); entry != ApplicabilityMap.cend(); ++entry) {
        if (IsAssignedStatus(entry.value()))
            ids.append(entry.key());
    }
    // Sorted ascending so the order does not depend on the map's iteration order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

TApplicabilityStatus TSessionState::StatusOf(int ABausteinId) const
{
    return ApplicabilityMap.value(ABausteinId, apUndefined);
}

bool TSessionState::ShowsTargetAssignments() const
{
    return HasProject() && HasTarget();
}

TBaustein TSessionState::FindCatalogBaustein(int AId) const
{
    const auto found = std::find_if(CatalogBausteine.cbegin(), CatalogBausteine.cend(),
                                    [AId](const TBaustein &ABaustein) { return ABaustein.Id == AId; });
    return found != CatalogBausteine.cend() ? *found : TBaustein();
}

QSet<int> TSessionState::SearchBausteine(const QString &ASearch) const
{
    // Case-insensitive ASCII substring match on the trimmed text. A hit in any requirement marks
    // that requirement's Baustein.
    const QString needle = AsciiLowerCase(ASearch.trimmed());
    const auto contains = [&needle](const QString &AText) { return AsciiLowerCase(AText).contains(needle); };
    QSet<int> found;
    for (const TBaustein &baustein : CatalogBausteine) {
        if (contains(baustein.ExternalId) || contains(baustein.Title) || contains(baustein.GroupName))
            found.insert(baustein.Id);
    }
    for (const TRequirement &requirement : CatalogRequirements) {
        if (contains(requirement.ExternalId) || contains(requirement.Title) || contains(requirement.Text) ||
            contains(requirement.ResponsibleRole))
            found.insert(requirement.BausteinDbId);
    }
    return found;
}

QVector<TBaustein> TSessionState::VisibleBausteine(const QString &ASearch,
                                                   const QSet<TApplicabilityStatus> &AFilter) const
{
    // The status filter applies only while a target's assignments show and the filter is not
    // empty; the search applies on top of it. Catalog order is kept.
    const bool filtering = ShowsTargetAssignments() && !AFilter.isEmpty();
    const bool searching = !ASearch.trimmed().isEmpty();
    const QSet<int> hits = searching ? SearchBausteine(ASearch) : QSet<int>();
    QVector<TBaustein> visible;
    for (const TBaustein &baustein : CatalogBausteine) {
        if (filtering && !AFilter.contains(StatusOf(baustein.Id)))
            continue;
        if (searching && !hits.contains(baustein.Id))
            continue;
        visible.append(baustein);
    }
    return visible;
}

bool TSessionState::AnyBausteinPasses(const QSet<TApplicabilityStatus> &AFilter) const
{
    // An empty filter lets no Baustein pass.
    return std::any_of(CatalogBausteine.cbegin(), CatalogBausteine.cend(),
                       [&](const TBaustein &ABaustein) { return AFilter.contains(StatusOf(ABaustein.Id)); });
}

// The status mark comes first. The inheritance arrow and the source caption then wrap the caption,
// and a recommendation mark is added only for an undefined status. Example: an inherited required
// Baustein gives "↓ ✓ A.1 Title (von Source)".
QString TSessionState::BausteinCaption(const TBaustein &ABaustein, bool AHighlightRecommendations) const
{
    QString caption = ABaustein.ExternalId + u' ' + ABaustein.Title;
    if (!ShowsTargetAssignments())
        return caption;
    const TApplicabilityStatus status = StatusOf(ABaustein.Id);
    if (status == apRequired)
        caption = u"✓ "_s + caption;
    else if (status == apPossible)
        caption = u"◐ "_s + caption;
    if (IsInheritedBaustein(ABaustein.Id))
        caption =
            u"↓ "_s + caption + u" (von "_s + InheritedBausteine.value(ABaustein.Id).SourceCaption + u')';
    if (AHighlightRecommendations && status == apUndefined && RecommendationTiers.contains(ABaustein.Id))
        caption = (RecommendationTiers.value(ABaustein.Id) == brtCore ? u"★ "_s : u"○ "_s) + caption;
    return caption;
}

TBausteinMark TSessionState::BausteinMark(int ABausteinId, bool AHighlightRecommendations) const
{
    if (!ShowsTargetAssignments())
        return bmPlain;
    const TApplicabilityStatus status = StatusOf(ABausteinId);
    // For an undefined Baustein, a recommendation tier takes the place of the plain mark.
    if (AHighlightRecommendations && status == apUndefined && RecommendationTiers.contains(ABausteinId))
        return RecommendationTiers.value(ABausteinId) == brtCore ? bmCoreRecommendation
                                                                 : bmSupplementaryRecommendation;
    switch (status) {
    case apRequired: return bmRequired;
    case apPossible: return bmPossible;
    case apNotApplicable: return bmNotApplicable;
    case apUndefined: break;
    }
    return bmPlain;
}

void TSessionState::RefreshRecommendations()
{
    // Rebuilt from the catalog and the active target on each call, and left empty without a
    // target.
    RecommendationTiers.clear();
    if (!ShowsTargetAssignments())
        return;
    for (const TBausteinRecommendation &recommendation :
         TBausteinRecommendationService::BuildRecommendations(CatalogBausteine, ActiveTarget))
        RecommendationTiers.insert(recommendation.BausteinDbId, recommendation.Tier);
}

QString TSessionState::CatalogVersion() const
{
    return HasProject() ? ProjectCatalogVersion(ActiveProject) : Context->CatalogVersion();
}

void TSessionState::OpenProject(const TProject &AProject)
{
    // Loads nothing itself: the project's assignments and the target are loaded by later calls.
    ActiveProject = AProject;
    ProjectAssignments.reset();
    ClearActiveTarget();
}

void TSessionState::ReloadActiveProject()
{
    // Takes the stored record with the same id. If the project is no longer listed, the record in
    // memory stays as it was.
    for (const TProject &project : Context->ProjectRepository()->LoadProjects()) {
        if (project.Id == ActiveProject.Id) {
            ActiveProject = project;
            return;
        }
    }
}

void TSessionState::CloseProject()
{
    ActiveProject = TProject();
    ProjectAssignments.reset();
    ClearActiveTarget();
}

void TSessionState::ClearActiveTarget()
{
    ActiveTarget = TTargetObject();
    ActiveBausteinId = 0;
    ActiveRequirementId = 0;
}

TTargetObjectList TSessionState::LoadTargets() const
{
    if (!HasProject())
        return {};
    return Context->TargetObjectRepository()->LoadTargetObjects(ActiveProject.Id);
}

bool TSessionState::TargetHasAssignments(int ATargetId) const
{
    // Reads the cached project assignments when they are loaded, and otherwise asks the repository
    // on each call.
    if (!HasProject() || ATargetId <= 0)
        return false;
    const TApplicabilityMap map = OwnAssignments(ATargetId);
    return std::any_of(map.cbegin(), map.cend(), IsAssignedStatus);
}

void TSessionState::LoadProjectAssignments()
{
    ProjectAssignments.reset();
    if (HasProject())
        ProjectAssignments = Context->TargetObjectRepository()->LoadProjectApplicability(ActiveProject.Id);
}

QHash<int, TApplicabilityStatus> TSessionState::OwnAssignments(int ATargetId) const
{
    // A target missing from the cache yields an empty map.
    if (ProjectAssignments)
        return ProjectAssignments->value(ATargetId);
    return Context->TargetObjectRepository()->LoadApplicabilityMap(ActiveProject.Id, ATargetId);
}

void TSessionState::NoteStoredAssignment(int ATargetId, int ABausteinId, TApplicabilityStatus AStatus)
{
    // Keeps the cache in step with a stored assignment: undefined removes the entry, any other
    // status sets it. Without a cache there is nothing to update.
    if (!ProjectAssignments)
        return;
    if (AStatus == apUndefined)
        (*ProjectAssignments)[ATargetId].remove(ABausteinId);
    else
        (*ProjectAssignments)[ATargetId].insert(ABausteinId, AStatus);
}

int TSessionState::FindTargetWithAssignments(const TTargetObjectList &AObjects, int AExcludedId) const
{
    // A process with assignments wins at once. Otherwise the first target with assignments in list
    // order is taken, with AExcludedId skipped when it is positive, and 0 when there is none.
    int first = 0;
    for (const TTargetObject &object : AObjects) {
        if ((AExcludedId > 0 && object.Id == AExcludedId) || !TargetHasAssignments(object.Id))
            continue;
        if (object.ObjType == totProcess)
            return object.Id;
        if (first == 0)
            first = object.Id;
    }
    return first;
}

int TSessionState::FindDescendantWithAssignments(const TTargetObjectList &AObjects, int AParentId) const
{
    // The parent-chain rules keep the objects a tree; the depth bound guards corrupt data.
    const std::function<int(int, int)> search = [&](int AParent, int ADepth) {
        // Depth-first in list order. A node listed as its own parent is skipped, and the search
        // stops below 64 levels.
        if (ADepth > 64)
            return 0;
        for (const TTargetObject &object : AObjects) {
            if (object.ParentId != AParent || object.Id == AParent)
                continue;
            if (TargetHasAssignments(object.Id))
                return object.Id;
            if (const int below = search(object.Id, ADepth + 1); below > 0)
                return below;
        }
        return 0;
    };
    return search(AParentId, 0);
}

int TSessionState::FindAssignmentSource(const TTargetObjectList &AObjects, const TTargetObject &ATarget) const
{
    // The order of tries is another object with the same name (ASCII, case-insensitive) that has
    // assignments, then a descendant with assignments, then any other target by the rules of
    // FindTargetWithAssignments.
    if (ATarget.Id <= 0)
        return 0;
    for (const TTargetObject &object : AObjects) {
        if (object.Id != ATarget.Id && SameTextAscii(object.Name, ATarget.Name) &&
            TargetHasAssignments(object.Id))
            return object.Id;
    }
    if (const int descendant = FindDescendantWithAssignments(AObjects, ATarget.Id); descendant > 0)
        return descendant;
    return FindTargetWithAssignments(AObjects, ATarget.Id);
}

int TSessionState::ChooseInitialTarget(const TTargetObjectList &AObjects, int APreferredId,
                                       int AFirstNodeData) const
{
    // A preferred id that is not among AObjects counts as no preference.
    int choice = APreferredId > 0 && FindTargetObject(AObjects, APreferredId).Id > 0 ? APreferredId : 0;
    // A preferred target without assignments gives way to one with assignments, but it stays when
    // no target has any.
    if (choice == 0 || !TargetHasAssignments(choice)) {
        if (const int withAssignments = FindTargetWithAssignments(AObjects); withAssignments > 0)
            choice = withAssignments;
    }
    if (choice == 0) {
        const auto root = std::find_if(AObjects.cbegin(), AObjects.cend(),
                                       [](const TTargetObject &AObject) { return AObject.ParentId == 0; });
        if (root != AObjects.cend())
            choice = root->Id;
    }
    // AFirstNodeData is used only when AObjects has no object without a parent.
    if (choice == 0)
        choice = AFirstNodeData;
    if (choice == 0)
        choice = FindRootScope(AObjects).Id;
    return choice;
}

TTargetObject TSessionState::DefaultParentForNewTarget(const TTargetObjectList &AObjects) const
{
    // A target that can have children becomes the parent itself; otherwise its parent is used, and
    // the root scope when neither applies.
    if (HasTarget()) {
        if (CanHaveChildren(ActiveTarget.ObjType))
            return ActiveTarget;
        if (const TTargetObject parent = FindTargetObject(AObjects, ActiveTarget.ParentId); parent.Id > 0)
            return parent;
    }
    return FindRootScope(AObjects);
}

TDropDecision TSessionState::ValidateDrop(int ANodeData, bool AHasNode, const TTargetObjectList &AObjects,
                                          const TTargetObject &AMoving)
{
    TDropDecision decision;
    if (!AHasNode) {
        decision.Message = u"Bitte ein Ziel wählen."_s;
        return decision;
    }
    // A layer node accepts only a target of its own type, and the target is placed under the root
    // scope.
    if (IsLayerNodeData(ANodeData)) {
        if (AMoving.ObjType != LayerTypeOfNodeData(ANodeData)) {
            decision.Message =
                u"Dieses Zielobjekt gehört in die Schicht „%1“."_s.arg(LayerCaption(AMoving.ObjType));
            return decision;
        }
        decision.NewParentId = FindRootScope(AObjects).Id;
    } else {
        decision.NewParentId = FindTargetObject(AObjects, ANodeData).Id;
    }
    // ValidateMove decides for both kinds of node; an empty message means the drop is accepted.
    decision.Message = ValidateMove(AObjects, AMoving, decision.NewParentId);
    decision.Accepted = decision.Message.isEmpty();
    return decision;
}

void TSessionState::LoadAssignments()
{
    // Without a target the tree is not loaded and the call below only clears the inherited
    // Bausteine.
    LoadAssignments(HasProject() && HasTarget() ? LoadTargets() : TTargetObjectList());
}

void TSessionState::LoadAssignments(const TTargetObjectList &AObjects)
{
    InheritedBausteine.clear();
    if (!HasProject() || !HasTarget())
        return;
    // The active target's own assignments are read anew, so that what others stored meanwhile
    // shows; the ancestors' come from the project's assignments loaded with the tree.
    ApplicabilityMap =
        Context->TargetObjectRepository()->LoadApplicabilityMap(ActiveProject.Id, ActiveTarget.Id);
    // Keeps the cache current with the fresh map, so that later OwnAssignments calls for this
    // target see what was just read.
    if (ProjectAssignments)
        ProjectAssignments->insert(ActiveTarget.Id, ApplicabilityMap);
    const TTargetObjectList &objects = AObjects;
    QHash<int, TApplicabilityMap> ancestorMaps;
    for (const TTargetObject &ancestor : TInheritanceService::AncestorChain(objects, ActiveTarget))
        ancestorMaps.insert(ancestor.Id, OwnAssignments(ancestor.Id));
    InheritedBausteine =
        TInheritanceService::CollectInherited(objects, ActiveTarget, ApplicabilityMap, ancestorMaps);
    // An inherited status fills in only where the target has no entry of its own, so the target's
    // own assignment wins.
    for (auto entry = InheritedBausteine.cbegin(); entry != InheritedBausteine.cend(); ++entry) {
        if (!ApplicabilityMap.contains(entry.key()))
            ApplicabilityMap.insert(entry.key(), entry.value().Status);
    }
    // The routing slips are read for the target just loaded.
    LoadReviews();
}

void TSessionState::LoadReviews()
{
    Reviews.clear();
    // Slips and members are loaded only with the workflow on and a target active; otherwise both
    // stay as they were cleared or left.
    if (!IsWorkflowActive() || !HasTarget())
        return;
    Reviews = Context->TargetObjectRepository()->LoadReviews(ActiveProject.Id, ActiveTarget.Id);
    LoadProjectMembers();
}

void TSessionState::LoadProjectMembers()
{
    ProjectMembers.clear();
    // A failed load leaves only "Kein Prüfer" to choose.
    if (HasProject() && Context->TeamService())
        ProjectMembers = Context->TeamService()->ListMembers(ActiveProject.Id);
}

int TSessionState::CurrentUserId() const
{
    // A local session has no user id and uses 0.
    return IsRemote() ? Context->RemoteUser().Id : 0;
}

TReviewPanelView TSessionState::ReviewPanelView() const
{
    TReviewPanelView view;
    // The panel shows only with the workflow on and a project, a target and a Baustein active;
    // otherwise every other field keeps its default.
    view.Visible = IsWorkflowActive() && HasProject() && HasTarget() && ActiveBausteinId > 0;
    if (!view.Visible)
        return view;
    const TBausteinReview review = CurrentReview();
    const bool inherited = IsInheritedBaustein(ActiveBausteinId);
    const QString role = EffectiveRole();
    const int userId = CurrentUserId();
    view.Caption = u"Laufzettel: "_s + ReviewStateToText(review.State);
    if (!review.AssignedReviewerName.isEmpty())
        view.Caption += u" · Prüfer: "_s + review.AssignedReviewerName;
    if (!review.ReviewNote.isEmpty())
        view.Hint = u"Rückgabe: "_s + review.ReviewNote;
    view.Submit = CanSubmitReview(true, inherited, review.State, role);
    view.Return = CanReturnReview(true, inherited, review.State, role, review.AssignedReviewerId, userId);
    view.Accept = CanAcceptReview(true, inherited, review.State, role, review.AssignedReviewerId, userId);
    // The reviewer list opens only for a role that may edit and a Baustein that is not inherited.
    // Members are listed only if their role may review, by display name, or by email when that is
    // empty.
    view.ReviewerList = CanEditRole(role) && !inherited;
    view.Reviewers.append({u"Kein Prüfer"_s, 0});
    for (const TProjectMember &member : ProjectMembers) {
        if (CanReviewRole(member.Role))
            view.Reviewers.append(
                {member.DisplayName.isEmpty() ? member.Email : member.DisplayName, member.UserId});
    }
    view.AssignedReviewerId = review.AssignedReviewerId;
    // The history is offered for remote projects and only for a Baustein that is not inherited.
    view.History = IsRemote() && !inherited;
    return view;
}

bool TSessionState::RefreshSummaries()
{
    // Everything is cleared first, so a failed report leaves empty summaries with ProgressError
    // set, and ApplyAssessmentChange and ApplyMeasureCountChange skip their updates.
    SummariesByTarget.clear();
    ProjectSummary = TReportSummary();
    ProgressError.clear();
    if (!HasProject())
        return true;
    TReportService service(Context->CatalogRepository(), Context->ProjectRepository(),
                           Context->TargetObjectRepository(), Context->MeasureRepository());
    QVector<TReportRow> rows;
    // Target 0 builds the report over the whole project, which is then split per target.
    if (!service.BuildSollIstReport(ActiveProject.Id, 0, ProjectCatalogVersion(ActiveProject), rows,
                                    ProgressError))
        return false;
    SummariesByTarget = TReportService::SummarizeByTargetObject(rows);
    ProjectSummary = TReportService::Summarize(rows);
    return true;
}

void TSessionState::RestoreRememberedBaustein()
{
    // The remembered Baustein becomes active again only while the target still has it assigned;
    // otherwise none is active.
    ActiveBausteinId = 0;
    ActiveRequirementId = 0;
    const int remembered = LastBausteinByTarget.value(ActiveTarget.Id);
    if (!IsAssignedBaustein(remembered))
        return;
    ActiveBausteinId = remembered;
    // Loading the Baustein's requirements selects this one again when it is listed.
    ActiveRequirementId = LastRequirementByTarget.value(ActiveTarget.Id);
}

void TSessionState::RememberActiveSelection()
{
    // Without an active target nothing is remembered.
    if (!HasTarget())
        return;
    LastBausteinByTarget.insert(ActiveTarget.Id, ActiveBausteinId);
    LastRequirementByTarget.insert(ActiveTarget.Id, ActiveRequirementId);
}

void TSessionState::SaveSessionState()
{
    if (!HasProject())
        return;
    // The per-target selection is stored only with a target active. The project's last selection
    // is always written, with zeros when nothing is active.
    if (HasTarget()) {
        RememberActiveSelection();
        TAppSessionStore::SaveTargetSelection(ActiveProject.Id, ActiveTarget.Id, ActiveBausteinId,
                                              ActiveRequirementId);
    }
    TSessionSelection selection;
    selection.TargetObjectId = ActiveTarget.Id;
    selection.BausteinId = ActiveBausteinId;
    selection.RequirementId = ActiveRequirementId;
    TAppSessionStore::SaveSession(ActiveProject.Id, selection);
}

int TSessionState::RestoreLastSelection()
{
    const TTargetSelections perTarget = TAppSessionStore::LoadTargetSelections(ActiveProject.Id);
    LastBausteinByTarget = perTarget.BausteineByTarget;
    LastRequirementByTarget = perTarget.RequirementsByTarget;
    const TSessionSelection last = TAppSessionStore::LoadSession(ActiveProject.Id);
    // The single last selection stands in only when no per-target selection exists.
    if (LastBausteinByTarget.isEmpty() && last.TargetObjectId > 0) {
        if (last.BausteinId > 0)
            LastBausteinByTarget.insert(last.TargetObjectId, last.BausteinId);
        if (last.RequirementId > 0)
            LastRequirementByTarget.insert(last.TargetObjectId, last.RequirementId);
    }
    // The last active target's id, 0 when none was saved; the caller decides whether it still
    // exists.
    return last.TargetObjectId;
}
