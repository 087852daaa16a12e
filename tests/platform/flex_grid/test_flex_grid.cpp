#include "platform/vb/twips.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"

#include "grid_clicks.h"

#include <QAccessible>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString Cell(int r, int c) { return u"%1,%2"_s.arg(r).arg(c); }

// What a real double click delivers: press, release, double-click press, release.
// (QTest::mouseDClick on a widget sends the double-click press alone.)
void DoubleClick(QWidget* widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

void Fill(FlexGrid& grid)
{
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            grid.SetTextMatrix(r, c, Cell(r, c));
}

// A shown grid inside a dialog-like parent, so geometry and clicks are real.
struct Shown {
    std::unique_ptr<QWidget> dialog = std::make_unique<QWidget>();
    FlexGrid* grid = new FlexGrid(dialog.get());

    explicit Shown(int rows = 40, int cols = 4)
    {
        dialog->resize(500, 300);
        grid->setGeometry(37, 21, 400, 200);
        grid->SetCols(cols);
        grid->SetRows(rows);
        Fill(*grid);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QPoint centreOf(int row, int col) const { return grid->visualRect(grid->model()->index(row, col)).center(); }
};

// How a shown grid paints a column's data rows, read from a snapshot: the lengths of the blocks
// drawn as one cell ("2 1": rows 1-2 without a line between them, then row 3), and per row
// whether any text shows in it ("-x-": only in the second row).
struct Painted {
    QString blocks;
    QString ink;
};

Painted PaintedColumn(FlexGrid& grid, int col, QWidget* window)
{
    const QImage image = window->grab().toImage();
    Painted out;
    int length = 0;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        grid.SetRow(r);
        grid.SetCol(col);
        const QRect cell = grid.CellRectIn(window);
        const QColor fill = image.pixelColor(cell.left() + 1, cell.top() + 1);
        bool ink = false;
        for (int y = cell.top(); y < cell.bottom() && !ink; ++y)
            for (int x = cell.left() + 1; x < cell.right() && !ink; ++x)
                ink = image.pixelColor(x, y) != fill;
        out.ink += ink ? u'x' : u'-';
        ++length;
        const bool lineBelow = image.pixelColor(cell.left() + 1, cell.bottom()) != fill;
        if (lineBelow || r == grid.Rows() - 1) {
            out.blocks += (out.blocks.isEmpty() ? u""_s : u" "_s) + QString::number(length);
            length = 0;
        }
    }
    return out;
}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Delivers what is queued, timers due at once included, as the event loop does between two
// user actions.
void Settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestFlexGrid : public QObject {
    Q_OBJECT

private slots:
    void newGridIsVbsDefault();
    void formatString_data();
    void formatString();
    void formatStringWidthsComeFromTheCaptionWithItsBlanks();
    void formatStringRowPartAndGrowOnly();
    void resizingKeepsOrDropsContent_data();
    void resizingKeepsOrDropsContent();
    void shrinkingMovesTheCurrentCellBackInside();
    void removeAndAddItemCarryRowDataAndFormats();
    void outOfRangeIsIgnored();
    void colWidthZeroHidesTheColumn();
    void cellGeometryMatchesTheVisibleCell();
    void cellGeometryOfCaptionCells();
    void topRowScrollsAndRaisesScroll();
    void cutAndRefilledGridKeepsItsTopRowInside_data();
    void cutAndRefilledGridKeepsItsTopRowInside();
    void codeMovesTheCurrentCellWithoutClick();
    void userClickAndDoubleClick();
    void captionClickSelectsTheColumn();
    void keyboardMovesAndTypes();
    void userResizesColumnsOnlyWhenAllowed();
    void paintsCellAndCaptionColours();
    void mergeRules_data();
    void mergeRules();
    void mergedBlockShowsItsTopCellOnce();
    void accessibleNameAndCaptions();
    void toolTipShowsOverCellsAndCaptions();
    void autoFitGridColumns_data();
    void autoFitGridColumns();
    void resetGridLeavesCaptionsAndOneEmptyRow();
    void widenColumnsToRowOnlyGrows();
    void fitRowNumbersShowsTheWidestWhole_data();
    void fitRowNumbersShowsTheWidestWhole();
    void fittedWidthsEqualMeasuringEveryText_data();
    void fittedWidthsEqualMeasuringEveryText();
    void gridFilledBeforeItsPageShowsIsPaintedOnce();
    void sizesChangedWhileHiddenShowWhenShown_data();
    void sizesChangedWhileHiddenShowWhenShown();
};

void TestFlexGrid::newGridIsVbsDefault()
{
    FlexGrid grid;
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.Cols(), 2);
    QCOMPARE(grid.FixedRows(), 1);
    QCOMPARE(grid.FixedCols(), 1);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.Col(), 1);
    QCOMPARE(grid.ColAlignment(1), int(FlexGrid::flexAlignGeneral));
    QCOMPARE(grid.FixedAlignment(1), int(FlexGrid::flexAlignGeneral)); // follows ColAlignment until set
    grid.SetColAlignment(1, FlexGrid::flexAlignRightCenter);
    QCOMPARE(grid.FixedAlignment(1), int(FlexGrid::flexAlignRightCenter));
    grid.SetFixedAlignment(1, FlexGrid::flexAlignCenterCenter);
    QCOMPARE(grid.FixedAlignment(1), int(FlexGrid::flexAlignCenterCenter));
    QCOMPARE(grid.ColAlignment(1), int(FlexGrid::flexAlignRightCenter));
}

void TestFlexGrid::formatString_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("colsBefore");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("alignments");

    QTest::newRow("alignment marks and untitled columns")
        << u"^序  |<部门    |岗位  |||"_s << 2 << QStringList{u"序  "_s, u"部门    "_s, u"岗位  "_s, {}, {}, {}}
        << QList<int>{4, 1, 9, 9, 9, 9};
    QTest::newRow("left centre right") << u"<a|^b|>c"_s << 2 << QStringList{u"a"_s, u"b"_s, u"c"_s} << QList<int>{1, 4, 7};
    QTest::newRow("trailing bar adds an untitled column")
        << u"^序 |<工号 |<姓名 |<部门 |"_s << 2 << QStringList{u"序 "_s, u"工号 "_s, u"姓名 "_s, u"部门 "_s, {}}
        << QList<int>{4, 1, 1, 1, 9};
    QTest::newRow("only the first character aligns")
        << u"<>x|^^"_s << 2 << QStringList{u">x"_s, u"^"_s} << QList<int>{1, 4};
    QTest::newRow("columns beyond the format keep theirs")
        << u"a|b"_s << 5 << QStringList{u"a"_s, u"b"_s, {}, {}, {}} << QList<int>{9, 9, 9, 9, 9};
}

