#pragma once

// The items of the task cockpit as rows of its grid: Art, Zielobjekt, Baustein,
// Anforderung, Titel, Status, Laufzettel, Prüfer, Verantwortlich and Frist. Overdue items
// have red text; the style draws selected rows in the highlight colours instead.

#include "DomainTypes.h"
#include "RecordGridModel.h"

class TCockpitItemModel : public TRecordGridModel<TCockpitItem>
{
  public:
    explicit TCockpitItemModel(QObject *AParent);

    QVariant data(const QModelIndex &AIndex, int ARole) const override;

  protected:
    QString CellText(const TCockpitItem &AItem, int AColumn) const override;
};
