// The requirements grid of the main window's state: which requirements the active
// Baustein lists with which assessment, and how the progress summaries follow a single
// stored change without a new report.

#include "SessionState.h"

#include "AppContext.h"
#include "ReportService.h"

using namespace Qt::Literals::StringLiterals;

namespace {
void AddSummary(TReportSummary &ATotal, const TReportSummary &APart, int ASign)
{
    ATotal.TotalRequirements += ASign * APart.TotalRequirements;
    ATotal.OpenCount += ASign * APart.OpenCount;
    ATotal.PartialCount += ASign * APart.PartialCount;
    ATotal.FulfilledCount += ASign * APart.FulfilledCount;
    ATotal.NotApplicableCount += ASign * APart.NotApplicableCount;
    ATotal.OverdueCount += ASign * APart.OverdueCount;
    ATotal.MeasureCount += ASign * APart.MeasureCount;
}

} // namespace

// Overdue is judged by the report service against Today(), the same service and date that
// ApplyAssessmentChange uses to count rows, so a grid row and the summaries agree on it.
bool TSessionState::IsAssessmentOverdue(const TRequirementAssessment &AAssessment)
{
    return TReportService::IsOverdue(AAssessment, Today());
}

// Linear search over CurrentRequirements, which LoadRequirementRows replaces. The returned pointer
// points into that vector and is no longer valid once the vector is loaded anew. Returns nullptr
// when the id is not listed.
const TRequirement *TSessionState::FindCurrentRequirement(int ARequirementId) const
{
    const auto found = std::find_if(
        CurrentRequirements.cbegin(), CurrentRequirements.cend(),
        [ARequirementId](const TRequirement &ARequirement) { return ARequirement.Id == ARequirementId; });
    return found == CurrentRequirements.cend() ? nullptr : &*found;
}

// The catalog in memory holds every requirement in identifier order; only without it is
// the store asked.
QVector<TRequirement> TSessionState::RequirementsOfBaustein(int ABausteinId) const
{
    QVector<TRequirement> requirements;
    for (const TRequirement &requirement : CatalogRequirements) {
        if (requirement.BausteinDbId == ABausteinId)
            requirements.append(requirement);
    }
    // When the catalog in memory has no requirement for this Baustein, for example because no
    // catalog is loaded, the repository is asked instead.
    return requirements.isEmpty() ? Context->CatalogRepository()->LoadRequirements(ABausteinId)
                                  : requirements;
}

// Measure counts and assessments are read on the assignment source target, so an inherited
// Baustein shows the source's values. MeasureCounts and CurrentRequirements are replaced before
// the assessments load, so they stay replaced even when this returns std::nullopt with the
// repository's error in AError.
std::optional<QVector<TRequirementGridRow>>
TSessionState::LoadRequirementRows(int ABausteinId, const QSet<TAssessmentStatus> &AFilter, QString &AError)
{
    const int source = AssignmentSourceTarget(ABausteinId);
    MeasureCounts = Context->MeasureRepository()->MeasureCounts(ActiveProject.Id, source);
    CurrentRequirements = RequirementsOfBaustein(ABausteinId);
    QVector<const TRequirement *> listed;
    QVector<int> ids;
    // Withdrawn requirements and those whose level the active target's protection need does not
    // require are not listed. The pointers in listed stay valid because CurrentRequirements is not
    // changed until the rows are built.
    for (const TRequirement &requirement : std::as_const(CurrentRequirements)) {
        if (requirement.Withdrawn || !IsLevelRequired(requirement.Level, ActiveTarget.ProtectionNeed))
            continue;
        listed.append(&requirement);
        ids.append(requirement.Id);
    }
    TProjectRepositoryBase *projects = Context->ProjectRepository();
    // One load for the whole grid instead of one per row.
    const std::optional<QHash<int, TRequirementAssessment>> assessments =
        projects->LoadAssessments(ActiveProject.Id, source, ids);
    if (!assessments) {
        AError = projects->GetLastError();
        return std::nullopt;
    }
    QVector<TRequirementGridRow> rows;
    for (const TRequirement *requirement : std::as_const(listed)) {
        // A requirement with no stored assessment gets an unassessed record on the source target,
        // so the status filter still judges it by a status.
        const TRequirementAssessment assessment =
            assessments->value(requirement->Id, UnassessedRecord(ActiveProject.Id, source, requirement->Id));
        // An empty filter lets every listed requirement through.
        if (AFilter.isEmpty() || AFilter.contains(assessment.Status))
            rows.append(GridRow(*requirement, assessment));
    }
    return rows;
}

TRequirementGridRow TSessionState::GridRow(const TRequirement &ARequirement,
                                           const TRequirementAssessment &AAssessment) const
{
    return {ARequirement, AAssessment, MeasureCounts.value(ARequirement.Id),
            IsAssessmentOverdue(AAssessment)};
}