void TestFlexGrid::formatString()
{
    QFETCH(QString, format);
    QFETCH(int, colsBefore);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, alignments);

    FlexGrid grid;
    grid.SetCols(colsBefore);
    grid.SetFormatString(format);
    QCOMPARE(grid.FormatString(), format);
    QCOMPARE(grid.Cols(), int(captions.size()));
    QCOMPARE(grid.FixedRows(), 1);
    for (int c = 0; c < grid.Cols(); ++c) {
        QCOMPARE(grid.TextMatrix(0, c), captions[c]);
        QCOMPARE(grid.ColAlignment(c), alignments[c]);
    }
}

void TestFlexGrid::formatStringWidthsComeFromTheCaptionWithItsBlanks()
{
    FlexGrid grid;
    grid.SetCols(5);
    grid.SetColWidth(3, 555);
    grid.SetFormatString(u"<部门|<部门          |>部门|||"_s);

    // The blanks widen a column; the alignment mark does not.
    QCOMPARE(grid.ColWidth(2), grid.ColWidth(0));
    QVERIFY(grid.ColWidth(1) > grid.ColWidth(0));
    QVERIFY(grid.ColWidth(0) >= FlexGrid::TextWidth(grid, u"部门"_s));
    QVERIFY(grid.ColWidth(1) - grid.ColWidth(0) >= FlexGrid::TextWidth(grid, u"          "_s) - 15);
    // An untitled column keeps the width it had; the sixth is new and has the default.
    QCOMPARE(grid.ColWidth(3), 555);
    QCOMPARE(grid.ColWidth(5), 960);
}

void TestFlexGrid::formatStringRowPartAndGrowOnly()
{
    FlexGrid grid;
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    grid.SetRows(6);
    grid.SetFormatString(u"|甲|乙;|第一行|第二行长一些"_s);
    QCOMPARE(grid.Cols(), 3);
    QCOMPARE(grid.Rows(), 6); // never shrinks
    QCOMPARE(grid.FixedRows(), 1);
    QCOMPARE(grid.FixedCols(), 1);
    QCOMPARE(grid.TextMatrix(0, 1), u"甲"_s);
    QCOMPARE(grid.TextMatrix(1, 0), u"第一行"_s);
    QCOMPARE(grid.TextMatrix(2, 0), u"第二行长一些"_s);
    QVERIFY(grid.ColWidth(0) >= FlexGrid::TextWidth(grid, u"第二行长一些"_s));
}

void TestFlexGrid::resizingKeepsOrDropsContent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::newRow("grow both") << 7 << 5;
    QTest::newRow("shrink rows") << 2 << 3;
    QTest::newRow("shrink cols") << 4 << 1;
    QTest::newRow("caption row only") << 1 << 3;
    QTest::newRow("nothing left") << 0 << 0;
}

// Resize a filled 4 x 3 grid, then back: a cell keeps its text only when it stayed inside.
void TestFlexGrid::resizingKeepsOrDropsContent()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    FlexGrid grid;
    grid.SetRows(4);
    grid.SetCols(3);
    Fill(grid);
    grid.SetRowData(2, 42);

    grid.SetRows(rows);
    grid.SetCols(cols);
    QCOMPARE(grid.Rows(), rows);
    QCOMPARE(grid.Cols(), cols);
    QVERIFY(grid.FixedRows() <= rows);
    QVERIFY(grid.FixedCols() <= cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            QCOMPARE(grid.TextMatrix(r, c), r < 4 && c < 3 ? Cell(r, c) : QString());

    grid.SetRows(4);
    grid.SetCols(3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.TextMatrix(r, c), r < rows && c < cols ? Cell(r, c) : QString());
    QCOMPARE(grid.RowData(2), rows > 2 ? 42 : 0);
}

void TestFlexGrid::shrinkingMovesTheCurrentCellBackInside()
{
    FlexGrid grid;
    grid.SetRows(10);
    grid.SetRow(8);
    QSignalSpy changed(&grid, &FlexGrid::RowColChange);
    grid.SetRows(1); // caption row only: the current row is the caption row
    QCOMPARE(grid.Row(), 0);
    QCOMPARE(grid.RowSel(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(grid.FixedRows(), 1);
    grid.SetRows(2); // growing does not move it
    QCOMPARE(grid.Row(), 0);
}

void TestFlexGrid::removeAndAddItemCarryRowDataAndFormats()
{
    FlexGrid grid;
    grid.SetRows(4);
    grid.SetCols(3);
    Fill(grid);
    for (int r = 1; r < 4; ++r)
        grid.SetRowData(r, 100 + r);
    grid.SetCellBackColor(3, 2, Qt::red);
    grid.SetCellFontBold(3, 1, true);

    grid.RemoveItem(1);
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.TextMatrix(2, 2), Cell(3, 2));
    QCOMPARE(grid.RowData(2), 103);
    QCOMPARE(grid.CellBackColor(2, 2), QColor(Qt::red));
    QVERIFY(grid.CellFontBold(2, 1));
    QVERIFY(!grid.CellBackColor(1, 2).isValid());

    grid.AddItem(u"x\ty\tz\tignored"_s, 1);
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(grid.TextMatrix(1, 0), u"x"_s);
    QCOMPARE(grid.TextMatrix(1, 2), u"z"_s);
    QCOMPARE(grid.RowData(1), 0);
    QCOMPARE(grid.RowData(3), 103);

    // A caption row and the only data row are never removed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"RemoveItem"_s));
    grid.RemoveItem(0);
    QCOMPARE(grid.Rows(), 4);
    grid.SetRows(2);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"RemoveItem"_s));
    grid.RemoveItem(1);
    QCOMPARE(grid.Rows(), 2);

    // Clear empties texts and formats but keeps the shape and the row data.
    grid.SetRowData(1, 7);
    grid.SetCellForeColor(1, 1, Qt::blue);
    grid.Clear();
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.TextMatrix(0, 0), QString());
    QVERIFY(!grid.CellForeColor(1, 1).isValid());
    QCOMPARE(grid.RowData(1), 7);
}

