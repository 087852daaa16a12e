/*
 * Runs the reimbursement approval path form. The upper grid lists the active paths, banded by
 * department category, with an editor below it that adds, rewrites and deletes a path. The frame
 * underneath lists the active steps of the selected path and edits, appends, deletes and swaps
 * them. Clicking a path row reads the path again, puts its ID in the hidden label laSP_ID and
 * refills the step grid; every step operation then takes the path ID from that label. m_addingPath
 * and m_addingStep record whether the 新增 buttons currently stand for 取消, and TreeView1 drops down
 * as a department picker that fills Text2 and the position box.
 */
#include "approval/reimbursement_paths_dialog.h"

#include "approval/reimbursement_paths_data.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The two captions that both add buttons switch between. The button text shows the user which mode
// is on, while m_addingPath and m_addingStep hold that mode for the code.
const QString kReimbursementPathsAdd = QStringLiteral("新增");
const QString kReimbursementPathsCancel = QStringLiteral("取消");
const QString kTitle = QStringLiteral("系统提示");
const QString kErrorTitle = QStringLiteral("提示");
// Offered as an extra expense category after those read from 科目类别, and it carries no data.
const QString kSettleRefund = QStringLiteral("结账退款");
// With the VB format "#0.00", 5 shows as "5.00" and 0.5 as "0.50".
const QString kBoundFormat = QStringLiteral("#0.00");
const QString kNothingToEdit = QStringLiteral("没有可以编辑的信息,请重新查询!");
const QString kNothingToDelete = QStringLiteral("没有可以删除的信息,请添加新项!");
// The tint of alternate department-category groups in the path grid.
const QColor kBand(249, 249, 249);
// Layout numbers are in twips. This is the margin that column widening adds to a cell's text.
constexpr double kReimbursementPathsCellMargin = 90;
// Used both when placing the tree and when Command1_Click moves it, so the tree always opens at
// this height.
constexpr double kTreeTop = 375;
constexpr double kReimbursementPathsBoxHeight = 300;

// The path list's columns.
enum PathColumn : int {
    // These must follow the header order given to SetFormatString. kPathId holds the path ID in a
    // column kept at width 0.
    kPathRow = 0,
    kPathCode = 1,
    kPathName = 2,
    kDeptCategory = 3,
    kExpenseCategory = 4,
    kLower = 5,
    kUpper = 6,
    kHeadApproves = 7,
    kLevel = 8,
    kRemark = 9,
    kPathId = 10,
};

// The step list's columns.
enum StepColumn : int {
    // kStepId holds the step ID in a column kept at width 0; MoveStep and the delete read IDs from
    // it.
    kStepRow = 0,
    kStepNumber = 1,
    kStepLevel = 2,
    kStepDept = 3,
    kStepPosition = 4,
    kStepId = 5,
};

// Leaves out column 10, the hidden ID, so that widening never makes it visible.
const QList<int> kWidenedPathColumns{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// A missing bound shows as empty text, not as 0.00.
QString BoundText(const std::optional<double>& value) { return value ? vb::Format(*value, kBoundFormat) : QString(); }

// Formats the text as typed, so that a saved row shows the same two-decimal form as a row read
// from the database.
QString BoundText(const QString& typed) { return vb::Format(typed, kBoundFormat); }

// Appends the holder in square brackets, or nothing when there is none. The step grid's position
// cells and the entries of cobGW are both built here, which lets selectStepRow find a stored
// position by comparing text.
QString PositionText(const QString& code, const QString& name, const QString& holder)
{
    return CodeNameLine(code, name) + (holder.isEmpty() ? QString() : u'[' + holder + u']');
}

// A message of the path side: information icon, OK, the program's title.
void InformPath(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation); }
// A message of the step side's checks and results.
void InformStep(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kTitle); }
// Every database failure on this form is shown with the 提示 title.
void ReportError(const db::Error& error) { ReportDbError(error, kErrorTitle); }

// Selects the last entry whose text is exactly `text`; none equal leaves the choice as it is.
void SelectEqualEntry(ComboBox& box, const QString& text)
{
    // The loop keeps going after a match, so the last equal entry wins. Example: with "A", "B",
    // "A", index 2 is chosen.
    int found = -1;
    for (int i = 0; i < box.ListCount(); ++i)
        if (box.List(i) == text)
            found = i;
    if (found >= 0)
        box.SetListIndex(found);
}

} // namespace

