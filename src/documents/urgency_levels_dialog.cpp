/*
 * Drives the grid dialog for urgency levels. Each grid row holds a level's label, limit, exempt
 * position names, hidden position codes and ID. A GridCellEditor lays Text1, and for the names
 * column the drop button Command7, over the current cell. Command7 opens the Picture1 panel, whose
 * checkbox department tree picks the exempt positions. m_adding marks the unsaved row at the end
 * of the grid, which add, save, picker and clicks all use. The writes go through urgency_data. An
 * insert reloads the whole grid, and a failure caused by a level that has gone reloads it through
 * reloadIfGone.
 */
#include "documents/urgency_levels_dialog.h"

#include "documents/documents_ui.h"
#include "documents/urgency_data.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/colors.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The client area in twips, as SetClientSizeTwips takes it.
constexpr double kUrgencyLevelsClientWidth = 9600;
constexpr double kUrgencyLevelsClientHeight = 5520;

// Command3's caption switches between these two texts through setAdding.
const QString kUrgencyLevelsAdd = QStringLiteral("添加");
const QString kUrgencyLevelsCancelAdd = QStringLiteral("取消添加");
// Joins the position names and codes, both in the grid and in the stored text.
const QString kSeparator = QStringLiteral("|");

// A limit the column takes: digits with at most one ".", at least one digit.
bool isLimit(const QString& text)
{
    // Matches "24", "1.5", "3." and ".5". It refuses "", ".", "1.2.3" and "-1". Command4_Click
    // trims the text before this test.
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

// What a value that is not a number in a number column raises.
constexpr int kNotANumber = -2147217913; // 0x80040E07

// The save's own failure report.
void reportSaveError(const db::Error& error)
{
    ui::MsgBox(QStringLiteral("保存出错！\n\n错误代码：") + QString::number(error.number)
                   + QStringLiteral(" 错误描述：") + error.description,
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
}

// A black triangle pointing right: the current row.
QPixmap markerPicture()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF{QPointF(3, 1.5), QPointF(10, 6), QPointF(3, 10.5)});
    return pixmap;
}

// A blue arrow, up or down.
QIcon arrowIcon(bool up)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 80, 200));
    // Down is drawn as the up arrow mirrored: the translate and scale map y to 16 − y, so the tip
    // at (8, 1) ends at (8, 15).
    if (!up) {
        p.translate(0, 16);
        p.scale(1, -1);
    }
    p.drawPolygon(QPolygonF{QPointF(8, 1), QPointF(15, 8), QPointF(10.5, 8), QPointF(10.5, 15), QPointF(5.5, 15),
                            QPointF(5.5, 8), QPointF(1, 8)});
    return QIcon(pixmap);
}

QLabel* placeNote(QWidget* parent, const QString& text, double top, const QColor& color)
{
    // Every note shares its left edge, width and height; only the top and the text colour differ.
    QLabel* note = PlaceLabel(parent, text, 240, top, 6000, 255);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, color);
    note->setPalette(palette);
    return note;
}

} // namespace