void TestFlexGrid::outOfRangeIsIgnored()
{
    FlexGrid grid;
    const auto warning = QRegularExpression(u"outside the grid"_s);
    QTest::ignoreMessage(QtWarningMsg, warning);
    grid.SetTextMatrix(2, 0, u"lost"_s);
    QTest::ignoreMessage(QtWarningMsg, warning);
    QCOMPARE(grid.TextMatrix(0, 2), QString());
    QTest::ignoreMessage(QtWarningMsg, warning);
    grid.SetRow(-1);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.Rows(), 2);
}

void TestFlexGrid::colWidthZeroHidesTheColumn()
{
    Shown s(5, 4);
    FlexGrid& grid = *s.grid;
    grid.SetColWidth(2, 0);
    QCOMPARE(grid.ColWidth(2), 0);
    QVERIFY(grid.isColumnHidden(2));
    grid.SetCol(2);
    QCOMPARE(grid.CellWidth(), 0);
    // The next column starts where the hidden one would have.
    grid.SetCol(1);
    const int rightOfOne = grid.CellRectIn(&grid).right();
    grid.SetCol(3);
    QVERIFY(std::abs(grid.CellRectIn(&grid).left() - (rightOfOne + 1)) <= 1);

    grid.SetColWidth(2, 1500);
    QVERIFY(!grid.isColumnHidden(2));
    QCOMPARE(grid.ColWidth(2), 1500);
    QCOMPARE(grid.columnWidth(2), vb::TwipsToPixelsX(1500));

    // A fixed column at width 0 takes no room either.
    grid.SetCol(1);
    const int before = grid.CellRectIn(&grid).left();
    grid.SetColWidth(0, 0);
    QVERIFY(grid.CellRectIn(&grid).left() < before);
}

void TestFlexGrid::cellGeometryMatchesTheVisibleCell()
{
    Shown s(60, 4);
    FlexGrid& grid = *s.grid;
    grid.SetRow(45); // below the visible rows: reading the geometry brings it into view
    grid.SetCol(2);
    QSignalSpy scrolled(&grid, &FlexGrid::Scroll);
    const QRect inGrid = grid.CellRectIn(&grid);
    QVERIFY(scrolled.count() >= 1);
    const QRect visual = grid.visualRect(grid.model()->index(45, 2)).translated(grid.viewport()->pos());
    QVERIFY(!visual.isEmpty());
    QVERIFY(grid.viewport()->geometry().contains(visual));
    QVERIFY2(inGrid.contains(visual),
             qPrintable(u"%1 vs %2"_s.arg(QVariant(inGrid).toString(), QVariant(visual).toString())));
    QVERIFY(inGrid.width() - visual.width() <= 1 && inGrid.height() - visual.height() <= 1);

    // Twips, and the dialog's coordinates: grid left + CellLeft.
    QCOMPARE(grid.CellLeft(), int(std::lround(vb::PixelsToTwipsX(inGrid.left()))));
    QCOMPARE(grid.CellTop(), int(std::lround(vb::PixelsToTwipsY(inGrid.top()))));
    QCOMPARE(grid.CellWidth(), int(std::lround(vb::PixelsToTwipsX(inGrid.width()))));
    QCOMPARE(grid.CellHeight(), int(std::lround(vb::PixelsToTwipsY(inGrid.height()))));
    QCOMPARE(grid.CellRectIn(s.dialog.get()), inGrid.translated(grid.pos()));

    // A control floated there covers the cell: a click at its centre lands on the same cell.
    QLabel editor(s.dialog.get());
    editor.setGeometry(grid.CellRectIn(s.dialog.get()));
    const QPoint centre = grid.viewport()->mapFrom(s.dialog.get(), editor.geometry().center());
    QCOMPARE(grid.rowAt(centre.y()), 45);
    QCOMPARE(grid.columnAt(centre.x()), 2);
}

void TestFlexGrid::cellGeometryOfCaptionCells()
{
    Shown s(30, 4);
    FlexGrid& grid = *s.grid;
    grid.SetTopRow(10);
    grid.SetRow(0); // a caption cell never scrolls
    grid.SetCol(2);
    const QRect caption = grid.CellRectIn(&grid);
    QCOMPARE(caption.bottom() + 1, grid.viewport()->geometry().top());
    grid.SetRow(10);
    const QRect first = grid.CellRectIn(&grid);
    QCOMPARE(first.left(), caption.left());
    QCOMPARE(first.top(), caption.bottom() + 1);
    QCOMPARE(grid.TopRow(), 10);
    grid.SetCol(0); // the fixed column
    QCOMPARE(grid.CellRectIn(&grid).right() + 1, grid.viewport()->geometry().left());
}

void TestFlexGrid::topRowScrollsAndRaisesScroll()
{
    Shown s(100, 3);
    FlexGrid& grid = *s.grid;
    QCOMPARE(grid.TopRow(), 1);
    QSignalSpy scrolled(&grid, &FlexGrid::Scroll);
    grid.SetTopRow(20);
    QCOMPARE(grid.TopRow(), 20);
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(grid.rowViewportPosition(20), 0);
    grid.SetTopRow(20);
    QCOMPARE(scrolled.count(), 1);
    grid.SetTopRow(1000); // as far as it goes: the last row shows at the bottom
    QVERIFY(grid.TopRow() > 20 && grid.TopRow() < 99);
    QVERIFY(grid.rowViewportPosition(99) + grid.rowHeight(99) <= grid.viewport()->height());
    QCOMPARE(scrolled.count(), 2);
    // A hidden data row is skipped by the scroll count.
    grid.SetRowHeight(5, 0);
    grid.SetTopRow(30);
    QCOMPARE(grid.TopRow(), 30);
}

void TestFlexGrid::cutAndRefilledGridKeepsItsTopRowInside_data()
{
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("cut to its captions") << 1 << false;
    QTest::newRow("cut to its captions while hidden") << 1 << true;
    QTest::newRow("cut to half") << 50 << false;
    QTest::newRow("cut to half while hidden") << 50 << true;
}

