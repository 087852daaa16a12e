#pragma once
// Clicking a grid cell as a user does: with the mouse, in the middle of the cell, which must be
// in view. Header-only.

#include "platform/widgets/flex_grid.h"

#include <QTest>

inline void ClickCell(FlexGrid& grid, int row, int col)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    QVERIFY2(grid.viewport()->rect().contains(cell.center()),
             qPrintable(QStringLiteral("cell %1,%2 is not in view").arg(row).arg(col)));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}
