#pragma once
// The two shared grid procedures the dialogs call.

#include <QList>

class FlexGrid;
class QWidget;

// Fits every column to its widest cell text: for each column whose fixed cells are not in the
// general alignment (FixedAlignment 9), the width becomes the widest TextMatrix text of the
// column over all rows (fixed rows included), measured in `measureFont`'s current font (VB's
// TextWidth of the dialog), plus 90 twips, rounded to whole twips. So a column whose cells are
// all empty gets 90 twips. A column with FixedAlignment 9 keeps its width, and a grid without
// rows changes no width at all.
void AutoFitGridColumns(FlexGrid& grid, const QWidget& measureFont);

// Widens the given columns to the texts of one row, never narrowing: for each column, when the
// cell's text measured in `measure`'s current font (twips) plus `extraTwips` exceeds the
// column's width, the column gets exactly that width (whole twips). Dialogs call it after
// filling a row, so a column grows with the widest text it has shown.
void WidenColumnsToRow(FlexGrid& grid, int row, const QWidget& measure, double extraTwips, const QList<int>& columns);

// Leaves the caption rows and one empty data row: Rows becomes 1 and then 2, so every earlier
// data row is gone (with its RowData and cell formats).
void ResetGrid(FlexGrid& grid);
