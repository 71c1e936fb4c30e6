#pragma once

// The one set-up of every grid of the program: one header row, whole rows selected one
// at a time, read-only, columns the user may resize, rows at least 20 px high, and
// content that follows the scroll bar while it is dragged. Grids that can hold
// thousands of rows are views over a model; the set-up is the same for both.

class QTableView;

void SetupGrid(QTableView *AGrid);
