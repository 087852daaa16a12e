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
