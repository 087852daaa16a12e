/*
 * Grid helpers for the documents dialogs: each treats the rows below FixedRows as data and the
 * hidden last column as the row's ID, and the failure report shows the error's description with an
 * OK button only.
 */
#include "documents/documents_ui.h"

#include "platform/ui/seams.h"
#include "platform/widgets/flex_grid.h"

void ReportFailure(const db::Error& error) { ui::MsgBox(error.description, ui::vbOKOnly | ui::vbInformation); }

void PrepareGrid(FlexGrid& grid)
{
    grid.SetRows(grid.FixedRows());
    // A width of 0 hides the ID column, while TextMatrix can still read it.
    grid.SetColWidth(grid.Cols() - 1, 0);
    for (int col = 0; col < grid.Cols(); ++col)
        grid.SetFixedAlignment(col, FlexGrid::flexAlignCenterCenter);
}

int CurrentDataRow(const FlexGrid& grid)
{
    const int row = grid.Row();
    return row >= grid.FixedRows() && row < grid.Rows() ? row : -1;
}

std::optional<qint64> RowId(const FlexGrid& grid, int row)
{
    if (row < grid.FixedRows() || row >= grid.Rows())
        return std::nullopt;
    bool numeric = false;
    // An empty or non-numeric cell gives none, as on a row just appended, whose ID cell
    // AppendNumberedRow leaves unset.
    const qint64 id = grid.TextMatrix(row, grid.Cols() - 1).trimmed().toLongLong(&numeric);
    return numeric ? std::optional<qint64>(id) : std::nullopt;
}

void HighlightRow(FlexGrid& grid, int row)
{
    grid.SetRow(row);
    grid.SetCol(0);
    grid.SetColSel(grid.Cols() - 1);
}

int AppendNumberedRow(FlexGrid& grid)
{
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetRow(row);
    grid.SetTextMatrix(row, 0, QString::number(row));
    return row;
}

void RemoveDataRow(FlexGrid& grid, int row)
{
    if (grid.Rows() - grid.FixedRows() <= 1)
        grid.SetRows(grid.FixedRows());
    else
        grid.RemoveItem(row);
}
