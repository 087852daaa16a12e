#include "processor_time.h"

#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"

#include <QTest>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// Filling a grid must stay linear in its cells: twice the rows may take about twice the time,
// never four times. The time counted is the thread's on the processor, and each size is timed
// a few times and the best run counts, so a busy machine does not fail the test; the bound is
// generous and small times get a floor.
class TestFlexGridSpeed : public QObject {
    Q_OBJECT

private slots:
    void fillIsLinear_data();
    void fillIsLinear();
};

namespace {

constexpr int kCols = 10;

// The dialogs' two ways of filling: set Rows once, or add a row per record and make it current.
void FillPresized(FlexGrid& grid, int rows)
{
    grid.SetRedraw(false);
    grid.SetRows(rows + 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.SetTextMatrix(r, c, QString::number(r * 31 + c));
    grid.SetRedraw(true);
}

void FillRowByRow(FlexGrid& grid, int rows)
{
    grid.SetRedraw(false);
    grid.SetRows(1);
    for (int r = 1; r <= rows; ++r) {
        grid.SetRows(grid.Rows() + 1);
        grid.SetRow(grid.Rows() - 1);
        for (int c = 0; c < kCols; ++c)
            grid.SetTextMatrix(r, c, QString::number(r * 31 + c));
        grid.SetRowData(r, r);
    }
    grid.SetRedraw(true);
}

// Row by row with painting on, as most dialogs fill their grids.
void FillRowByRowPainting(FlexGrid& grid, int rows)
{
    grid.SetRows(1);
    for (int r = 1; r <= rows; ++r) {
        grid.SetRows(grid.Rows() + 1);
        grid.SetRow(grid.Rows() - 1);
        for (int c = 0; c < kCols; ++c)
            grid.SetTextMatrix(r, c, QString::number(r * 31 + c));
    }
}

// Row by row with painting on and the first two columns merging runs of equal texts, as a
// grid of records with their detail lines is filled; the blocks are worked out once at the end.
void FillRowByRowMerging(FlexGrid& grid, int rows)
{
    grid.SetMergeCells(FlexGrid::flexMergeRestrictColumns);
    grid.SetMergeCol(0, true);
    grid.SetMergeCol(1, true);
    grid.SetRows(1);
    for (int r = 1; r <= rows; ++r) {
        grid.SetRows(grid.Rows() + 1);
        grid.SetRow(grid.Rows() - 1);
        grid.SetTextMatrix(r, 0, QString::number(r / 4));
        grid.SetTextMatrix(r, 1, QString::number(r / 2));
        for (int c = 2; c < kCols; ++c)
            grid.SetTextMatrix(r, c, QString::number(r * 31 + c));
    }
    grid.SetTopRow(rows / 2); // painted again further down
    QCoreApplication::processEvents();
    grid.SetTextMatrix(rows / 2, 1, QString()); // one change, worked out again
}

// Filling, then fitting every column to its texts.
void FillAndFit(FlexGrid& grid, int rows)
{
    FillPresized(grid, rows);
    for (int c = 0; c < kCols; ++c)
        grid.SetFixedAlignment(c, FlexGrid::flexAlignLeftCenter);
    AutoFitGridColumns(grid, grid);
}

// Row by row with painting on but the grid squeezed to height 0, as one dialog does.
void FillRowByRowZeroHeight(FlexGrid& grid, int rows)
{
    const int height = grid.height();
    grid.resize(grid.width(), 0);
    grid.SetRows(1);
    for (int r = 1; r <= rows; ++r) {
        grid.SetRows(grid.Rows() + 1);
        grid.SetRow(grid.Rows() - 1);
        for (int c = 0; c < kCols; ++c)
            grid.SetTextMatrix(r, c, QString::number(r * 31 + c));
    }
    grid.resize(grid.width(), height);
}

double BestOf(int runs, int rows, const std::function<void(FlexGrid&, int)>& fill)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QWidget dialog;
        auto* grid = new FlexGrid(&dialog);
        grid->setGeometry(0, 0, 600, 400);
        grid->SetCols(kCols);
        dialog.show();
        const double start = ThreadProcessorMs();
        fill(*grid, rows);
        QCoreApplication::processEvents(); // the layout and paint the fill left pending
        const double elapsed = ThreadProcessorMs() - start;
        best = best < 0 ? elapsed : std::min(best, elapsed);
        if (grid->Rows() != rows + 1 || grid->TextMatrix(rows, kCols - 1) != QString::number(rows * 31 + kCols - 1))
            return -1;
    }
    return best;
}

} // namespace

void TestFlexGridSpeed::fillIsLinear_data()
{
    QTest::addColumn<std::function<void(FlexGrid&, int)>>("fill");
    QTest::newRow("Rows set once") << std::function<void(FlexGrid&, int)>(FillPresized);
    QTest::newRow("a row per record") << std::function<void(FlexGrid&, int)>(FillRowByRow);
    QTest::newRow("a row per record, painting on") << std::function<void(FlexGrid&, int)>(FillRowByRowPainting);
    QTest::newRow("a row per record, merging on") << std::function<void(FlexGrid&, int)>(FillRowByRowMerging);
    QTest::newRow("filled, then columns fitted") << std::function<void(FlexGrid&, int)>(FillAndFit);
    QTest::newRow("a row per record, height 0") << std::function<void(FlexGrid&, int)>(FillRowByRowZeroHeight);
}

void TestFlexGridSpeed::fillIsLinear()
{
    QFETCH(std::function<void(FlexGrid&, int)>, fill);
    // Four times the rows: linear work takes about four times as long, quadratic sixteen times.
    // The wide margin between the two keeps the check steady on a busy or instrumented build.
    const double small = BestOf(3, 5000, fill);
    const double large = BestOf(3, 20000, fill);
    QVERIFY(small >= 0 && large >= 0);
    qInfo("%s: 5,000 x %d cells in %.1f ms, 20,000 x %d in %.1f ms", QTest::currentDataTag(), kCols, small, kCols, large);
    QVERIFY2(large <= 8 * std::max(small, 15.0),
             qPrintable(u"20,000 rows took %1 ms against %2 ms for 5,000"_s.arg(large).arg(small)));
    QVERIFY2(large < 20000, "far too slow to fill 20,000 rows");
}

QTEST_MAIN(TestFlexGridSpeed)
#include "test_flex_grid_speed.moc"
