/*
 * Turns each requirement into the four cells of the Baustein view, adding a suffix to the id cell
 * of a withdrawn requirement. Rows, headers and tooltips come from TRecordGridModel.
 */
#include "RequirementRowModel.h"

using namespace Qt::Literals::StringLiterals;

TRequirementRowModel::TRequirementRowModel(QObject *AParent)
    : TRecordGridModel({u"Anforderung"_s, u"Titel"_s, u"Stufe"_s, u"Rolle"_s}, AParent)
{
}

QString TRequirementRowModel::CellText(const TRequirement &ARequirement, int AColumn) const
{
    switch (AColumn) {
    case 0:
        // The suffix is appended to the external id only in the shown text.
        return ARequirement.Withdrawn ? ARequirement.ExternalId + u" (zurückgezogen)"_s
                                      : ARequirement.ExternalId;
    case 1: return ARequirement.Title;
    case 2: return RequirementLevelToText(ARequirement.Level);
    case 3: return ARequirement.ResponsibleRole;
    default: return QString();
    }
}
