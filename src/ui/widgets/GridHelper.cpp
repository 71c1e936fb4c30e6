/*
 * Applies one fixed setup to a table view: single whole-row selection, no editing, a hidden row
 * header, user-sized columns, per-pixel scrolling and a row height taken from the font.
 */
#include "GridHelper.h"

#include <QHeaderView>
#include <QTableView>

namespace {
constexpr int LeastRowHeight = 20;
}

void SetupGrid(QTableView *AGrid)
{
    AGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    AGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    AGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AGrid->setShowGrid(true);
    // Tab moves on to the next control rather than from cell to cell.
    AGrid->setTabKeyNavigation(false);
    AGrid->verticalHeader()->setVisible(false);
    // The described 20 px are the least height; larger fonts get taller rows.
    AGrid->verticalHeader()->setDefaultSectionSize(qMax(LeastRowHeight, AGrid->fontMetrics().height() + 6));
    AGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    AGrid->horizontalHeader()->setHighlightSections(false);
    AGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    AGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}
