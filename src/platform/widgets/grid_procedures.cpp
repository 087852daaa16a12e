#include "platform/widgets/grid_procedures.h"

#include "platform/widgets/flex_grid.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>
#include <vector>

void AutoFitGridColumns(FlexGrid& grid, const QWidget& measureFont)
{
    constexpr double kPaddingTwips = 90;
    std::vector<double> widths(size_t(grid.Cols()), 0.0);
    for (int col = 0; col < grid.Cols(); ++col) {
        if (grid.FixedAlignment(col) == FlexGrid::flexAlignGeneral)
            continue;
        for (int row = 0; row < grid.Rows(); ++row)
            widths[size_t(col)] = std::max(widths[size_t(col)],
                                           FlexGrid::TextWidth(measureFont, grid.TextMatrix(row, col)) + kPaddingTwips);
        // Twips are whole numbers; a half goes to the even neighbour, as VB rounds.
        if (widths[size_t(col)] != 0)
            grid.SetColWidth(col, int(std::nearbyint(widths[size_t(col)])));
    }
}

void WidenColumnsToRow(FlexGrid& grid, int row, const QWidget& measure, double extraTwips, const QList<int>& columns)
{
    for (int col : columns) {
        const double needed = FlexGrid::TextWidth(measure, grid.TextMatrix(row, col)) + extraTwips;
        if (needed > grid.ColWidth(col))
            grid.SetColWidth(col, int(std::ceil(needed)));
    }
}

void ResetGrid(FlexGrid& grid)
{
    grid.SetRows(1);
    grid.SetRows(2);
}