// Lays out both sides in twips, then wires each widget's events to its handler at the end.
frm报销审批路径设置::frm报销审批路径设置() : Form(QStringLiteral("frm报销审批路径设置"), TopLevel)
{
    SetCaption(QStringLiteral("报销审批路径设置"));

    // --- the path side ---
    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 120, 120, 11160, 2520);
    MSFlexGrid1->setAccessibleName(QStringLiteral("审批路径列表"));
    // Eleven columns: the ten titled ones, plus the path ID in the last, which is hidden at load.
    MSFlexGrid1->SetCols(11);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(QStringLiteral("<序 |<路径代号|<路径名称|<部门类型|<报销类型|>金额下限|>金额上限|"
                                                "部门主管审批|部门审批对应层次|<备  注   |"));
    MSFlexGrid1->SetSelectionMode(FlexGrid::flexSelectionByRow);
    // Only the header row until FillPathGrid runs.
    MSFlexGrid1->SetRows(1);

    // Each label is set 30 twips lower than its box so that the two texts line up.
    const auto caption = [this](const QString& text, double left, double top, double width) {
        return PlaceLabel(this, text, left, top + 30, width, 255);
    };
    double top = 2760;
    Text1[0] = PlaceLabelled(caption(QStringLiteral("路径代号"), 120, top, 900), new TextBox(this),
                             QStringLiteral("Text1_0"), 1080, top, 1800, kReimbursementPathsBoxHeight);
    Text1[1] = PlaceLabelled(caption(QStringLiteral("路径名称"), 3000, top, 900), new TextBox(this),
                             QStringLiteral("Text1_1"), 3960, top, 3000, kReimbursementPathsBoxHeight);
    cobLB = PlaceLabelled(caption(QStringLiteral("部门类别"), 7080, top, 900),
                          new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("cobLB"), 8040, top, 3240,
                          kReimbursementPathsBoxHeight);
    top = 3180;
    cobBX = PlaceLabelled(caption(QStringLiteral("报销类别"), 120, top, 900),
                          new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("cobBX"), 1080, top, 1800,
                          kReimbursementPathsBoxHeight);
    Text1[2] = PlaceLabelled(caption(QStringLiteral("金额下限"), 3000, top, 900), new TextBox(this),
                             QStringLiteral("Text1_2"), 3960, top, 1200, kReimbursementPathsBoxHeight);
    Text1[3] = PlaceLabelled(caption(QStringLiteral("金额上限"), 5280, top, 900), new TextBox(this),
                             QStringLiteral("Text1_3"), 6240, top, 1200, kReimbursementPathsBoxHeight);
    Check1 = Place(new CheckBox(QStringLiteral("本部门主管审批"), this), QStringLiteral("Check1"), 7560, top, 1800,
                   kReimbursementPathsBoxHeight);
    top = 3600;
    Text4 = PlaceLabelled(caption(QStringLiteral("部门主管对应层次"), 120, top, 1560), new TextBox(this),
                          QStringLiteral("Text4"), 1740, top, 1800, kReimbursementPathsBoxHeight);
    Text1[4] = PlaceLabelled(caption(QStringLiteral("备    注"), 3660, top, 900), new TextBox(this),
                             QStringLiteral("Text1_4"), 4560, top, 6720, kReimbursementPathsBoxHeight);
    top = 4020;
    comAdd = PlaceButton(this, QStringLiteral("comAdd"), kReimbursementPathsAdd, 7560, top, 1140, 360);
    comSave = PlaceButton(this, QStringLiteral("comSave"), QStringLiteral("确定"), 8820, top, 1140, 360);
    comDel = PlaceButton(this, QStringLiteral("comDel"), QStringLiteral("删除"), 10080, top, 1140, 360);
    // The selected path's ID is kept here as text. The step side reads it through selectedPathId,
    // so it must be set before FillStepGrid runs.
    laSP_ID = Place(new QLabel(this), QStringLiteral("laSP_ID"), 0, 0, 600, 255);
    laSP_ID->hide();

    // --- the step side ---
    Frame2 = Place(new QGroupBox(QStringLiteral("审批环节列表"), this), QStringLiteral("Frame2"), 120, 4500, 11160, 4320);
    QWidget* frame = Frame2;
    MSFlexGrid2 = Place(new FlexGrid(frame), QStringLiteral("MSFlexGrid2"), 120, 300, 6720, 3900);
    MSFlexGrid2->setAccessibleName(QStringLiteral("审批环节"));
    MSFlexGrid2->SetCols(6);
    MSFlexGrid2->SetFixedCols(1);
    MSFlexGrid2->SetFormatString(QStringLiteral("<序 |<环节|<层次            |<部门名称                     |"
                                                "<岗位名称                           |"));
    MSFlexGrid2->SetSelectionMode(FlexGrid::flexSelectionByRow);
    MSFlexGrid2->SetRows(1);

    const auto stepCaption = [frame](const QString& text, double top) {
        return PlaceLabel(frame, text, 6960, top + 30, 900, 255);
    };
    constexpr double boxLeft = 7920;
    constexpr double boxWidth = 3120;
    txtLinkNumber = PlaceLabelled(stepCaption(QStringLiteral("环节序号"), 300), new TextBox(frame),
                                  QStringLiteral("txtLinkNumber"), boxLeft, 300, 1200, kReimbursementPathsBoxHeight);
    // The number is never typed. It is shown from the grid or from NextStepNumber, and the data
    // layer assigns it.
    txtLinkNumber->setEnabled(false);
    txtUp = PlaceButton(frame, QStringLiteral("txtUp"), QStringLiteral("↑"), boxLeft + 1320, 300, 420,
                        kReimbursementPathsBoxHeight);
    txtUp->setAccessibleName(QStringLiteral("上移"));
    txtDown = PlaceButton(frame, QStringLiteral("txtDown"), QStringLiteral("↓"), boxLeft + 1800, 300, 420,
                          kReimbursementPathsBoxHeight);
    txtDown->setAccessibleName(QStringLiteral("下移"));
    Text3 = PlaceLabelled(stepCaption(QStringLiteral("层次名称"), 720), new TextBox(frame), QStringLiteral("Text3"),
                          boxLeft, 720, boxWidth, kReimbursementPathsBoxHeight);
    Check2 = Place(new CheckBox(QStringLiteral("辅助账权限"), frame), QStringLiteral("Check2"), boxLeft, 1140, 1800,
                   kReimbursementPathsBoxHeight);
    Text2 = PlaceLabelled(stepCaption(QStringLiteral("部    门"), 1560), new TextBox(frame), QStringLiteral("Text2"),
                          boxLeft, 1560, boxWidth - 330, kReimbursementPathsBoxHeight);
    // The department is set only by a tree pick or from a step row, so its text always holds a
    // code that CodeOfItem can take out.
    Text2->setReadOnly(true);
    Command1 = PlaceDropButton(frame, QStringLiteral("Command1"), QStringLiteral("选择部门"), boxLeft + boxWidth - 330,
                               1560, 330, kReimbursementPathsBoxHeight);
    cobGW = PlaceLabelled(stepCaption(QStringLiteral("岗    位"), 1980),
                          new ComboBox(ComboBox::Style::DropDownList, frame), QStringLiteral("cobGW"), boxLeft, 1980,
                          boxWidth, kReimbursementPathsBoxHeight);
    comSAdd = PlaceButton(frame, QStringLiteral("comSAdd"), kReimbursementPathsAdd, 6960, 2580, 1260, 360);
    comSSave = PlaceButton(frame, QStringLiteral("comSSave"), QStringLiteral("确定"), 8340, 2580, 1260, 360);
    comSDel = PlaceButton(frame, QStringLiteral("comSDel"), QStringLiteral("删除"), 9720, 2580, 1260, 360);

    // The department picker stands over the lists, at the frame's left edge.
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 120, kTreeTop, 4200, 8820 - kTreeTop);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("部门"));
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(11400, 8940);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(comAdd, &QPushButton::clicked, this, [this] { comAdd_Click(); });
    connect(comSave, &QPushButton::clicked, this, [this] { comSave_Click(); });
    connect(comDel, &QPushButton::clicked, this, [this] { comDel_Click(); });
    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Check2, &CheckBox::Click, this, [this] { Check2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(comSAdd, &QPushButton::clicked, this, [this] { comSAdd_Click(); });
    connect(comSSave, &QPushButton::clicked, this, [this] { comSSave_Click(); });
    connect(comSDel, &QPushButton::clicked, this, [this] { comSDel_Click(); });
    // Direction 0 is up and 1 is down, as MoveStep reads them.
    connect(txtUp, &QPushButton::clicked, this, [this] { MoveStep(0); });
    connect(txtDown, &QPushButton::clicked, this, [this] { MoveStep(1); });
}

