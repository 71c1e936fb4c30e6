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
    QHash<int, QVector<TRequirement>> RequirementsByBausteinId;
    QVector<TReportRow> Rows;
};

namespace {

bool IsAssignedStatus(TApplicabilityStatus AStatus)
{
    return AStatus == apRequired || AStatus == apPossible;
}

bool IsSettledStatus(TAssessmentStatus AStatus)
{
    return AStatus == asFulfilled || AStatus == asNotApplicable;
}

bool RowLess(const TReportRow &A, const TReportRow &B)
{
    if (A.TargetObjectName != B.TargetObjectName)
        return A.TargetObjectName < B.TargetObjectName;
    if (A.BausteinExternalId != B.BausteinExternalId)
        return A.BausteinExternalId < B.BausteinExternalId;
    return A.RequirementExternalId < B.RequirementExternalId;
}

// Ascending Baustein ids, so that the report does not depend on hash order.
QVector<int> SortedAssignedBausteinIds(const QHash<int, TApplicabilityStatus> &AMap)
{
    QVector<int> Ids;
    for (auto Entry = AMap.constBegin(); Entry != AMap.constEnd(); ++Entry) {
        if (IsAssignedStatus(Entry.value()))
            Ids.append(Entry.key());
    }
    std::sort(Ids.begin(), Ids.end());
    return Ids;
}

void CountRow(TReportSummary &ASummary, const TReportRow &ARow)
{
    ++ASummary.TotalRequirements;
    switch (ARow.Status) {
    case asOpen: ++ASummary.OpenCount; break;
    case asPartial: ++ASummary.PartialCount; break;
    case asFulfilled: ++ASummary.FulfilledCount; break;
    case asNotApplicable: ++ASummary.NotApplicableCount; break;
    }
    if (ARow.Overdue)
        ++ASummary.OverdueCount;
    ASummary.MeasureCount += ARow.MeasureCount;
}

// The row as far as target object and catalog decide it.
TReportRow CatalogRow(const TTargetObject &ATarget, const TBaustein &ABaustein,
                      const TRequirement &ARequirement, TApplicabilityStatus AApplicability)
{
    TReportRow Row;
    Row.TargetObjectId = ATarget.Id;
    Row.TargetObjectName = ATarget.Name;
    Row.BausteinDbId = ABaustein.Id;
    Row.BausteinExternalId = ARequirement.BausteinExternalId;
    Row.BausteinTitle = ABaustein.Title;
    Row.RequirementDbId = ARequirement.Id;
    Row.RequirementExternalId = ARequirement.ExternalId;
    Row.RequirementTitle = ARequirement.Title;
    Row.Level = RequirementLevelToText(ARequirement.Level);
    Row.Applicability = AApplicability;
    return Row;
}

void AddAssessment(TReportRow &ARow, const TRequirementAssessment &AAssessment, TDateTime AToday)
{
    ARow.Status = AAssessment.Status;
    ARow.Responsible = AAssessment.Responsible;
    ARow.DueDate = AAssessment.DueDate;
    ARow.Overdue =
        TReportService::IsPastDue(AAssessment.DueDate, AToday) && !IsSettledStatus(AAssessment.Status);
}

} // namespace

TReportService::TReportService(TCatalogRepositoryBase *ACatalog, TProjectRepositoryBase *AProject,
                               TTargetObjectRepositoryBase *ATarget, TMeasureRepositoryBase *AMeasure)
    : FCatalog(ACatalog), FProject(AProject), FTarget(ATarget), FMeasure(AMeasure)
{
}

QVector<TReportRow> TReportService::BuildSollIstReport(int AProjectId, int ATargetObjectId,
                                                       const QString &ACatalogVersion)
{
    TReportContext Context;
    Context.ProjectId = AProjectId;
    Context.Today = Today();
    for (const TBaustein &Baustein : FCatalog->LoadBausteine(stITGrundschutz, ACatalogVersion))
        Context.BausteinById.insert(Baustein.Id, Baustein);
    for (const TTargetObject &Target : FTarget->LoadTargetObjects(AProjectId)) {
        if (ATargetObjectId == 0 || ATargetObjectId == Target.Id)
            AppendTargetRows(Context, Target);
    }
    std::sort(Context.Rows.begin(), Context.Rows.end(), RowLess);
    return Context.Rows;
}

