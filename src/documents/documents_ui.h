#pragma once
// What the documents dialogs share on screen: their failure report and their grids, which have
// one caption row, the row number in column 0 and the row's ID in a hidden last column.

#include "platform/db/error.h"

#include <optional>

class FlexGrid;

// A failure as the documents dialogs report it: the description in an information box with
// the program's title.
void ReportFailure(const db::Error& error);

// The caption row alone, the last column hidden, every caption centred.
void PrepareGrid(FlexGrid& grid);
// The current row when it is a data row, else -1.
int CurrentDataRow(const FlexGrid& grid);
// The ID in the hidden last column of a data row; none when the row holds none.
std::optional<qint64> RowId(const FlexGrid& grid, int row);
// Makes the row current and selects it whole.
void HighlightRow(FlexGrid& grid, int row);
// Appends a data row, makes it current and numbers it; its index.
int AppendNumberedRow(FlexGrid& grid);
// Removes a data row; the only data row leaves the caption row alone.
void RemoveDataRow(FlexGrid& grid, int row);
