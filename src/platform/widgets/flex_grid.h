#pragma once
// VB's MSFlexGrid over QTableView, so that a dialog can drive its grid the way the original
// drove it: by row and column numbers that count the fixed (caption) rows and columns, by cell
// texts, and by a current cell that editors and picker buttons float over.
//
// Numbering. Rows() and Cols() include the fixed rows and columns; row 0 is the first caption
// row, so TextMatrix(0, c) is the caption of column c and TextMatrix(FixedRows(), c) the first
// data cell. Fixed cells are real cells of the grid: they hold text, alignment, colours and
// pictures like any other cell; they are drawn grey, never scroll, and are never selected.
// An index outside the grid is ignored by a setter and gives an empty value from a getter
// (with a warning in the log) where VB would raise "Subscript out of range".
//
// Units. Widths, heights and positions are twips (1440 per logical inch, see vb/twips.h).
// ColWidth(c) == 0 (and RowHeight(r) == 0) hides the column (row).
//
// Alignment codes (ColAlignment, FixedAlignment, CellAlignment): 0 left-top, 1 left-centre,
// 2 left-bottom, 3 centre-top, 4 centre-centre, 5 centre-bottom, 6 right-top, 7 right-centre,
// 8 right-bottom, 9 general (text left, numbers right, centred vertically).
// A new column has ColAlignment 9; its FixedAlignment follows its ColAlignment until it is set.
//
// FormatString: columns separated by "|"; a column's text may start with "<", "^" or ">" (its
// ColAlignment becomes 1, 4 or 7); the rest, blanks included, is the caption in row 0, and its
// width in the grid's font (plus the cell margins) becomes the column's width — so trailing
// blanks widen a column. An empty text leaves the column's width as it was, so "a|b|" has three
// columns, the last untitled. A part after ";" gives the captions of column 0 in rows 0, 1, ...
// and widens column 0 to the widest of them. Like VB, the grid grows to hold every part
// (FixedRows becomes at least 1, and FixedCols at least 1 with a ";" part) but never shrinks.
//
// Current cell and selection. Row/Col is the current cell; RowSel/ColSel the other corner of
// the selection. Setting Row or Col from code moves the current cell and collapses the
// selection to it; it raises LeaveCell, EnterCell, RowColChange and SelChange (as VB does) but
// never Click, and it does not scroll. A click on a data cell makes it current; a click on a
// caption cell selects its column (a fixed-column cell: its row), as VB's AllowBigSelection.
//
// Events (signals a dialog connects to its handlers):
//   Click, DblClick      the user's left click / double click anywhere on the grid; a double
//                        click raises Click first (VB order). Never raised from code.
//   LeaveCell, EnterCell before / after the current cell changes (user or code);
//   RowColChange         after the current cell changed; SelChange after the selection changed;
//   Scroll               after the grid scrolled (user, TopRow, or a change that scrolled it);
//   KeyPress(KeyAscii)   a typed character (8 Backspace, 13 Enter, 27 Escape) while the grid
//                        has the focus; arrow and paging keys move the current cell instead
//                        (Shift extends the selection). The grid types nothing itself, so
//                        changing KeyAscii has no effect; Enter and Escape go on to the
//                        dialog's default and cancel buttons.
//
// Cell geometry (CellLeft, CellTop, CellWidth, CellHeight) is the current cell's rectangle in
// twips relative to the grid's own top-left corner, so "grid left + CellLeft" is the cell's left
// edge in the grid's container, as in VB. Reading it first scrolls the current cell into view
// (raising Scroll if that scrolls), so a control placed there always covers a shown cell.
// CellRectIn(container) gives the same rectangle in pixels in the container's coordinates.
//
// Redraw(false) suspends painting; filling the grid (Rows, TextMatrix, formats) stays linear in
// the number of cells, with or without it. A grid filled or resized while it is not on screen (a
// loading dialog, a tab not chosen) catches up when it is shown and is painted once, at its final
// widths and rows. The grid's accessible name is the dialog's to set
// (setAccessibleName); screen readers also get the row-0 captions as column headers.
//
// The grid is a QTableView for layout, focus and accessibility; its model, headers, delegate
// and selection belong to it: drive it through the members below only.
//
// Merging (MergeCells, MergeCol). While MergeCells is not flexMergeNever, adjacent data rows of
// a column flagged with MergeCol whose texts are equal show as one cell: the block shows the
// text once, placed in the whole block by the column's alignment, and takes its top cell's
// colours, bold, picture and highlight; a click on any of its rows still makes that row current.
// With flexMergeRestrictColumns or flexMergeRestrictAll a cell joins the one above only where
// every flagged column to its left joins there too. Fixed columns merge like data columns;
// caption rows never merge. Only this vertical merging is carried (no MergeRow), so
// flexMergeRestrictRows acts as flexMergeFree. The blocks are worked out in one pass over the
// rows when the grid is next painted, however many cells changed since.
//
// Not carried: merging across a row (MergeRow), sorting, FillStyle (cell formats apply to the
// current cell or to the cell named), Clip, ColData, LeftCol, in-grid editing, moving columns,
// word wrap.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QTableView>
#include <concepts>
#include <memory>
#include <utility>

