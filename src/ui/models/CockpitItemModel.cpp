/*
 * Maps each cockpit item to the ten cells of the task cockpit grid and colours overdue items red.
 * Row lookup, headers, tooltips and the record list come from TRecordGridModel.
 */
#include "CockpitItemModel.h"

#include "DomainTexts.h"
#include "ReviewRules.h"

#include <QColor>

using namespace Qt::Literals::StringLiterals;

TCockpitItemModel::TCockpitItemModel(QObject *AParent)
    : TRecordGridModel({u"Art"_s, u"Zielobjekt"_s, u"Baustein"_s, u"Anforderung"_s, u"Titel"_s, u"Status"_s,
                        u"Laufzettel"_s, u"Prüfer"_s, u"Verantwortlich"_s, u"Frist"_s},
                       AParent)
{
}

// Only the foreground role is overridden. A row outside the records, or an item that is not
// overdue, gets the default colour.
QVariant TCockpitItemModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (ARole == Qt::ForegroundRole) {
        const TCockpitItem *item = Record(AIndex.row());
        return item && item->Overdue ? QVariant(QColor(255, 0, 0)) : QVariant();
    }
    return TRecordGridModel::data(AIndex, ARole);
}

QString TCockpitItemModel::CellText(const TCockpitItem &AItem, int AColumn) const
{
    switch (AColumn) {
    case 0: return CockpitKindToText(AItem.Kind);
    case 1: return AItem.TargetObjectName;
    case 2: return AItem.BausteinExternalId;
    case 3: return AItem.RequirementExternalId;
    case 4: return AItem.Title;
    case 5: return AItem.StatusText;
    // An empty review state gives an empty cell instead of being passed to ReviewStateToText.
    case 6: return AItem.ReviewState.isEmpty() ? QString() : ReviewStateToText(AItem.ReviewState);
    case 7: return AItem.AssignedReviewerName;
    case 8: return AItem.Responsible;
    case 9:
        // The due date is a day count, shown as dd.MM.yyyy when valid and as an empty cell
        // otherwise.
        return IsValidDate(AItem.DueDate) ? DayCountToDate(AItem.DueDate).toString(u"dd.MM.yyyy"_s)
                                          : QString();
    default: return QString();
    }
}
