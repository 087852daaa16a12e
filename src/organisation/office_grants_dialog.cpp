/*
 * Builds the window for granting management offices to an employee and handles its events. An
 * employee is chosen either through the floating panel Picture1 (a department tree beside an
 * employee grid) or through a quick search whose results appear in MSFlexGrid2. Choosing one
 * writes a "code name" line into Text1, which chosenEmployee parses again later, and fills List2
 * with the offices already granted. Choosing a department fills List1 with the offices that can be
 * offered. The two move buttons send the ticked codes to GrantOffices or RemoveOfficeGrants and
 * then reload List2 from the database.
 */
#include "organisation/office_grants_dialog.h"

#include "organisation/department_tree.h"
#include "organisation/office_grants_data.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace {

// The title shared by every message box of this dialog.
const QString kGrantsTitle = QStringLiteral("系统提示");
// The client-area size in twips, passed to SetClientSizeTwips in the constructor.
constexpr double kGrantsWidth = 9120;
constexpr double kGrantsHeight = 6480;

void tell(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kGrantsTitle); }

// This dialog's error box: number and text on one line.
void reportError(const db::Error& error)
{
    ui::MsgBox(QStringLiteral("错误号: %1 错误描述: %2").arg(error.number).arg(error.description),
               ui::vbOKOnly + ui::vbInformation, kGrantsTitle);
}

void setUpGrid(FlexGrid& grid, const QString& format)
{
    // With no fixed columns, the row-number column is an ordinary column. Setting one row leaves
    // only the headings from the format string.
    grid.SetFixedCols(0);
    grid.SetFormatString(format);
    grid.SetRows(1);
    for (int c = 0; c < grid.Cols(); ++c)
        grid.SetFixedAlignment(c, FlexGrid::flexAlignCenterCenter);
    grid.setToolTip(QStringLiteral("双击选中"));
}

// Narrows the columns after the first in proportion where the widths the format string gives
// (and the first column, once it has grown to a list's numbers) would not fit beside a vertical
// scroll bar, so that all the columns stay in sight without a horizontal scroll bar.
void fitColumns(FlexGrid& grid)
{
    // The reserved frame is both borders plus a vertical scroll bar's width, in pixels, plus one
    // more pixel once converted to twips.
    const int frame = 2 * grid.frameWidth() + grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    const double room = TwipsWidth(grid) - vb::PixelsToTwipsX(frame + 1) - grid.ColWidth(0);
    double wanted = 0;
    for (int c = 1; c < grid.Cols(); ++c)
        wanted += grid.ColWidth(c);
    // When the columns already fit, nothing changes; the zero check also keeps the scaling below
    // from dividing by zero.
    if (wanted <= room || wanted <= 0)
        return;
    for (int c = 1; c < grid.Cols(); ++c) {
        // Each width is scaled by room/wanted. For example, with room 3000 and wanted 4000, a
        // 1600-twip column becomes 1200. Truncating to int keeps the sum from exceeding room.
        grid.SetColWidth(c, int(grid.ColWidth(c) * room / wanted));
        // The blanks that gave the width would push the centred heading out of the narrower
        // column.
        grid.SetTextMatrix(0, c, grid.TextMatrix(0, c).trimmed());
    }
}

// Highlights the whole current row.
void highlightRow(FlexGrid& grid, int row)
{
    // Redraw is off while the row, anchor column and last selected column change, so the half-made
    // selection is never painted.
    grid.SetRedraw(false);
    grid.SetRow(row);
    grid.SetCol(0);
    grid.SetColSel(grid.Cols() - 1);
    grid.SetRedraw(true);
}

void fillOffices(ListBox& list, const QList<CodeName>& offices)
{
    // Each item shows "code name" but keeps the bare code as its data, which is what tickedCodes
    // returns.
    list.Clear();
    for (const CodeName& office : offices)
        list.AddItem(CodeNameLine(office.code, office.name), office.code);
}

QStringList tickedCodes(const ListBox& list)
{
    QStringList codes;
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.Selected(i))
            codes << list.ItemData(i);
    }
    return codes;
}