// A grid scrolled to its end, cut down and filled again in one go (a list reloaded), shows from
// the top row the cut left, as one that was cut and shown in between: from its first row when
// it was cut to its captions, else as far as the rows left could be scrolled.
void TestFlexGrid::cutAndRefilledGridKeepsItsTopRowInside()
{
    QFETCH(int, cutTo);
    QFETCH(bool, hidden);
    Shown cut(cutTo, 3);
    cut.grid->SetTopRow(1000);
    const int expected = cut.grid->TopRow();

    Shown s(100, 3);
    FlexGrid& grid = *s.grid;
    grid.SetTopRow(1000);
    QVERIFY(grid.TopRow() > 50);
    if (hidden)
        grid.hide();
    QSignalSpy scrolled(&grid, &FlexGrid::Scroll);
    grid.SetRows(cutTo);
    grid.SetRows(100);
    Fill(grid);
    grid.show();
    Settle();
    QCOMPARE(grid.TopRow(), expected);
    QCOMPARE(grid.verticalScrollBar()->value(), expected - 1);
    QCOMPARE(scrolled.count(), 1);
}

void TestFlexGrid::codeMovesTheCurrentCellWithoutClick()
{
    FlexGrid grid;
    grid.SetRows(5);
    grid.SetCols(4);
    QStringList events;
    connect(&grid, &FlexGrid::LeaveCell, &grid, [&] { events << u"Leave %1,%2"_s.arg(grid.Row()).arg(grid.Col()); });
    connect(&grid, &FlexGrid::EnterCell, &grid, [&] { events << u"Enter %1,%2"_s.arg(grid.Row()).arg(grid.Col()); });
    connect(&grid, &FlexGrid::RowColChange, &grid, [&] { events << u"RowColChange"_s; });
    connect(&grid, &FlexGrid::SelChange, &grid, [&] { events << u"SelChange"_s; });
    connect(&grid, &FlexGrid::Click, &grid, [&] { events << u"Click"_s; });

    grid.SetRow(3);
    QCOMPARE(events, (QStringList{u"Leave 1,1"_s, u"Enter 3,1"_s, u"RowColChange"_s, u"SelChange"_s}));
    events.clear();
    grid.SetRow(3);
    QVERIFY(events.isEmpty());
    grid.SetCol(0);
    grid.SetColSel(3);
    QCOMPARE(events, (QStringList{u"Leave 3,1"_s, u"Enter 3,0"_s, u"RowColChange"_s, u"SelChange"_s, u"SelChange"_s}));
    QCOMPARE(grid.ColSel(), 3);
    // Setting Row collapses the selection to the new current cell.
    grid.SetRow(2);
    QCOMPARE(grid.RowSel(), 2);
    QCOMPARE(grid.ColSel(), 0);
}

void TestFlexGrid::userClickAndDoubleClick()
{
    Shown s(10, 4);
    FlexGrid& grid = *s.grid;
    QStringList events;
    connect(&grid, &FlexGrid::Click, &grid, [&] { events << u"Click %1,%2"_s.arg(grid.Row()).arg(grid.Col()); });
    connect(&grid, &FlexGrid::DblClick, &grid, [&] { events << u"DblClick %1,%2"_s.arg(grid.Row()).arg(grid.Col()); });

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, s.centreOf(4, 2));
    QCOMPARE(events, QStringList{u"Click 4,2"_s});
    QCOMPARE(grid.MouseRow(), 4);
    QCOMPARE(grid.MouseCol(), 2);
    events.clear();
    DoubleClick(grid.viewport(), s.centreOf(6, 3));
    QCOMPARE(events, (QStringList{u"Click 6,3"_s, u"DblClick 6,3"_s}));
    events.clear();
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, s.centreOf(2, 1));
    QVERIFY(events.isEmpty());
    QCOMPARE(grid.Row(), 6);

    // Shift extends the selection from the current cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, s.centreOf(8, 1));
    QCOMPARE(grid.Row(), 6);
    QCOMPARE(grid.RowSel(), 8);
    QCOMPARE(grid.ColSel(), 1);
}

void TestFlexGrid::captionClickSelectsTheColumn()
{
    Shown s(2, 5); // the export's column picker: one caption row, one row of marks
    FlexGrid& grid = *s.grid;
    grid.SetFixedCols(0);
    QSignalSpy clicks(&grid, &FlexGrid::Click);
    QHeaderView* band = grid.horizontalHeader();
    const QPoint onCaption(band->sectionViewportPosition(3) + band->sectionSize(3) / 2, band->height() / 2);
    QTest::mouseClick(band->viewport(), Qt::LeftButton, {}, onCaption);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.MouseRow(), 0);
    QCOMPARE(grid.MouseCol(), 3);

    QSignalSpy doubles(&grid, &FlexGrid::DblClick);
    DoubleClick(band->viewport(), onCaption);
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(clicks.count(), 2);
}

void TestFlexGrid::keyboardMovesAndTypes()
{
    Shown s(10, 4);
    FlexGrid& grid = *s.grid;
    grid.setFocus();
    QSignalSpy clicks(&grid, &FlexGrid::Click);
    QSignalSpy changes(&grid, &FlexGrid::RowColChange);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Right);
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(changes.count(), 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up); // stops at the first data row
    QCOMPARE(grid.Row(), 1);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.Row(), 9);
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(clicks.count(), 0);

    QList<int> typed;
    connect(&grid, &FlexGrid::KeyPress, &grid, [&](int& key) { typed << key; });
    QTest::keyClicks(&grid, u"a1"_s);
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(typed, (QList<int>{'a', '1', 13}));
    QCOMPARE(grid.Row(), 9);
}

void TestFlexGrid::userResizesColumnsOnlyWhenAllowed()
{
    Shown s(5, 4);
    FlexGrid& grid = *s.grid;
    QHeaderView* band = grid.horizontalHeader();
    const int line = band->sectionViewportPosition(1) + band->sectionSize(1) - 1;
    const int before = grid.ColWidth(1);
    QSignalSpy clicks(&grid, &FlexGrid::Click);
    const auto drag = [&] {
        QTest::mousePress(band->viewport(), Qt::LeftButton, {}, QPoint(line, 5));
        QTest::mouseMove(band->viewport(), QPoint(line + 30, 5));
        QTest::mouseRelease(band->viewport(), Qt::LeftButton, {}, QPoint(line + 30, 5));
    };
    drag(); // not allowed: just a click on the caption
    QCOMPARE(grid.ColWidth(1), before);
    QCOMPARE(clicks.count(), 1);

    grid.SetAllowUserResizing(FlexGrid::flexResizeColumns);
    drag();
    QVERIFY(grid.ColWidth(1) > before);
    QCOMPARE(grid.ColWidth(1), int(std::lround(vb::PixelsToTwipsX(band->sectionSize(1)))));
    QCOMPARE(clicks.count(), 1); // a drag is no click
}