// The summaries move only when they loaded without error and the change is on the active target.
// An assessment stored on another target, such as the source of an inherited Baustein, leaves them
// as they are. The measure count is the same for the before and after rows, so only status and
// due-date effects move the counts of both the target and the project.
void TSessionState::ApplyAssessmentChange(const TRequirementAssessment &ABefore,
                                          const TRequirementAssessment &AAfter)
{
    if (!ProgressError.isEmpty() || AAfter.TargetObjectId != ActiveTarget.Id)
        return;
    auto summary = SummariesByTarget.find(AAfter.TargetObjectId);
    if (summary == SummariesByTarget.end()) {
        // The summaries predate the assignment of this Baustein: count the target anew.
        RefreshTargetSummary(AAfter.TargetObjectId);
        return;
    }
    const TDateTime today = Today();
    const int measures = MeasureCounts.value(AAfter.RequirementDbId);
    const TReportRow before = TReportService::AssessedRow(ABefore, measures, today);
    const TReportRow after = TReportService::AssessedRow(AAfter, measures, today);
    TReportService::ReplaceCountedRow(*summary, before, after);
    TReportService::ReplaceCountedRow(ProjectSummary, before, after);
}

// The count never goes below zero, and the summaries move by the applied amount only. For example,
// count 1 with delta -3 gives qMax(0, -2) - 1 = -1, so the count becomes 0. The operator[] call
// adds an entry of 0 for an unknown id. MeasureCounts changes even when the summaries are skipped.
void TSessionState::ApplyMeasureCountChange(int ARequirementId, int ADelta)
{
    int &count = MeasureCounts[ARequirementId];
    const int applied = qMax(0, count + ADelta) - count;
    count += applied;
    auto summary = SummariesByTarget.find(ActiveTarget.Id);
    if (!ProgressError.isEmpty() || summary == SummariesByTarget.end())
        return;
    summary->MeasureCount += applied;
    ProjectSummary.MeasureCount += applied;
}

// Without a project, or after a failed load of the summaries, every summary is rebuilt. Otherwise
// only this target's report is built. On failure it returns false with ProgressError set, which
// stops later incremental updates.
bool TSessionState::RefreshTargetSummary(int ATargetId)
{
    if (!HasProject() || !ProgressError.isEmpty())
        return RefreshSummaries();
    TReportService service(Context->CatalogRepository(), Context->ProjectRepository(),
                           Context->TargetObjectRepository(), Context->MeasureRepository());
    QVector<TReportRow> rows;
    if (!service.BuildSollIstReport(ActiveProject.Id, ATargetId, ProjectCatalogVersion(ActiveProject), rows,
                                    ProgressError))
        return false;
    // take returns an empty summary for a target without an entry, so nothing is subtracted then.
    // A target whose report has no rows keeps no entry.
    AddSummary(ProjectSummary, SummariesByTarget.take(ATargetId), -1);
    if (!rows.isEmpty()) {
        const TReportSummary summary = TReportService::Summarize(rows);
        SummariesByTarget.insert(ATargetId, summary);
        AddSummary(ProjectSummary, summary, 1);
    }
    return true;
}

// Editing the fields needs an editable project, a Baustein that is not inherited, no review lock
// and an active requirement. The due date also needs the box ticked. Measures can be viewed
// whenever a target and a requirement are active.
TDetailEnabling TSessionState::DetailEnabling(bool ADueDateTicked) const
{
    const bool targetActive = HasProject() && HasTarget();
    const bool editable = targetActive && CanEditProject();
    const bool inherited = IsInheritedBaustein(ActiveBausteinId);
    const bool locked = IsRequirementLocked();
    const bool requirementActive = ActiveRequirementId > 0;
    // Without a requirement a changed field could not be stored.
    const bool fields = editable && !inherited && !locked && requirementActive;
    TDetailEnabling enabling;
    enabling.Fields = fields;
    enabling.DueDate = fields && ADueDateTicked;
    // An inherited Baustein's deviation text belongs to the active target: editable where it
    // can be stored there. Without a requirement nothing typed could be stored.
    enabling.NoteReadOnly =
        locked || !editable || !requirementActive || (inherited && !DeviationTextRefusal().isEmpty());
    enabling.NoteCaption = inherited ? u"Abweichungstext"_s : u"Umsetzung"_s;
    enabling.ExpandNote = requirementActive;
    enabling.AddOrDeleteMeasure = fields;
    enabling.EditMeasure = targetActive && requirementActive;
    enabling.EditMeasureCaption = fields ? u"Bearbeiten"_s : u"Anzeigen"_s;
    return enabling;
}

// The checks run in this order: the right to edit the project, the review lock of the active
// Baustein, then the model lock. The first that fails gives the message, and an empty string means
// the deviation text may be stored.
QString TSessionState::DeviationTextRefusal() const
{
    if (!CanEditProject())
        return ReviewErrorMessage(u"forbidden"_s);
    if (IsBausteinLocked(ActiveBausteinId))
        return ReviewLockMessage(CurrentReview().State);
    if (!CanEditStructure())
        return ModelLockedMessage();
    return QString();
}
