/*
 * Lists the departments that may use one owner in a two-column grid, and lets the user add, pick,
 * save and delete them. The constructor places every widget and wires the buttons to the *_Click
 * handlers. Form_Load centres the form and fills the hidden department tree. Form_Activate reloads
 * the grid from m_setup.table for m_ownerKey, so the opener must set that key through SetLabel1Tag
 * before showing the form. Saves and deletes go through the data functions, report failures
 * through report, and re-read the grid when a stored row has gone.
 */
#include "documents/usage_departments_dialog.h"

#include "documents/documents_ui.h"
#include "organisation/department_tree.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_cell_editor.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// Client size in twips, applied once every widget is placed.
constexpr double kUsageDepartmentsClientWidth = 6300;
constexpr double kUsageDepartmentsClientHeight = 5400;
// Column 0 carries the "序" caption, so department text always goes in column 1.
constexpr int kUsageDepartmentsDeptCol = 1;

// Both pictures show a department: this tree holds departments only, whatever picture number
// its nodes carry.
ImageList departmentPictures()
{
    const QIcon department = DepartmentTreeImages().Icon(kDepartmentImage);
    ImageList images;
    images.Add(department);
    images.Add(department);
    return images;
}

// A clickable caption: a flat button in the colour of a link.
QPushButton* placeLink(QWidget* parent, const QString& name, const QString& caption, double left, double top)
{
    QPushButton* link = PlaceButton(parent, name, caption, left, top, 540, 270);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; text-decoration: underline; }"));
    return link;
}

} // namespace

UsageDepartmentsDialog::UsageDepartmentsDialog(UsageDepartmentsSetup setup)
    : Form(setup.formName, TopLevel), m_setup(std::move(setup))
{
    SetCaption(m_setup.caption);

    // Label4 spans 240 to 1200 when shown, so the heading starts at 1260. Its width of 4500 -
    // headingLeft keeps the right edge at 4500 either way: 4260 wide from 240, or 3240 wide from
    // 1260.
    double headingLeft = 240;
    if (!m_setup.ownerCaption.isEmpty()) {
        Label4 = PlaceLabel(this, m_setup.ownerCaption, 240, 240, 960, 300, QStringLiteral("Label4"));
        headingLeft = 1260;
    }
    Label1 = PlaceLabel(this, QString(), headingLeft, 180, 4500 - headingLeft, 360, QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setPointSize(12);
    Label1->setFont(heading);

    Label2 = PlaceLabel(this, QStringLiteral("使用部门"), 240, 660, 1200, 255, QStringLiteral("Label2"));
    MSFlexGrid1 = PlaceLabelled(Label2, new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 240, 960, 5820, 3660);
    MSFlexGrid1->SetCols(2);
    MSFlexGrid1->SetFormatString(QStringLiteral("^序  |<使用部门"));
    // Of the grid's 5820 twips, 5340 go to the department column, leaving 480 for column 0 and the
    // borders.
    MSFlexGrid1->SetColWidth(kUsageDepartmentsDeptCol, 5340);
    // Starts with the caption row only; fillGrid cuts the grid back to FixedRows() the same way.
    MSFlexGrid1->SetRows(1);
    MSFlexGrid1->SetSelectionMode(FlexGrid::flexSelectionByRow);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("添加"), 240, 4800, 1260, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("保存"), 1760, 4800, 1260, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 3280, 4800, 1260, 400);
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("关闭"), 4800, 4800, 1260, 400);
    // Stays disabled until MSFlexGrid1_Click finds a filled data row selected.
    Command3->setEnabled(false);

    // Stays hidden at the origin until Command1_Click hands it to PlacePicker.
    Command5 = PlaceDropButton(this, QStringLiteral("Command5"), QStringLiteral("选择使用部门"), 0, 0, 285, 255);
    Command5->hide();

    // Over most of the dialog, 15 twips below the heading; the two links above its top right.
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 240, 555, 5820, 4065);
    TreeView1->setAccessibleName(QStringLiteral("部门"));
    TreeView1->SetImageList(departmentPictures());
    TreeView1->hide();
    Label3[0] = placeLink(this, QStringLiteral("Label3_0"), QStringLiteral("确定"), 4860, 240);
    Label3[1] = placeLink(this, QStringLiteral("Label3_1"), QStringLiteral("取消"), 5520, 240);
    for (QPushButton* link : Label3)
        link->hide();

    SetClientSizeTwips(kUsageDepartmentsClientWidth, kUsageDepartmentsClientHeight);

    // Only the picker button of the cell editor: placed by "添加", left where it is by clicks
    // and scrolling.
    m_cells = new GridCellEditor(*MSFlexGrid1, GridCellEditor::Wiring::Manual);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    // i is captured by value, so each link reports its own index to Label3_Click.
    for (int i = 0; i < int(Label3.size()); ++i)
        connect(Label3[size_t(i)], &QPushButton::clicked, this, [this, i] { Label3_Click(i); });
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
}