void frm报销审批路径设置::Form_Load()
{
    CenterForm(*this);
    // A failed reopen is reported but loading goes on; each later read reports its own failure.
    if (const db::Status ready = ReopenConnection(); !ready)
        ReportError(ready.error());
    ShowSessionInStatusBar(*StatusBar1);
    // The ID columns are hidden before any fill, so the IDs never show.
    MSFlexGrid1->SetColWidth(kPathId, 0);
    MSFlexGrid2->SetColWidth(kStepId, 0);
    FillDeptCategories();
    FillExpenseCategories();
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::LengthThenCode;
    // Every node is a department: the position picture would mislead.
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    // Every node uses the department picture, and a failed load leaves the picker as it stands.
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        ReportError(loaded.error());
    FillPathGrid();
    // FillPathGrid leaves the last row current, so row 1 is chosen here and clicked to fill the
    // editor and the step grid.
    if (pathSelected()) {
        MSFlexGrid1->SetRow(1);
        MSFlexGrid1_Click();
    } else {
        // With no path in the grid, the step side is disabled, because there is no path ID for it
        // to use.
        Frame2->setEnabled(false);
        txtLinkNumber->setReadOnly(true);
    }
}

// --- the path side ---------------------------------------------------------------------------------

void frm报销审批路径设置::FillDeptCategories()
{
    // The list is cleared before the read, so a failed read leaves it empty. FillExpenseCategories
    // clears only after a successful read.
    cobLB->Clear();
    const db::Result<QList<CodeName>> categories = ReadDeptCategories();
    if (!categories) {
        ReportError(categories.error());
        return;
    }
    FillCodeNameList(*cobLB, *categories);
}

void frm报销审批路径设置::FillExpenseCategories()
{
    const db::Result<QList<CodeName>> categories = ReadExpenseCategories();
    if (!categories) {
        ReportError(categories.error());
        return;
    }
    cobBX->Clear();
    for (const CodeName& category : *categories)
        cobBX->AddItem(category.code, category.data);
    // Added after the categories, so it always stands last.
    cobBX->AddItem(kSettleRefund);
}

bool frm报销审批路径设置::pathSelected() const
{
    // Needs a data row that is current and holds a code. A header-only grid or a blank code cell
    // counts as no selection.
    return MSFlexGrid1->Rows() > 1 && MSFlexGrid1->Row() >= 1
        && !MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kPathCode).isEmpty();
}

// The ID comes from the hidden column; an empty cell gives 0.
qint64 frm报销审批路径设置::pathIdOfRow(int row) const { return MSFlexGrid1->TextMatrix(row, kPathId).toLongLong(); }