void TestFlexGrid::paintsCellAndCaptionColours()
{
    Shown s(5, 4);
    FlexGrid& grid = *s.grid;
    grid.SetCellBackColor(2, 2, QColor(200, 10, 10));
    grid.SetCellBackColor(0, 3, QColor(10, 10, 200));  // caption band
    grid.SetCellBackColor(0, 0, QColor(10, 200, 10));  // corner
    grid.SetCellBackColor(3, 0, QColor(200, 200, 10)); // fixed column
    const QImage image = s.dialog->grab().toImage();
    const auto colourAt = [&](int row, int col) {
        grid.SetRow(row);
        grid.SetCol(col);
        return image.pixelColor(grid.CellRectIn(s.dialog.get()).center() + QPoint(0, 0));
    };
    QCOMPARE(colourAt(2, 2), QColor(200, 10, 10));
    QCOMPARE(colourAt(0, 3), QColor(10, 10, 200));
    QCOMPARE(colourAt(0, 0), QColor(10, 200, 10));
    QCOMPARE(colourAt(3, 0), QColor(200, 200, 10));
}

void TestFlexGrid::mergeRules_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("flagged");
    QTest::addColumn<QStringList>("texts");  // columns 0 (fixed), 1, 2: a letter per data row
    QTest::addColumn<QStringList>("blocks"); // per column

    const QStringList texts{u"aabbbc"_s, u"xxxxyy"_s, u"zzzzzz"_s};
    const QString none = u"1 1 1 1 1 1"_s;
    QTest::newRow("never") << int(FlexGrid::flexMergeNever) << QList<int>{0, 1, 2} << texts
                           << QStringList{none, none, none};
    QTest::newRow("free: flagged columns only")
        << int(FlexGrid::flexMergeFree) << QList<int>{1} << texts << QStringList{none, u"4 2"_s, none};
    QTest::newRow("free: the fixed column too")
        << int(FlexGrid::flexMergeFree) << QList<int>{0, 1} << texts << QStringList{u"2 3 1"_s, u"4 2"_s, none};
    QTest::newRow("restrict rows merges down freely")
        << int(FlexGrid::flexMergeRestrictRows) << QList<int>{0, 1} << texts << QStringList{u"2 3 1"_s, u"4 2"_s, none};
    QTest::newRow("restrict columns: only where the flagged columns left of it merge")
        << int(FlexGrid::flexMergeRestrictColumns) << QList<int>{0, 1, 2} << texts
        << QStringList{u"2 3 1"_s, u"2 2 1 1"_s, u"2 2 1 1"_s};
    QTest::newRow("restrict all: an unflagged column left of it does not count")
        << int(FlexGrid::flexMergeRestrictAll) << QList<int>{0, 2} << texts << QStringList{u"2 3 1"_s, none, u"2 3 1"_s};
    QTest::newRow("empty texts merge") << int(FlexGrid::flexMergeFree) << QList<int>{2}
                                       << QStringList{texts[0], texts[1], u"  zz  "_s}
                                       << QStringList{none, none, u"2 2 2"_s};
}

void TestFlexGrid::mergeRules()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, flagged);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, blocks);

    Shown s(7, 3);
    FlexGrid& grid = *s.grid;
    grid.SetFocusRect(FlexGrid::flexFocusNone);
    for (int c = 0; c < 3; ++c) {
        grid.SetTextMatrix(0, c, texts[c].left(1)); // a caption never merges with the first row
        for (int r = 1; r < 7; ++r)
            grid.SetTextMatrix(r, c, texts[c][r - 1] == u' ' ? QString() : QString(texts[c][r - 1]));
    }
    grid.SetMergeCells(mode);
    for (int c : flagged)
        grid.SetMergeCol(c, true);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(PaintedColumn(grid, c, s.dialog.get()).blocks, blocks[c]);
}

// A block is drawn as one cell: its text once, placed in the whole block, in its top cell's
// colours; it follows changes of text, rows and flags; a click still picks the row clicked.
void TestFlexGrid::mergedBlockShowsItsTopCellOnce()
{
    Shown s(5, 3);
    FlexGrid& grid = *s.grid;
    QWidget* window = s.dialog.get();
    grid.SetFocusRect(FlexGrid::flexFocusNone);
    const QStringList fixed{u"1"_s, u"1"_s, u"1"_s, u"2"_s}, data{u"甲"_s, u"甲"_s, u"甲"_s, u"乙"_s};
    for (int r = 1; r < 5; ++r) {
        grid.SetTextMatrix(r, 0, fixed[r - 1]);
        grid.SetTextMatrix(r, 1, data[r - 1]);
        grid.SetTextMatrix(r, 2, QString());
    }
    grid.SetFixedAlignment(0, FlexGrid::flexAlignCenterCenter);
    grid.SetColAlignment(1, FlexGrid::flexAlignCenterCenter);
    grid.SetCellBackColor(1, 1, QColor(200, 10, 10));
    grid.SetCellBackColor(3, 1, QColor(10, 200, 10));
    grid.SetCellBackColor(3, 0, QColor(10, 200, 10));
    grid.SetMergeCells(FlexGrid::flexMergeFree);
    grid.SetMergeCol(0, true);
    grid.SetMergeCol(1, true);

    for (int c : {0, 1}) {
        const Painted painted = PaintedColumn(grid, c, window);
        QCOMPARE(painted.blocks, u"3 1"_s);
        QCOMPARE(painted.ink, u"-x-x"_s); // centred in the block: in its middle row alone
    }
    const QImage image = window->grab().toImage();
    const auto colourAt = [&](int row, int col) {
        grid.SetRow(row);
        grid.SetCol(col);
        return image.pixelColor(grid.CellRectIn(window).topLeft() + QPoint(1, 1));
    };
    QCOMPARE(colourAt(3, 1), QColor(200, 10, 10));
    QCOMPARE(colourAt(3, 0), colourAt(1, 0));

    grid.SetRow(1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      QPoint(grid.columnViewportPosition(1) + 5, grid.rowViewportPosition(3) + 3));
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(grid.Col(), 1);
    QTest::mouseClick(grid.verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(5, grid.verticalHeader()->sectionViewportPosition(2) + 3));
    QCOMPARE(grid.Row(), 2);

    grid.SetTextMatrix(2, 1, u"乙"_s);
    QCOMPARE(PaintedColumn(grid, 1, window).blocks, u"1 1 1 1"_s);
    grid.SetTextMatrix(2, 1, u"甲"_s);
    grid.AddItem(u"1\t甲"_s, 2);
    QCOMPARE(PaintedColumn(grid, 0, window).blocks, u"4 1"_s);
    QCOMPARE(PaintedColumn(grid, 1, window).blocks, u"4 1"_s);
    grid.RemoveItem(1);
    grid.SetRows(3);
    QCOMPARE(PaintedColumn(grid, 1, window).blocks, u"2"_s);
    grid.SetMergeCol(1, false);
    QCOMPARE(PaintedColumn(grid, 1, window).blocks, u"1 1"_s);
    QCOMPARE(PaintedColumn(grid, 0, window).blocks, u"2"_s);
    grid.SetMergeCells(FlexGrid::flexMergeNever);
    QCOMPARE(PaintedColumn(grid, 0, window).blocks, u"1 1"_s);
}

