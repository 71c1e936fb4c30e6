/*
 * Shows report rows in the nine columns of the Soll-Ist grid and sorts them by reordering the
 * records through SortRows. Each row's key is computed once before sorting. Due date and measure
 * count use numeric keys; the other columns use collation keys of their cell text.
 */
#include "ReportRowModel.h"

#include "DomainTexts.h"

#include <QCollator>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int DueDateColumn = 7;
constexpr int MeasureColumn = 8;

// The day count of a due date that the grid shows, 0 for none.
TDateTime ShownDueDate(const TReportRow &ARow)
{
    // 0 is the key a missing or invalid date gets when sorting.
    return IsValidDate(ARow.DueDate) ? ARow.DueDate : 0;
}
} // namespace

TReportRowModel::TReportRowModel(QObject *AParent)
    : TRecordGridModel({u"Zielobjekt"_s, u"Baustein"_s, u"Anforderung"_s, u"Titel"_s, u"Stufe"_s, u"Status"_s,
                        u"Verantwortlicher"_s, u"Frist"_s, u"Maßnahmen"_s},
                       AParent)
{
}

QString TReportRowModel::CellText(const TReportRow &ARow, int AColumn) const
{
    switch (AColumn) {
    case 0: return ARow.TargetObjectName;
    case 1: return ARow.BausteinExternalId;
    case 2: return ARow.RequirementExternalId;
    case 3: return ARow.RequirementTitle;
    case 4: return ARow.Level;
    case 5: return AssessmentStatusToText(ARow.Status);
    case 6: return ARow.Responsible;
    case DueDateColumn:
        return IsValidDate(ARow.DueDate) ? DayCountToDate(ARow.DueDate).toString(u"dd.MM.yyyy"_s) : QString();
    case MeasureColumn: return QString::number(ARow.MeasureCount);
    default: return QString();
    }
}

void TReportRowModel::sort(int AColumn, Qt::SortOrder AOrder)
{
    // A column outside 0 to 8, such as -1, leaves the order unchanged.
    if (AColumn < 0 || AColumn >= columnCount())
        return;
    const bool ascending = AOrder == Qt::AscendingOrder;
    if (AColumn == DueDateColumn || AColumn == MeasureColumn) {
        // The keys are doubles, so that one vector holds both day counts and measure counts.
        std::vector<double> keys;
        keys.reserve(size_t(rowCount()));
        for (int row = 0; row < rowCount(); ++row)
            keys.push_back(AColumn == DueDateColumn ? ShownDueDate(*Record(row)) : Record(row)->MeasureCount);
        // Descending swaps the operands instead of negating the result. Equal keys then compare
        // false both ways, and stable_sort keeps their earlier order.
        SortRows(
            [&keys, ascending](int A, int B) { return ascending ? keys[A] < keys[B] : keys[B] < keys[A]; });
        return;
    }
    // One collation key per row: comparing keys is far cheaper than collating the texts
    // again for every comparison.
    QCollator collator;
    collator.setNumericMode(true);
    // Case-insensitive, so "a1" and "A1" sort together.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row)
        keys.push_back(collator.sortKey(CellText(*Record(row), AColumn)));
    SortRows([&keys, ascending](int A, int B) {
        return ascending ? keys[A].compare(keys[B]) < 0 : keys[B].compare(keys[A]) < 0;
    });
}