void UsageDepartmentsDialog::Form_Load()
{
    // Centred on the screen, not in the main window.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Moves the form so its centre matches the centre of the screen's available area; rect()
        // is widget-local, so its centre is half the form's size.
        move(area.center() - rect().center());
    }
    // Departments are ordered by LengthThenCode, with the pictures the setup chose; a load failure
    // is only reported.
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::LengthThenCode;
    options.topImage = m_setup.topImage;
    options.childImage = m_setup.childImage;
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        report(loaded.error());
}

// Every activation rebuilds the grid from storage, so unsaved rows are dropped when the form is
// activated again.
void UsageDepartmentsDialog::Form_Activate() { fillGrid(); }

void UsageDepartmentsDialog::report(const db::Error& error) const
{
    // An empty failureTitle goes to ReportFailure; otherwise an information box with that title
    // shows the error's description.
    if (m_setup.failureTitle.isEmpty())
        ReportFailure(error);
    else
        ui::MsgBox(error.description, ui::vbOKOnly | ui::vbInformation, m_setup.failureTitle);
}

void UsageDepartmentsDialog::fillGrid()
{
    // On a failed read the grid keeps the rows it already had.
    const db::Result<QList<UsageDepartment>> rows = ReadUsageDepartments(m_setup.table, m_ownerKey);
    if (!rows) {
        report(rows.error());
        return;
    }
    // Hidden while it is rebuilt, so the rows are not painted one at a time.
    MSFlexGrid1->setVisible(false);
    MSFlexGrid1->SetRows(MSFlexGrid1->FixedRows());
    for (const UsageDepartment& usage : *rows) {
        // The stored ID goes in as row data; Command2_Click sends it back with the row, and
        // Command3_Click deletes by it.
        const int row = m_cells->AppendRow();
        MSFlexGrid1->SetTextMatrix(row, kUsageDepartmentsDeptCol, CodeNameLine(usage.deptCode, usage.deptName));
        MSFlexGrid1->SetRowData(row, usage.id);
    }
    MSFlexGrid1->setVisible(true);
}

void UsageDepartmentsDialog::Command1_Click()
{
    FlexGrid& grid = *MSFlexGrid1;
    // With the caption row only, Rows is 1, so last is 0, which is below FixedRows 1, and a row is
    // appended. A blank last row is reused, so repeated clicks never stack blank rows.
    const int last = grid.Rows() - 1;
    if (last < grid.FixedRows() || !grid.TextMatrix(last, kUsageDepartmentsDeptCol).isEmpty())
        m_cells->AppendRow(false);
    // The picker is placed on the last row's department cell, so the current cell is moved there
    // first.
    grid.SetRow(grid.Rows() - 1);
    grid.SetCol(kUsageDepartmentsDeptCol);
    m_cells->PlacePicker(*Command5);
}

void UsageDepartmentsDialog::showTree(bool shown)
{
    TreeView1->setVisible(shown);
    // The links overlap the tree and the grid, so they are raised each time they are shown or
    // hidden.
    for (QPushButton* link : Label3) {
        link->setVisible(shown);
        link->raise();
    }
}

void UsageDepartmentsDialog::Command5_Click()
{
    // Toggles the tree, then raises it and the links above the grid they cover.
    showTree(!TreeView1->isVisible());
    TreeView1->raise();
    for (QPushButton* link : Label3)
        link->raise();
}