void TestFlexGrid::accessibleNameAndCaptions()
{
    Shown s(3, 3);
    FlexGrid& grid = *s.grid;
    grid.SetFormatString(u"序|姓名|部门"_s);
    grid.setAccessibleName(u"员工列表"_s);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), u"员工列表"_s);
    QVERIFY(iface->tableInterface());
    QCOMPARE(iface->tableInterface()->columnDescription(1), u"姓名"_s);
}

void TestFlexGrid::toolTipShowsOverCellsAndCaptions()
{
    Shown s(5, 3);
    FlexGrid& grid = *s.grid;
    grid.setToolTip(u"双击选中"_s);
    const auto tipAt = [](QWidget* viewport, QPoint pos) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
        QCoreApplication::sendEvent(viewport, &help);
        return QToolTip::text();
    };
    QCOMPARE(tipAt(grid.viewport(), s.centreOf(2, 1)), u"双击选中"_s);
    QCOMPARE(tipAt(grid.horizontalHeader()->viewport(), QPoint(grid.horizontalHeader()->sectionViewportPosition(2) + 5, 5)),
             u"双击选中"_s);
    QToolTip::hideText();
}

void TestFlexGrid::autoFitGridColumns_data()
{
    QTest::addColumn<QStringList>("column"); // texts of column 1, row 0 first
    QTest::addColumn<int>("fixedAlignment");
    QTest::addColumn<QString>("widest"); // expected measured text; "-" keeps the width

    QTest::newRow("widest text, caption included")
        << QStringList{u"姓名全称很长"_s, u"张三"_s, u"x"_s} << 4 << u"姓名全称很长"_s;
    QTest::newRow("widest data text") << QStringList{u"号"_s, u"0012"_s, u"1234567890"_s} << 1 << u"1234567890"_s;
    QTest::newRow("all empty gets 90 twips") << QStringList{{}, {}, {}} << 1 << QString();
    QTest::newRow("general alignment keeps its width")
        << QStringList{u"很长很长很长的标题"_s, u"1"_s, u"2"_s} << 9 << u"-"_s;
    QTest::newRow("no rows changes nothing") << QStringList{} << 4 << u"-"_s;
}

void TestFlexGrid::autoFitGridColumns()
{
    QFETCH(QStringList, column);
    QFETCH(int, fixedAlignment);
    QFETCH(QString, widest);

    FlexGrid grid;
    grid.SetCols(3);
    grid.SetRows(3);
    for (int c = 0; c < 3; ++c) {
        grid.SetFixedAlignment(c, c == 1 ? fixedAlignment : FlexGrid::flexAlignGeneral);
        grid.SetColWidth(c, 1234);
    }
    grid.SetRows(int(column.size()));
    for (int r = 0; r < column.size(); ++r)
        grid.SetTextMatrix(r, 1, column[r]);

    // The dialog's font, not the grid's, measures.
    QWidget dialog;
    QFont big = dialog.font();
    big.setPointSize(big.pointSize() * 2);
    dialog.setFont(big);

    AutoFitGridColumns(grid, dialog);
    const int expected = widest == u"-"_s ? 1234 : int(std::nearbyint(FlexGrid::TextWidth(dialog, widest) + 90));
    QCOMPARE(grid.ColWidth(1), expected);
    if (!widest.isEmpty() && widest != u"-"_s)
        QVERIFY(grid.ColWidth(1) > int(FlexGrid::TextWidth(grid, widest) + 90));
    QCOMPARE(grid.ColWidth(0), 1234); // general alignment
    QCOMPARE(grid.ColWidth(2), 1234);
}

void TestFlexGrid::widenColumnsToRowOnlyGrows()
{
    QWidget dialog;
    FlexGrid grid;
    grid.SetFormatString(u"序|名称|代号|备注"_s);
    grid.SetRows(3);
    for (int c = 0; c < 4; ++c)
        grid.SetColWidth(c, 600);
    grid.SetTextMatrix(1, 1, u"一个很长的名称"_s);
    grid.SetTextMatrix(1, 2, u"1"_s);
    grid.SetTextMatrix(1, 3, u"不在所列的列里的长文字"_s);
    WidenColumnsToRow(grid, 1, dialog, 90, {1, 2});
    const int wide = int(std::ceil(FlexGrid::TextWidth(dialog, u"一个很长的名称"_s) + 90));
    QCOMPARE(grid.ColWidth(1), wide);
    QCOMPARE(grid.ColWidth(2), 600); // narrower text: the column keeps its width
    QCOMPARE(grid.ColWidth(3), 600); // not asked for
    grid.SetTextMatrix(2, 1, u"短"_s);
    WidenColumnsToRow(grid, 2, dialog, 90, {1});
    QCOMPARE(grid.ColWidth(1), wide);
}

void TestFlexGrid::resetGridLeavesCaptionsAndOneEmptyRow()
{
    FlexGrid grid;
    grid.SetFormatString(u"序|名称|代号"_s);
    grid.SetRows(8);
    for (int r = 1; r < 8; ++r) {
        grid.SetTextMatrix(r, 1, u"项目"_s);
        grid.SetRowData(r, r);
        grid.SetCellBackColor(r, 2, Qt::yellow);
    }
    ResetGrid(grid);
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.FixedRows(), 1);
    QCOMPARE(grid.TextMatrix(0, 1), u"名称"_s);
    QCOMPARE(grid.TextMatrix(1, 1), QString());
    QCOMPARE(grid.RowData(1), 0);
    QVERIFY(!grid.CellBackColor(1, 2).isValid());
}

QTEST_MAIN(TestFlexGrid)
#include "test_flex_grid.moc"