void tickAll(CheckBox& box, ListBox& list)
{
    // On an empty list the box is reset to unticked, so it never shows all ticked over nothing.
    if (list.ListCount() == 0) {
        box.SetValue(CheckBox::vbUnchecked);
        return;
    }
    // The box's new state is copied to every item. Ticking single items later does not change the
    // box.
    const bool tick = box.Value() == CheckBox::vbChecked;
    for (int i = 0; i < list.ListCount(); ++i)
        list.SetSelected(i, tick);
}

} // namespace

// Every position and size is given in twips. The picker panel and the search grid sit over the two
// lists and start out hidden.
frm授权处理项目设置::frm授权处理项目设置() : Form(QStringLiteral("frm授权处理项目设置"), MdiChild)
{
    SetCaption(QStringLiteral("员工授权管理处(项目)设置"));

    Label1[0] = PlaceLabel(this, QStringLiteral("选择员工"), 240, 285, 900, 255);
    Text1 = Place(new TextBox(this), QStringLiteral("Text1"), 1140, 225, 3720, 330);
    LabelFor(Label1[0], Text1);
    Command4 = PlaceDropButton(this, QStringLiteral("Command4"), QStringLiteral("选择部门员工"), 4860, 225, 300, 330);
    Command7 = PlaceButton(this, QStringLiteral("Command7"), QStringLiteral("快速查找"), 5340, 210, 1300, 360);

    Label1[1] = PlaceLabel(this, QStringLiteral("已授权处理管理处列表"), 240, 810, 2400, 255);
    Check2 = Place(new CheckBox(QStringLiteral("全选"), this), QStringLiteral("Check2"), 3000, 780, 900, 300);
    List2 = Place(new ListBox(this), QStringLiteral("List2"), 240, 1110, 3660, 5100);
    List2->SetStyle(ListBox::Style::CheckBox);
    LabelFor(Label1[1], List2);

    Label1[2] = PlaceLabel(this, QStringLiteral("管理处列表"), 5220, 810, 2400, 255);
    Check1 = Place(new CheckBox(QStringLiteral("全选"), this), QStringLiteral("Check1"), 7980, 780, 900, 300);
    List1 = Place(new ListBox(this), QStringLiteral("List1"), 5220, 1110, 3660, 5100);
    List1->SetStyle(ListBox::Style::CheckBox);
    LabelFor(Label1[2], List1);

    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("<< 添加"), 4020, 2400, 1080, 420);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("移除 >>"), 4020, 3000, 1080, 420);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("退出"), 4020, 5640, 1080, 420);

    // The employee picker panel, opened under the employee box.
    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 1140, 570, 7740, 4620);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setFrameShadow(QFrame::Raised);
    Picture1->setAutoFillBackground(true);
    Label3 = PlaceLabel(Picture1, QStringLiteral("选择部门"), 120, 90, 1200, 255);
    TreeView1 = Place(new KeyedTree(Picture1), QStringLiteral("TreeView1"), 120, 390, 3300, 4080);
    TreeView1->setHeaderHidden(true);
    TreeView1->SetImageList(DepartmentTreeImages());
    LabelFor(Label3, TreeView1);
    MSFlexGrid1 = Place(new FlexGrid(Picture1), QStringLiteral("MSFlexGrid1"), 3540, 390, 4080, 3540);
    MSFlexGrid1->setAccessibleName(QStringLiteral("部门员工"));
    Command5 = PlaceButton(Picture1, QStringLiteral("Command5"), QStringLiteral("确定"), 5100, 4050, 1200, 390);
    Command6 = PlaceButton(Picture1, QStringLiteral("Command6"), QStringLiteral("关闭"), 6420, 4050, 1200, 390);
    Picture1->hide();

    MSFlexGrid2 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid2"), 1140, 570, 6000, 2400);
    MSFlexGrid2->setAccessibleName(QStringLiteral("查找结果"));
    MSFlexGrid2->hide();

    // The search grid's format ends with an untitled fifth column. It holds the department code,
    // which Form_Load hides and MSFlexGrid2_DblClick reads.
    setUpGrid(*MSFlexGrid1, QStringLiteral("^序 |<工号              |<姓名            |<岗位                  "));
    setUpGrid(*MSFlexGrid2, QStringLiteral("^序 |<工号          |<姓名            |<部门                        |"));
    fitColumns(*MSFlexGrid1);

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(kGrantsWidth, kGrantsHeight, Border::Sizable);

    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(MSFlexGrid1, &FlexGrid::DblClick, this, [this] { MSFlexGrid1_DblClick(); });
    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(MSFlexGrid2, &FlexGrid::DblClick, this, [this] { MSFlexGrid2_DblClick(); });
    connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
    connect(Check2, &CheckBox::Click, this, [this] { Check2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frm授权处理项目设置::Form_Load()
{
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    Text1->SetText(QString());
    MSFlexGrid1->SetRows(1);
    MSFlexGrid2->SetRows(1);
    // Setting the width to zero hides the department-code column while its values remain readable.
    MSFlexGrid2->SetColWidth(MSFlexGrid2->Cols() - 1, 0);

    DepartmentTreeOptions options;
    options.links = DepartmentLinks::AllOpen;
    // A failed tree load is reported, and the form stays open.
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        reportError(loaded.error());
}

// The move buttons are disabled while a picker covers the lists, and re-enabled once it is closed
// or an employee is chosen.
void frm授权处理项目设置::setMoveButtonsEnabled(bool enabled)
{
    Command1->setEnabled(enabled);
    Command2->setEnabled(enabled);
}

bool frm授权处理项目设置::LoadDepartmentEmployees(const QString& deptCode)
{
    const db::Result<QList<DepartmentEmployee>> employees = ReadDepartmentEmployees(deptCode);
    if (!employees) {
        reportError(employees.error());
        return false;
    }
    MSFlexGrid1->SetRedraw(false);
    MSFlexGrid1->SetRows(1);
    int row = 0;
    for (const DepartmentEmployee& employee : *employees) {
        // Row 0 holds the headings, so data row n is numbered n and the grid has n+1 rows.
        MSFlexGrid1->SetRows(++row + 1);
        MSFlexGrid1->SetTextMatrix(row, 0, QString::number(row));
        MSFlexGrid1->SetTextMatrix(row, 1, employee.code);
        MSFlexGrid1->SetTextMatrix(row, 2, employee.name);
        MSFlexGrid1->SetTextMatrix(row, 3, employee.positionName);
    }
    // FitRowNumbers runs first because fitColumns subtracts the width of column 0, which has only
    // now grown to fit the numbers.
    FitRowNumbers(*MSFlexGrid1);
    fitColumns(*MSFlexGrid1);
    MSFlexGrid1->SetRedraw(true);
    if (MSFlexGrid1->Rows() > 1)
        highlightRow(*MSFlexGrid1, 1);
    return true;
}

bool frm授权处理项目设置::LoadOfferedOffices(const QString& deptCode)
{
    const db::Result<QList<CodeName>> offices = ReadOfferedOffices(deptCode);
    if (!offices) {
        reportError(offices.error());
        return false;
    }
    fillOffices(*List1, *offices);
    return true;
}

bool frm授权处理项目设置::LoadGrantedOffices(const QString& employeeCode)
{
    const db::Result<QList<CodeName>> offices = ReadGrantedOffices(employeeCode);
    if (!offices) {
        reportError(offices.error());
        return false;
    }
    fillOffices(*List2, *offices);
    // The first granted office becomes the current item when there is one.
    if (List2->ListCount() > 0)
        List2->SetListIndex(0);
    return true;
}

void frm授权处理项目设置::TreeView1_NodeClick(TreeNode* node)
{
    if (!node)
        return;
    // The department code is taken from the node's text. Offered offices are read only after the
    // employees load, so a failure shows a single box.
    const QString deptCode = CodeOfItem(node->Text());
    if (LoadDepartmentEmployees(deptCode))
        LoadOfferedOffices(deptCode);
    // Only the node of the last click carries the colour, so only that one is cleared (the
    // tree has tens of thousands of nodes in a large organisation).
    if (TreeNode* coloured = TreeView1->Node(m_colouredKey))
        coloured->SetBackColor(QColor());
    // The key is cleared even when no node is selected, so a stale key is never used again.
    m_colouredKey.clear();
    if (TreeNode* selected = TreeView1->SelectedItem()) {
        selected->SetBackColor(QColor(0, 192, 192));
        m_colouredKey = selected->Key();
    }
}

void frm授权处理项目设置::Command4_Click()
{
    setMoveButtonsEnabled(false);
    // The panel is placed under Text1, left-aligned with it and 15 twips below.
    TwipsMove(*Picture1, TwipsLeft(*Text1), TwipsTop(*Text1) + TwipsHeight(*Text1) + 15);
    // Each click toggles the panel. The buttons come back only when this click has closed it.
    Picture1->setVisible(Picture1->isHidden());
    Picture1->raise();
    if (Picture1->isHidden())
        setMoveButtonsEnabled(true);
}

void frm授权处理项目设置::MSFlexGrid1_Click() { highlightRow(*MSFlexGrid1, MSFlexGrid1->Row()); }

void frm授权处理项目设置::MSFlexGrid2_Click() { highlightRow(*MSFlexGrid2, MSFlexGrid2->Row()); }

void frm授权处理项目设置::chooseEmployee(FlexGrid& grid)
{
    const int row = grid.Row();
    // Column 1 holds the number and column 2 the name, in both grids. The "code name" line written
    // to Text1 is what chosenEmployee later splits.
    const QString code = grid.TextMatrix(row, 1);
    Text1->SetText(CodeNameLine(code, grid.TextMatrix(row, 2)));
    setMoveButtonsEnabled(true);
    LoadGrantedOffices(code);
}

void frm授权处理项目设置::MSFlexGrid1_DblClick()
{
    // A grid holding only its heading row has no one to choose, and the panel stays open.
    if (MSFlexGrid1->Rows() <= 1)
        return;
    chooseEmployee(*MSFlexGrid1);
    Picture1->hide();
}

// The OK button behaves exactly like double-clicking the current employee row.
void frm授权处理项目设置::Command5_Click() { MSFlexGrid1_DblClick(); }

void frm授权处理项目设置::Command6_Click()
{
    Picture1->hide();
    setMoveButtonsEnabled(true);
}

void frm授权处理项目设置::Command7_Click()
{
    const QString text = Text1->Text();
    // The text is searched exactly as typed, as either a name or a number.
    if (text.isEmpty())
        return;
    // The tree panel is closed so the two pickers never overlap.
    Picture1->hide();
    const db::Result<QList<FoundEmployee>> found = FindEmployees(text);
    if (!found) {
        reportError(found.error());
        return;
    }
    MSFlexGrid2->SetRedraw(false);
    MSFlexGrid2->SetRows(1);
    int row = 0;
    for (const FoundEmployee& employee : *found) {
        MSFlexGrid2->SetRows(++row + 1);
        MSFlexGrid2->SetTextMatrix(row, 0, QString::number(row));
        MSFlexGrid2->SetTextMatrix(row, 1, employee.code);
        MSFlexGrid2->SetTextMatrix(row, 2, employee.name);
        MSFlexGrid2->SetTextMatrix(row, 3, employee.deptName);
        MSFlexGrid2->SetTextMatrix(row, 4, employee.deptCode);
    }
    FitRowNumbers(*MSFlexGrid2);
    MSFlexGrid2->SetRedraw(true);
    // When no employee matches, the text and the granted list are cleared, so no stale choice can
    // be moved.
    if (found->isEmpty()) {
        tell(QStringLiteral("无此员工姓名或工号!"));
        Text1->SetText(QString());
        List2->Clear();
        Text1->setFocus();
        return;
    }
    // A new list is read from its top, its first row chosen as a click would choose it.
    highlightRow(*MSFlexGrid2, 1);
    TwipsMove(*MSFlexGrid2, TwipsLeft(*Text1), TwipsTop(*Text1) + TwipsHeight(*Text1) + 15);
    // This toggles the grid, so a second search while the results are showing hides them. The
    // buttons are enabled exactly when the grid is hidden.
    MSFlexGrid2->setVisible(MSFlexGrid2->isHidden());
    MSFlexGrid2->raise();
    setMoveButtonsEnabled(MSFlexGrid2->isHidden());
}

void frm授权处理项目设置::MSFlexGrid2_DblClick()
{
    if (MSFlexGrid2->Rows() <= 1)
        return;
    // The department code is read from the hidden last column of the current row. It then fills
    // List1, because a search skips the tree click that would otherwise load it.
    const QString deptCode = MSFlexGrid2->TextMatrix(MSFlexGrid2->Row(), MSFlexGrid2->Cols() - 1);
    chooseEmployee(*MSFlexGrid2);
    LoadOfferedOffices(deptCode);
    MSFlexGrid2->hide();
}

void frm授权处理项目设置::Check1_Click() { tickAll(*Check1, *List1); }

void frm授权处理项目设置::Check2_Click() { tickAll(*Check2, *List2); }

std::optional<QString> frm授权处理项目设置::chosenEmployee()
{
    const QString chosen = Text1->Text();
    // Text made only of blanks counts as empty.
    if (vb::Trim(chosen).isEmpty()) {
        tell(QStringLiteral("请选择员工！"));
        Text1->setFocus();
        return std::nullopt;
    }
    // A line typed by hand rather than picked from the search is not an employee.
    if (!chosen.contains(QLatin1Char(' '))) {
        Text1->SetText(QString());
        List2->Clear();
        return std::nullopt;
    }
    // CodeOfItem returns the number part of the "code name" line.
    return CodeOfItem(chosen);
}

void frm授权处理项目设置::Command1_Click()
{
    // The checks run in order: ticked offices, a chosen employee, then that the employee exists.
    // Only after all three pass is anything written. List1 stays unchanged after a successful
    // grant.
    const QStringList offices = tickedCodes(*List1);
    if (offices.isEmpty()) {
        tell(QStringLiteral("请勾选要添加授权的管理处!"));
        return;
    }
    const std::optional<QString> employee = chosenEmployee();
    if (!employee)
        return;
    const db::Result<bool> exists = EmployeeExists(*employee);
    if (!exists) {
        reportError(exists.error());
        return;
    }
    if (!*exists) {
        tell(QStringLiteral("工号为[%1]的员工不存在，不能授权！").arg(*employee));
        Text1->setFocus();
        return;
    }
    if (const db::Status granted = GrantOffices(*employee, offices, LoginSession.gUserCode); !granted) {
        reportError(granted.error());
        return;
    }
    LoadGrantedOffices(*employee);
}

void frm授权处理项目设置::Command2_Click()
{
    const QStringList offices = tickedCodes(*List2);
    if (offices.isEmpty()) {
        tell(QStringLiteral("请勾选要移除的管理处!"));
        return;
    }
    // The confirmation comes before the employee check, so a hand-typed line is rejected only
    // after the user answers Yes.
    if (ui::MsgBox(QStringLiteral("确认要移除勾选的已授权管理处吗?"), ui::vbYesNo + ui::vbExclamation, kGrantsTitle) != ui::vbYes)
        return;
    const std::optional<QString> employee = chosenEmployee();
    if (!employee)
        return;
    if (const db::Status removed = RemoveOfficeGrants(*employee, offices); !removed) {
        reportError(removed.error());
        // Another user removed a grant: the list shows what is stored.
        if (removed.error().isRowNotFound())
            LoadGrantedOffices(*employee);
        return;
    }
    LoadGrantedOffices(*employee);
}

// The exit button closes the form through Unload.
void frm授权处理项目设置::Command3_Click() { Unload(); }
