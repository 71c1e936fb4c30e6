#include "CockpitService.h"

#include "ReportService.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString SubmittedState = u"submitted"_s;
const QString ReturnedState = u"returned"_s;

// Items are matched to report rows by (target object, requirement) and to reviews
// by (target object, Baustein); both ids fit side by side into one key.
quint64 PairKey(int AFirst, int ASecond)
{
    return (quint64(quint32(AFirst)) << 32) | quint32(ASecond);
}

// Whole day of a due date; an unset date counts as 31 December 9999.
double EffectiveDueDay(TDateTime ADueDate)
{
    static const double NoDateDay = EncodeDate(9999, 12, 31);
    return IsValidDate(ADueDate) ? std::floor(ADueDate) : NoDateDay;
}

char16_t AsciiUpper(char16_t AChar)
{
    return (AChar >= u'a' && AChar <= u'z') ? char16_t(AChar - (u'a' - u'A')) : AChar;
}

// Folds only a-z, like the other text comparisons of the system; compares without copying.
int CompareIgnoringAsciiCase(const QString &A, const QString &B)
{
    const qsizetype Common = std::min(A.size(), B.size());
    for (qsizetype Index = 0; Index < Common; ++Index) {
        const char16_t CharA = AsciiUpper(A.at(Index).unicode());
        const char16_t CharB = AsciiUpper(B.at(Index).unicode());
        if (CharA != CharB)
            return CharA < CharB ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool ItemLess(const TCockpitItem &A, const TCockpitItem &B)
{
    if (A.Overdue != B.Overdue)
        return A.Overdue;
    const double DayA = EffectiveDueDay(A.DueDate);
    const double DayB = EffectiveDueDay(B.DueDate);
    if (DayA != DayB)
        return DayA < DayB;
    if (const int Order = CompareIgnoringAsciiCase(A.TargetObjectName, B.TargetObjectName))
        return Order < 0;
    if (const int Order = CompareIgnoringAsciiCase(A.BausteinExternalId, B.BausteinExternalId))
        return Order < 0;
    if (A.Kind != B.Kind)
        return A.Kind == ckAssessment;
    if (const int Order = CompareIgnoringAsciiCase(A.RequirementExternalId, B.RequirementExternalId))
        return Order < 0;
    return CompareIgnoringAsciiCase(A.Title, B.Title) < 0;
}

TCockpitItem AssessmentItem(const TReportRow &ARow)
{
    TCockpitItem Item;
    Item.Kind = ckAssessment;
    Item.TargetObjectId = ARow.TargetObjectId;
    Item.TargetObjectName = ARow.TargetObjectName;
    Item.BausteinDbId = ARow.BausteinDbId;
    Item.BausteinExternalId = ARow.BausteinExternalId;
    Item.RequirementDbId = ARow.RequirementDbId;
    Item.RequirementExternalId = ARow.RequirementExternalId;
    Item.Title = ARow.RequirementTitle;
    Item.StatusText = AssessmentStatusToText(ARow.Status);
    Item.Responsible = ARow.Responsible;
    Item.DueDate = ARow.DueDate;
    Item.Overdue = ARow.Overdue;
    Item.AssessmentStatus = ARow.Status;
    Item.MeasureStatus = msOpen;
    return Item;
}

// ARequirement is null when the requirement is not in the catalog version, ARow when the
// report has no row for the measure's target object and requirement.
TCockpitItem MeasureItem(const TMeasure &AMeasure, const QString &ATargetName,
                         const TRequirement *ARequirement, const TReportRow *ARow, TDateTime AToday)
{
    TCockpitItem Item;
    Item.Kind = ckMeasure;
    Item.TargetObjectId = AMeasure.TargetObjectId;
    Item.TargetObjectName = ATargetName;
    Item.RequirementDbId = AMeasure.RequirementDbId;
    Item.Title = AMeasure.Title;
    Item.StatusText = MeasureStatusToText(AMeasure.Status);
    Item.Responsible = AMeasure.Responsible;
    Item.DueDate = AMeasure.DueDate;
    Item.Overdue = TReportService::IsPastDue(AMeasure.DueDate, AToday) && AMeasure.Status != msDone;
    Item.MeasureId = AMeasure.Id;
    Item.MeasureStatus = AMeasure.Status;
    Item.AssessmentStatus = ARow ? ARow->Status : asOpen;
    if (ARequirement) {
        Item.BausteinDbId = ARequirement->BausteinDbId;
        Item.BausteinExternalId = ARequirement->BausteinExternalId;
        Item.RequirementExternalId = ARequirement->ExternalId;
    } else if (ARow) {
        Item.BausteinDbId = ARow->BausteinDbId;
        Item.BausteinExternalId = ARow->BausteinExternalId;
        Item.RequirementExternalId = ARow->RequirementExternalId;
    }
    return Item;
}

bool PassesKind(const TCockpitItem &AItem, TCockpitKindFilter AKind)
{
    switch (AKind) {
    case ckfAssessments: return AItem.Kind == ckAssessment;
    case ckfMeasures: return AItem.Kind == ckMeasure;
    case ckfAll: return true;
    }
    return true;
}

bool IsUnderReview(const QString &AState)
{
    return AState == SubmittedState || AState == ReturnedState;
}

bool PassesReview(const TCockpitItem &AItem, const TCockpitFilter &AFilter)
{
    const QString State = NormalizeReviewState(AItem.ReviewState);
    switch (AFilter.Review) {
    case crfSubmitted: return State == SubmittedState;
    case crfReturned: return State == ReturnedState;
    case crfAssignedToMe:
        return AFilter.CurrentUserId > 0 && AFilter.CurrentUserId == AItem.AssignedReviewerId &&
               IsUnderReview(State);
    case crfUnassigned: return AItem.AssignedReviewerId <= 0 && IsUnderReview(State);
    case crfAll: return true;
    }
    return true;
}

bool PassesDue(const TCockpitItem &AItem, TCockpitDueFilter ADue)
{
    switch (ADue) {
    case cdfOverdue: return AItem.Overdue;
    case cdfThisWeek: return IsDueWithinWeek(AItem.DueDate);
    case cdfHasDate: return IsValidDate(AItem.DueDate);
    case cdfNoDate: return !IsValidDate(AItem.DueDate);
    case cdfAll: return true;
    }
    return true;
}

// Both texts trimmed; only ASCII letters compared without case, so "Ä" and "ä" differ.
bool ContainsIgnoringAsciiCase(const QString &AText, const QString &ANeedle)
{
    return AsciiLowerCase(TrimControl(AText)).contains(AsciiLowerCase(TrimControl(ANeedle)));
}

bool IsBlank(const QString &AText)
{
    return TrimControl(AText).isEmpty();
}

bool MatchesCurrentUser(const QString &AResponsible, const TCockpitFilter &AFilter)
{
    if (!IsBlank(AFilter.CurrentUserName) && ContainsIgnoringAsciiCase(AResponsible, AFilter.CurrentUserName))
        return true;
    return !IsBlank(AFilter.CurrentUserEmail) &&
           ContainsIgnoringAsciiCase(AResponsible, AFilter.CurrentUserEmail);
}

bool PassesPerson(const TCockpitItem &AItem, const TCockpitFilter &AFilter)
{
    if (AFilter.MineOnly)
        return !IsBlank(AItem.Responsible) && MatchesCurrentUser(AItem.Responsible, AFilter);
    if (IsBlank(AFilter.ResponsibleNeedle))
        return true;
    return !IsBlank(AItem.Responsible) &&
           ContainsIgnoringAsciiCase(AItem.Responsible, AFilter.ResponsibleNeedle);
}

bool PassesFilter(const TCockpitItem &AItem, const TCockpitFilter &AFilter)
{
    if (!PassesKind(AItem, AFilter.Kind))
        return false;
    if (AFilter.HideDone && AFilter.Review == crfAll && IsCockpitItemDone(AItem))
        return false;
    return PassesReview(AItem, AFilter) && PassesDue(AItem, AFilter.Due) && PassesPerson(AItem, AFilter);
}

} // namespace

// What BuildItems loads once and looks up by key afterwards.
struct TCockpitService::TBuildContext
{
    TDateTime Today = 0;
    QVector<TCockpitItem> Items;
    QVector<TReportRow> Rows;
    // (target object, requirement) -> index in Rows; a later row replaces an earlier one.
    QHash<quint64, qsizetype> RowIndexByKey;
};

TCockpitService::TCockpitService(TCatalogRepositoryBase *ACatalog, TProjectRepositoryBase *AProject,
                                 TTargetObjectRepositoryBase *ATarget, TMeasureRepositoryBase *AMeasure)
    : FCatalog(ACatalog), FProject(AProject), FTarget(ATarget), FMeasure(AMeasure)
{
}

bool TCockpitService::BuildItems(int AProjectId, const QString &ACatalogVersion,
                                 QVector<TCockpitItem> &AItems, QString &AErrorMessage)
{
    AItems.clear();
    TBuildContext context;
    context.Today = Today();
    if (!AppendAssessmentItems(context, AProjectId, ACatalogVersion, AErrorMessage))
        return false;
    AppendMeasureItems(context, AProjectId, ACatalogVersion);
    ApplyReviews(context, AProjectId);
    SortItems(context.Items);
    AItems = std::move(context.Items);
    return true;
}

bool TCockpitService::AppendAssessmentItems(TBuildContext &AContext, int AProjectId,
                                            const QString &ACatalogVersion, QString &AErrorMessage)
{
    TReportService report(FCatalog, FProject, FTarget, FMeasure);
    if (!report.BuildSollIstReport(AProjectId, 0, ACatalogVersion, AContext.Rows, AErrorMessage))
        return false;
    AContext.Items.reserve(AContext.Rows.size());
    for (qsizetype Index = 0; Index < AContext.Rows.size(); ++Index) {
        const TReportRow &Row = AContext.Rows.at(Index);
        AContext.Items.append(AssessmentItem(Row));
        AContext.RowIndexByKey.insert(PairKey(Row.TargetObjectId, Row.RequirementDbId), Index);
    }
    return true;
}

void TCockpitService::AppendMeasureItems(TBuildContext &AContext, int AProjectId,
                                         const QString &ACatalogVersion)
{
    QHash<int, TRequirement> RequirementById;
    for (const TRequirement &Requirement : FCatalog->LoadAllRequirements(stITGrundschutz, ACatalogVersion))
        RequirementById.insert(Requirement.Id, Requirement);
    QHash<int, QString> TargetNameById;
    for (const TTargetObject &Target : FTarget->LoadTargetObjects(AProjectId))
        TargetNameById.insert(Target.Id, Target.Name);

    for (const TMeasure &Measure : FMeasure->LoadProjectMeasures(AProjectId)) {
        const auto Requirement = RequirementById.constFind(Measure.RequirementDbId);
        const auto RowIndex =
            AContext.RowIndexByKey.constFind(PairKey(Measure.TargetObjectId, Measure.RequirementDbId));
        AContext.Items.append(MeasureItem(
            Measure, TargetNameById.value(Measure.TargetObjectId, QString::number(Measure.TargetObjectId)),
            Requirement != RequirementById.constEnd() ? &*Requirement : nullptr,
            RowIndex != AContext.RowIndexByKey.constEnd() ? &AContext.Rows.at(*RowIndex) : nullptr,
            AContext.Today));
    }
}

void TCockpitService::ApplyReviews(TBuildContext &AContext, int AProjectId)
{
    QHash<quint64, TBausteinReview> ReviewByKey;
    for (const TBausteinReview &Review : FTarget->LoadProjectReviews(AProjectId))
        ReviewByKey.insert(PairKey(Review.TargetObjectId, Review.BausteinId), Review);
    if (ReviewByKey.isEmpty())
        return;
    for (TCockpitItem &Item : AContext.Items) {
        if (Item.BausteinDbId <= 0)
            continue;
        const auto Review = ReviewByKey.constFind(PairKey(Item.TargetObjectId, Item.BausteinDbId));
        if (Review == ReviewByKey.constEnd())
            continue;
        Item.ReviewState = NormalizeReviewState(Review->State);
        Item.AssignedReviewerId = Review->AssignedReviewerId;
        Item.AssignedReviewerName = Review->AssignedReviewerName;
    }
}

void TCockpitService::SortItems(QVector<TCockpitItem> &AItems)
{
    std::stable_sort(AItems.begin(), AItems.end(), ItemLess);
}

QVector<TCockpitItem> TCockpitService::ApplyFilter(const QVector<TCockpitItem> &AItems,
                                                   const TCockpitFilter &AFilter)
{
    QVector<TCockpitItem> Passed;
    for (const TCockpitItem &Item : AItems) {
        if (PassesFilter(Item, AFilter))
            Passed.append(Item);
    }
    return Passed;
}

TCockpitSummary TCockpitService::Summarize(const QVector<TCockpitItem> &AItems)
{
    TCockpitSummary Summary;
    QSet<quint64> Submitted;
    QSet<quint64> Returned;
    Summary.TotalCount = static_cast<int>(AItems.size());
    for (const TCockpitItem &Item : AItems) {
        ++(Item.Kind == ckMeasure ? Summary.MeasureCount : Summary.AssessmentCount);
        if (Item.Overdue)
            ++Summary.OverdueCount;
        if (IsDueWithinWeek(Item.DueDate))
            ++Summary.DueThisWeekCount;
        if (Item.BausteinDbId <= 0)
            continue;
        const QString State = NormalizeReviewState(Item.ReviewState);
        if (State == SubmittedState)
            Submitted.insert(PairKey(Item.TargetObjectId, Item.BausteinDbId));
        else if (State == ReturnedState)
            Returned.insert(PairKey(Item.TargetObjectId, Item.BausteinDbId));
    }
    Summary.SubmittedCount = static_cast<int>(Submitted.size());
    Summary.ReturnedCount = static_cast<int>(Returned.size());
    return Summary;
}

QString TCockpitService::FormatSummary(const TCockpitSummary &ASummary)
{
    if (ASummary.TotalCount == 0)
        return u"Keine offenen Aufgaben"_s;
    QStringList Parts;
    const auto AddCount = [&Parts](int ACount, const QString &AFormat) {
        if (ACount > 0)
            Parts << AFormat.arg(ACount);
    };
    AddCount(ASummary.AssessmentCount, u"%1 Bewertungen"_s);
    AddCount(ASummary.MeasureCount, u"%1 Maßnahmen"_s);
    AddCount(ASummary.OverdueCount, u"%1 überfällig"_s);
    AddCount(ASummary.DueThisWeekCount, u"%1 diese Woche"_s);
    AddCount(ASummary.SubmittedCount, u"%1 zur Prüfung"_s);
    AddCount(ASummary.ReturnedCount, u"%1 zurückgegeben"_s);
    QString Text = u"%1 Einträge"_s.arg(ASummary.TotalCount);
    if (!Parts.isEmpty())
        Text += u" – "_s + Parts.join(u", "_s);
    return Text;
}