frm文件紧急程度及处理时限设置::frm文件紧急程度及处理时限设置()
    : Form(QStringLiteral("frm文件紧急程度及处理时限设置"), MdiChild)
{
    SetCaption(QStringLiteral("文件紧急程度及处理时限设置"));

    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 240, 240, 9120, 3720);
    MSFlexGrid1->setAccessibleName(QStringLiteral("紧急程度"));
    MSFlexGrid1->SetCols(6);
    MSFlexGrid1->SetFixedCols(1);
    // Six columns. The last two headings are empty; Form_Load sets the codes column's width to 0.
    MSFlexGrid1->SetFormatString(QStringLiteral("^序   |<紧急程度                  |<处理时限(小时)   |<不限制处理时限的岗位"
                                                "                                                  ||"));
    // Only the heading row until 读取紧急程度设置 appends the levels.
    MSFlexGrid1->SetRows(1);

    // Text1, Command7 and Picture2 are placed at the origin because they are moved over the
    // current cell each time they are shown.
    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 0, 0, 1200, 285);
    Text1->setFrame(false);
    Text1->setAccessibleName(QStringLiteral("单元格内容"));
    Command7 = PlaceDropButton(this, QStringLiteral("Command7"), QStringLiteral("选择不受时限限制的岗位"), 0, 0, 285, 255);
    Picture2 = Place(new QLabel(this), QStringLiteral("Picture2"), 0, 0, 180, 180);
    Picture2->setPixmap(markerPicture());
    Picture2->setAlignment(Qt::AlignCenter);
    Picture2->hide();

    Notes[0] = placeNote(this, QStringLiteral("注意：紧急程度不能名称重复"), 4080, vb::VbColor(vb::kVbRed));
    Notes[1] = placeNote(this, QStringLiteral("处理时限设置为0表示没有处理时间限制"), 4380, vb::VbColor(0x000080));

    Command3 = PlaceButton(this, QStringLiteral("Command3"), kUrgencyLevelsAdd, 240, 4860, 1140, 400);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("保存"), 1500, 4860, 1140, 400);
    Command5 = PlaceButton(this, QStringLiteral("Command5"), QStringLiteral("删除"), 2760, 4860, 1140, 400);
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the up button and index 1 the down button, which matches the neighbour that
        // Command8_Click picks.
        QPushButton* move = PlaceButton(this, QStringLiteral("Command8_%1").arg(i), QString(), 4140 + i * 540, 4860,
                                        480, 400);
        move->setIcon(arrowIcon(i == 0));
        move->setAccessibleName(i == 0 ? QStringLiteral("上移") : QStringLiteral("下移"));
        move->setToolTip(move->accessibleName());
        Command8[size_t(i)] = move;
    }
    Command6 = PlaceButton(this, QStringLiteral("Command6"), QStringLiteral("退出"), 8220, 4860, 1140, 400);

    // The picker: over the right part of the grid while it is shown.
    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 4440, 240, 4920, 4440);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setFrameShadow(QFrame::Raised);
    Picture1->setAutoFillBackground(true);
    Label1[0] = PlaceLabel(Picture1, QStringLiteral("不受时限限制的岗位"), 120, 120, 3000, 255, QStringLiteral("Label1_0"));
    TreeView1 = PlaceLabelled(Label1[0], new KeyedTree(Picture1), QStringLiteral("TreeView1"), 120, 420, 4680, 3240);
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->SetCheckboxes(true);
    const ImageList pictures = DepartmentTreeImages();
    const std::array<QString, 2> legend{QStringLiteral("表示部门"), QStringLiteral("表示岗位")};
    for (int i = 0; i < 2; ++i) {
        Image1[size_t(i)] = Place(new QLabel(Picture1), QStringLiteral("Image1_%1").arg(i), 120 + i * 1320, 3840, 240, 240);
        // The legend uses icons 1 and 2 of the image list that the tree itself is given, next to
        // the two legend texts.
        Image1[size_t(i)]->setPixmap(pictures.Icon(i + 1).pixmap(16, 16));
        Label1[size_t(i + 1)] = PlaceLabel(Picture1, legend[size_t(i)], 420 + i * 1320, 3840, 900, 255,
                                           QStringLiteral("Label1_%1").arg(i + 1));
    }
    Command1 = PlaceButton(Picture1, QStringLiteral("Command1"), QStringLiteral("确定"), 2880, 3780, 900, 400);
    Command2 = PlaceButton(Picture1, QStringLiteral("Command2"), QStringLiteral("取消"), 3900, 3780, 900, 400);
    Picture1->hide();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kUrgencyLevelsClientWidth, kUrgencyLevelsClientHeight);

    // The label of a new level, the limit of every level, the positions through the picker only;
    // Enter moves on to the next of these. Scrolling leaves the editor where it is.
    m_cells = new GridCellEditor(*MSFlexGrid1, GridCellEditor::Wiring::Manual);
    m_cells->SetTextColumn(colLabel, {Text1, GridCellEditor::KeyFilter::None, GridCellEditor::Focus::CaretAtEnd});
    m_cells->SetTextColumn(colLimit, {Text1, GridCellEditor::KeyFilter::Decimal, GridCellEditor::Focus::CaretAtEnd});
    m_cells->SetLockedTextColumn(colNames, Text1, Command7);
    m_cells->SetHideOnClick({Text1, Command7});
    // The lambda reads m_adding each time the editor asks, so setAdding needs no call into the
    // editor.
    m_cells->SetAddMode([this] { return m_adding; });
    m_cells->SetKeyRange(colLabel, colNames);
    // Shown only when the editor reaches the names column.
    Command7->hide();

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(Command8[size_t(i)], &QPushButton::clicked, this, [this, i] { Command8_Click(i); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

void frm文件紧急程度及处理时限设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    PrepareGrid(*MSFlexGrid1);
    // Hides the codes column, which the picker fills and the save reads.
    MSFlexGrid1->SetColWidth(colCodes, 0);
    // A failed read is reported, but the department tree is still loaded.
    if (const db::Status loaded = 读取紧急程度设置(); !loaded)
        ReportFailure(loaded.error());
    添加岗位信息();
}

db::Status frm文件紧急程度及处理时限设置::读取紧急程度设置()
{
    // On any failure the grid is left as it was, and the caller reports the error.
    if (const db::Status ready = ReopenConnection(); !ready)
        return ready;
    const db::Result<QList<UrgencyLevel>> levels = ReadUrgencyLevels();
    if (!levels)
        return levels.error();
    FlexGrid& grid = *MSFlexGrid1;
    grid.setVisible(false);
    // Cuts the grid back to its heading rows before the levels are appended in stored order.
    grid.SetRows(grid.FixedRows());
    for (const UrgencyLevel& level : *levels) {
        const int row = m_cells->AppendRow();
        grid.SetRow(row);
        grid.SetTextMatrix(row, colLabel, level.label);
        grid.SetTextMatrix(row, colLimit, level.limit);
        grid.SetTextMatrix(row, colNames, level.names);
        grid.SetTextMatrix(row, colCodes, level.codes);
        grid.SetTextMatrix(row, colId, QString::number(level.id));
    }
    grid.setVisible(true);
    // After a load the grid shows only stored levels, so add mode ends and save, delete and move
    // wait for a click on a row.
    setAdding(false);
    Command4->setEnabled(false);
    Command5->setEnabled(false);
    for (QPushButton* move : Command8)
        move->setEnabled(false);
    for (QWidget* control : std::initializer_list<QWidget*>{Picture1, Command7, Text1, Picture2})
        control->hide();
    return {};
}

void frm文件紧急程度及处理时限设置::reloadIfGone(const db::Error& error)
{
    // A level deleted meanwhile by another user: the levels as stored.
    if (!error.isRowNotFound())
        return;
    if (const db::Status reloaded = 读取紧急程度设置(); !reloaded)
        ReportFailure(reloaded.error());
}

void frm文件紧急程度及处理时限设置::添加岗位信息()
{
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::DisplayPosition;
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    // Positions are loaded under their departments, because the picker saves only nodes that show
    // the position image.
    options.allPositions = true;
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        ReportFailure(loaded.error());
}

void frm文件紧急程度及处理时限设置::setAdding(bool adding)
{
    m_adding = adding;
    Command3->setText(adding ? kUrgencyLevelsCancelAdd : kUrgencyLevelsAdd);
}

// The IDs of the grid rows from top to bottom, leaving out row `skip` and any row without an ID,
// such as the unsaved new row. With rows holding 7, 3, 9 and a new fourth row, shownIds(4) gives
// [7, 3, 9] and shownIds(2) gives [7, 9, new row skipped].
QList<qint64> frm文件紧急程度及处理时限设置::shownIds(int skip) const
{
    QList<qint64> ids;
    for (int row = MSFlexGrid1->FixedRows(); row < MSFlexGrid1->Rows(); ++row) {
        if (row == skip)
            continue;
        if (const std::optional<qint64> id = RowId(*MSFlexGrid1, row))
            ids.append(*id);
    }
    return ids;
}

void frm文件紧急程度及处理时限设置::placeMarker()
{
    // Over the row's number, at the grid's left edge.
    const QRect cell = m_cells->CellRect();
    const int left = MSFlexGrid1->x() + MSFlexGrid1->frameWidth();
    // Centres the marker vertically on the current cell's row, two pixels inside the grid's frame.
    Picture2->move(left + 2, cell.y() + (cell.height() - Picture2->height()) / 2);
    Picture2->show();
    Picture2->raise();
}

void frm文件紧急程度及处理时限设置::MSFlexGrid1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // Each click starts by hiding the editors and disabling delete and move, so a click that ends
    // early leaves them that way.
    Command7->hide();
    Picture2->hide();
    Text1->hide();
    Command5->setEnabled(false);
    for (QPushButton* move : Command8)
        move->setEnabled(false);
    if (grid.Rows() <= grid.FixedRows())
        return;
    if (m_adding)
        grid.SetRow(grid.Rows() - 1);
    if (CurrentDataRow(grid) < 0)
        return;
    // Only a saved row, one that has an ID, can be deleted or moved. Save is allowed on any data
    // row.
    if (!grid.TextMatrix(grid.Row(), colId).isEmpty()) {
        Command5->setEnabled(true);
        for (QPushButton* move : Command8)
            move->setEnabled(true);
    }
    Command4->setEnabled(true);
    if (grid.Col() < colLabel)
        grid.SetCol(colLabel);
    m_cells->Dispatch();
    placeMarker();
    // The label of a saved level stays as it was stored.
    if (grid.Col() == colLabel && !m_adding)
        Text1->setReadOnly(true);
    if (Text1->isVisible()) {
        Text1->setCursorPosition(int(Text1->text().size()));
        Text1->setFocus(Qt::OtherFocusReason);
    }
}

