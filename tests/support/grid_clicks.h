#pragma once
// Where a user clicks on a grid: a cell, scrolled into view first; and what the grid shows of its
// texts. Header-only, so that only tests that use a grid link the widgets.

#include "platform/vb/twips.h"
#include "platform/widgets/flex_grid.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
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

// The widest data text of the column when the column cuts it, with the width it needs and the
// width it has; empty when every data text shows whole. A text needs its width in the grid's
// font, the blank the grid leaves each side of it and the line after the cell; the painter cuts
// a text that is wider than its room by any fraction of a pixel. The column's width is the one
// the grid keeps (a fixed column is drawn beside the body, not in it).
inline QString CutInColumn(const FlexGrid& grid, int col)
{
    const QFontMetricsF metrics(grid.font());
    QString widest;
    double needed = 0;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        const double width = metrics.horizontalAdvance(grid.TextMatrix(row, col)) + 2 * 3 + 1;
        if (width > needed) {
            needed = width;
            widest = grid.TextMatrix(row, col);
        }
    }
    const int has = vb::TwipsToPixelsX(grid.ColWidth(col));
    if (needed <= has)
        return QString();
    return QStringLiteral("\"%1\" needs %2 px, column %3 has %4 px").arg(widest).arg(needed).arg(col).arg(has);
}
