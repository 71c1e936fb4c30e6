/*
 * Builds the Soll-Ist rows and their summaries. A row is made for each non-withdrawn requirement
 * of a Baustein assigned as required or possible to a target object, but only when IsLevelRequired
 * accepts its level for that object's protection need. Each row then gets its stored assessment
 * and measure count, and the rows are sorted. A whole project is loaded in bulk through LoadSource
 * and BuildProjectReport; a single target object uses per-target loads and fetches requirements
 * lazily through RequirementsOf. Both paths share TReportContext and CatalogRows.
 * ReplaceCountedRow lets a caller update a summary for one changed row without recounting.
 */
#include "ReportService.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// Everything one report loads once and looks up by hash afterwards.
struct TReportService::TReportContext
{
    int ProjectId = 0;
    TDateTime Today = 0;
    QHash<int, TBaustein> BausteinById;
    // In project mode this is filled up front for every catalog Baustein, so RequirementsOf never
    // queries the repository. In target mode it is filled on first use.
    QHash<int, QVector<TRequirement>> RequirementsByBausteinId;
    QVector<TReportRow> Rows;
    // Set by the Append functions on failure and copied into the caller's error message.
    QString Error;
};

namespace {

// Only these two assignments produce rows; any other status in an applicability map is skipped.
bool IsAssignedStatus(TApplicabilityStatus AStatus)
{
    return AStatus == apRequired || AStatus == apPossible;
}

// Plain QString comparison on each key, so an id text "A.10" sorts before "A.2".
bool RowLess(const TReportRow &A, const TReportRow &B)
{
    if (A.TargetObjectName != B.TargetObjectName)
        return A.TargetObjectName < B.TargetObjectName;
    if (A.BausteinExternalId != B.BausteinExternalId)
        return A.BausteinExternalId < B.BausteinExternalId;
    return A.RequirementExternalId < B.RequirementExternalId;
}

// Stable, so that rows equal in all three keys keep the target list's order in both modes.
void SortRows(QVector<TReportRow> &ARows)
{
    std::stable_sort(ARows.begin(), ARows.end(), RowLess);
}

// Ascending Baustein ids, so that the report does not depend on hash order.
QVector<int> SortedAssignedBausteinIds(const QHash<int, TApplicabilityStatus> &AMap)
{
    QVector<int> ids;
    for (auto entry = AMap.constBegin(); entry != AMap.constEnd(); ++entry) {
        if (IsAssignedStatus(entry.value()))
            ids.append(entry.key());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// ASign 1 counts the row, -1 takes it out again.
void CountRow(TReportSummary &ASummary, const TReportRow &ARow, int ASign = 1)
{
    ASummary.TotalRequirements += ASign;
    switch (ARow.Status) {
    case asOpen: ASummary.OpenCount += ASign; break;
    case asPartial: ASummary.PartialCount += ASign; break;
    case asFulfilled: ASummary.FulfilledCount += ASign; break;
    case asNotApplicable: ASummary.NotApplicableCount += ASign; break;
    }
    if (ARow.Overdue)
        ASummary.OverdueCount += ASign;
    // The measure count is weighted as well: removing a row that has 3 measures with sign -1
    // subtracts 3.
    ASummary.MeasureCount += ASign * ARow.MeasureCount;
}

// The row as far as target object and catalog decide it.
TReportRow CatalogRow(const TTargetObject &ATarget, const TBaustein &ABaustein,
                      const TRequirement &ARequirement, TApplicabilityStatus AApplicability)
{
    // Status, responsible, due date, note, overdue flag and measure count keep their TReportRow
    // defaults until AddAssessment and the caller fill them.
    TReportRow row;
    row.TargetObjectId = ATarget.Id;
    row.TargetObjectName = ATarget.Name;
    row.BausteinDbId = ABaustein.Id;
    row.BausteinExternalId = ARequirement.BausteinExternalId;
    row.BausteinTitle = ABaustein.Title;
    row.RequirementDbId = ARequirement.Id;
    row.RequirementExternalId = ARequirement.ExternalId;
    row.RequirementTitle = ARequirement.Title;
    row.Level = RequirementLevelToText(ARequirement.Level);
    row.Applicability = AApplicability;
    return row;
}

// The rows' requirement ids in row order; these are the requirements whose assessments get loaded.
QVector<int> RequirementIds(const QVector<TReportRow> &ARows)
{
    QVector<int> ids;
    ids.reserve(ARows.size());
    for (const TReportRow &row : ARows)
        ids.append(row.RequirementDbId);
    return ids;
}

// The overdue flag comes from the assessment's status and due date against AToday, so one report
// judges every row against the same date.
void AddAssessment(TReportRow &ARow, const TRequirementAssessment &AAssessment, TDateTime AToday)
{
    ARow.Status = AAssessment.Status;
    ARow.Responsible = AAssessment.Responsible;
    ARow.DueDate = AAssessment.DueDate;
    ARow.Note = AAssessment.Note;
    ARow.Overdue = TReportService::IsOverdue(AAssessment, AToday);
}

} // namespace

TReportService::TReportService(TCatalogRepositoryBase *ACatalog, TProjectRepositoryBase *AProject,
                               TTargetObjectRepositoryBase *ATarget, TMeasureRepositoryBase *AMeasure)
    : FCatalog(ACatalog), FProject(AProject), FTarget(ATarget), FMeasure(AMeasure)
{
}

bool TReportService::BuildSollIstReport(int AProjectId, int ATargetObjectId, const QString &ACatalogVersion,
                                        QVector<TReportRow> &ARows, QString &AErrorMessage)
{
    ARows.clear();
    AErrorMessage.clear();
    if (ATargetObjectId == 0) {
        // A whole project in server mode would cost several requests per target object.
        TReportSource source;
        // A failing LoadSource short-circuits, so BuildProjectReport never runs on incomplete
        // data.
        return LoadSource(AProjectId, ACatalogVersion, source, AErrorMessage) &&
               BuildProjectReport(AProjectId, source, ARows, AErrorMessage);
    }
    // Single target: requirements are not preloaded; RequirementsOf loads them per Baustein only
    // for assigned Bausteine.
    TReportContext context;
    context.ProjectId = AProjectId;
    context.Today = Today();
    IndexCatalog(context, FCatalog->LoadBausteine(CatalogVersionStandard(ACatalogVersion), ACatalogVersion));
    // All target objects are loaded and scanned for the id. An unknown id gives an empty report
    // and true, not an error.
    for (const TTargetObject &target : FTarget->LoadTargetObjects(AProjectId)) {
        if (target.Id == ATargetObjectId && !AppendTargetRows(context, target)) {
            AErrorMessage = context.Error;
            return false;
        }
    }
    // Sorting only after all rows are in gives the same order as the project path.
    SortRows(context.Rows);
    ARows = std::move(context.Rows);
    return true;
}

bool TReportService::LoadSource(int AProjectId, const QString &ACatalogVersion, TReportSource &ASource,
                                QString &AErrorMessage)
{
    // Reset so that nothing from an earlier use of ASource remains.
    ASource = TReportSource();
    AErrorMessage.clear();
    ASource.Bausteine = FCatalog->LoadBausteine(CatalogVersionStandard(ACatalogVersion), ACatalogVersion);
    ASource.TargetObjects = FTarget->LoadTargetObjects(AProjectId);
    // One request for the catalog version instead of one per assigned Baustein.
    ASource.Requirements =
        FCatalog->LoadAllRequirements(CatalogVersionStandard(ACatalogVersion), ACatalogVersion);
    std::optional<TProjectApplicability> applicability = FTarget->LoadProjectApplicability(AProjectId);
    if (!applicability) {
        AErrorMessage =
            u"Die Baustein-Zuordnungen konnten nicht geladen werden: %1"_s.arg(FTarget->GetLastError());
        return false;
    }
    ASource.Applicability = std::move(*applicability);
    return true;
}

bool TReportService::BuildProjectReport(int AProjectId, const TReportSource &ASource,
                                        QVector<TReportRow> &ARows, QString &AErrorMessage)
{
    ARows.clear();
    AErrorMessage.clear();
    TReportContext context;
    context.ProjectId = AProjectId;
    // Read once per build, so every row is compared against the same date even across midnight.
    context.Today = Today();
    IndexCatalog(context, ASource.Bausteine);
    // Requirements are grouped before any row is built, so CatalogRows never has to ask the
    // catalog per Baustein.
    CacheRequirements(context, ASource.Requirements);
    if (!AppendProjectRows(context, ASource)) {
        AErrorMessage = context.Error;
        return false;
    }
    SortRows(context.Rows);
    ARows = std::move(context.Rows);
    return true;
}

bool TReportService::SummarizeByTargetObjectForProject(int AProjectId, const QString &ACatalogVersion,
                                                       QHash<int, TReportSummary> &ASummaries,
                                                       QString &AErrorMessage)
{
    QVector<TReportRow> rows;
    // On failure the rows are empty, so ASummaries is still assigned but empty; only the return
    // value reports the failure.
    const bool built = BuildSollIstReport(AProjectId, 0, ACatalogVersion, rows, AErrorMessage);
    ASummaries = SummarizeByTargetObject(rows);
    return built;
}

bool TReportService::AppendTargetRows(TReportContext &AContext, const TTargetObject &ATarget)
{
    QVector<TReportRow> rows =
        CatalogRows(AContext, ATarget, FTarget->LoadApplicabilityMap(AContext.ProjectId, ATarget.Id));
    // Without any row, the assessment and measure loads are not made at all.
    if (rows.isEmpty())
        return true;
    // One load per target object; a requirement never assessed reads as an open default record.
    const std::optional<QHash<int, TRequirementAssessment>> assessments =
        FProject->LoadAssessments(AContext.ProjectId, ATarget.Id, RequirementIds(rows));
    if (!assessments) {
        AContext.Error = u"Die Bewertungen von \"%1\" konnten nicht geladen werden: %2"_s.arg(
            ATarget.Name, FProject->GetLastError());
        return false;
    }
    // A requirement without measures reads as 0 through value().
    const QHash<int, int> measureCounts = FMeasure->MeasureCounts(AContext.ProjectId, ATarget.Id);
    for (TReportRow &row : rows) {
        row.MeasureCount = measureCounts.value(row.RequirementDbId);
        AddAssessment(row, assessments->value(row.RequirementDbId), AContext.Today);
    }
    AContext.Rows += rows;
    return true;
}

bool TReportService::AppendProjectRows(TReportContext &AContext, const TReportSource &ASource)
{
    QVector<TReportRow> rows;
    // Requirement ids per target object that has rows, so the bulk load asks only for what the
    // report shows.
    QHash<int, QVector<int>> requirementIdsByTarget;
    QStringList targetNames;
    for (const TTargetObject &target : ASource.TargetObjects) {
        const QVector<TReportRow> targetRows =
            CatalogRows(AContext, target, ASource.Applicability.value(target.Id));
        if (targetRows.isEmpty())
            continue;
        requirementIdsByTarget.insert(target.Id, RequirementIds(targetRows));
        targetNames.append(target.Name);
        rows += targetRows;
    }
    // No target object has rows: neither bulk load runs and the report is empty.
    if (rows.isEmpty())
        return true;
    const std::optional<TProjectAssessments> assessments =
        FProject->LoadProjectAssessments(AContext.ProjectId, requirementIdsByTarget);
    if (!assessments) {
        // Named like a single target's failure when only one target object has rows.
        const QString what =
            targetNames.size() == 1 ? u"von \"%1\""_s.arg(targetNames.first()) : u"des Projekts"_s;
        AContext.Error =
            u"Die Bewertungen %1 konnten nicht geladen werden: %2"_s.arg(what, FProject->GetLastError());
        return false;
    }
    // One load for the whole project, keyed by target object and then by requirement.
    const std::optional<TProjectMeasureCounts> measureCounts =
        FMeasure->ProjectMeasureCounts(AContext.ProjectId);
    if (!measureCounts) {
        AContext.Error = u"Die Maßnahmen konnten nicht gezählt werden: %1"_s.arg(FMeasure->GetLastError());
        return false;
    }
    for (TReportRow &row : rows) {
        // The nested value() calls give 0 for a target or requirement without measures and a
        // default assessment for one never assessed, as in the per-target path.
        row.MeasureCount = measureCounts->value(row.TargetObjectId).value(row.RequirementDbId);
        AddAssessment(row, assessments->value(row.TargetObjectId).value(row.RequirementDbId), AContext.Today);
    }
    AContext.Rows += rows;
    return true;
}

void TReportService::IndexCatalog(TReportContext &AContext, const QVector<TBaustein> &ABausteine)
{
    for (const TBaustein &baustein : ABausteine)
        AContext.BausteinById.insert(baustein.Id, baustein);
}

void TReportService::CacheRequirements(TReportContext &AContext, const QVector<TRequirement> &ARequirements)
{
    // An empty list leaves the cache empty, and RequirementsOf then loads each Baustein's
    // requirements on its own.
    if (ARequirements.isEmpty())
        return;
    // Every indexed Baustein gets an entry, even an empty one, so a Baustein without requirements
    // is found in the cache and not loaded again.
    for (auto baustein = AContext.BausteinById.cbegin(); baustein != AContext.BausteinById.cend(); ++baustein)
        AContext.RequirementsByBausteinId.insert(baustein.key(), {});
    for (const TRequirement &requirement : ARequirements)
        AContext.RequirementsByBausteinId[requirement.BausteinDbId].append(requirement);
}

// The rows the assignments call for, as far as target object and catalog decide them.
QVector<TReportRow> TReportService::CatalogRows(TReportContext &AContext, const TTargetObject &ATarget,
                                                const QHash<int, TApplicabilityStatus> &AAssignments)
{
    QVector<TReportRow> rows;
    // Ascending ids fix the order within a target object before sorting; the stable sort keeps it
    // for rows that are equal in all keys.
    for (const int bausteinId : SortedAssignedBausteinIds(AAssignments)) {
        const auto baustein = AContext.BausteinById.constFind(bausteinId);
        // An assignment to a Baustein that is not in the loaded catalog version gives no rows.
        if (baustein == AContext.BausteinById.constEnd())
            continue;
        for (const TRequirement &requirement : RequirementsOf(AContext, bausteinId)) {
            if (!requirement.Withdrawn && IsLevelRequired(requirement.Level, ATarget.ProtectionNeed))
                rows.append(CatalogRow(ATarget, *baustein, requirement, AAssignments.value(bausteinId)));
        }
    }
    return rows;
}

const QVector<TRequirement> &TReportService::RequirementsOf(TReportContext &AContext, int ABausteinId)
{
    // On a miss the requirements are loaded by Baustein id and kept, so each Baustein costs at
    // most one load per build.
    auto cached = AContext.RequirementsByBausteinId.find(ABausteinId);
    if (cached == AContext.RequirementsByBausteinId.end())
        cached =
            AContext.RequirementsByBausteinId.insert(ABausteinId, FCatalog->LoadRequirements(ABausteinId));
    return *cached;
}

TReportSummary TReportService::Summarize(const QVector<TReportRow> &ARows)
{
    TReportSummary summary;
    for (const TReportRow &row : ARows)
        CountRow(summary, row);
    return summary;
}

QHash<int, TReportSummary> TReportService::SummarizeByTargetObject(const QVector<TReportRow> &ARows)
{
    QHash<int, TReportSummary> summaries;
    for (const TReportRow &row : ARows)
        CountRow(summaries[row.TargetObjectId], row);
    return summaries;
}

int TReportService::ProgressPercent(const TReportSummary &ASummary)
{
    return SummaryProgressPercent(ASummary);
}

QString TReportService::FormatSummaryText(const TReportSummary &ASummary)
{
    // Zero requirements has its own text, so no percentage is shown for that case.
    if (ASummary.TotalRequirements == 0)
        return u"Keine anwendbaren Anforderungen"_s;
    // Done counts fulfilled plus not applicable: 6 fulfilled, 2 not applicable and 10 in total
    // give 8/10.
    QString text = u"%1% abgeschlossen (%2/%3 Anforderungen)"_s.arg(ProgressPercent(ASummary))
                       .arg(ASummary.FulfilledCount + ASummary.NotApplicableCount)
                       .arg(ASummary.TotalRequirements);
    QStringList parts;
    if (ASummary.OpenCount > 0)
        parts << u"%1 offen"_s.arg(ASummary.OpenCount);
    if (ASummary.PartialCount > 0)
        parts << u"%1 teilweise"_s.arg(ASummary.PartialCount);
    if (ASummary.OverdueCount > 0)
        parts << u"%1 überfällig"_s.arg(ASummary.OverdueCount);
    if (ASummary.MeasureCount > 0)
        parts << u"%1 Maßnahmen"_s.arg(ASummary.MeasureCount);
    // Only nonzero counters are listed; when there are none, the text ends after the parenthesis.
    if (!parts.isEmpty())
        text += u" — "_s + parts.join(u", "_s);
    return text;
}

QString TReportService::FormatTreeProgressSuffix(const TReportSummary &ASummary)
{
    // No requirements gives an empty suffix, so the tree label stays unchanged.
    if (ASummary.TotalRequirements == 0)
        return {};
    QString suffix = u" · %1%"_s.arg(ProgressPercent(ASummary));
    if (ASummary.OverdueCount > 0)
        suffix += u", %1 überfällig"_s.arg(ASummary.OverdueCount);
    return suffix;
}

bool TReportService::IsPastDue(TDateTime ADueDate, TDateTime AToday)
{
    // An invalid due date means no deadline and is never past due. On the due day itself it is not
    // yet past due; only a later date is.
    return IsValidDate(ADueDate) && AToday > ADueDate;
}

bool TReportService::IsOverdue(const TRequirementAssessment &AAssessment, TDateTime AToday)
{
    // Fulfilled or not applicable requirements are never overdue, whatever the date.
    const bool settled = AAssessment.Status == asFulfilled || AAssessment.Status == asNotApplicable;
    return IsPastDue(AAssessment.DueDate, AToday) && !settled;
}

void TReportService::ReplaceCountedRow(TReportSummary &ASummary, const TReportRow &ABefore,
                                       const TReportRow &AAfter)
{
    // Taking the old row out and counting the new one changes each counter by the difference. A
    // row going from open to fulfilled lowers OpenCount by 1 and raises FulfilledCount by 1, while
    // TotalRequirements stays the same.
    CountRow(ASummary, ABefore, -1);
    CountRow(ASummary, AAfter);
}

TReportRow TReportService::AssessedRow(const TRequirementAssessment &AAssessment, int AMeasureCount,
                                       TDateTime AToday)
{
    // Only ids, assessment fields and measure count are set and the catalog texts stay empty,
    // which is enough for CountRow: it reads only status, overdue flag and measure count.
    TReportRow row;
    row.RequirementDbId = AAssessment.RequirementDbId;
    row.TargetObjectId = AAssessment.TargetObjectId;
    row.MeasureCount = AMeasureCount;
    AddAssessment(row, AAssessment, AToday);
    return row;
}