// This reads the label, not the grid row, so it names the path whose steps are shown even after
// the path grid's current row has changed.
qint64 frm报销审批路径设置::selectedPathId() const { return laSP_ID->text().toLongLong(); }

void frm报销审批路径设置::widenPathColumns(int row)
{
    WidenColumnsToRow(*MSFlexGrid1, row, *this, kReimbursementPathsCellMargin, kWidenedPathColumns);
}

void frm报销审批路径设置::FillPathGrid()
{
    const db::Result<QList<ReimbursementPath>> paths = ReadActivePaths();
    if (!paths) {
        ReportError(paths.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRedraw(false);
    // Shrinking to the header first drops the old cells before the new row count is set.
    grid.SetRows(1);
    grid.SetRows(1 + int(paths->size()));
    ColumnWidener widen(grid, *this, kReimbursementPathsCellMargin);
    // The tint flips each time the category code changes. Example: the categories A, A, B, C, C
    // give tinted, tinted, plain, tinted, tinted. This depends on ReadActivePaths ordering by
    // category code.
    bool tinted = false;
    QString category;
    int row = 0;
    for (const ReimbursementPath& path : *paths) {
        ++row;
        if (row == 1 || path.deptCategoryCode != category) {
            tinted = !tinted;
            category = path.deptCategoryCode;
        }
        // The cells follow PathColumn order, and a NULL 本部门主管审批 shows as 否.
        const QStringList cells{QString::number(row),
                                path.code,
                                path.name,
                                CodeNameLine(path.deptCategoryCode, path.deptCategoryName),
                                path.expenseCategory,
                                BoundText(path.lower),
                                BoundText(path.upper),
                                path.headApproves.value_or(0) != 0 ? QStringLiteral("是") : QStringLiteral("否"),
                                path.level,
                                path.remark,
                                QString::number(path.id)};
        for (int col = 0; col < cells.size(); ++col)
            grid.SetTextMatrix(row, col, cells.at(col));
        widen.toRow(row, kWidenedPathColumns);
        // Only the columns from code to remark are tinted; the row number and the hidden ID are
        // not.
        if (tinted)
            for (int col = kPathCode; col <= kRemark; ++col)
                grid.SetCellBackColor(row, col, kBand);
    }
    FitRowNumbers(grid);
    // Keeps the ID column at width 0 once the row numbers have been fitted.
    grid.SetColWidth(kPathId, 0);
    // The last row becomes current; an empty grid keeps its current row.
    if (row > 0)
        grid.SetRow(row);
    grid.SetRedraw(true);
}

void frm报销审批路径设置::MSFlexGrid1_Click()
{
    Text2->SetText(QString());
    TreeView1->hide();
    // The whole row is highlighted even when it holds no path, before the check below turns it
    // away.
    if (MSFlexGrid1->Rows() > 1)
        SelectWholeRow(*MSFlexGrid1, MSFlexGrid1->Row());
    if (!pathSelected()) {
        InformPath(kNothingToEdit);
        return;
    }
    const qint64 id = pathIdOfRow(MSFlexGrid1->Row());
    // The path is read from the database again rather than from the grid cells, so the editor
    // shows what is stored now.
    const db::Result<std::optional<ReimbursementPath>> read = ReadPath(id);
    if (!read) {
        ReportError(read.error());
        return;
    }
    if (const std::optional<ReimbursementPath>& path = *read) {
        Text1[0]->SetText(path->code);
        Text1[1]->SetText(path->name);
        // A category whose text matches no entry leaves the box's previous choice showing.
        SelectEqualEntry(*cobLB, CodeNameLine(path->deptCategoryCode, path->deptCategoryName));
        SelectEqualEntry(*cobBX, path->expenseCategory);
        Text1[2]->SetText(BoundText(path->lower));
        Text1[3]->SetText(BoundText(path->upper));
        Check1->SetValue(path->headApproves.value_or(0) != 0 ? CheckBox::vbChecked : CheckBox::vbUnchecked);
        Text4->SetText(path->level);
        Text1[4]->SetText(path->remark);
    }
    // The code is fixed and bold while a stored path is edited; comAdd_Click opens it again for a
    // new path.
    Text1[0]->setReadOnly(true);
    QFont bold = Text1[0]->font();
    bold.setBold(true);
    Text1[0]->setFont(bold);
    m_addingPath = false;
    comAdd->setText(kReimbursementPathsAdd);
    Frame2->setEnabled(true);
    // The position box stays off until a step row or a tree pick fills it through
    // FillPositionChoices.
    cobGW->setEnabled(false);
    // Set before FillStepGrid, which reads the steps of this ID.
    laSP_ID->setText(QString::number(id));
    // A step proposed for the path selected before is never written into this one.
    endStepAddition();
    txtLinkNumber->SetText(QString());
    FillStepGrid();
}

// The frame is disabled so that no step action runs against the path ID still left in laSP_ID.
void frm报销审批路径设置::emptyStepSide()
{
    txtLinkNumber->SetText(QString());
    Text2->SetText(QString());
    cobGW->SetListIndex(-1);
    Frame2->setEnabled(false);
    MSFlexGrid2->SetRows(1);
}

void frm报销审批路径设置::comAdd_Click()
{
    // The first press empties the editor for a new path. The press on 取消 goes back to the current
    // grid row through MSFlexGrid1_Click.
    if (!m_addingPath) {
        m_addingPath = true;
        comAdd->setText(kReimbursementPathsCancel);
        for (TextBox* box : Text1)
            box->SetText(QString());
        cobLB->SetListIndex(-1);
        cobBX->SetListIndex(-1);
        // A new path has no steps yet, so the old path's steps are cleared away and the frame is
        // disabled.
        emptyStepSide();
        Text1[0]->setReadOnly(false);
        Check1->SetValue(CheckBox::vbUnchecked);
        return;
    }
    m_addingPath = false;
    comAdd->setText(kReimbursementPathsAdd);
    Text1[0]->setReadOnly(false);
    // Fills the editor from the current row again. If no row holds a path, the user gets the
    // nothing-to-edit message instead.
    MSFlexGrid1_Click();
}

void frm报销审批路径设置::appendPathRow(int row, const QStringList& cells)
{
    for (int col = 0; col < cells.size(); ++col)
        MSFlexGrid1->SetTextMatrix(row, col, cells.at(col));
    widenPathColumns(row);
    FitRowNumbers(*MSFlexGrid1); // the added row's number may have a digit more
}

void frm报销审批路径设置::comSave_Click()
{
    // Only emptiness is checked here, first failure first. A bound that is not a number is turned
    // away by the data layer and shown through ReportError.
    const QList<std::pair<bool, QString>> checks{
        {Text1[0]->Text().isEmpty(), QStringLiteral("路径代号不能为空!")},
        {Text1[1]->Text().isEmpty(), QStringLiteral("路径名称不能为空!")},
        {Text1[2]->Text().isEmpty(), QStringLiteral("金额下限不能为空!")},
        {Text1[3]->Text().isEmpty(), QStringLiteral("金额上限不能为空!")},
        {cobLB->ListIndex() < 0, QStringLiteral("部门类别不能为空!")},
        {cobBX->ListIndex() < 0, QStringLiteral("报销类别不能为空!")},
    };
    for (const auto& [failed, message] : checks) {
        if (failed) {
            InformPath(message);
            return;
        }
    }
    // The department category is stored by the code taken from its entry, and the expense category
    // by the shown name.
    const PathValues values{Text1[0]->Text(),
                            Text1[1]->Text(),
                            CodeOfItem(cobLB->Text()),
                            cobBX->Text(),
                            Text1[2]->Text(),
                            Text1[3]->Text(),
                            Check1->Value() == CheckBox::vbChecked,
                            Text4->Text(),
                            Text1[4]->Text()};
    // The grid row is built from the values just saved, not read back. A typed "5" is shown as
    // "5.00".
    const auto rowCells = [&](int row, qint64 id) {
        return QStringList{QString::number(row),
                           values.code,
                           values.name,
                           cobLB->Text(),
                           values.expenseCategory,
                           BoundText(values.lowerText),
                           BoundText(values.upperText),
                           values.headApproves ? QStringLiteral("是") : QStringLiteral("否"),
                           values.level,
                           values.remark,
                           QString::number(id)};
    };

    if (m_addingPath) {
        const db::Result<SavedPath> saved = AddPath(values);
        if (!saved) {
            ReportError(saved.error());
            return;
        }
        if (saved->outcome == PathSave::CodeTaken) {
            InformPath(QStringLiteral("审批路径代号已经存在,请重新设置!"));
            return;
        }
        // The old row count is the index of the new row. Example: a header and 4 paths give 5
        // rows, so the path goes into row 5.
        const int row = MSFlexGrid1->Rows();
        MSFlexGrid1->SetRows(row + 1);
        appendPathRow(row, rowCells(row, saved->id));
        MSFlexGrid1->SetRow(row);
        MSFlexGrid1->scrollTo(MSFlexGrid1->model()->index(row, kPathCode));
        // laSP_ID is left as it was, and the step side stays disabled until the new row is
        // clicked.
        m_addingPath = false;
        comAdd->setText(kReimbursementPathsAdd);
        return;
    }

    if (!pathSelected()) {
        InformPath(kNothingToEdit);
        return;
    }
    const int row = MSFlexGrid1->Row();
    const qint64 id = pathIdOfRow(row);
    const db::Result<SavedPath> saved = UpdatePath(id, values);
    if (!saved) {
        ReportError(saved.error());
        return;
    }
    switch (saved->outcome) {
    case PathSave::CodeTaken: InformPath(QStringLiteral("审批路径代号已经存在,请重新设置!")); return;
    // The path was deleted meanwhile: its step side is emptied and the grid reloaded without it.
    case PathSave::Gone:
        InformPath(kNothingToEdit);
        emptyStepSide();
        FillPathGrid();
        return;
    case PathSave::Saved: break;
    }
    const QStringList cells = rowCells(row, id);
    // Only the visible columns are rewritten; the hidden ID is unchanged.
    for (int col = kPathRow; col <= kRemark; ++col)
        MSFlexGrid1->SetTextMatrix(row, col, cells.at(col));
    widenPathColumns(row);
}

void frm报销审批路径设置::comDel_Click()
{
    if (!pathSelected()) {
        InformPath(kNothingToDelete);
        return;
    }
    const int row = MSFlexGrid1->Row();
    const qint64 id = pathIdOfRow(row);
    // Built before the count, so both refusals below show the same text.
    const QString refusal = QStringLiteral("审批路径代号= ") + Text1[0]->Text()
                          + QStringLiteral(" 有审批路径关联,不能删除!");
    // Counting first refuses a path with steps before the question is asked. DeletePath counts
    // again in its transaction, and its false result gives the same refusal.
    const db::Result<qint64> steps = CountActiveSteps(id);
    if (!steps) {
        ReportError(steps.error());
        return;
    }
    if (*steps > 0) {
        InformPath(refusal);
        return;
    }
    // The question names the code from the grid cell of the row being deleted.
    if (ui::MsgBox(QStringLiteral("是否要删除  路径代号=") + MSFlexGrid1->TextMatrix(row, kPathCode)
                       + QStringLiteral("的信息？"),
                   ui::vbYesNo + ui::vbInformation)
        == ui::vbNo)
        return;
    const db::Result<bool> deleted = DeletePath(id);
    if (!deleted) {
        ReportError(deleted.error());
        // A path already deleted by someone else is reported, and then the grid is reloaded
        // without it.
        if (deleted.error().isRowNotFound())
            clearPathEditorAndReload();
        return;
    }
    if (!*deleted) {
        InformPath(refusal);
        return;
    }
    clearPathEditorAndReload();
    InformPath(QStringLiteral("删除成功!"));
}

// Empties both editors, ends any path addition and reloads the paths, with none selected.
void frm报销审批路径设置::clearPathEditorAndReload()
{
    for (TextBox* box : Text1)
        box->SetText(QString());
    cobLB->SetListIndex(-1);
    cobBX->SetListIndex(-1);
    TreeView1->hide();
    emptyStepSide();
    m_addingPath = false;
    comAdd->setText(kReimbursementPathsAdd);
    FillPathGrid();
}

// --- the step side ---------------------------------------------------------------------------------

bool frm报销审批路径设置::hasStepRows() const { return MSFlexGrid2->Rows() > 1; }

qint64 frm报销审批路径设置::stepIdOfRow(int row) const { return MSFlexGrid2->TextMatrix(row, kStepId).toLongLong(); }

// Restores the 新增 caption and enables the moves again; both are turned off while a step is
// proposed.
void frm报销审批路径设置::endStepAddition()
{
    m_addingStep = false;
    comSAdd->setText(kReimbursementPathsAdd);
    txtUp->setEnabled(true);
    txtDown->setEnabled(true);
}

void frm报销审批路径设置::FillStepGrid()
{
    // The path comes from laSP_ID, so MSFlexGrid1_Click must have set it first.
    const db::Result<QList<ReimbursementStep>> steps = ReadActiveSteps(selectedPathId());
    if (!steps) {
        ReportError(steps.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid2;
    grid.SetRedraw(false);
    grid.SetRows(1);
    grid.SetRows(1 + int(steps->size()));
    int row = 0;
    for (const ReimbursementStep& step : *steps) {
        ++row;
        // Column 0 is the row count and column 1 the stored number; with numbers kept at 1..n, the
        // two agree.
        const QStringList cells{QString::number(row),
                                QString::number(step.number),
                                step.level,
                                CodeNameLine(step.deptCode, step.deptName),
                                PositionText(step.positionCode, step.positionName, step.holder),
                                QString::number(step.id)};
        for (int col = 0; col < cells.size(); ++col)
            grid.SetTextMatrix(row, col, cells.at(col));
    }
    grid.SetRedraw(true);
    // Selecting row 1 fills the step editor and ends any step addition.
    if (row > 0)
        selectStepRow(1);
    grid.SetColWidth(kStepId, 0);
}

// The box is cleared and enabled even when the read fails. When positions exist, the first one is
// chosen by default.
void frm报销审批路径设置::FillPositionChoices(const QString& deptCode)
{
    cobGW->Clear();
    cobGW->setEnabled(true);
    const db::Result<QList<PositionChoice>> positions = ReadPositionChoices(deptCode);
    if (!positions) {
        ReportError(positions.error());
        return;
    }
    for (const PositionChoice& position : *positions)
        cobGW->AddItem(PositionText(position.code, position.name, position.holder), position.code);
    if (cobGW->ListCount() > 0)
        cobGW->SetListIndex(0);
}

// Check2_Click returns early while the flag is set, so ticking the box here leaves Text3's text
// alone; the read-only state is set here instead.
void frm报销审批路径设置::setTickQuietly(bool ticked)
{
    m_quietTick = true;
    Check2->SetValue(ticked ? CheckBox::vbChecked : CheckBox::vbUnchecked);
    m_quietTick = false;
    Text3->setReadOnly(ticked);
}

void frm报销审批路径设置::selectStepRow(int row)
{
    Text2->SetText(QString());
    TreeView1->hide();
    if (!hasStepRows())
        return;
    FlexGrid& grid = *MSFlexGrid2;
    SelectWholeRow(grid, row);
    // MoveStep later compares this number with the grid cell to make sure the box still shows this
    // step.
    txtLinkNumber->SetText(grid.TextMatrix(row, kStepNumber));
    const QString level = grid.TextMatrix(row, kStepLevel);
    Text3->SetText(level);
    // Ticked only when the level equals the auxiliary-ledger name exactly.
    setTickQuietly(level == kAuxiliaryLedgerLevel);
    const QString dept = grid.TextMatrix(row, kStepDept);
    Text2->SetText(dept);
    // The position choices are those of the row's department, taken from the code at the start of
    // its text.
    FillPositionChoices(CodeOfItem(dept));
    // A stored position that is not offered stays unchosen, so a save asks for one rather than
    // writing another.
    const QString position = grid.TextMatrix(row, kStepPosition);
    // The first equal entry is chosen, and the loop stops there.
    int chosen = -1;
    for (int i = 0; i < cobGW->ListCount() && chosen < 0; ++i)
        if (cobGW->List(i) == position)
            chosen = i;
    cobGW->SetListIndex(chosen);
    // Selecting a row drops any proposed step.
    m_addingStep = false;
    comSAdd->setText(kReimbursementPathsAdd);
}

void frm报销审批路径设置::MSFlexGrid2_Click() { selectStepRow(MSFlexGrid2->Row()); }

// Ticking writes the fixed auxiliary-ledger level and locks the box; unticking empties it and
// opens it again.
void frm报销审批路径设置::Check2_Click()
{
    if (m_quietTick)
        return;
    const bool ticked = Check2->Value() == CheckBox::vbChecked;
    Text3->SetText(ticked ? kAuxiliaryLedgerLevel : QString());
    Text3->setReadOnly(ticked);
}

void frm报销审批路径设置::Command1_Click()
{
    // Placed at Frame2's left edge and at kTreeTop turned into pixels, the same place the
    // constructor used. Each press toggles the tree, and raise keeps it above the grids.
    const QRect frame = Frame2->geometry();
    TreeView1->move(frame.left(), int(vb::TwipsToPixelsY(kTreeTop)));
    TreeView1->setVisible(!TreeView1->isVisible());
    TreeView1->raise();
}

// A click with no node changes nothing.
void frm报销审批路径设置::TreeView1_NodeClick(TreeNode* node)
{
    if (!node)
        return;
    cobGW->setEnabled(true);
    Text2->SetText(node->Text());
    // The node key without its first character is taken as the department code for the position
    // read.
    FillPositionChoices(node->Key().mid(1));
    TreeView1->hide();
}

void frm报销审批路径设置::comSAdd_Click()
{
    // The press on 取消 only ends the proposal; the editor keeps what it shows.
    if (m_addingStep) {
        endStepAddition();
        return;
    }
    // The number is read only to be shown. AddStep reads it again when the step is saved, so the
    // saved number can differ.
    const db::Result<qint64> next = NextStepNumber(ReimbursementSteps(), selectedPathId());
    if (!next) {
        ReportError(next.error());
        return;
    }
    m_addingStep = true;
    comSAdd->setText(kReimbursementPathsCancel);
    Text2->SetText(QString());
    TreeView1->hide();
    cobGW->Clear();
    // The positions stay off until a department is picked from the tree.
    cobGW->setEnabled(false);
    // A new step starts without the auxiliary-ledger level, and its level box is open.
    setTickQuietly(false);
    Text3->SetText(QString());
    txtLinkNumber->SetText(QString::number(*next));
    // Moves are off while the number box holds a proposal that is no step yet.
    txtUp->setEnabled(false);
    txtDown->setEnabled(false);
}

void frm报销审批路径设置::comSSave_Click()
{
    // An empty number means that no step is selected or proposed.
    if (txtLinkNumber->Text().isEmpty()) {
        InformStep(QStringLiteral("环节序号不能为空！"));
        return;
    }
    if (Text2->Text().isEmpty()) {
        InformStep(QStringLiteral("部门信息不能为空！"));
        return;
    }
    if (cobGW->ListIndex() < 0) {
        InformStep(QStringLiteral("岗位信息不能为空！"));
        return;
    }
    // The test is a substring test: with the box unticked, any level that contains the name, such
    // as "x金蝶辅助账", is refused.
    if (Check2->Value() != CheckBox::vbChecked && Text3->Text().contains(kAuxiliaryLedgerLevel)) {
        InformStep(QStringLiteral("您没有勾选【辅助账权限】！\n层次名称中不能有“") + kAuxiliaryLedgerLevel
                   + QStringLiteral("”关键字！"));
        Text3->setFocus();
        return;
    }
    // Both codes are taken from the start of the shown entries.
    const StepValues values{Text3->Text(), CodeOfItem(Text2->Text()), CodeOfItem(cobGW->Text())};
    FlexGrid& grid = *MSFlexGrid2;
    int row = 0;
    qint64 id = 0;
    qint64 number = 0;
    if (m_addingStep) {
        // The stored number comes back from AddStep and is what the row shows, whatever the box
        // held before.
        const db::Result<AddedStep> added = AddStep(selectedPathId(), values);
        if (!added) {
            ReportError(added.error());
            // Another user deleted the path: the list shows what is stored, the addition ended.
            if (added.error().isRowNotFound()) {
                endStepAddition();
                clearPathEditorAndReload();
            }
            return;
        }
        id = added->id;
        number = added->number;
        // The new step goes into a row added at the end; its number is the highest, so the order
        // holds.
        row = grid.Rows();
        grid.SetRows(row + 1);
    } else {
        row = grid.Row();
        // Editing needs a current data row that holds a number.
        if (!hasStepRows() || row < 1 || grid.TextMatrix(row, kStepNumber).isEmpty()) {
            InformPath(kNothingToEdit);
            return;
        }
        id = stepIdOfRow(row);
        number = grid.TextMatrix(row, kStepNumber).toLongLong();
        if (const db::Status updated = UpdateStep(id, values); !updated) {
            ReportError(updated.error());
            // The step was stopped or deleted meanwhile, so the list is read again.
            if (updated.error().isRowNotFound())
                FillStepGrid();
            return;
        }
    }
    // cobGW->Text() is a PositionText entry, so the cell has the same form as the cells
    // FillStepGrid builds.
    const QStringList cells{QString::number(row), QString::number(number), values.level,
                            Text2->Text(),        cobGW->Text(),           QString::number(id)};
    for (int col = 0; col < cells.size(); ++col)
        grid.SetTextMatrix(row, col, cells.at(col));
    SelectWholeRow(grid, row);
    txtLinkNumber->SetText(QString::number(number));
    // Read before endStepAddition clears the flag, to choose the message.
    const bool added = m_addingStep;
    endStepAddition();
    InformStep(added ? QStringLiteral("当前审批环节设置新增保存成功！") : QStringLiteral("当前审批环节设置修改保存成功！"));
}

void frm报销审批路径设置::comSDel_Click()
{
    FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    if (!hasStepRows() || row < 1 || grid.TextMatrix(row, kStepNumber).isEmpty()) {
        InformPath(kNothingToDelete);
        return;
    }
    if (ui::MsgBox(QStringLiteral("是否要删除审批环节【") + grid.TextMatrix(row, kStepNumber) + QStringLiteral("】吗？"),
                   ui::vbYesNo + ui::vbQuestion, kTitle)
        == ui::vbNo)
        return;
    const db::Status deleted = DeleteStepClosingGap(ReimbursementSteps(), stepIdOfRow(row));
    // Row not found falls through: the editor is emptied, the error is shown below and the list is
    // refreshed.
    if (!deleted && !deleted.error().isRowNotFound()) {
        ReportError(deleted.error());
        return;
    }
    // A step deleted meanwhile by someone else: the editor is emptied all the same and the list
    // shows what is stored.
    txtLinkNumber->SetText(QString());
    Text2->SetText(QString());
    TreeView1->hide();
    cobGW->Clear();
    cobGW->setEnabled(false);
    m_addingStep = false;
    comSAdd->setText(kReimbursementPathsAdd);
    // The message is shown before the refill, and the refill runs in both cases.
    if (deleted)
        InformStep(QStringLiteral("审批环节删除成功！"));
    else
        ReportError(deleted.error());
    FillStepGrid();
}

// Example: with steps 1 to 4 and row 3 selected, up swaps step 3 with row 2's step, as
// RenumberSteps(steps, {{id, 2, 3}, {neighbour, 3, 2}}). Down from row 4 does nothing, because 4
// is not below the last row's number.
void frm报销审批路径设置::MoveStep(int direction)
{
    FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    if (!hasStepRows() || row < 1)
        return;
    bool isNumber = false;
    // Leading and trailing spaces are trimmed before the text is read as a whole number.
    const int n = vb::Trim(txtLinkNumber->Text()).toInt(&isNumber);
    // The number box must hold the selected step's own number (it holds a proposal after
    // "取消", nothing after a delete): otherwise there is no step to move.
    if (!isNumber || grid.TextMatrix(row, kStepNumber) != QString::number(n))
        return;
    ui::WaitCursor wait;
    const qint64 id = stepIdOfRow(row);
    // Up needs n of at least 2. Down needs n below the last row's number; the neighbour is the
    // next row in the grid.
    if (direction == 0 && n >= 2)
        UpdateHJXH(n, id, stepIdOfRow(row - 1), true);
    else if (direction == 1 && n < grid.TextMatrix(grid.Rows() - 1, kStepNumber).toInt())
        UpdateHJXH(n, id, stepIdOfRow(row + 1), false);
    // The grid is refilled whatever the swap did, so it shows the stored order.
    FillStepGrid();
    // The step stays selected wherever it now stands: moved, refused at either end, or left
    // in place by a swap that met a change made meanwhile.
    for (int r = 1; r < grid.Rows(); ++r)
        if (stepIdOfRow(r) == id)
            selectStepRow(r);
}

bool frm报销审批路径设置::UpdateHJXH(int n, qint64 id, qint64 neighbourId, bool up)
{
    // Each update also requires the step's old number, so if the neighbour no longer holds other,
    // its update changes no row and neither step is renumbered.
    const int other = up ? n - 1 : n + 1;
    if (const db::Status swapped = RenumberSteps(ReimbursementSteps(), {{id, other, n}, {neighbourId, n, other}});
        !swapped) {
        // A failed swap is shown with its description as an information message, and nothing else
        // happens.
        ui::MsgBox(swapped.error().description, ui::vbOKOnly + ui::vbInformation, kTitle);
        return false;
    }
    return true;
}