QHash<int, TReportSummary> TReportService::SummarizeByTargetObjectForProject(int AProjectId,
                                                                             const QString &ACatalogVersion)
{
    return SummarizeByTargetObject(BuildSollIstReport(AProjectId, 0, ACatalogVersion));
}

void TReportService::AppendTargetRows(TReportContext &AContext, const TTargetObject &ATarget)
{
    const QHash<int, TApplicabilityStatus> Assignments =
        FTarget->LoadApplicabilityMap(AContext.ProjectId, ATarget.Id);
    if (Assignments.isEmpty())
        return;
    const QHash<int, int> MeasureCounts = FMeasure->MeasureCounts(AContext.ProjectId, ATarget.Id);
    // One load per target object; a requirement never assessed reads as an open default record.
    const QHash<int, TRequirementAssessment> Assessments =
        FProject->LoadAssessments(AContext.ProjectId, ATarget.Id);
    for (const int BausteinId : SortedAssignedBausteinIds(Assignments)) {
        const auto Baustein = AContext.BausteinById.constFind(BausteinId);
        if (Baustein == AContext.BausteinById.constEnd())
            continue;
        for (const TRequirement &Requirement : RequirementsOf(AContext, BausteinId)) {
            if (Requirement.Withdrawn || !IsLevelRequired(Requirement.Level, ATarget.ProtectionNeed))
                continue;
            TReportRow Row = CatalogRow(ATarget, *Baustein, Requirement, Assignments.value(BausteinId));
            Row.MeasureCount = MeasureCounts.value(Requirement.Id);
            AddAssessment(Row, Assessments.value(Requirement.Id), AContext.Today);
            AContext.Rows.append(Row);
        }
    }
}

const QVector<TRequirement> &TReportService::RequirementsOf(TReportContext &AContext, int ABausteinId)
{
    auto Cached = AContext.RequirementsByBausteinId.find(ABausteinId);
    if (Cached == AContext.RequirementsByBausteinId.end())
        Cached =
            AContext.RequirementsByBausteinId.insert(ABausteinId, FCatalog->LoadRequirements(ABausteinId));
    return *Cached;
}

TReportSummary TReportService::Summarize(const QVector<TReportRow> &ARows)
{
    TReportSummary Summary;
    for (const TReportRow &Row : ARows)
        CountRow(Summary, Row);
    return Summary;
}

QHash<int, TReportSummary> TReportService::SummarizeByTargetObject(const QVector<TReportRow> &ARows)
{
    QHash<int, TReportSummary> Summaries;
    for (const TReportRow &Row : ARows)
        CountRow(Summaries[Row.TargetObjectId], Row);
    return Summaries;
}

int TReportService::ProgressPercent(const TReportSummary &ASummary)
{
    return SummaryProgressPercent(ASummary);
}

QString TReportService::FormatSummaryText(const TReportSummary &ASummary)
{
    if (ASummary.TotalRequirements == 0)
        return u"Keine anwendbaren Anforderungen"_s;
    QString Text = u"%1% abgeschlossen (%2/%3 Anforderungen)"_s.arg(ProgressPercent(ASummary))
                       .arg(ASummary.FulfilledCount + ASummary.NotApplicableCount)
                       .arg(ASummary.TotalRequirements);
    QStringList Parts;
    if (ASummary.OpenCount > 0)
        Parts << u"%1 offen"_s.arg(ASummary.OpenCount);
    if (ASummary.PartialCount > 0)
        Parts << u"%1 teilweise"_s.arg(ASummary.PartialCount);
    if (ASummary.OverdueCount > 0)
        Parts << u"%1 überfällig"_s.arg(ASummary.OverdueCount);
    if (ASummary.MeasureCount > 0)
        Parts << u"%1 Maßnahmen"_s.arg(ASummary.MeasureCount);
    if (!Parts.isEmpty())
        Text += u" — "_s + Parts.join(u", "_s);
    return Text;
}

QString TReportService::FormatTreeProgressSuffix(const TReportSummary &ASummary)
{
    if (ASummary.TotalRequirements == 0)
        return {};
    QString Suffix = u" · %1%"_s.arg(ProgressPercent(ASummary));
    if (ASummary.OverdueCount > 0)
        Suffix += u", %1 überfällig"_s.arg(ASummary.OverdueCount);
    return Suffix;
}

bool TReportService::IsPastDue(TDateTime ADueDate, TDateTime AToday)
{
    return IsValidDate(ADueDate) && AToday > ADueDate;
}