class FlexGridModel;
class FlexGridBand;
class FlexGridCorner;
class FlexGridDelegate;

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    enum : int {
        flexAlignLeftTop = 0,
        flexAlignLeftCenter = 1,
        flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3,
        flexAlignCenterCenter = 4,
        flexAlignCenterBottom = 5,
        flexAlignRightTop = 6,
        flexAlignRightCenter = 7,
        flexAlignRightBottom = 8,
        flexAlignGeneral = 9,
    };
    enum : int { flexSelectionFree = 0, flexSelectionByRow = 1 };
    enum : int { flexResizeNone = 0, flexResizeColumns = 1, flexResizeRows = 2, flexResizeBoth = 3 };
    enum : int { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };
    enum : int { flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2 };
    enum : int {
        flexMergeNever = 0,
        flexMergeFree = 1,
        flexMergeRestrictRows = 2,
        flexMergeRestrictColumns = 3,
        flexMergeRestrictAll = 4,
    };

    // A new grid is VB's default one: 2 rows, 2 columns, 1 fixed row, 1 fixed column,
    // current cell (1, 1), columns 960 twips wide.
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // --- shape ---------------------------------------------------------------------------
    int Rows() const;
    // Growing adds empty rows at the end; shrinking drops the last rows with their content.
    // FixedRows is lowered when it would exceed the new count; the current cell and the
    // selection are moved back inside the grid, and so is TopRow at once (on screen or not), so
    // that a grid cut to its caption rows and filled again shows from its first row.
    void SetRows(int rows);
    int Cols() const;
    void SetCols(int cols);
    int FixedRows() const;
    void SetFixedRows(int fixedRows); // at most Rows()
    int FixedCols() const;
    void SetFixedCols(int fixedCols); // at most Cols()
    QString FormatString() const;     // the text last set
    void SetFormatString(const QString& format);

    // Empties every cell (fixed cells included) and drops cell colours, bold, pictures and cell
    // alignments; rows, columns, widths, column alignments and RowData stay.
    void Clear();
    // Adds a row at `index` (-1: at the end) with the tab-separated texts in its first cells.
    void AddItem(const QString& item, int index = -1);
    // Removes a data row. A fixed row, or the only data row, is not removed (VB refuses both).
    void RemoveItem(int row);

    // --- cell text ------------------------------------------------------------------------
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    QString Text() const; // the current cell's text
    void SetText(const QString& text);

    // --- rows and columns -------------------------------------------------------------------
    int ColWidth(int col) const;           // twips
    void SetColWidth(int col, int twips);  // 0 hides the column; a negative width is the default
    int RowHeight(int row) const;          // twips
    void SetRowHeight(int row, int twips); // 0 hides the row; a negative height is the default
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);
    int FixedAlignment(int col) const;
    void SetFixedAlignment(int col, int alignment);
    qint64 RowData(int row) const; // 0 until set; moves with its row
    void SetRowData(int row, qint64 data);

    // --- cell formats: of the current cell, or of the cell named ------------------------------
    // An invalid colour means the grid's own colour. Integral colours are refused at compile
    // time: a VB colour number (blue-green-red) must be converted to a QColor explicitly.
    QColor CellForeColor() const { return CellForeColor(Row(), Col()); }
    QColor CellForeColor(int row, int col) const;
    void SetCellForeColor(const QColor& color) { SetCellForeColor(Row(), Col(), color); }
    void SetCellForeColor(int row, int col, const QColor& color);
    QColor CellBackColor() const { return CellBackColor(Row(), Col()); }
    QColor CellBackColor(int row, int col) const;
    void SetCellBackColor(const QColor& color) { SetCellBackColor(Row(), Col(), color); }
    void SetCellBackColor(int row, int col, const QColor& color);
    template <std::integral T>
    void SetCellForeColor(T) = delete;
    template <std::integral T>
    void SetCellBackColor(T) = delete;
    bool CellFontBold() const { return CellFontBold(Row(), Col()); }
    bool CellFontBold(int row, int col) const;
    void SetCellFontBold(bool bold) { SetCellFontBold(Row(), Col(), bold); }
    void SetCellFontBold(int row, int col, bool bold);
    QPixmap CellPicture() const { return CellPicture(Row(), Col()); }
    QPixmap CellPicture(int row, int col) const; // drawn at the cell's left, text after it
    void SetCellPicture(const QPixmap& picture) { SetCellPicture(Row(), Col(), picture); }
    void SetCellPicture(int row, int col, const QPixmap& picture);
    // The cell's own alignment; -1 (the default) means the column's (fixed: FixedAlignment).
    int CellAlignment() const { return CellAlignment(Row(), Col()); }
    int CellAlignment(int row, int col) const;
    void SetCellAlignment(int alignment) { SetCellAlignment(Row(), Col(), alignment); }
    void SetCellAlignment(int row, int col, int alignment);

    // --- current cell, selection, scrolling ---------------------------------------------------
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);
    int RowSel() const;
    void SetRowSel(int row);
    int ColSel() const;
    void SetColSel(int col);
    // The first data row shown under the caption rows. Setting it scrolls (raising Scroll);
    // a value beyond what can scroll is taken as the last row that can be on top.
    int TopRow() const;
    void SetTopRow(int row);
    int SelectionMode() const;
    void SetSelectionMode(int mode); // flexSelectionFree or flexSelectionByRow (whole rows)
    bool AllowBigSelection() const;
    void SetAllowBigSelection(bool allow);
    int AllowUserResizing() const;
    void SetAllowUserResizing(int mode); // dragging the lines between caption cells
    int HighLight() const;
    void SetHighLight(int mode);
    int FocusRect() const;
    void SetFocusRect(int mode);
    int MergeCells() const;
    void SetMergeCells(int mode); // flexMergeNever .. flexMergeRestrictAll
    bool MergeCol(int col) const;
    void SetMergeCol(int col, bool merge);
    // The cell under the mouse (fixed cells included), or -1 when it is over no cell.
    int MouseRow() const;
    int MouseCol() const;

    // --- geometry -------------------------------------------------------------------------
    int CellLeft();
    int CellTop();
    int CellWidth();
    int CellHeight();
    // The current cell's rectangle in pixels, in the coordinates of `container` (an ancestor
    // of the grid, or the grid itself); scrolls the cell into view first like CellLeft.
    QRect CellRectIn(const QWidget* container);

    // --- painting and measuring -----------------------------------------------------------------
    bool Redraw() const;
    void SetRedraw(bool redraw);
    // VB's TextWidth: the width of `text` in `measure`'s current font, in twips.
    static double TextWidth(const QWidget& measure, const QString& text);

