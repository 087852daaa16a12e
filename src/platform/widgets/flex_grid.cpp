#include "platform/widgets/flex_grid.h"

#include "platform/vb/numbers.h"
#include "platform/vb/twips.h"

#include <QAbstractTableModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kDefaultColWidthTwips = 960;
// Blank space left and right of a cell's text, in pixels.
constexpr int kCellMargin = 3;
// How close to a line between caption cells the mouse must be to drag it.
constexpr int kHandleReach = 4;

int twipsX(int pixels) { return int(std::lround(vb::PixelsToTwipsX(pixels))); }
int twipsY(int pixels) { return int(std::lround(vb::PixelsToTwipsY(pixels))); }
bool validAlignment(int code) { return code >= 0 && code <= 9; }

} // namespace

// ------------------------------------------------------------------------------------------
// Storage. Everything the grid shows lives here; the model and the views only read it.

struct FlexGrid::CellFormat {
    QColor fore;
    QColor back;
    bool bold = false;
    int alignment = -1;
    QPixmap picture;
};

struct FlexGrid::Store {
    struct Row {
        std::vector<QString> text;      // one per column
        std::vector<CellFormat> format; // empty until a cell of the row gets a format
        qint64 data = 0;
        int heightTwips = -1; // -1: the default height
    };
    struct Column {
        int widthTwips = kDefaultColWidthTwips;
        int alignment = flexAlignGeneral;
        int fixedAlignment = -1; // -1: follows `alignment`
    };

    std::vector<Row> rows;
    std::vector<Column> cols;
    int fixedRows = 0;
    int fixedCols = 0;
    int row = 0, col = 0, rowSel = 0, colSel = 0;
    QString formatString;

    int selectionMode = flexSelectionFree;
    bool bigSelection = true;
    int userResizing = flexResizeNone;
    int highLight = flexHighlightAlways;
    int focusRect = flexFocusLight;
    int mouseRow = -1, mouseCol = -1;

    bool redraw = true;
    bool pressed = false; // a left press on the grid that has not been released yet
    bool afterDoubleClick = false;
    bool accessibleSyncQueued = false;
    bool geometryStale = false; // sizes changed while the grid was not on screen

    int mergeCells = flexMergeNever;
    std::vector<char> mergeCol; // one per column
    // The merged blocks as last worked out: for each flagged column, the first and the last row
    // of the block each row belongs to (empty for a column that does not merge). Data columns'
    // blocks are also set as the view's spans, so that it paints a block as one cell.
    bool mergesDirty = true;
    bool spansSet = false;
    std::vector<std::vector<int>> blockFirst;
    std::vector<std::vector<int>> blockLast;

    FlexGridModel* model = nullptr;
    FlexGridBand* top = nullptr;  // the fixed rows, over the data columns
    FlexGridBand* left = nullptr; // the fixed columns, beside the data rows
    FlexGridCorner* corner = nullptr;
};

// ------------------------------------------------------------------------------------------
// The model: the grid's cells as Qt sees them (screen readers read cells and captions here).

