#pragma once

// The rows of the Soll-Ist report as rows of its grid: Zielobjekt, Baustein, Anforderung,
// Titel, Stufe, Status, Verantwortlicher, Frist and Maßnahmen. Sorting by a column
// reorders the records themselves, which stays quick for tens of thousands of rows.

#include "DomainTypes.h"
#include "RecordGridModel.h"

class TReportRowModel : public TRecordGridModel<TReportRow>
{
  public:
    explicit TReportRowModel(QObject *AParent);

    // Texts in the user's collation with numbers by value (A9 before A10); the due date
    // and the measure count by value. No due date sorts before every date.
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

  protected:
    QString CellText(const TReportRow &ARow, int AColumn) const override;
};