void frm文件紧急程度及处理时限设置::Command3_Click()
{
    Command7->hide();
    FlexGrid& grid = *MSFlexGrid1;
    if (!m_adding) {
        setAdding(true);
        Command4->setEnabled(true);
        Command5->setEnabled(false);
        for (QPushButton* move : Command8)
            move->setEnabled(false);
        const int row = m_cells->AppendRow();
        grid.SetRow(row);
        // A new level starts with limit 0, which the note explains as no limit.
        grid.SetTextMatrix(row, colLimit, QStringLiteral("0"));
        grid.SetCol(colLabel);
        placeMarker();
        m_cells->PlaceEditor(*Text1, GridCellEditor::Focus::CaretAtEnd);
        return;
    }
    setAdding(false);
    // Cancelling removes the unsaved last row, whatever it holds.
    RemoveDataRow(grid, grid.Rows() - 1);
    Picture2->hide();
    Text1->hide();
    Command4->setEnabled(false);
    Command5->setEnabled(false);
}

void frm文件紧急程度及处理时限设置::Command4_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // While adding, the save always targets the new last row. Otherwise CurrentDataRow gives the
    // row, and its −1 for no row is refused by the next test.
    const int row = m_adding ? grid.Rows() - 1 : CurrentDataRow(grid);
    if (row < grid.FixedRows())
        return;
    // The limit goes to the database as a number; a text that is none is refused here.
    const QString limit = grid.TextMatrix(row, colLimit).trimmed();
    if (!isLimit(limit)) {
        reportSaveError(db::Error{kNotANumber, QStringLiteral("处理时限“%1”不是数字。").arg(limit)});
        return;
    }
    UrgencyLevelWrite level;
    level.label = grid.TextMatrix(row, colLabel);
    level.limit = limit.toDouble();
    // The grid row number is stored as 序, which gives 1 … n when one heading row comes before the
    // data.
    level.order = row;
    level.names = grid.TextMatrix(row, colNames);
    level.codes = grid.TextMatrix(row, colCodes);

    if (const db::Status ready = ReopenConnection(); !ready) {
        reportSaveError(ready.error());
        return;
    }
    if (m_adding) {
        // shownIds(row) holds every saved row, so they are renumbered 1 … n and the new level gets
        // n + 1.
        if (const db::Result<qint64> added = InsertUrgencyLevel(level, shownIds(row)); !added) {
            reportSaveError(added.error());
            return;
        }
        // The reload puts the new ID into the row and leaves add mode.
        if (const db::Status reloaded = 读取紧急程度设置(); !reloaded)
            reportSaveError(reloaded.error());
        return;
    }
    const std::optional<qint64> id = RowId(grid, row);
    if (!id)
        return;
    if (const db::Status updated = UpdateUrgencyLevel(*id, level); !updated) {
        reportSaveError(updated.error());
        // The message comes first; when the level was deleted by someone else, the grid is then
        // read again.
        reloadIfGone(updated.error());
        return;
    }
    Text1->hide();
    Command7->hide();
    Picture2->hide();
}

