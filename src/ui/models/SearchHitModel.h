#pragma once

// The hits of the catalog search as rows of its result grid: Kapitel, Baustein,
// Anforderung, Fundstelle and Auszug.

#include "CatalogSearchService.h"
#include "RecordGridModel.h"

class TSearchHitModel : public TRecordGridModel<TSearchHit>
{
  public:
    explicit TSearchHitModel(QObject *AParent);

  protected:
    QString CellText(const TSearchHit &AHit, int AColumn) const override;
};
