#pragma once

// A read-only table model over a list of records: one row per record, one column per
// header, each cell's text from the subclass. The grids that can hold thousands of
// rows show their records through it instead of one item per cell. A cell's text is
// also its tooltip, so a cut-off excerpt can be read whole.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <numeric>

template <typename TRecord> class TRecordGridModel : public QAbstractTableModel
{
  public:
    TRecordGridModel(const QStringList &AHeaders, QObject *AParent)
        : QAbstractTableModel(AParent), FHeaders(AHeaders)
    {
    }

    void SetRecords(QVector<TRecord> ARecords)
    {
        beginResetModel();
        FRecords = std::move(ARecords);
        endResetModel();
    }

    // nullptr for a row that shows no record.
    const TRecord *Record(int ARow) const
    {
        return ARow >= 0 && ARow < FRecords.size() ? &FRecords.at(ARow) : nullptr;
    }

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override
    {
        return AParent.isValid() ? 0 : int(FRecords.size());
    }

    int columnCount(const QModelIndex &AParent = QModelIndex()) const override
    {
        return AParent.isValid() ? 0 : int(FHeaders.size());
    }

    QVariant data(const QModelIndex &AIndex, int ARole) const override
    {
        const TRecord *record = Record(AIndex.row());
        if (!record || (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole))
            return QVariant();
        return CellText(*record, AIndex.column());
    }

    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole)
            return FHeaders.value(ASection);
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    }

  protected:
    virtual QString CellText(const TRecord &ARecord, int AColumn) const = 0;

    // Reorders the records stably; ALessRow compares two rows by their index before the
    // sort. Selection and current row stay with their records.
    template <typename TLessRow> void SortRows(TLessRow ALessRow)
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QVector<int> order(FRecords.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), ALessRow);
        QVector<TRecord> sorted;
        sorted.reserve(FRecords.size());
        QVector<int> newRowOf(FRecords.size());
        for (int row = 0; row < order.size(); ++row) {
            sorted.append(std::move(FRecords[order.at(row)]));
            newRowOf[order.at(row)] = row;
        }
        FRecords = std::move(sorted);
        const QModelIndexList before = this->persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before)
            after.append(index.isValid() ? this->index(newRowOf.at(index.row()), index.column()) : index);
        this->changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

  private:
    QStringList FHeaders;
    QVector<TRecord> FRecords;
};