void frm文件紧急程度及处理时限设置::Command5_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = CurrentDataRow(grid);
    const std::optional<qint64> id = RowId(grid, row);
    if (!id)
        return;
    if (ui::MsgBox(QStringLiteral("是否要删除") + grid.TextMatrix(row, colLabel) + QStringLiteral("?"), ui::vbYesNo)
        != ui::vbYes)
        return;
    if (const db::Status ready = ReopenConnection(); !ready) {
        ReportFailure(ready.error());
        return;
    }
    // The remaining levels, in the order shown, are renumbered in the same transaction as the
    // delete.
    if (const db::Status deleted = DeleteUrgencyLevel(*id, shownIds(row)); !deleted) {
        ReportFailure(deleted.error());
        reloadIfGone(deleted.error());
        return;
    }
    // Counted before the row is removed. When rows remain, the numbers are rewritten from the
    // deleted row down; with three rows and row 2 deleted, old row 3 becomes 2.
    const bool several = grid.Rows() - grid.FixedRows() > 1;
    RemoveDataRow(grid, row);
    if (several)
        m_cells->Renumber(row);
    Text1->hide();
    Command7->hide();
    Command4->setEnabled(false);
    Command5->setEnabled(false);
}

void frm文件紧急程度及处理时限设置::Command8_Click(int Index)
{
    FlexGrid& grid = *MSFlexGrid1;
    const int row = CurrentDataRow(grid);
    if (row < 0)
        return;
    // Index 0 moves the row up, 1 moves it down. A move past the first or last data row does
    // nothing.
    const int neighbour = Index == 0 ? row - 1 : row + 1;
    if (neighbour < grid.FixedRows() || neighbour >= grid.Rows())
        return;
    // The stored order first; the rows change places only once it is written.
    QList<qint64> order;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        // Reads the IDs as they will be after the swap. With IDs 7, 3, 9 and row 2 moved down, the
        // order written is [7, 9, 3].
        const int from = r == row ? neighbour : r == neighbour ? row : r;
        if (const std::optional<qint64> id = RowId(grid, from))
            order.append(*id);
    }
    if (const db::Status moved = RenumberUrgencyLevels(order); !moved) {
        ReportFailure(moved.error());
        return;
    }
    // Every column from the label on is swapped, including the codes and the ID, so each ID stays
    // with its level.
    for (int col = colLabel; col < grid.Cols(); ++col) {
        const QString text = grid.TextMatrix(row, col);
        grid.SetTextMatrix(row, col, grid.TextMatrix(neighbour, col));
        grid.SetTextMatrix(neighbour, col, text);
    }
    grid.SetRow(neighbour);
    // Selects the moved row and runs the click handler again to place the editor and the marker.
    MSFlexGrid1_Click();
}

