#pragma once
// Where a user clicks on a grid: a cell, scrolled into view first. Header-only, so that only
// tests that use a grid link the widgets.

#include "platform/widgets/flex_grid.h"

#include <QStringList>
#include <QTest>

// Clicks the cell with the mouse, as a user does: the grid makes it current and raises Click.
inline void ClickCell(FlexGrid& grid, int row, int col = 1)
{
    const QModelIndex index = grid.model()->index(row, col);
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
}

// The data rows as shown, each row's cells joined with "|" (the hidden ID column included).
inline QStringList GridRows(const FlexGrid& grid)
{
    QStringList rows;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid.Cols(); ++col)
            cells << grid.TextMatrix(row, col);
        rows << cells.join(u'|');
    }
    return rows;
}

// Whether the cell's text fits its column, so none of it is cut: the grid draws a cell's text
// three pixels in from either edge.
inline bool ShowsWhole(const FlexGrid& grid, int row, int col)
{
    constexpr int kMargins = 2 * 3;
    return grid.fontMetrics().horizontalAdvance(grid.TextMatrix(row, col)) + kMargins <= grid.columnWidth(col);
}
