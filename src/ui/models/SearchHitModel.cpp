/*
 * Gives each catalog search hit the five cells of the result grid, taken straight from its fields;
 * TRecordGridModel provides rows, headers and tooltips.
 */
#include "SearchHitModel.h"

using namespace Qt::Literals::StringLiterals;

TSearchHitModel::TSearchHitModel(QObject *AParent)
    : TRecordGridModel({u"Kapitel"_s, u"Baustein"_s, u"Anforderung"_s, u"Fundstelle"_s, u"Auszug"_s}, AParent)
{
}

QString TSearchHitModel::CellText(const TSearchHit &AHit, int AColumn) const
{
    switch (AColumn) {
    case 0: return AHit.GroupName;
    case 1: return AHit.BausteinLabel;
    case 2: return AHit.RequirementLabel;
    case 3: return AHit.MatchField;
    case 4: return AHit.Snippet;
    default: return QString();
    }
}