class FlexGridModel final : public QAbstractTableModel {
public:
    explicit FlexGridModel(FlexGrid* grid) : QAbstractTableModel(grid), g(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(g->m->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(g->m->cols.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int r = index.row(), c = index.column();
        const FlexGrid::CellFormat* f = g->formatOf(r, c);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole: return g->m->rows[size_t(r)].text[size_t(c)];
        case Qt::TextAlignmentRole: return int(g->alignmentFlags(r, c));
        case Qt::ForegroundRole: return f && f->fore.isValid() ? QVariant(f->fore) : QVariant();
        case Qt::BackgroundRole: return f && f->back.isValid() ? QVariant(f->back) : QVariant();
        case Qt::FontRole:
            if (f && f->bold) {
                QFont font = g->font();
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::DecorationRole: return f && !f->picture.isNull() ? QVariant(f->picture) : QVariant();
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal && g->m->fixedRows > 0 && section < int(g->m->cols.size()))
            return g->m->rows[0].text[size_t(section)];
        if (orientation == Qt::Vertical && g->m->fixedCols > 0 && section < int(g->m->rows.size()))
            return g->m->rows[size_t(section)].text[0];
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (g->isFixed(index.row(), index.column()))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;

private:
    FlexGrid* g;
};

// Data cells are painted by the grid itself, so that caption bands and body look alike.
class FlexGridDelegate final : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), g(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        g->paintCell(painter, option.rect, index.row(), index.column());
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    FlexGrid* g;
};

// ------------------------------------------------------------------------------------------
// The fixed rows and columns are drawn by the table's headers: the horizontal header shows the
// fixed rows over every data column and scrolls sideways with the body; the vertical header
// shows the fixed columns beside every data row and scrolls up and down with it. The corner
// (fixed rows x fixed columns) never scrolls.

class FlexGridBand final : public QHeaderView {
public:
    FlexGridBand(Qt::Orientation orientation, FlexGrid* grid) : QHeaderView(orientation, grid), g(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionsMovable(false);
        setMinimumSectionSize(1);
        setMinimumSize(0, 0);
        setSectionResizeMode(QHeaderView::Fixed);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(length(), g->fixedRowsHeightPx())
                                               : QSize(g->fixedColsWidthPx(), length());
    }

    // True while the user drags a line between caption cells.
    bool userResizing = false;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const QPen line(palette().color(QPalette::Dark));
        if (orientation() == Qt::Horizontal) {
            int y = rect.top();
            for (int r = 0; r < g->m->fixedRows; ++r) {
                const int h = g->rowHeightPx(r);
                if (h > 0) {
                    const QRect cell(rect.left(), y, rect.width(), h);
                    g->paintCell(painter, cell.adjusted(0, 0, -1, -1), r, logicalIndex);
                    painter->setPen(line);
                    painter->drawLine(cell.topRight(), cell.bottomRight());
                    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
                }
                y += h;
            }
        } else {
            int x = rect.left();
            for (int c = 0; c < g->m->fixedCols; ++c) {
                const int w = g->colWidthPx(c);
                if (w > 0) {
                    const QRect cell(x, rect.top(), w, rect.height());
                    const auto [first, last] = g->mergedRows(logicalIndex, c);
                    if (first == last) {
                        g->paintCell(painter, cell.adjusted(0, 0, -1, -1), logicalIndex, c);
                    } else {
                        // This row's slice of the block, with no line between the block's rows.
                        const int top = sectionViewportPosition(first);
                        const int bottom = sectionViewportPosition(last) + sectionSize(last);
                        painter->save();
                        painter->setClipRect(cell.adjusted(0, 0, -1, logicalIndex == last ? -1 : 0));
                        g->paintCell(painter, QRect(x, top, w - 1, bottom - top - 1), logicalIndex, c);
                        painter->restore();
                    }
                    painter->setPen(line);
                    painter->drawLine(cell.topRight(), cell.bottomRight());
                    if (logicalIndex == last)
                        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
                }
                x += w;
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onHandle(event->position().toPoint())) {
            userResizing = true;
            QHeaderView::mousePressEvent(event);
            return;
        }
        const auto [r, c] = cellAt(event->position().toPoint());
        g->mousePressAt(r, c, event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (userResizing || event->buttons() == Qt::NoButton)
            QHeaderView::mouseMoveEvent(event); // the drag itself, or the cursor over a line
        if (userResizing)
            return;
        const auto [r, c] = cellAt(event->position().toPoint());
        g->mouseMoveAt(r, c, event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (userResizing) {
            QHeaderView::mouseReleaseEvent(event);
            userResizing = false;
            return;
        }
        g->mouseReleaseAt(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (onHandle(event->position().toPoint()))
            return;
        const auto [r, c] = cellAt(event->position().toPoint());
        g->mouseDoubleClickAt(r, c, event);
    }

private:
    bool resizable() const
    {
        return orientation() == Qt::Horizontal ? (g->m->userResizing & FlexGrid::flexResizeColumns) != 0
                                               : (g->m->userResizing & FlexGrid::flexResizeRows) != 0;
    }

    bool onHandle(QPoint pos) const
    {
        if (!resizable())
            return false;
        const int at = orientation() == Qt::Horizontal ? pos.x() : pos.y();
        const int section = logicalIndexAt(at);
        if (section < 0)
            return false;
        const int start = sectionViewportPosition(section);
        const int end = start + sectionSize(section);
        // The line before a section belongs to the shown section left of (above) it, if any.
        return end - at <= kHandleReach || (at - start <= kHandleReach && logicalIndexAt(start - 1) >= 0);
    }

    std::pair<int, int> cellAt(QPoint pos) const
    {
        if (orientation() == Qt::Horizontal) {
            int y = 0;
            for (int r = 0; r < g->m->fixedRows; ++r) {
                y += g->rowHeightPx(r);
                if (pos.y() < y)
                    return {r, logicalIndexAt(pos.x())};
            }
            return {-1, -1};
        }
        int x = 0;
        for (int c = 0; c < g->m->fixedCols; ++c) {
            x += g->colWidthPx(c);
            if (pos.x() < x)
                return {logicalIndexAt(pos.y()), c};
        }
        return {-1, -1};
    }

    FlexGrid* g;
};

class FlexGridCorner final : public QWidget {
public:
    explicit FlexGridCorner(FlexGrid* grid) : QWidget(grid), g(grid) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        const QPen line(palette().color(QPalette::Dark));
        int y = 0;
        for (int r = 0; r < g->m->fixedRows; ++r) {
            const int h = g->rowHeightPx(r);
            int x = 0;
            for (int c = 0; c < g->m->fixedCols; ++c) {
                const int w = g->colWidthPx(c);
                if (w > 0 && h > 0) {
                    const QRect cell(x, y, w, h);
                    g->paintCell(&painter, cell.adjusted(0, 0, -1, -1), r, c);
                    painter.setPen(line);
                    painter.drawLine(cell.topRight(), cell.bottomRight());
                    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
                }
                x += w;
            }
            y += h;
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const auto [r, c] = cellAt(event->position().toPoint());
        g->mousePressAt(r, c, event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const auto [r, c] = cellAt(event->position().toPoint());
        g->mouseMoveAt(r, c, event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override { g->mouseReleaseAt(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const auto [r, c] = cellAt(event->position().toPoint());
        g->mouseDoubleClickAt(r, c, event);
    }

private:
    std::pair<int, int> cellAt(QPoint pos) const
    {
        int r = -1, c = -1;
        for (int i = 0, y = 0; i < g->m->fixedRows; ++i) {
            y += g->rowHeightPx(i);
            if (pos.y() < y) {
                r = i;
                break;
            }
        }
        for (int i = 0, x = 0; i < g->m->fixedCols; ++i) {
            x += g->colWidthPx(i);
            if (pos.x() < x) {
                c = i;
                break;
            }
        }
        return r < 0 || c < 0 ? std::pair{-1, -1} : std::pair{r, c};
    }

    FlexGrid* g;
};

// ------------------------------------------------------------------------------------------

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), m(std::make_unique<Store>())
{
    m->model = new FlexGridModel(this);
    m->top = new FlexGridBand(Qt::Horizontal, this);
    m->left = new FlexGridBand(Qt::Vertical, this);
    setHorizontalHeader(m->top);
    setVerticalHeader(m->left);
    setModel(m->model);
    setItemDelegate(new FlexGridDelegate(this));
    m->corner = new FlexGridCorner(this);

    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setAutoScroll(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    viewport()->setMouseTracking(true);
    m->left->setDefaultSectionSize(defaultRowHeightPx());
    m->top->setDefaultSectionSize(vb::TwipsToPixelsX(kDefaultColWidthTwips));

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit Scroll(); });
    // QTableView answers a resized row or column from a zero timer, which runs after the first
    // paint of a window that fills its grids as it opens and so paints a shown grid twice. A grid
    // that is not on screen has nothing to repaint: it brings its geometry up to date when it is
    // shown instead. (Qt connects the headers by signature; only a signature disconnects them.)
    disconnect(m->top, SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    disconnect(m->left, SIGNAL(sectionResized(int, int, int)), this, SLOT(rowResized(int, int, int)));
    connect(m->top, &QHeaderView::sectionResized, this, [this](int col, int oldSize, int size) {
        if (isVisible())
            columnResized(col, oldSize, size);
        else
            m->geometryStale = true;
    });
    connect(m->left, &QHeaderView::sectionResized, this, [this](int row, int oldSize, int size) {
        if (isVisible())
            rowResized(row, oldSize, size);
        else
            m->geometryStale = true;
    });
    connect(m->top, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (m->top->userResizing && validCol(col))
            m->cols[size_t(col)].widthTwips = twipsX(size);
    });
    connect(m->left, &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (m->left->userResizing && validRow(row))
            m->rows[size_t(row)].heightTwips = twipsY(size);
    });

    SetCols(2);
    SetRows(2);
    SetFixedRows(1);
    SetFixedCols(1); // and so the current cell is (1, 1)
}

FlexGrid::~FlexGrid() = default;

// --- helpers ----------------------------------------------------------------------------------

bool FlexGrid::validRow(int row) const { return row >= 0 && row < int(m->rows.size()); }
bool FlexGrid::validCol(int col) const { return col >= 0 && col < int(m->cols.size()); }

bool FlexGrid::validCell(int row, int col, const char* what) const
{
    if (validRow(row) && validCol(col))
        return true;
    qWarning("FlexGrid::%s: cell (%d, %d) is outside the grid of %d x %d", what, row, col, Rows(), Cols());
    return false;
}

bool FlexGrid::isFixed(int row, int col) const { return row < m->fixedRows || col < m->fixedCols; }

const FlexGrid::CellFormat* FlexGrid::formatOf(int row, int col) const
{
    const auto& format = m->rows[size_t(row)].format;
    return format.empty() ? nullptr : &format[size_t(col)];
}

FlexGrid::CellFormat* FlexGrid::editFormat(int row, int col)
{
    auto& format = m->rows[size_t(row)].format;
    if (format.empty())
        format.resize(m->cols.size());
    return &format[size_t(col)];
}

int FlexGrid::defaultRowHeightPx() const { return fontMetrics().height() + 4; }

int FlexGrid::rowHeightPx(int row) const
{
    const int twips = m->rows[size_t(row)].heightTwips;
    return twips < 0 ? defaultRowHeightPx() : vb::TwipsToPixelsY(twips);
}

int FlexGrid::colWidthPx(int col) const { return vb::TwipsToPixelsX(m->cols[size_t(col)].widthTwips); }

int FlexGrid::fixedRowsHeightPx() const
{
    int height = 0;
    for (int r = 0; r < m->fixedRows; ++r)
        height += rowHeightPx(r);
    return height;
}

int FlexGrid::fixedColsWidthPx() const
{
    int width = 0;
    for (int c = 0; c < m->fixedCols; ++c)
        width += colWidthPx(c);
    return width;
}

Qt::Alignment FlexGrid::alignmentFlags(int row, int col) const
{
    const CellFormat* f = formatOf(row, col);
    int code = f && f->alignment >= 0 ? f->alignment : isFixed(row, col) ? FixedAlignment(col) : ColAlignment(col);
    if (code == flexAlignGeneral) {
        const bool number = vb::IsNumeric(m->rows[size_t(row)].text[size_t(col)]);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static constexpr Qt::AlignmentFlag horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[code / 3] | vertical[code % 3];
}

bool FlexGrid::isHighlighted(int row, int col) const
{
    if (m->highLight == flexHighlightNever || (m->highLight == flexHighlightWithFocus && !hasFocus()))
        return false;
    const int r0 = std::min(m->row, m->rowSel), r1 = std::max(m->row, m->rowSel);
    if (row < r0 || row > r1)
        return false;
    if (m->selectionMode == flexSelectionByRow)
        return true;
    const int c0 = std::min(m->col, m->colSel), c1 = std::max(m->col, m->colSel);
    if (col < c0 || col > c1)
        return false;
    // A selection of the current cell alone shows the focus frame, not the highlight.
    return r0 != r1 || c0 != c1;
}

void FlexGrid::paintCell(QPainter* painter, const QRect& rect, int row, int col) const
{
    const auto [first, last] = mergedRows(row, col);
    row = first; // a block shows its top cell
    const bool fixed = isFixed(row, col);
    const CellFormat* f = formatOf(row, col);
    const bool highlighted = !fixed && isHighlighted(row, col);
    const QPalette& pal = palette();
    QColor back = pal.color(fixed ? QPalette::Button : QPalette::Base);
    QColor fore = pal.color(fixed ? QPalette::ButtonText : QPalette::Text);
    if (f && f->back.isValid())
        back = f->back;
    if (f && f->fore.isValid())
        fore = f->fore;
    if (highlighted) {
        back = pal.color(QPalette::Highlight);
        fore = pal.color(QPalette::HighlightedText);
    }

    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->fillRect(rect, back);
    QRect inner = rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
    if (f && !f->picture.isNull()) {
        const QSize size = f->picture.deviceIndependentSize().toSize();
        painter->drawPixmap(QPoint(inner.left(), rect.top() + (rect.height() - size.height()) / 2), f->picture);
        inner.setLeft(inner.left() + size.width() + kCellMargin);
    }
    QFont font = this->font();
    if (f && f->bold)
        font.setBold(true);
    painter->setFont(font);
    painter->setPen(fore);
    painter->drawText(inner, int(alignmentFlags(row, col)) | Qt::TextSingleLine, m->rows[size_t(row)].text[size_t(col)]);
    if (!fixed && m->row >= first && m->row <= last && col == m->col && m->focusRect != flexFocusNone && hasFocus()) {
        QPen pen(fore, m->focusRect == flexFocusHeavy ? 2 : 1,
                 m->focusRect == flexFocusHeavy ? Qt::SolidLine : Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// Hidden in the body: fixed rows and columns (the bands draw them) and zero-sized ones.
void FlexGrid::applyRowVisibility(int row)
{
    const int twips = m->rows[size_t(row)].heightTwips;
    const bool hide = row < m->fixedRows || twips == 0;
    if (isRowHidden(row) != hide)
        setRowHidden(row, hide);
    if (!hide)
        setRowHeight(row, rowHeightPx(row));
}

void FlexGrid::applyColVisibility(int col)
{
    const bool hide = col < m->fixedCols || m->cols[size_t(col)].widthTwips == 0;
    if (isColumnHidden(col) != hide)
        setColumnHidden(col, hide);
    if (!hide)
        setColumnWidth(col, colWidthPx(col));
}

void FlexGrid::fixedBandsChanged()
{
    m->top->setHidden(m->fixedRows == 0);
    m->left->setHidden(m->fixedCols == 0);
    m->top->updateGeometry();
    m->left->updateGeometry();
    updateGeometries();
    repaintAll();
}

void FlexGrid::repaintAll()
{
    if (!m->redraw)
        return;
    viewport()->update();
    m->top->viewport()->update();
    m->left->viewport()->update();
    m->corner->update();
}

void FlexGrid::cellChanged(int row, int col)
{
    if (!m->redraw)
        return; // SetRedraw(true) repaints everything
    if (isFixed(row, col)) {
        if (row < m->fixedRows)
            m->top->viewport()->update();
        if (col < m->fixedCols)
            m->left->viewport()->update();
        if (row < m->fixedRows && col < m->fixedCols)
            m->corner->update();
        return;
    }
    const QModelIndex index = m->model->index(row, col);
    emit m->model->dataChanged(index, index);
}

// --- merged cells ------------------------------------------------------------------------------

std::pair<int, int> FlexGrid::mergedRows(int row, int col) const
{
    updateMerges();
    if (!validRow(row) || !validCol(col) || m->blockFirst.size() != m->cols.size())
        return {row, row};
    const std::vector<int>& first = m->blockFirst[size_t(col)];
    if (first.size() != m->rows.size())
        return {row, row};
    return {first[size_t(row)], m->blockLast[size_t(col)][size_t(row)]};
}

void FlexGrid::updateMerges() const
{
    if (!m->mergesDirty)
        return;
    m->mergesDirty = false;
    auto* self = const_cast<FlexGrid*>(this);
    if (m->spansSet) {
        self->clearSpans();
        m->spansSet = false;
    }
    const size_t rows = m->rows.size(), cols = m->cols.size();
    m->blockFirst.assign(cols, {});
    m->blockLast.assign(cols, {});
    if (m->mergeCells == flexMergeNever)
        return;

    const bool restricted = m->mergeCells == flexMergeRestrictColumns || m->mergeCells == flexMergeRestrictAll;
    // Restricted: whether a row still joins the row above in every flagged column so far.
    std::vector<char> joinsLeft(rows, 1);
    const size_t firstData = size_t(m->fixedRows);
    for (size_t c = 0; c < cols; ++c) {
        if (!m->mergeCol[c])
            continue;
        std::vector<int>& first = m->blockFirst[c];
        std::vector<int>& last = m->blockLast[c];
        first.resize(rows);
        last.resize(rows);
        for (size_t r = 0; r < rows; ++r) {
            const bool joins = r > firstData && joinsLeft[r] && m->rows[r].text[c] == m->rows[r - 1].text[c];
            first[r] = joins ? first[r - 1] : int(r);
            if (restricted)
                joinsLeft[r] = joins;
        }
        for (size_t r = rows; r-- > 0;)
            last[r] = r + 1 < rows && first[r + 1] == first[r] ? last[r + 1] : int(r);
        if (int(c) < m->fixedCols)
            continue; // the caption band paints these itself
        for (size_t r = firstData; r < rows; r = size_t(last[r]) + 1) {
            if (last[r] > int(r)) {
                self->setSpan(int(r), int(c), last[r] - int(r) + 1, 1);
                m->spansSet = true;
            }
        }
    }
}

void FlexGrid::mergesChanged()
{
    if (m->mergesDirty)
        return;
    m->mergesDirty = true;
    if (m->mergeCells != flexMergeNever)
        repaintAll();
}

// The view would otherwise move every span on each inserted or removed row.
void FlexGrid::rowsOrColsChanging()
{
    if (m->spansSet) {
        clearSpans();
        m->spansSet = false;
    }
    mergesChanged();
}

void FlexGrid::paintEvent(QPaintEvent* event)
{
    updateMerges(); // before the view paints the spans
    QTableView::paintEvent(event);
}

int FlexGrid::MergeCells() const { return m->mergeCells; }

void FlexGrid::SetMergeCells(int mode)
{
    mode = std::clamp(mode, int(flexMergeNever), int(flexMergeRestrictAll));
    if (mode == m->mergeCells)
        return;
    m->mergeCells = mode;
    m->mergesDirty = true;
    repaintAll();
}

bool FlexGrid::MergeCol(int col) const { return validCol(col) && m->mergeCol[size_t(col)]; }

void FlexGrid::SetMergeCol(int col, bool merge)
{
    if (!validCol(col)) {
        qWarning("FlexGrid::SetMergeCol: column %d is outside the grid of %d columns", col, Cols());
        return;
    }
    if (bool(m->mergeCol[size_t(col)]) == merge)
        return;
    m->mergeCol[size_t(col)] = merge;
    mergesChanged();
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m || !m->corner)
        return;
    const QRect body = viewport()->geometry();
    const int w = m->left->isHidden() ? 0 : m->left->width();
    const int h = m->top->isHidden() ? 0 : m->top->height();
    m->corner->setGeometry(body.left() - w, body.top() - h, w, h);
    m->corner->setVisible(w > 0 && h > 0);
    m->corner->raise();
}

void FlexGrid::layoutNow()
{
    executeDelayedItemsLayout();
    updateGeometries();
}

// --- shape ------------------------------------------------------------------------------------

int FlexGrid::Rows() const { return int(m->rows.size()); }
int FlexGrid::Cols() const { return int(m->cols.size()); }
int FlexGrid::FixedRows() const { return m->fixedRows; }
int FlexGrid::FixedCols() const { return m->fixedCols; }

void FlexGrid::SetRows(int rows)
{
    rows = std::max(rows, 0);
    const int old = Rows();
    if (rows != old)
        rowsOrColsChanging();
    if (rows > old) {
        m->model->beginInsertRows({}, old, rows - 1);
        Store::Row blank;
        blank.text.resize(m->cols.size());
        m->rows.resize(size_t(rows), blank);
        m->model->endInsertRows();
    } else if (rows < old) {
        m->model->beginRemoveRows({}, rows, old - 1);
        m->rows.resize(size_t(rows));
        m->model->endRemoveRows();
        if (m->fixedRows > rows) {
            m->fixedRows = rows;
            fixedBandsChanged();
        }
        // QTableView brings its scroll bar back inside the rows left only at its next layout,
        // after the caller has usually filled the grid again: a list cut down and refilled in
        // one go would show at the old list's place. The top row moves back now, as in VB.
        if (verticalScrollBar()->value() > 0)
            layoutNow();
    }
    clampCurrent();
}

void FlexGrid::SetCols(int cols)
{
    cols = std::max(cols, 0);
    const int old = Cols();
    if (cols == old)
        return;
    rowsOrColsChanging();
    if (cols > old)
        m->model->beginInsertColumns({}, old, cols - 1);
    else
        m->model->beginRemoveColumns({}, cols, old - 1);
    m->cols.resize(size_t(cols));
    m->mergeCol.resize(size_t(cols));
    for (Store::Row& row : m->rows) {
        row.text.resize(size_t(cols));
        if (!row.format.empty())
            row.format.resize(size_t(cols));
    }
    if (cols > old) {
        m->model->endInsertColumns();
        for (int c = old; c < cols; ++c)
            applyColVisibility(c);
    } else {
        m->model->endRemoveColumns();
        if (m->fixedCols > cols) {
            m->fixedCols = cols;
            fixedBandsChanged();
        }
    }
    clampCurrent();
}

void FlexGrid::SetFixedRows(int fixedRows)
{
    fixedRows = std::clamp(fixedRows, 0, Rows());
    const int old = m->fixedRows;
    if (fixedRows == old)
        return;
    m->fixedRows = fixedRows;
    mergesChanged();
    for (int r = std::min(old, fixedRows); r < std::max(old, fixedRows); ++r)
        applyRowVisibility(r);
    fixedBandsChanged();
    // A current row that has just become a caption row moves down to the first data row.
    const auto moved = [&](int r) { return r >= old && r < fixedRows && Rows() > fixedRows ? fixedRows : r; };
    moveTo(moved(m->row), m->col, moved(m->rowSel), m->colSel);
}

void FlexGrid::SetFixedCols(int fixedCols)
{
    fixedCols = std::clamp(fixedCols, 0, Cols());
    const int old = m->fixedCols;
    if (fixedCols == old)
        return;
    m->fixedCols = fixedCols;
    mergesChanged();
    for (int c = std::min(old, fixedCols); c < std::max(old, fixedCols); ++c)
        applyColVisibility(c);
    fixedBandsChanged();
    const auto moved = [&](int c) { return c >= old && c < fixedCols && Cols() > fixedCols ? fixedCols : c; };
    moveTo(m->row, moved(m->col), m->rowSel, moved(m->colSel));
}

QString FlexGrid::FormatString() const { return m->formatString; }

int FlexGrid::formatWidthTwips(const QString& caption) const
{
    const int pixels = fontMetrics().horizontalAdvance(caption) + 2 * kCellMargin + 1;
    return twipsX(pixels);
}

void FlexGrid::SetFormatString(const QString& format)
{
    m->formatString = format;
    const qsizetype semicolon = format.indexOf(u';');
    const QString columnPart = semicolon < 0 ? format : format.left(semicolon);
    const auto takeAlignment = [](QString& text) {
        if (text.isEmpty())
            return -1;
        const QChar first = text.front();
        const int code = first == u'<' ? flexAlignLeftCenter
                       : first == u'^' ? flexAlignCenterCenter
                       : first == u'>' ? flexAlignRightCenter
                                       : -1;
        if (code >= 0)
            text.remove(0, 1);
        return code;
    };

    if (!columnPart.isEmpty()) {
        const QStringList parts = columnPart.split(u'|');
        if (Cols() < parts.size())
            SetCols(int(parts.size()));
        if (Rows() < 1)
            SetRows(1);
        if (FixedRows() < 1)
            SetFixedRows(1);
        for (int c = 0; c < parts.size(); ++c) {
            QString caption = parts[c];
            const int alignment = takeAlignment(caption);
            if (alignment >= 0)
                SetColAlignment(c, alignment);
            SetTextMatrix(0, c, caption);
            if (!caption.isEmpty())
                SetColWidth(c, formatWidthTwips(caption));
        }
    }
    if (semicolon >= 0) {
        const QStringList parts = format.mid(semicolon + 1).split(u'|');
        if (Cols() < 1)
            SetCols(1);
        if (Rows() < parts.size())
            SetRows(int(parts.size()));
        if (FixedCols() < 1)
            SetFixedCols(1);
        int widest = 0;
        for (int r = 0; r < parts.size(); ++r) {
            QString caption = parts[r];
            takeAlignment(caption);
            SetTextMatrix(r, 0, caption);
            if (!caption.isEmpty())
                widest = std::max(widest, formatWidthTwips(caption));
        }
        if (widest > 0)
            SetColWidth(0, widest);
    }
}

void FlexGrid::Clear()
{
    for (Store::Row& row : m->rows) {
        std::fill(row.text.begin(), row.text.end(), QString());
        row.format.clear();
    }
    mergesChanged();
    repaintAll();
}

void FlexGrid::AddItem(const QString& item, int index)
{
    if (index < 0)
        index = Rows();
    if (index > Rows()) {
        qWarning("FlexGrid::AddItem: row %d is outside the grid of %d rows", index, Rows());
        return;
    }
    Store::Row row;
    row.text.resize(m->cols.size());
    const QStringList parts = item.split(u'\t');
    for (qsizetype c = 0; c < parts.size() && c < qsizetype(row.text.size()); ++c)
        row.text[size_t(c)] = parts[c];
    rowsOrColsChanging();
    m->model->beginInsertRows({}, index, index);
    m->rows.insert(m->rows.begin() + index, std::move(row));
    m->model->endInsertRows();
    // A row inserted among the fixed rows pushes the last of them into the data rows.
    for (int r = index; r <= std::min(m->fixedRows, Rows() - 1); ++r)
        applyRowVisibility(r);
    if (index < m->fixedRows)
        fixedBandsChanged();
}

void FlexGrid::RemoveItem(int row)
{
    if (!validRow(row) || row < m->fixedRows || Rows() - m->fixedRows <= 1) {
        qWarning("FlexGrid::RemoveItem: row %d cannot be removed (%d rows, %d fixed)", row, Rows(), m->fixedRows);
        return;
    }
    rowsOrColsChanging();
    m->model->beginRemoveRows({}, row, row);
    m->rows.erase(m->rows.begin() + row);
    m->model->endRemoveRows();
    clampCurrent();
}

// --- text ---------------------------------------------------------------------------------------

QString FlexGrid::TextMatrix(int row, int col) const
{
    if (!validCell(row, col, "TextMatrix"))
        return {};
    return m->rows[size_t(row)].text[size_t(col)];
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    if (!validCell(row, col, "SetTextMatrix"))
        return;
    m->rows[size_t(row)].text[size_t(col)] = text;
    if (m->mergeCells != flexMergeNever && m->mergeCol[size_t(col)])
        mergesChanged();
    cellChanged(row, col);
}

QString FlexGrid::Text() const
{
    return validRow(m->row) && validCol(m->col) ? m->rows[size_t(m->row)].text[size_t(m->col)] : QString();
}

void FlexGrid::SetText(const QString& text) { SetTextMatrix(m->row, m->col, text); }

// --- rows and columns ------------------------------------------------------------------------

int FlexGrid::ColWidth(int col) const
{
    if (!validCol(col)) {
        qWarning("FlexGrid::ColWidth: column %d is outside the grid of %d columns", col, Cols());
        return 0;
    }
    return m->cols[size_t(col)].widthTwips;
}

void FlexGrid::SetColWidth(int col, int twips)
{
    if (!validCol(col)) {
        qWarning("FlexGrid::SetColWidth: column %d is outside the grid of %d columns", col, Cols());
        return;
    }
    m->cols[size_t(col)].widthTwips = twips < 0 ? kDefaultColWidthTwips : twips;
    applyColVisibility(col);
    if (col < m->fixedCols)
        fixedBandsChanged();
}

int FlexGrid::RowHeight(int row) const
{
    if (!validRow(row)) {
        qWarning("FlexGrid::RowHeight: row %d is outside the grid of %d rows", row, Rows());
        return 0;
    }
    const int twips = m->rows[size_t(row)].heightTwips;
    return twips < 0 ? twipsY(defaultRowHeightPx()) : twips;
}

void FlexGrid::SetRowHeight(int row, int twips)
{
    if (!validRow(row)) {
        qWarning("FlexGrid::SetRowHeight: row %d is outside the grid of %d rows", row, Rows());
        return;
    }
    m->rows[size_t(row)].heightTwips = std::max(twips, -1);
    applyRowVisibility(row);
    if (row < m->fixedRows)
        fixedBandsChanged();
}

int FlexGrid::ColAlignment(int col) const { return validCol(col) ? m->cols[size_t(col)].alignment : 0; }

void FlexGrid::SetColAlignment(int col, int alignment)
{
    if (!validCol(col) || !validAlignment(alignment)) {
        qWarning("FlexGrid::SetColAlignment: column %d, alignment %d not valid", col, alignment);
        return;
    }
    m->cols[size_t(col)].alignment = alignment;
    repaintAll();
}

int FlexGrid::FixedAlignment(int col) const
{
    if (!validCol(col))
        return 0;
    const Store::Column& column = m->cols[size_t(col)];
    return column.fixedAlignment < 0 ? column.alignment : column.fixedAlignment;
}

void FlexGrid::SetFixedAlignment(int col, int alignment)
{
    if (!validCol(col) || !validAlignment(alignment)) {
        qWarning("FlexGrid::SetFixedAlignment: column %d, alignment %d not valid", col, alignment);
        return;
    }
    m->cols[size_t(col)].fixedAlignment = alignment;
    repaintAll();
}

qint64 FlexGrid::RowData(int row) const { return validRow(row) ? m->rows[size_t(row)].data : 0; }

void FlexGrid::SetRowData(int row, qint64 data)
{
    if (!validRow(row)) {
        qWarning("FlexGrid::SetRowData: row %d is outside the grid of %d rows", row, Rows());
        return;
    }
    m->rows[size_t(row)].data = data;
}

// --- cell formats ---------------------------------------------------------------------------------

QColor FlexGrid::CellForeColor(int row, int col) const
{
    if (!validCell(row, col, "CellForeColor"))
        return {};
    const CellFormat* f = formatOf(row, col);
    return f ? f->fore : QColor();
}

void FlexGrid::SetCellForeColor(int row, int col, const QColor& color)
{
    if (!validCell(row, col, "SetCellForeColor"))
        return;
    editFormat(row, col)->fore = color;
    cellChanged(row, col);
}

QColor FlexGrid::CellBackColor(int row, int col) const
{
    if (!validCell(row, col, "CellBackColor"))
        return {};
    const CellFormat* f = formatOf(row, col);
    return f ? f->back : QColor();
}

void FlexGrid::SetCellBackColor(int row, int col, const QColor& color)
{
    if (!validCell(row, col, "SetCellBackColor"))
        return;
    editFormat(row, col)->back = color;
    cellChanged(row, col);
}

bool FlexGrid::CellFontBold(int row, int col) const
{
    if (!validCell(row, col, "CellFontBold"))
        return false;
    const CellFormat* f = formatOf(row, col);
    return f && f->bold;
}

void FlexGrid::SetCellFontBold(int row, int col, bool bold)
{
    if (!validCell(row, col, "SetCellFontBold"))
        return;
    editFormat(row, col)->bold = bold;
    cellChanged(row, col);
}

QPixmap FlexGrid::CellPicture(int row, int col) const
{
    if (!validCell(row, col, "CellPicture"))
        return {};
    const CellFormat* f = formatOf(row, col);
    return f ? f->picture : QPixmap();
}

void FlexGrid::SetCellPicture(int row, int col, const QPixmap& picture)
{
    if (!validCell(row, col, "SetCellPicture"))
        return;
    editFormat(row, col)->picture = picture;
    cellChanged(row, col);
}

int FlexGrid::CellAlignment(int row, int col) const
{
    if (!validCell(row, col, "CellAlignment"))
        return -1;
    const CellFormat* f = formatOf(row, col);
    return f ? f->alignment : -1;
}

void FlexGrid::SetCellAlignment(int row, int col, int alignment)
{
    if (!validCell(row, col, "SetCellAlignment") || alignment < -1 || alignment > 9)
        return;
    editFormat(row, col)->alignment = alignment;
    cellChanged(row, col);
}

// --- current cell and selection -----------------------------------------------------------------

int FlexGrid::Row() const { return m->row; }
int FlexGrid::Col() const { return m->col; }
int FlexGrid::RowSel() const { return m->rowSel; }
int FlexGrid::ColSel() const { return m->colSel; }

void FlexGrid::moveTo(int row, int col, int rowSel, int colSel, bool byUser)
{
    const bool cellMoves = row != m->row || col != m->col;
    const bool selectionMoves = cellMoves || rowSel != m->rowSel || colSel != m->colSel;
    if (!selectionMoves)
        return;
    if (cellMoves)
        emit LeaveCell();
    m->row = row;
    m->col = col;
    m->rowSel = rowSel;
    m->colSel = colSel;
    if (m->redraw)
        viewport()->update();
    if (byUser)
        syncAccessibleCurrent();
    if (cellMoves) {
        emit EnterCell();
        emit RowColChange();
    }
    emit SelChange();
}

// Screen readers follow Qt's current index; it is kept in step for the user's moves only, so
// that filling a grid from code never pays for it.
void FlexGrid::syncAccessibleCurrent()
{
    const QModelIndex index = m->model->index(m->row, m->col);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void FlexGrid::clampCurrent()
{
    const int lastRow = std::max(Rows() - 1, 0), lastCol = std::max(Cols() - 1, 0);
    moveTo(std::min(m->row, lastRow), std::min(m->col, lastCol), std::min(m->rowSel, lastRow),
           std::min(m->colSel, lastCol));
}

void FlexGrid::SetRow(int row)
{
    if (!validRow(row)) {
        qWarning("FlexGrid::SetRow: row %d is outside the grid of %d rows", row, Rows());
        return;
    }
    moveTo(row, m->col, row, m->col);
}

void FlexGrid::SetCol(int col)
{
    if (!validCol(col)) {
        qWarning("FlexGrid::SetCol: column %d is outside the grid of %d columns", col, Cols());
        return;
    }
    moveTo(m->row, col, m->row, col);
}

void FlexGrid::SetRowSel(int row)
{
    if (!validRow(row)) {
        qWarning("FlexGrid::SetRowSel: row %d is outside the grid of %d rows", row, Rows());
        return;
    }
    moveTo(m->row, m->col, row, m->colSel);
}

void FlexGrid::SetColSel(int col)
{
    if (!validCol(col)) {
        qWarning("FlexGrid::SetColSel: column %d is outside the grid of %d columns", col, Cols());
        return;
    }
    moveTo(m->row, m->col, m->rowSel, col);
}

int FlexGrid::TopRow() const
{
    const_cast<FlexGrid*>(this)->layoutNow();
    const int row = rowAt(0);
    return row >= m->fixedRows ? row : m->fixedRows;
}

void FlexGrid::SetTopRow(int row)
{
    if (Rows() <= m->fixedRows)
        return;
    row = std::clamp(row, m->fixedRows, Rows() - 1);
    layoutNow();
    int value = 0; // ScrollPerItem: the scroll value counts the rows shown above `row`
    for (int r = m->fixedRows; r < row; ++r)
        if (!isRowHidden(r))
            ++value;
    verticalScrollBar()->setValue(value);
}

int FlexGrid::SelectionMode() const { return m->selectionMode; }
void FlexGrid::SetSelectionMode(int mode)
{
    m->selectionMode = mode == flexSelectionByRow ? flexSelectionByRow : flexSelectionFree;
    repaintAll();
}

bool FlexGrid::AllowBigSelection() const { return m->bigSelection; }
void FlexGrid::SetAllowBigSelection(bool allow) { m->bigSelection = allow; }

int FlexGrid::AllowUserResizing() const { return m->userResizing; }
void FlexGrid::SetAllowUserResizing(int mode)
{
    m->userResizing = std::clamp(mode, 0, 3);
    m->top->setSectionResizeMode((m->userResizing & flexResizeColumns) ? QHeaderView::Interactive : QHeaderView::Fixed);
    m->left->setSectionResizeMode((m->userResizing & flexResizeRows) ? QHeaderView::Interactive : QHeaderView::Fixed);
}

int FlexGrid::HighLight() const { return m->highLight; }
void FlexGrid::SetHighLight(int mode)
{
    m->highLight = std::clamp(mode, 0, 2);
    repaintAll();
}

int FlexGrid::FocusRect() const { return m->focusRect; }
void FlexGrid::SetFocusRect(int mode)
{
    m->focusRect = std::clamp(mode, 0, 2);
    repaintAll();
}

int FlexGrid::MouseRow() const { return m->mouseRow; }
int FlexGrid::MouseCol() const { return m->mouseCol; }

// --- mouse and keyboard ---------------------------------------------------------------------------

void FlexGrid::mousePressAt(int row, int col, const QMouseEvent* event)
{
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    m->mouseRow = row;
    m->mouseCol = col;
    if (event->button() != Qt::LeftButton)
        return;
    m->pressed = true;
    m->afterDoubleClick = false;
    if (row < 0 || col < 0)
        return;
    const int lastRow = Rows() - 1, lastCol = Cols() - 1;
    const bool dataRows = Rows() > m->fixedRows, dataCols = Cols() > m->fixedCols;
    if (row < m->fixedRows && col < m->fixedCols) {
        if (m->bigSelection && dataRows && dataCols)
            moveTo(m->fixedRows, m->fixedCols, lastRow, lastCol, true);
    } else if (row < m->fixedRows) {
        if (m->bigSelection && dataRows)
            moveTo(m->fixedRows, col, lastRow, col, true);
    } else if (col < m->fixedCols) {
        if (m->bigSelection && dataCols)
            moveTo(row, m->fixedCols, row, lastCol, true);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        moveTo(m->row, m->col, row, col, true);
    } else {
        moveTo(row, col, row, col, true);
    }
}

void FlexGrid::mouseMoveAt(int row, int col, const QMouseEvent* event)
{
    m->mouseRow = row;
    m->mouseCol = col;
    // Dragging over data cells stretches the selection from the current cell.
    if (m->pressed && (event->buttons() & Qt::LeftButton) && !isFixed(row, col) && !isFixed(m->row, m->col))
        moveTo(m->row, m->col, row, col, true);
}

void FlexGrid::mouseReleaseAt(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m->pressed)
        return;
    m->pressed = false;
    if (m->afterDoubleClick)
        m->afterDoubleClick = false; // the click of a double click was raised by its first half
    else
        emit Click();
}

void FlexGrid::mouseDoubleClickAt(int row, int col, const QMouseEvent* event)
{
    m->mouseRow = row;
    m->mouseCol = col;
    if (event->button() != Qt::LeftButton)
        return;
    m->pressed = true;
    m->afterDoubleClick = true;
    emit DblClick();
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    mousePressAt(rowAt(pos.y()), columnAt(pos.x()), event);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    mouseMoveAt(rowAt(pos.y()), columnAt(pos.x()), event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) { mouseReleaseAt(event); }

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    mouseDoubleClickAt(rowAt(pos.y()), columnAt(pos.x()), event);
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    const bool dataCells = Rows() > m->fixedRows && Cols() > m->fixedCols;
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // Shift moves the far corner of the selection; otherwise the current cell moves.
    int row = extend ? m->rowSel : m->row, col = extend ? m->colSel : m->col;
    const auto shownRow = [this](int r) { return !isRowHidden(r); };
    const auto shownCol = [this](int c) { return !isColumnHidden(c); };
    const auto step = [](int from, int delta, int first, int last, auto shown) {
        for (int i = from + delta; i >= first && i <= last; i += delta)
            if (shown(i))
                return i;
        return from;
    };
    const auto firstShown = [](int first, int last, auto shown) {
        for (int i = first; i <= last; ++i)
            if (shown(i))
                return i;
        return first;
    };
    const auto lastShown = [](int first, int last, auto shown) {
        for (int i = last; i >= first; --i)
            if (shown(i))
                return i;
        return last;
    };
    const int firstRow = m->fixedRows, lastRow = Rows() - 1, firstCol = m->fixedCols, lastCol = Cols() - 1;
    const int page = std::max(1, viewport()->height() / std::max(1, defaultRowHeightPx()) - 1);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    bool navigation = true;
    row = std::clamp(row, firstRow, std::max(firstRow, lastRow));
    col = std::clamp(col, firstCol, std::max(firstCol, lastCol));
    switch (event->key()) {
    case Qt::Key_Up: row = step(row, -1, firstRow, lastRow, shownRow); break;
    case Qt::Key_Down: row = step(row, 1, firstRow, lastRow, shownRow); break;
    case Qt::Key_Left: col = step(col, -1, firstCol, lastCol, shownCol); break;
    case Qt::Key_Right: col = step(col, 1, firstCol, lastCol, shownCol); break;
    case Qt::Key_PageUp: row = std::max(firstRow, row - page); break;
    case Qt::Key_PageDown: row = std::min(lastRow, row + page); break;
    case Qt::Key_Home:
        col = firstShown(firstCol, lastCol, shownCol);
        if (ctrl)
            row = firstShown(firstRow, lastRow, shownRow);
        break;
    case Qt::Key_End:
        col = lastShown(firstCol, lastCol, shownCol);
        if (ctrl)
            row = lastShown(firstRow, lastRow, shownRow);
        break;
    default: navigation = false;
    }
    if (navigation) {
        if (dataCells) {
            if (extend)
                moveTo(m->row, m->col, row, col, true);
            else
                moveTo(row, col, row, col, true);
            scrollTo(m->model->index(row, col));
        }
        event->accept();
        return;
    }

    const QString text = event->text();
    if (!text.isEmpty()) {
        for (const QChar ch : text) {
            int keyAscii = ch.unicode();
            emit KeyPress(keyAscii);
        }
        // Enter and Escape still reach the dialog's default and cancel buttons.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
            event->ignore();
        else
            event->accept();
        return;
    }
    event->ignore();
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    repaintAll();
}

void FlexGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    repaintAll();
}

void FlexGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (m->geometryStale) {
        m->geometryStale = false;
        updateGeometries();
    }
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange && m && m->left) {
        m->left->setDefaultSectionSize(defaultRowHeightPx());
        for (int r = 0; r < Rows(); ++r)
            if (m->rows[size_t(r)].heightTwips > 0)
                applyRowVisibility(r);
        fixedBandsChanged();
    }
}

// --- geometry ------------------------------------------------------------------------------------

QRect FlexGrid::currentCellRect()
{
    layoutNow();
    const int row = m->row, col = m->col;
    if (!validRow(row) || !validCol(col))
        return {};
    if (!isFixed(row, col))
        scrollTo(m->model->index(row, col));

    int x = 0, w = 0, y = 0, h = 0;
    if (col < m->fixedCols) {
        x = m->left->geometry().left();
        for (int c = 0; c < col; ++c)
            x += colWidthPx(c);
        w = colWidthPx(col);
    } else {
        x = viewport()->geometry().left() + columnViewportPosition(col);
        w = isColumnHidden(col) ? 0 : columnWidth(col);
    }
    if (row < m->fixedRows) {
        y = m->top->geometry().top();
        for (int r = 0; r < row; ++r)
            y += rowHeightPx(r);
        h = rowHeightPx(row);
    } else {
        y = viewport()->geometry().top() + rowViewportPosition(row);
        h = isRowHidden(row) ? 0 : rowHeight(row);
    }
    return QRect(x, y, w, h);
}

int FlexGrid::CellLeft() { return twipsX(currentCellRect().left()); }
int FlexGrid::CellTop() { return twipsY(currentCellRect().top()); }
int FlexGrid::CellWidth() { return twipsX(currentCellRect().width()); }
int FlexGrid::CellHeight() { return twipsY(currentCellRect().height()); }

QRect FlexGrid::CellRectIn(const QWidget* container)
{
    const QRect cell = currentCellRect();
    if (!container || container == this)
        return cell;
    const QPoint topLeft = container->isAncestorOf(this) ? mapTo(container, cell.topLeft())
                                                         : container->mapFromGlobal(mapToGlobal(cell.topLeft()));
    return QRect(topLeft, cell.size());
}

// --- painting and measuring --------------------------------------------------------------------

bool FlexGrid::Redraw() const { return m->redraw; }

void FlexGrid::SetRedraw(bool redraw)
{
    if (m->redraw == redraw)
        return;
    m->redraw = redraw;
    setUpdatesEnabled(redraw);
    repaintAll();
}

double FlexGrid::TextWidth(const QWidget& measure, const QString& text)
{
    return QFontMetricsF(measure.font()).horizontalAdvance(text) * vb::TwipsPerPixelX();
}
