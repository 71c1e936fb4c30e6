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
    static const double noDateDay = EncodeDate(9999, 12, 31);
    return IsValidDate(ADueDate) ? std::floor(ADueDate) : noDateDay;
}

char16_t AsciiUpper(char16_t AChar)
{
    return (AChar >= u'a' && AChar <= u'z') ? char16_t(AChar - (u'a' - u'A')) : AChar;
}

// Folds only a-z, like the other text comparisons of the system; compares without copying.
int CompareIgnoringAsciiCase(const QString &A, const QString &B)
{
    const qsizetype common = std::min(A.size(), B.size());
    for (qsizetype index = 0; index < common; ++index) {
        const char16_t charA = AsciiUpper(A.at(index).unicode());
        const char16_t charB = AsciiUpper(B.at(index).unicode());
        if (charA != charB)
            return charA < charB ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool ItemLess(const TCockpitItem &A, const TCockpitItem &B)
{
    if (A.Overdue != B.Overdue)
        return A.Overdue;
    const double dayA = EffectiveDueDay(A.DueDate);
    const double dayB = EffectiveDueDay(B.DueDate);
    if (dayA != dayB)
        return dayA < dayB;
    if (const int order = CompareIgnoringAsciiCase(A.TargetObjectName, B.TargetObjectName))
        return order < 0;
    if (const int order = CompareIgnoringAsciiCase(A.BausteinExternalId, B.BausteinExternalId))
        return order < 0;
    if (A.Kind != B.Kind)
        return A.Kind == ckAssessment;
    if (const int order = CompareIgnoringAsciiCase(A.RequirementExternalId, B.RequirementExternalId))
        return order < 0;
    return CompareIgnoringAsciiCase(A.Title, B.Title) < 0;
}

TCockpitItem AssessmentItem(const TReportRow &ARow)
{
    TCockpitItem item;
    item.Kind = ckAssessment;
    item.TargetObjectId = ARow.TargetObjectId;
    item.TargetObjectName = ARow.TargetObjectName;
    item.BausteinDbId = ARow.BausteinDbId;
    item.BausteinExternalId = ARow.BausteinExternalId;
    item.RequirementDbId = ARow.RequirementDbId;
    item.RequirementExternalId = ARow.RequirementExternalId;
    item.Title = ARow.RequirementTitle;
    item.StatusText = AssessmentStatusToText(ARow.Status);
    item.Responsible = ARow.Responsible;
    item.DueDate = ARow.DueDate;
    item.Overdue = ARow.Overdue;
    item.AssessmentStatus = ARow.Status;
    item.MeasureStatus = msOpen;
    return item;
}

// ARequirement is null when the requirement is not in the catalog version, ARow when the
// report has no row for the measure's target object and requirement.
TCockpitItem MeasureItem(const TMeasure &AMeasure, const QString &ATargetName,
                         const TRequirement *ARequirement, const TReportRow *ARow, TDateTime AToday)
{
    TCockpitItem item;
    item.Kind = ckMeasure;
    item.TargetObjectId = AMeasure.TargetObjectId;
    item.TargetObjectName = ATargetName;
    item.RequirementDbId = AMeasure.RequirementDbId;
    item.Title = AMeasure.Title;
    item.StatusText = MeasureStatusToText(AMeasure.Status);
    item.Responsible = AMeasure.Responsible;
    item.DueDate = AMeasure.DueDate;
    item.Overdue = TReportService::IsPastDue(AMeasure.DueDate, AToday) && AMeasure.Status != msDone;
    item.MeasureId = AMeasure.Id;
    item.MeasureStatus = AMeasure.Status;
    item.AssessmentStatus = ARow ? ARow->Status : asOpen;
    if (ARequirement) {
        item.BausteinDbId = ARequirement->BausteinDbId;
        item.BausteinExternalId = ARequirement->BausteinExternalId;
        item.RequirementExternalId = ARequirement->ExternalId;
    } else if (ARow) {
        item.BausteinDbId = ARow->BausteinDbId;
        item.BausteinExternalId = ARow->BausteinExternalId;
        item.RequirementExternalId = ARow->RequirementExternalId;
    }
    return item;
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
    const QString state = NormalizeReviewState(AItem.ReviewState);
    switch (AFilter.Review) {
    case crfSubmitted: return state == SubmittedState;
    case crfReturned: return state == ReturnedState;
    case crfAssignedToMe:
        return AFilter.CurrentUserId > 0 && AFilter.CurrentUserId == AItem.AssignedReviewerId &&
               IsUnderReview(state);
    case crfUnassigned: return AItem.AssignedReviewerId <= 0 && IsUnderReview(state);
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

TCockpitService::TCockpitService(TCatalogRepositoryBase *ACatalog, TProjectRepositoryBase *AProject,
                                 TTargetObjectRepositoryBase *ATarget, TMeasureRepositoryBase *AMeasure)
    : FCatalog(ACatalog), FProject(AProject), FTarget(ATarget), FMeasure(AMeasure)
{
}

bool TCockpitService::BuildItems(int AProjectId, const QString &ACatalogVersion,
                                 QVector<TCockpitItem> &AItems, QString &AErrorMessage)
{
    AItems.clear();
    TReportService report(FCatalog, FProject, FTarget, FMeasure);
    QVector<TReportRow> rows;
    if (!report.BuildSollIstReport(AProjectId, 0, ACatalogVersion, rows, AErrorMessage))
        return false;
    const QVector<TRequirement> requirements =
        FCatalog->LoadAllRequirements(CatalogVersionStandard(ACatalogVersion), ACatalogVersion);
    const QVector<TTargetObject> targets = FTarget->LoadTargetObjects(AProjectId);
    AItems = CollectItems(rows, FMeasure->LoadProjectMeasures(AProjectId), requirements, targets, Today());
    ApplyReviews(AItems, AProjectId);
    SortItems(AItems);
    return true;
}

QVector<TCockpitItem> TCockpitService::CollectItems(const QVector<TReportRow> &ARows,
                                                    const QVector<TMeasure> &AMeasures,
                                                    const QVector<TRequirement> &ARequirements,
                                                    const QVector<TTargetObject> &ATargets, TDateTime AToday)
{
    QVector<TCockpitItem> items;
    items.reserve(ARows.size() + AMeasures.size());
    // (target object, requirement) -> index in ARows; a later row replaces an earlier one.
    QHash<quint64, qsizetype> rowIndexByKey;
    for (qsizetype index = 0; index < ARows.size(); ++index) {
        const TReportRow &row = ARows.at(index);
        items.append(AssessmentItem(row));
        rowIndexByKey.insert(PairKey(row.TargetObjectId, row.RequirementDbId), index);
    }
    QHash<int, const TRequirement *> requirementById;
    for (const TRequirement &requirement : ARequirements)
        requirementById.insert(requirement.Id, &requirement);
    QHash<int, QString> targetNameById;
    for (const TTargetObject &target : ATargets)
        targetNameById.insert(target.Id, target.Name);
    for (const TMeasure &measure : AMeasures) {
        const auto rowIndex =
            rowIndexByKey.constFind(PairKey(measure.TargetObjectId, measure.RequirementDbId));
        items.append(MeasureItem(
            measure, targetNameById.value(measure.TargetObjectId, QString::number(measure.TargetObjectId)),
            requirementById.value(measure.RequirementDbId),
            rowIndex != rowIndexByKey.constEnd() ? &ARows.at(*rowIndex) : nullptr, AToday));
    }
    return items;
}

void TCockpitService::ApplyReviews(QVector<TCockpitItem> &AItems, int AProjectId)
{
    QHash<quint64, TBausteinReview> reviewByKey;
    for (const TBausteinReview &review : FTarget->LoadProjectReviews(AProjectId))
        reviewByKey.insert(PairKey(review.TargetObjectId, review.BausteinId), review);
    if (reviewByKey.isEmpty())
        return;
    for (TCockpitItem &item : AItems) {
        if (item.BausteinDbId <= 0)
            continue;
        const auto review = reviewByKey.constFind(PairKey(item.TargetObjectId, item.BausteinDbId));
        if (review == reviewByKey.constEnd())
            continue;
        item.ReviewState = NormalizeReviewState(review->State);
        item.AssignedReviewerId = review->AssignedReviewerId;
        item.AssignedReviewerName = review->AssignedReviewerName;
    }
}

void TCockpitService::SortItems(QVector<TCockpitItem> &AItems)
{
    std::stable_sort(AItems.begin(), AItems.end(), ItemLess);
}

QVector<TCockpitItem> TCockpitService::ApplyFilter(const QVector<TCockpitItem> &AItems,
                                                   const TCockpitFilter &AFilter)
{
    QVector<TCockpitItem> passed;
    for (const TCockpitItem &item : AItems) {
        if (PassesFilter(item, AFilter))
            passed.append(item);
    }
    return passed;
}

TCockpitSummary TCockpitService::Summarize(const QVector<TCockpitItem> &AItems)
{
    TCockpitSummary summary;
    QSet<quint64> submitted;
    QSet<quint64> returned;
    summary.TotalCount = static_cast<int>(AItems.size());
    for (const TCockpitItem &item : AItems) {
        ++(item.Kind == ckMeasure ? summary.MeasureCount : summary.AssessmentCount);
        if (item.Overdue)
            ++summary.OverdueCount;
        if (IsDueWithinWeek(item.DueDate))
            ++summary.DueThisWeekCount;
        if (item.BausteinDbId <= 0)
            continue;
        const QString state = NormalizeReviewState(item.ReviewState);
        if (state == SubmittedState)
            submitted.insert(PairKey(item.TargetObjectId, item.BausteinDbId));
        else if (state == ReturnedState)
            returned.insert(PairKey(item.TargetObjectId, item.BausteinDbId));
    }
    summary.SubmittedCount = static_cast<int>(submitted.size());
    summary.ReturnedCount = static_cast<int>(returned.size());
    return summary;
}

QString TCockpitService::FormatSummary(const TCockpitSummary &ASummary)
{
    if (ASummary.TotalCount == 0)
        return u"Keine offenen Aufgaben"_s;
    QStringList parts;
    const auto addCount = [&parts](int ACount, const QString &AFormat) {
        if (ACount > 0)
            parts << AFormat.arg(ACount);
    };
    addCount(ASummary.AssessmentCount, u"%1 Bewertungen"_s);
    addCount(ASummary.MeasureCount, u"%1 Maßnahmen"_s);
    addCount(ASummary.OverdueCount, u"%1 überfällig"_s);
    addCount(ASummary.DueThisWeekCount, u"%1 diese Woche"_s);
    addCount(ASummary.SubmittedCount, u"%1 zur Prüfung"_s);
    addCount(ASummary.ReturnedCount, u"%1 zurückgegeben"_s);
    QString text = u"%1 Einträge"_s.arg(ASummary.TotalCount);
    if (!parts.isEmpty())
        text += u" – "_s + parts.join(u", "_s);
    return text;
}