// The wideners estimate most texts from their characters; the widths must still be those that
// measuring every text whole gives, whatever the scripts, blanks, format characters and lengths,
// in the default font and in a CJK font.
void TestFlexGrid::fittedWidthsEqualMeasuringEveryText_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points"); // 0: the font's own size
    QTest::addColumn<QStringList>("texts");
    // Whether texts a little narrower than the widest join them (below).
    QTest::addColumn<bool>("rivals");

    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << u"供应商%1号 Ltd."_s.arg(i * 7919 % 1000);
    struct Row {
        const char* name;
        QStringList texts;
        bool rivals = false;
    };
    const QList<Row> rows{
        {"Chinese names, one longest", {u"管理处"_s, u"第一管理处物业服务中心"_s, u"东区"_s}},
        {"codes of one length", {u"BXL000001"_s, u"BXL000500"_s, u"BXL011111"_s, u"BXL088888"_s}},
        {"kerning pairs", {u"AVAVAVAVAVAVAVAV"_s, u"WAWAWAWAWAWAWAWAW"_s, u"iiiiiiiiiiiiiiiiii"_s, u"To Ty Te Yo LT"_s}},
        {"ligatures", {u"office fifty"_s, u"affinity flow"_s, u"officeXfifty"_s}},
        {"dates and amounts", {u"2024-01-01"_s, u"2023-11-17"_s, u"1,111.11"_s, u"7,777.77"_s}},
        {"blanks and empty", {QString(), u"   "_s, u" 前后有空格 "_s, u"a  b"_s}},
        {"only empty", {QString(), QString()}},
        {"mixed scripts",
         {u"Ünïcødé 名称 123"_s, u"Ελληνικά Кириллица"_s, u"ｆｕｌｌ－ｗｉｄｔｈ１２３"_s, u"かなカナ한글"_s}},
        {"shaped scripts and marks", {u"مرحبا بالعالم العربي"_s, u"e\u0301e\u0301e\u0301e\u0301"_s, u"ab"_s}},
        {"controls and surrogates", {u"a\tb\tc"_s, u"行一\n行二"_s, u"😀😀😀 印章"_s, u"x"_s}},
        {"long", {QString(300, u'宽'), QString(299, u'宽') + u'i', QString(600, u'w')}},
        {"many near the widest", many},
        // Blanks, digits and punctuation take the font of the kana or Hangul beside them, which
        // need not be the text's font.
        {"kana with blanks", {u"ア イ ウ エ オ カ キ"_s}, true},
        {"Hangul with blanks", {u"가 나 다 라 마 바"_s}, true},
        {"kana with digits", {u"か1か2か3か4か5か6"_s}, true},
        {"Hangul with punctuation", {u"한.한-한,한.한-한"_s}, true},
        {"half-width kana and bopomofo with blanks", {u"ﾊﾝ ｶｸ ｶﾅ ﾃﾞｽ"_s, u"ㄅ ㄆ ㄇ ㄈ"_s}, true},
        {"soft hyphens", {u"soft\u00ADhy\u00ADphen\u00ADated\u00ADword\u00ADbreaks"_s}, true},
        {"only soft hyphens", {QString(20, QChar(0x00AD)) + u"x"_s}, true},
        {"other format characters",
         {u"a\u200Db\u200Cc\u200Ed\u200Fe\u2060f\uFEFFg\u202Ah\u202Ci\u2066j\u2069"_s, u"中\u200B文\u200B名\u200B称"_s},
         true},
    };
    for (const QString& family : {QString(), u"Noto Sans CJK SC"_s})
        for (const Row& row : rows)
            QTest::addRow("%s, %s", row.name, family.isEmpty() ? "default font" : qPrintable(family))
                << family << 0.0 << row.texts << row.rivals;

    // The CJK font joins runs of dashes into longer dashes, and gives an ellipsis in Latin text
    // another glyph than alone: the width of such a character depends on more than its
    // neighbour. At the sizes the grids are shown in.
    const QList<Row> contextual{
        {"em dashes after a caption", {u"备注：————————"_s, u"备注：无"_s}},
        {"em dashes alone", {u"————————————"_s}},
        {"ellipses after Latin text", {u"See attachment………………"_s, u"ABC公司"_s}},
        {"ellipses before Latin text", {u"………………to follow"_s}},
        {"midline ellipses after Latin text", {u"Items ⋯⋯⋯⋯⋯⋯"_s}},
        {"ellipses after Chinese text", {u"等等………………"_s}},
    };
    for (const double points : {9.0, 10.5, 12.0})
        for (const Row& row : contextual)
            QTest::addRow("%s, Noto Sans CJK SC %g pt", row.name, points)
                << u"Noto Sans CJK SC"_s << points << row.texts << true;

    // Punctuation after Chinese text is shaped with it, and the Latin letter after it begins a
    // run of its own: no kerning between the two, which alone they have. Four such places in a
    // text, so that what each takes adds up.
    const QList<Row> runBoundaries{
        {"-Y between runs", {u"1号楼-Y座、2号楼-Y座、3号楼-Y座、4号楼-Y座"_s}},
        {"quotation mark and A between runs", {u"中“A中“A中“A中“A"_s}},
        {".T between runs", {u"编号.T01，编号.T02，编号.T03，编号.T04"_s}},
        {"_V between runs", {u"中_V中_V中_V中_V"_s}},
    };
    for (const QString& family : {QString(), u"Noto Sans CJK SC"_s})
        for (const double points : {9.0, 10.5, 12.0})
            for (const Row& row : runBoundaries)
                QTest::addRow("%s, %s %g pt", row.name, family.isEmpty() ? "default font" : qPrintable(family), points)
                    << family << points << row.texts << true;
}