void UsageDepartmentsDialog::Label3_Click(int Index)
{
    if (Index == 0) {
        // With no node selected, the method returns with the tree still open, so the user can
        // still pick.
        TreeNode* node = TreeView1->SelectedItem();
        if (!node)
            return;
        // Only a data row takes a department: the caption row keeps its caption.
        if (const int row = CurrentDataRow(*MSFlexGrid1); row >= 0)
            MSFlexGrid1->SetTextMatrix(row, kUsageDepartmentsDeptCol, node->Text());
    }
    // "取消" (index 1), and "确定" once a node was taken, both close the tree.
    showTree(false);
}

void UsageDepartmentsDialog::Command2_Click()
{
    QList<UsageSave> rows;
    // Only filled rows are sent. Unsaved rows carry row data 0, and the department sent is what
    // CodeOfItem makes of the cell text.
    for (int row = MSFlexGrid1->FixedRows(); row < MSFlexGrid1->Rows(); ++row) {
        const QString department = MSFlexGrid1->TextMatrix(row, kUsageDepartmentsDeptCol);
        if (!department.isEmpty())
            rows.append(UsageSave{MSFlexGrid1->RowData(row), CodeOfItem(department)});
    }
    if (!rows.isEmpty()) {
        // All or none: after a failure the grid still holds what the user chose, and a retry
        // inserts each new row once.
        if (const db::Status saved = SaveUsageDepartments(m_setup.table, m_ownerKey, rows); !saved) {
            // Failures other than a vanished row return without reloading, so the user's choices
            // stay in the grid.
            report(saved.error());
            // A row deleted meanwhile by another user: the departments as stored.
            if (saved.error().isRowNotFound())
                fillGrid();
            return;
        }
    }
    // Reloading after a save gives new rows their stored IDs as row data; without it, a second
    // save would insert them again.
    fillGrid();
}

void UsageDepartmentsDialog::Command3_Click()
{
    // A negative row means no data row is current, for example the caption row.
    const int row = CurrentDataRow(*MSFlexGrid1);
    if (row < 0)
        return;
    const QString question = QStringLiteral("确认要删除 ") + MSFlexGrid1->TextMatrix(row, kUsageDepartmentsDeptCol)
                           + QStringLiteral(" 这个使用部门？");
    if (ui::MsgBox(question, ui::vbYesNo) != ui::vbYes)
        return;
    // A row with ID 0 was never saved, so it is only removed from the grid.
    if (const qint64 id = MSFlexGrid1->RowData(row); id != 0) {
        if (const db::Status deleted = DeleteUsageDepartment(m_setup.table, id); !deleted) {
            report(deleted.error());
            if (deleted.error().isRowNotFound())
                fillGrid();
            return;
        }
    }
    // Counted before the removal: with Rows 3 and FixedRows 1 there are two data rows, so the rest
    // are renumbered. With a single data row, Renumber is skipped.
    const bool several = MSFlexGrid1->Rows() - MSFlexGrid1->FixedRows() > 1;
    RemoveDataRow(*MSFlexGrid1, row);
    if (several)
        m_cells->Renumber(row);
    // The current row has changed, so deletion waits for the next click on a filled row.
    Command3->setEnabled(false);
}

void UsageDepartmentsDialog::MSFlexGrid1_Click()
{
    const int row = CurrentDataRow(*MSFlexGrid1);
    // Deletion is offered only on a data row that holds a department; blank picker rows stay
    // undeletable.
    Command3->setEnabled(row >= 0 && !MSFlexGrid1->TextMatrix(row, kUsageDepartmentsDeptCol).isEmpty());
}

void UsageDepartmentsDialog::Command4_Click() { Unload(); }

// The table names three columns. There is no owner caption, both tree levels show kPositionImage,
// and the empty failure title routes errors to ReportFailure.
frm文件类型的使用部门::frm文件类型的使用部门()
    : UsageDepartmentsDialog(UsageDepartmentsSetup{
        QStringLiteral("frm文件类型的使用部门"),
        QStringLiteral("文件类型的使用部门"),
        {QStringLiteral("文件使用部门设置"), QStringLiteral("文件编号"), QStringLiteral("XZ文件名称")},
        QString(),
        kPositionImage,
        kPositionImage,
        QString()})
{
}

void ShowDocumentUsageDepartments(const QString& name, const QString& number)
{
    frm文件类型的使用部门* form = LoadForm<frm文件类型的使用部门>();
    // Name and key are set before ShowModal, so the fillGrid run by activation reads this
    // document's rows.
    form->Label1->setText(name);
    form->SetLabel1Tag(number);
    form->ShowModal();
}
