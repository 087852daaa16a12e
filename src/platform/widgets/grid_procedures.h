#pragma once
// The shared grid procedures the dialogs call.

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>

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

// WidenColumnsToRow for the rows of one fill, measuring each distinct text once (a list repeats its
// categories, types and dates on many rows):
//
//     ColumnWidener widen(grid, *this, 90);
//     for (int row = 1; row < grid.Rows(); ++row) { ...; widen.toRow(row, columns); }
class ColumnWidener {
public:
    ColumnWidener(FlexGrid& grid, const QWidget& measureFont, double extraTwips);
    void toRow(int row, const QList<int>& columns);

private:
    FlexGrid& m_grid;
    QFontMetricsF m_metrics;
    double m_extraTwips;
    QHash<QString, double> m_widths;
};