signals:
    void Click();
    void DblClick();
    void EnterCell();
    void LeaveCell();
    void RowColChange();
    void SelChange();
    void Scroll();
    void KeyPress(int& KeyAscii);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class FlexGridModel;
    friend class FlexGridBand;
    friend class FlexGridCorner;
    friend class FlexGridDelegate;
    struct Store;
    struct CellFormat;

    bool validRow(int row) const;
    bool validCol(int col) const;
    bool validCell(int row, int col, const char* what) const;
    bool isFixed(int row, int col) const;
    Qt::Alignment alignmentFlags(int row, int col) const;
    bool isHighlighted(int row, int col) const;
    // `rect` is the cell's, or its merged block's when the cell is merged.
    void paintCell(QPainter* painter, const QRect& rect, int row, int col) const;
    // The first and last row of the merged block holding the cell; the row itself when unmerged.
    std::pair<int, int> mergedRows(int row, int col) const;
    void updateMerges() const;
    void mergesChanged();
    void rowsOrColsChanging();
    int fixedRowsHeightPx() const;
    int fixedColsWidthPx() const;
    int rowHeightPx(int row) const;
    int colWidthPx(int col) const;
    int defaultRowHeightPx() const;

    void applyRowVisibility(int row);
    void applyColVisibility(int col);
    void fixedBandsChanged();
    void cellChanged(int row, int col);
    void repaintAll();
    void layoutNow();
    QRect currentCellRect(); // pixels, grid coordinates, after scrolling it into view
    const CellFormat* formatOf(int row, int col) const;
    CellFormat* editFormat(int row, int col);
    int formatWidthTwips(const QString& caption) const;

    // Moves the current cell and/or the selection, raising the events VB raises.
    void moveTo(int row, int col, int rowSel, int colSel, bool byUser = false);
    void clampCurrent();
    // Mouse input from the body and from the caption bands, by cell (-1: no cell).
    void mousePressAt(int row, int col, const QMouseEvent* event);
    void mouseMoveAt(int row, int col, const QMouseEvent* event);
    void mouseReleaseAt(const QMouseEvent* event);
    void mouseDoubleClickAt(int row, int col, const QMouseEvent* event);
    void syncAccessibleCurrent();

    std::unique_ptr<Store> m;
};