void frm文件紧急程度及处理时限设置::Command7_Click()
{
    Picture1->show();
    // Clears every node first (the tree counts from 1), so only the current row's positions end up
    // checked.
    for (int i = 1; i <= TreeView1->Count(); ++i)
        TreeView1->NodeAt(i)->SetChecked(false);
    const FlexGrid& grid = *MSFlexGrid1;
    if (const int row = CurrentDataRow(grid); row >= 0 && !grid.TextMatrix(row, colNames).isEmpty()) {
        for (const QString& code : grid.TextMatrix(row, colCodes).split(kSeparator)) {
            // Position nodes are keyed "G" plus their code. A stored code with no node is skipped.
            if (TreeNode* node = TreeView1->Node(QStringLiteral("G") + code))
                node->SetChecked(true);
        }
    }
    Picture1->raise();
}

void frm文件紧急程度及处理时限设置::Command1_Click()
{
    QStringList codes;
    QStringList names;
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        const TreeNode* node = TreeView1->NodeAt(i);
        // Only checked positions count; a checked department adds nothing by itself.
        if (!node->Checked() || node->Image() != kPositionImage)
            continue;
        codes << CodeOfItem(node->Text());
        names << NameOfItem(node->Text());
    }
    FlexGrid& grid = *MSFlexGrid1;
    const int row = m_adding ? grid.Rows() - 1 : CurrentDataRow(grid);
    if (row >= grid.FixedRows()) {
        // Both lists are joined in tree order, so name i and code i belong to the same position;
        // positions A and B give "A|B".
        grid.SetTextMatrix(row, colNames, names.join(kSeparator));
        grid.SetTextMatrix(row, colCodes, codes.join(kSeparator));
        if (grid.Row() == row && grid.Col() == colNames && Text1->isVisible())
            Text1->setText(names.join(kSeparator));
        // Choosing positions saves the row at once; for the new row this inserts it and reloads
        // the grid.
        Command4_Click();
    }
    Picture1->hide();
}

// Closes the picker and leaves the row as it was.
void frm文件紧急程度及处理时限设置::Command2_Click() { Picture1->hide(); }

void frm文件紧急程度及处理时限设置::Command6_Click() { Unload(); }