void TestFlexGrid::fittedWidthsEqualMeasuringEveryText()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QStringList, texts);
    QFETCH(bool, rivals);
    QWidget dialog;
    if (!family.isEmpty() || points > 0) {
        QFont font = dialog.font();
        if (!family.isEmpty())
            font.setFamily(family);
        if (points > 0)
            font.setPointSizeF(points);
        if (!family.isEmpty())
            QCOMPARE(QFontInfo(font).family(), family);
        dialog.setFont(font);
    }
    if (rivals) {
        // Texts of "l"s a pixel or so apart, all narrower than the widest text: should its
        // estimate fall short by more than rounding, one of them would set the width instead.
        double widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest, FlexGrid::TextWidth(dialog, text));
        for (QString rival(u"l"_s); FlexGrid::TextWidth(dialog, rival) < widest; rival += u'l')
            texts.prepend(rival);
        // And "1"s after each number of "l"s, as many as stay narrower: the two widths do not
        // divide each other, so some of these come within a fraction of a pixel of the widest.
        for (QString ls; FlexGrid::TextWidth(dialog, ls) < widest; ls += u'l') {
            QString rival = ls;
            while (FlexGrid::TextWidth(dialog, rival + u'1') < widest)
                rival += u'1';
            texts.prepend(rival);
        }
    }
    FlexGrid grid;
    grid.SetCols(2);
    grid.SetRows(int(texts.size()) + 1);
    grid.SetFixedAlignment(1, FlexGrid::flexAlignLeftCenter);
    for (int r = 0; r < texts.size(); ++r)
        grid.SetTextMatrix(r + 1, 1, texts.at(r));

    double widest = FlexGrid::TextWidth(dialog, grid.TextMatrix(0, 1));
    for (const QString& text : texts)
        widest = std::max(widest, FlexGrid::TextWidth(dialog, text));
    AutoFitGridColumns(grid, dialog);
    QCOMPARE(grid.ColWidth(1), int(std::nearbyint(widest + 90)));

    // Row by row, exactly as WidenColumnsToRow leaves the column.
    FlexGrid expected;
    expected.SetCols(2);
    expected.SetRows(int(texts.size()) + 1);
    expected.SetColWidth(1, 0);
    grid.SetColWidth(1, 0);
    {
        ColumnWidener widen(grid, dialog, 60);
        for (int r = 1; r <= texts.size(); ++r) {
            expected.SetTextMatrix(r, 1, texts.at(r - 1));
            WidenColumnsToRow(expected, r, dialog, 60, {1});
            widen.toRow(r, {1});
        }
    }
    QCOMPARE(grid.ColWidth(1), expected.ColWidth(1));
}

// A page that fills and widens its grid before it shows (a dialog's window loading, a tab being
// chosen) paints the grid once, already at its new widths and rows.
void TestFlexGrid::gridFilledBeforeItsPageShowsIsPaintedOnce()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Settle();
    auto* page = new QWidget(&window);
    page->setGeometry(0, 0, 600, 400);
    page->hide();
    auto* grid = new FlexGrid(page);
    grid->setGeometry(37, 21, 400, 200);
    grid->SetCols(6);
    grid->SetRows(60);
    Fill(*grid);
    for (int c = 0; c < grid->Cols(); ++c)
        grid->SetColWidth(c, 1800);
    const PaintCount count(grid->viewport());
    page->show();
    Settle();
    QCOMPARE(count.paints, 1);
    QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
    QVERIFY(grid->verticalScrollBar()->maximum() > 0);
}

// Widths and heights changed while the grid is hidden (as on a tab page not shown) reach its scroll
// range once it is shown again, as they do on a grid that stayed on screen, with or without
// caption bands.
void TestFlexGrid::sizesChangedWhileHiddenShowWhenShown_data()
{
    QTest::addColumn<bool>("columns"); // widen the columns, else heighten the rows
    QTest::addColumn<int>("fixed");    // fixed rows and columns
    QTest::newRow("columns widened") << true << 1;
    QTest::newRow("rows heightened") << false << 1;
    QTest::newRow("columns widened, no caption bands") << true << 0;
    QTest::newRow("rows heightened, no caption bands") << false << 0;
}

void TestFlexGrid::sizesChangedWhileHiddenShowWhenShown()
{
    QFETCH(bool, columns);
    QFETCH(int, fixed);
    Shown hidden(8, 4);
    Shown onScreen(8, 4);
    const auto change = [&](FlexGrid& grid) {
        if (columns) {
            for (int c = fixed; c < grid.Cols(); ++c)
                grid.SetColWidth(c, 2400);
        } else {
            for (int r = fixed; r < grid.Rows(); ++r)
                grid.SetRowHeight(r, 900);
        }
    };
    const auto range = [&](const FlexGrid& grid) {
        return columns ? grid.horizontalScrollBar()->maximum() : grid.verticalScrollBar()->maximum();
    };
    for (FlexGrid* grid : {hidden.grid, onScreen.grid}) {
        grid->SetFixedRows(fixed);
        grid->SetFixedCols(fixed);
    }
    Settle();
    QCOMPARE(range(*hidden.grid), 0);

    hidden.grid->hide();
    change(*hidden.grid);
    Settle();
    hidden.grid->show();
    change(*onScreen.grid);
    Settle();
    QVERIFY(range(*onScreen.grid) > 0);
    QCOMPARE(range(*hidden.grid), range(*onScreen.grid));
}

// Row numbers widen their column, fixed or not, to the widest number as the grid draws it, and
// no further; a column that already shows them whole keeps its width.
void TestFlexGrid::fitRowNumbersShowsTheWidestWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<int>("widthTwips"); // negative: the format string's
    QTest::newRow("9 rows") << 9 << 1 << -1;
    QTest::newRow("exactly 100 rows") << 100 << 1 << -1; // the last row alone has three digits
    QTest::newRow("exactly 1000 rows, not fixed") << 1000 << 0 << -1;
    QTest::newRow("a wide column") << 1000 << 1 << 3000;
}

void TestFlexGrid::fitRowNumbersShowsTheWidestWhole()
{
    QFETCH(int, rows);
    QFETCH(int, fixedCols);
    QFETCH(int, widthTwips);
    FlexGrid grid;
    grid.SetFormatString(u"序 |<名称                    "_s);
    grid.SetFixedCols(fixedCols);
    if (widthTwips >= 0)
        grid.SetColWidth(0, widthTwips);
    const int before = grid.ColWidth(0);
    grid.SetRows(rows + 1);
    int widest = 0;
    for (int r = 1; r <= rows; ++r) {
        grid.SetTextMatrix(r, 0, QString::number(r));
        widest = std::max(widest, QFontMetrics(grid.font()).horizontalAdvance(QString::number(r)));
    }
    FitRowNumbers(grid);
    QCOMPARE(CutInColumn(grid, 0), QString());
    if (vb::TwipsToPixelsX(before) >= widest + 7)
        QCOMPARE(grid.ColWidth(0), before);
    else
        QVERIFY2(vb::TwipsToPixelsX(grid.ColWidth(0)) <= widest + 7 + 1, qPrintable(QString::number(grid.ColWidth(0))));
}
