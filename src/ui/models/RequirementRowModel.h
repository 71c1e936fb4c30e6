#pragma once

// The requirements of one Baustein as rows of the Baustein view: Anforderung (marked
// when withdrawn), Titel, Stufe and Rolle.

#include "IsmsDomain.h"
#include "RecordGridModel.h"

class TRequirementRowModel : public TRecordGridModel<TRequirement>
{
  public:
    explicit TRequirementRowModel(QObject *AParent);

  protected:
    QString CellText(const TRequirement &ARequirement, int AColumn) const override;
};
