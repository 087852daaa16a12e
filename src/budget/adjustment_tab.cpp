// Tab 4 of the budget plan window, "预算调整审批路径设置": the budget-adjustment approval paths of
// the current system and the steps of the path shown.
//
// The steps shown always belong to the path shown in the path editor (mStepsPath); while the
// path editor adds a path the step editor is locked, so no step is stored under a code that no
// path has. A new step is numbered above the path's highest stored number, which counts steps
// the grid cannot show (their department or position row is gone).

#include "budget/adjustment_categories_dialog.h"
#include "budget/adjustment_data.h"
#include "budget/budget_layout.h"
#include "budget/budget_plan_dialog.h"
#include "organisation/department_tree.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/format.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

using budget_layout::kAdd;
using budget_layout::kBoxHeight;
using budget_layout::kCellMargin;

// The caption of both 新增 buttons while they add; kAdd is the other caption.
const QString kAdjustmentCancel = QStringLiteral("取消");
// Always the first item of Combo15, listed before the stored categories.
const QString kAllSubjects = QStringLiteral("全部科目");

// The path grid's columns.
enum PathColumn : int {
    kPathNumber = 0,
    kPathCode = 1,
    kPathName = 2,
    kUpper = 3,
    kLower = 4,
    kCategory = 5,
    kSetDate = 6,
    kStopDate = 7,
    kRemark = 8,
    // The path's database ID, which RowWithId searches to find the path shown after rows have
    // moved.
    kPathId = 9,
};

// The step grid's columns.
enum StepColumn : int {
    kStepNumber = 0,
    kDeptName = 1,
    kPositionName = 2,
    // Columns 3 to 5 are set to zero width at build time; the handlers read the codes and ID from
    // them.
    kDeptCode = 3,
    kPositionCode = 4,
    kStepId = 5,
};

// Stop date, remark and ID are left out when columns are widened to fit a row.
const QList<int> kWidenedPathColumns{kPathNumber, kPathCode, kPathName, kUpper, kLower, kCategory, kSetDate};
const QList<int> kWidenedStepColumns{kStepNumber, kDeptName, kPositionName};

// Today in the same "yyyy-MM-dd" form as dayText, for the set-date cell of a new path.
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QString Bound(const std::optional<double>& value)
{
    // Two decimals: a bound of 1500 shows "1500.00"; no value shows empty text.
    return value ? vb::Format(*value, QStringLiteral("0.00")) : QString();
}

// A validation message of this tab: OK only, the program's title.
void Refuse(const QString& message, TextBox* box = nullptr)
{
    ui::MsgBox(message, ui::vbOKOnly);
    // Focus and selection return to the box at fault so the user can retype it at once.
    if (box) {
        box->setFocus();
        box->selectAll();
    }
}

// The row whose hidden ID column holds `id`, or 0.
int RowWithId(const FlexGrid& grid, int idColumn, qint64 id)
{
    // An ID of 0 or less means nothing is shown, as mShownPath and mShownStep hold 0 for none.
    if (id <= 0)
        return 0;
    const QString text = QString::number(id);
    // Row 0 is the header, so the search starts at 1.
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.TextMatrix(row, idColumn) == text)
            return row;
    }
    return 0;
}

bool Confirmed(const QString& question) { return ui::MsgBox(question, ui::vbYesNo) == ui::vbYes; }

// A bound as typed: a number, its blanks skipped ("2 000"), or nothing for 0. Anything else is
// refused, naming the box (stored as 0, it would still show its letters in the list); a figure
// too large for a number is an overflow, reported like a failed statement.
std::optional<double> ReadBound(TextBox& box)
{
    // Blanks are removed for the check only; vb::Val still reads the text as typed, so "2 000"
    // passes as "2000" and reads as 2000.
    QString typed = box.Text();
    typed.remove(u' ');
    if (!typed.isEmpty() && !vb::IsNumeric(typed)) {
        Refuse(box.accessibleName() + QStringLiteral("必须是数字！"), &box);
        return std::nullopt;
    }
    const double value = vb::Val(box.Text());
    // A figure too large becomes infinite; it is shown as error 6 "溢出" through ShowBudgetError and
    // the save stops.
    if (!std::isfinite(value)) {
        ShowBudgetError(db::Error{6, QStringLiteral("溢出")});
        return std::nullopt;
    }
    return value;
}

QLabel* CaptionAt(QWidget* page, const QString& text, double left, double top, double width)
{
    // A caption sits 45 twips lower than its box and is 255 tall, so its text lines up with the
    // box beside it.
    return PlaceLabel(page, text, left, top + 45, width, 255);
}

} // namespace

void Frm预算计划体系设置::BuildAdjustmentTab(QWidget* page)
{
    // The paths.
    MSFlexGrid6 = Place(new FlexGrid(page), QStringLiteral("MSFlexGrid6"), 120, 720, 12960, 1560);
    MSFlexGrid6->setAccessibleName(QStringLiteral("预算调整审批路径"));
    MSFlexGrid6->SetCols(10);
    MSFlexGrid6->SetFormatString(
        QStringLiteral("序|路径编号|路径名称|利润调整额上限|利润调整额下限|调整科目类别|设置日期|终止日期|说明|"));
    MSFlexGrid6->SetRows(1);

    // First editor row: code, name, upper and lower bound; the second row below holds remark and
    // category.
    double top = 2370;
    Text7[0] = PlaceLabelled(CaptionAt(page, QStringLiteral("编号"), 120, top, 480), new TextBox(page),
                             QStringLiteral("Text7_0"), 600, top, 1500, kBoxHeight);
    Text7[1] = PlaceLabelled(CaptionAt(page, QStringLiteral("名称"), 2280, top, 480), new TextBox(page),
                             QStringLiteral("Text7_1"), 2760, top, 3000, kBoxHeight);
    Text7[2] = PlaceLabelled(CaptionAt(page, QStringLiteral("上限"), 5940, top, 480), new TextBox(page),
                             QStringLiteral("Text7_2"), 6420, top, 1500, kBoxHeight);
    Text7[3] = PlaceLabelled(CaptionAt(page, QStringLiteral("下限"), 8100, top, 480), new TextBox(page),
                             QStringLiteral("Text7_3"), 8580, top, 1500, kBoxHeight);
    CaptionAt(page, QStringLiteral("(元)"), 10140, top, 480);
    top = 2790;
    Text7[4] = PlaceLabelled(CaptionAt(page, QStringLiteral("说明"), 120, top, 480), new TextBox(page),
                             QStringLiteral("Text7_4"), 600, top, 5160, kBoxHeight);
    Combo15 = PlaceLabelled(CaptionAt(page, QStringLiteral("调整科目类别"), 5940, top, 1260),
                            new ComboBox(ComboBox::Style::DropDownList, page), QStringLiteral("Combo15"), 7200, top,
                            2880, kBoxHeight);
    // The button starts 15 twips higher, since it is 360 tall against the row's boxes.
    Command19 = PlaceButton(page, QStringLiteral("Command19"), QStringLiteral("调整科目类别设置"), 10260, top - 15,
                            2040, 360);
    // Path buttons by index: 0 add or cancel, 1 save, 2 stop, 3 delete, each 1260 twips right of
    // the last, so button 2 starts at 3120.
    const QStringList pathCaptions{kAdd, QStringLiteral("保存"), QStringLiteral("终止"), QStringLiteral("删除")};
    for (int i = 0; i < 4; ++i)
        Command20[size_t(i)] = PlaceButton(page, QStringLiteral("Command20_%1").arg(i), pathCaptions.at(i),
                                           600 + i * 1260, 3240, 1140, 375);

    // The steps of the path shown.
    MSFlexGrid5 = Place(new FlexGrid(page), QStringLiteral("MSFlexGrid5"), 120, 3780, 6000, 2880);
    MSFlexGrid5->setAccessibleName(QStringLiteral("审批环节"));
    MSFlexGrid5->SetCols(6);
    MSFlexGrid5->SetFormatString(QStringLiteral("序|部门           |岗位         |||"));
    MSFlexGrid5->SetRows(1);
    // The codes and the ID stay out of sight.
    for (int col = 3; col < 6; ++col)
        MSFlexGrid5->SetColWidth(col, 0);

    top = 3780;
    Text8[0] = PlaceLabelled(CaptionAt(page, QStringLiteral("审批环节序号"), 6360, top, 1320), new TextBox(page),
                             QStringLiteral("Text8_0"), 7680, top, 900, kBoxHeight);
    // The step number is set by the grid position or by the add button, never typed.
    Text8[0]->setReadOnly(true);
    Text8[0]->SetText(QStringLiteral("1"));
    Command21[0] = PlaceButton(page, QStringLiteral("Command21_0"), QStringLiteral("↑"), 8640, top, 360, kBoxHeight);
    Command21[1] = PlaceButton(page, QStringLiteral("Command21_1"), QStringLiteral("↓"), 9030, top, 360, kBoxHeight);
    Command21[0]->setAccessibleName(QStringLiteral("上移"));
    Command21[1]->setAccessibleName(QStringLiteral("下移"));
    top = 4230;
    Text8[1] = PlaceLabelled(CaptionAt(page, QStringLiteral("审批部门名称"), 6360, top, 1320), new TextBox(page),
                             QStringLiteral("Text8_1"), 7680, top, 3600, kBoxHeight);
    // The department name is filled only by a tree click, which also stores the department code in
    // the box's tag.
    Text8[1]->setReadOnly(true);
    Command22 = PlaceDropButton(page, QStringLiteral("Command22"), QStringLiteral("选择审批部门"), 11310, top, 330,
                                kBoxHeight);
    top = 4680;
    Combo16 = PlaceLabelled(CaptionAt(page, QStringLiteral("审批岗位名称"), 6360, top, 1320),
                            new ComboBox(ComboBox::Style::DropDownList, page), QStringLiteral("Combo16"), 7680, top,
                            3960, kBoxHeight);
    // Step buttons by index: 0 add or cancel, 1 save, 2 delete.
    const QStringList stepCaptions{kAdd, QStringLiteral("保存"), QStringLiteral("删除")};
    for (int i = 0; i < 3; ++i)
        Command25[size_t(i)] = PlaceButton(page, QStringLiteral("Command25_%1").arg(i), stepCaptions.at(i),
                                           7680 + i * 1320, 5220, 1140, 375);

    // The department picker pops up over the step grid, beside the step editor.
    TreeView1 = Place(new KeyedTree(page), QStringLiteral("TreeView1"), 1800, 2280, 4440, 4380);
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("审批部门"));
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();

    connect(MSFlexGrid6, &FlexGrid::Click, this, [this] { MSFlexGrid6_Click(); });
    connect(MSFlexGrid5, &FlexGrid::Click, this, [this] { MSFlexGrid5_Click(); });
    for (int i = 0; i < 4; ++i)
        connect(Command20[size_t(i)], &QPushButton::clicked, this, [this, i] { Command20_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(Command25[size_t(i)], &QPushButton::clicked, this, [this, i] { Command25_Click(i); });
    connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
    connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
    // A node click fills the department box and the position list; a double click closes the
    // picker.
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(TreeView1, &KeyedTree::DblClick, this, [this] { TreeView1_DblClick(); });
    // Command21 (↑ and ↓ beside the step number) has no action.
}

// --- the paths --------------------------------------------------------------------------------------

int Frm预算计划体系设置::CurrentPathRow() const
{
    // 0 when the grid has only its header or the header row is current.
    const int row = MSFlexGrid6->Row();
    return MSFlexGrid6->Rows() > 1 && row >= 1 ? row : 0;
}

void Frm预算计划体系设置::SetAddingPath(bool adding)
{
    mAddingPath = adding;
    Command20[0]->setText(adding ? kAdjustmentCancel : kAdd);
}

void Frm预算计划体系设置::StartAddingPath()
{
    // Adding clears the editor, unlocks the code box and sets both bounds to "0"; step buttons are
    // locked and mShownPath set to 0, so no edit can reach a stored row. mStepsPath keeps the
    // previous path, but the step handlers check mAddingPath first.
    SetAddingPath(true);
    Text7[0]->clear();
    Text7[0]->setReadOnly(false);
    Text7[1]->clear();
    Text7[2]->SetText(QStringLiteral("0"));
    Text7[3]->SetText(QStringLiteral("0"));
    Text7[4]->clear();
    SetStepButtons(false);
    TreeView1->hide();
    mShownPath = 0;
    Text7[0]->setFocus();
}

void Frm预算计划体系设置::SetStepButtons(bool enabled)
{
    // All three step buttons and the department picker go on and off together.
    for (QPushButton* button : Command25)
        button->setEnabled(enabled);
    Command22->setEnabled(enabled);
}

void Frm预算计划体系设置::FillGrid6()
{
    FlexGrid& grid = *MSFlexGrid6;
    // The grid is cut back to its header first, so a missing system or a failed read leaves it
    // empty.
    grid.SetRows(1);
    // Without a current system there are no paths to show.
    const QString system = Text2[14]->Text();
    if (mSystemID > 0 && !system.isEmpty()) {
        const db::Result<QList<AdjustmentPath>> paths = ReadAdjustmentPaths(system);
        if (!paths) {
            ShowBudgetError(paths.error());
        } else {
            // The grid is sized once and filled by index; path i goes to row i + 1.
            grid.SetRows(int(paths->size()) + 1);
            ColumnWidener widen(grid, *this, kCellMargin);
            for (qsizetype i = 0; i < paths->size(); ++i) {
                const AdjustmentPath& path = paths->at(i);
                const int row = int(i) + 1;
                grid.SetTextMatrix(row, kPathNumber, QString::number(row));
                grid.SetTextMatrix(row, kPathCode, path.code);
                grid.SetTextMatrix(row, kPathName, path.name);
                grid.SetTextMatrix(row, kUpper, Bound(path.upper));
                grid.SetTextMatrix(row, kLower, Bound(path.lower));
                grid.SetTextMatrix(row, kCategory, path.category);
                grid.SetTextMatrix(row, kSetDate, path.setDate);
                grid.SetTextMatrix(row, kStopDate, path.stopDate);
                grid.SetTextMatrix(row, kRemark, path.remark);
                grid.SetTextMatrix(row, kPathId, QString::number(path.id));
                widen.toRow(row, kWidenedPathColumns);
            }
        }
    }
    // With no paths the tab enters adding mode, clears the steps and disables stop and delete, as
    // no path is there to act on.
    if (grid.Rows() < 2) {
        // The editor keeps its texts; a path can be added at once.
        SetAddingPath(true);
        Command20[2]->setEnabled(false);
        Command20[3]->setEnabled(false);
        MSFlexGrid5->SetRows(1);
        mStepsPath.reset();
        mShownPath = 0;
        SetStepButtons(false);
        TreeView1->hide();
        Text7[0]->setReadOnly(false);
        return;
    }
    // With paths the first is selected and shown through the click handler, which also loads its
    // steps.
    grid.SetRow(1);
    MSFlexGrid6_Click();
}

void Frm预算计划体系设置::ShowAdjustmentError(const db::Error& error, bool step)
{
    // Only a row that has gone leads to a reload; other failures leave the grids as they are.
    ShowBudgetError(error);
    if (!error.isRowNotFound())
        return;
    // A step failure reloads the steps of mStepsPath; a path failure, or none known, reloads the
    // paths, which reloads the steps of the first path.
    if (step && mStepsPath)
        LoadAdjustmentSteps(*mStepsPath);
    else
        FillGrid6();
}

void Frm预算计划体系设置::MSFlexGrid6_Click()
{
    const int row = CurrentPathRow();
    if (row < 1)
        return;
    const FlexGrid& grid = *MSFlexGrid6;
    // The code of a stored path is locked, since steps, stop and delete go by it.
    Text7[0]->setReadOnly(true);
    // Text7[0] to Text7[3] take the code, name, upper and lower columns in turn, counting from
    // kPathCode.
    for (int i = 0; i < 4; ++i)
        Text7[size_t(i)]->SetText(grid.TextMatrix(row, kPathCode + i));
    Text7[4]->SetText(grid.TextMatrix(row, kRemark));
    // A category that is no longer listed shows as none chosen, so 保存 asks for one.
    Combo15->SetListIndex(Combo15->findText(grid.TextMatrix(row, kCategory), Qt::MatchExactly));
    SetAddingPath(false);
    Command20[2]->setEnabled(true);
    Command20[3]->setEnabled(true);
    SelectWholeRow(*MSFlexGrid6, row);
    // The ID, not the row, marks the path that 保存 in edit mode will update.
    mShownPath = grid.TextMatrix(row, kPathId).toLongLong();
    LoadAdjustmentSteps(grid.TextMatrix(row, kPathCode));
}

void Frm预算计划体系设置::Command20_Click(int Index)
{
    switch (Index) {
    // Index 0 toggles: start adding, or cancel and show the current row again.
    case 0:
        if (!mAddingPath) {
            StartAddingPath();
        } else {
            SetAddingPath(false);
            MSFlexGrid6_Click();
        }
        break;
    // Index 1 saves as an insert or an update according to mAddingPath.
    case 1:
        if (mAddingPath)
            SaveAdd();
        else
            SaveEdit();
        break;
    case 2: OverSteup(); break;
    case 3: DeleteSetup(); break;
    default: break;
    }
}

void Frm预算计划体系设置::SaveAdd()
{
    // A path belongs to a system: without a current one there is nothing to add it to.
    const QString system = Text2[14]->Text();
    // Without a current system the save returns with no message.
    if (mSystemID < 1 || system.isEmpty())
        return;
    const QString code = Text7[0]->Text();
    const QString name = Text7[1]->Text();
    if (code.isEmpty())
        return Refuse(QStringLiteral("请输入审批路径编号"), Text7[0]);
    if (name.isEmpty())
        return Refuse(QStringLiteral("请输入审批路径名称"), Text7[1]);
    // Index 0, 全部科目, is accepted as a category; only no choice is refused.
    if (Combo15->ListIndex() < 0)
        return Refuse(QStringLiteral("请输入调整科目类别"));
    // The code must be free in every system, as AdjustmentPathExists does not filter by system.
    const db::Result<bool> taken = AdjustmentPathExists(code);
    if (!taken)
        return ShowBudgetError(taken.error());
    if (*taken)
        return Refuse(code + QStringLiteral(" 已经存在，请输入新的路径编号"), Text7[0]);
    const std::optional<double> upper = ReadBound(*Text7[2]);
    // The lower bound is read only when the upper one passed, so at most one message shows.
    const std::optional<double> lower = upper ? ReadBound(*Text7[3]) : std::nullopt;
    if (!upper || !lower)
        return;
    const QString remark = Text7[4]->Text();
    const QString category = Combo15->Text();
    // The path is inserted under the system whose code Text2[14] shows.
    const db::Result<qint64> id = AddAdjustmentPath(system, code, name, *upper, *lower, remark, category);
    if (!id) {
        ShowBudgetError(id.error());
        // A system another user deleted is no longer listed.
        if (id.error().isRowNotFound())
            reloadSystemList();
        return;
    }

    FlexGrid& grid = *MSFlexGrid6;
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetRow(row);
    grid.SetTextMatrix(row, kPathNumber, QString::number(row));
    grid.SetTextMatrix(row, kPathCode, code);
    grid.SetTextMatrix(row, kPathName, name);
    // The bounds are shown as typed: a "0" stays "0" until a reload formats it as "0.00".
    grid.SetTextMatrix(row, kUpper, Text7[2]->Text());
    grid.SetTextMatrix(row, kLower, Text7[3]->Text());
    grid.SetTextMatrix(row, kCategory, category);
    // Today matches the set date the insert stored.
    grid.SetTextMatrix(row, kSetDate, Today());
    grid.SetTextMatrix(row, kStopDate, QString());
    grid.SetTextMatrix(row, kRemark, remark);
    grid.SetTextMatrix(row, kPathId, QString::number(*id));
    WidenColumnsToRow(grid, row, *this, kCellMargin, kWidenedPathColumns);
    // The new path is the one shown: its code is locked, and the steps are its own.
    SetAddingPath(false);
    // The click handler reads the new row back, locking the code, setting mShownPath and loading
    // the new path's steps.
    MSFlexGrid6_Click();
}

void Frm预算计划体系设置::SaveEdit()
{
    // Edits go to the path last shown by a click, not to the current row; if it is gone from the
    // grid, 保存 does nothing.
    const int row = RowWithId(*MSFlexGrid6, kPathId, mShownPath);
    if (row < 1)
        return;
    const QString name = Text7[1]->Text();
    if (name.isEmpty())
        return Refuse(QStringLiteral("请输入审批路径名称"), Text7[1]);
    if (Combo15->ListIndex() < 0)
        return Refuse(QStringLiteral("请输入调整科目类别"));
    const std::optional<double> upper = ReadBound(*Text7[2]);
    const std::optional<double> lower = upper ? ReadBound(*Text7[3]) : std::nullopt;
    if (!upper || !lower)
        return;
    FlexGrid& grid = *MSFlexGrid6;
    const QString remark = Text7[4]->Text();
    const QString category = Combo15->Text();
    // The update goes by the ID in the row, which is the shown path's ID.
    if (const db::Status stored = UpdateAdjustmentPath(grid.TextMatrix(row, kPathId).toLongLong(), name, *upper, *lower,
                                                       remark, category);
        !stored)
        return ShowAdjustmentError(stored.error());
    grid.SetTextMatrix(row, kPathName, name);
    grid.SetTextMatrix(row, kUpper, Text7[2]->Text());
    grid.SetTextMatrix(row, kLower, Text7[3]->Text());
    grid.SetTextMatrix(row, kCategory, category);
    grid.SetTextMatrix(row, kRemark, remark);
    WidenColumnsToRow(grid, row, *this, kCellMargin, kWidenedPathColumns);
}

void Frm预算计划体系设置::OverSteup()
{
    // Stop and delete act on the current row, which can differ from the path shown in the editor.
    const int row = CurrentPathRow();
    if (row < 1)
        return;
    FlexGrid& grid = *MSFlexGrid6;
    const QString code = grid.TextMatrix(row, kPathCode);
    if (!Confirmed(QStringLiteral("确认要终止") + code + QStringLiteral("号审批路径设置？")))
        return;
    const QDate today = QDate::currentDate();
    // Every row with this code is dated in the database; only the current grid row is changed
    // here.
    if (const db::Status stopped = StopAdjustmentPath(code, today); !stopped)
        return ShowAdjustmentError(stopped.error());
    grid.SetTextMatrix(row, kStopDate, today.toString(QStringLiteral("yyyy-MM-dd")));
}

void Frm预算计划体系设置::DeleteSetup()
{
    const int row = CurrentPathRow();
    if (row < 1)
        return;
    FlexGrid& grid = *MSFlexGrid6;
    const QString code = grid.TextMatrix(row, kPathCode);
    if (!Confirmed(QStringLiteral("确认要删除") + code + QStringLiteral("号审批路径设置？")))
        return;
    // Deleted by code; its steps stay in the step table.
    if (const db::Status deleted = DeleteAdjustmentPath(code); !deleted)
        return ShowAdjustmentError(deleted.error());
    // Deleting the last path empties both grids and starts adding a new one.
    if (grid.Rows() == 2) {
        grid.SetRows(1);
        MSFlexGrid5->SetRows(1);
        mStepsPath.reset();
        // No path is left to stop or delete.
        Command20[2]->setEnabled(false);
        Command20[3]->setEnabled(false);
        StartAddingPath();
        return;
    }
    // Every row is renumbered from 1 after the removal.
    grid.RemoveItem(row);
    for (int r = 1; r < grid.Rows(); ++r)
        grid.SetTextMatrix(r, kPathNumber, QString::number(r));
    // The same row index stays current unless it was the last: removing row 3 of 3 selects row 2.
    grid.SetRow(std::min(row, grid.Rows() - 1));
    MSFlexGrid6_Click();
}

void Frm预算计划体系设置::DataToCombo15()
{
    // The list is rebuilt from scratch, so on a failed read only 全部科目 remains.
    Combo15->Clear();
    Combo15->AddItem(kAllSubjects);
    const db::Result<QList<AdjustmentCategory>> categories = ReadAdjustmentCategories();
    if (!categories)
        return ShowBudgetError(categories.error());
    for (const AdjustmentCategory& category : *categories)
        Combo15->AddItem(category.name);
}

void Frm预算计划体系设置::Command19_Click()
{
    // The categories are read again after the modal dialog closes, so changes made there appear in
    // the list.
    ShowAdjustmentCategoriesDialog();
    DataToCombo15();
}

// --- the department picker ----------------------------------------------------------------------------

void Frm预算计划体系设置::LoadDepartmentTree()
{
    DepartmentTreeOptions options;
    // Ordered by department code, with the same image for top and child nodes.
    options.order = DepartmentOrder::Code;
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    // The global LoadDepartmentTree fills TreeView1; this member only sets its options and shows a
    // failure.
    if (const auto loaded = ::LoadDepartmentTree(*TreeView1, options); !loaded)
        ShowBudgetError(loaded.error());
}

void Frm预算计划体系设置::Command22_Click()
{
    // The button toggles the picker; focus moves to the tree either way.
    const bool show = !TreeView1->isVisible();
    TreeView1->setVisible(show);
    if (show) {
        TreeView1->raise();
        const QString department = Text8[1]->Text();
        if (!vb::Trim(department).isEmpty()) {
            // When shown, the first node whose text equals the department name is selected and
            // scrolled into view.
            for (int i = 1; i <= TreeView1->Count(); ++i) {
                TreeNode* node = TreeView1->NodeAt(i);
                if (node->Text() == department) {
                    node->SetSelected(true);
                    node->EnsureVisible();
                    break;
                }
            }
        }
    }
    TreeView1->setFocus();
}

void Frm预算计划体系设置::TreeView1_NodeClick(TreeNode* node)
{
    if (!node)
        return;
    Text8[1]->SetText(node->Text());
    // The key starts with one prefix character; mid(1) drops it so the tag holds the code, and
    // MSFlexGrid5_Click looks the node up as "$" plus that code.
    Text8[1]->SetTag(node->Key().mid(1));
    Combo16->Clear();
    // Positions are read by the department code just stored in the tag.
    const db::Result<QList<PositionEntry>> positions = ReadDepartmentPositions(Text8[1]->Tag(),
                                                                               PositionRead::PositionsOnly);
    if (!positions)
        return ShowBudgetError(positions.error());
    for (const PositionEntry& position : *positions)
        Combo16->AddItem(CodeNameLine(position.code, position.name), position.code);
}

void Frm预算计划体系设置::TreeView1_DblClick()
{
    TreeView1->hide();
    Text8[1]->setFocus();
}

// --- the steps ------------------------------------------------------------------------------------------

int Frm预算计划体系设置::CurrentStepRow() const
{
    const int row = MSFlexGrid5->Row();
    return MSFlexGrid5->Rows() > 1 && row >= 1 ? row : 0;
}

void Frm预算计划体系设置::StartAddingStep(const QString& number)
{
    // Adding shows the given number, clears department and position, disables delete and sets
    // mShownStep to 0 so no stored step is edited.
    mAddingStep = true;
    Command25[0]->setText(kAdjustmentCancel);
    Command25[2]->setEnabled(false);
    Text8[0]->SetText(number);
    Text8[1]->clear();
    Text8[1]->SetTag(QString());
    Combo16->SetListIndex(-1);
    mShownStep = 0;
}

void Frm预算计划体系设置::LoadAdjustmentSteps(const QString& pathCode)
{
    FlexGrid& grid = *MSFlexGrid5;
    grid.SetRows(1);
    // mStepsPath is set before the read, so even after a failed read new steps go under this path.
    mStepsPath = pathCode;
    const db::Result<QList<AdjustmentStep>> steps = ReadAdjustmentSteps(pathCode);
    if (!steps) {
        ShowBudgetError(steps.error());
    } else {
        grid.SetRows(int(steps->size()) + 1);
        ColumnWidener widen(grid, *this, kCellMargin);
        for (qsizetype i = 0; i < steps->size(); ++i) {
            const AdjustmentStep& step = steps->at(i);
            const int row = int(i) + 1;
            grid.SetTextMatrix(row, kStepNumber, QString::number(row));
            grid.SetTextMatrix(row, kDeptName, step.deptName);
            grid.SetTextMatrix(row, kPositionName, step.positionName);
            grid.SetTextMatrix(row, kDeptCode, step.deptCode);
            grid.SetTextMatrix(row, kPositionCode, step.positionCode);
            grid.SetTextMatrix(row, kStepId, QString::number(step.id));
            widen.toRow(row, kWidenedStepColumns);
        }
    }
    mShownStep = 0;
    // A saved path is shown, so the step editor is unlocked.
    SetStepButtons(true);
    // A path without steps starts adding step 1 with an empty position list.
    if (grid.Rows() < 2) {
        StartAddingStep(QStringLiteral("1"));
        Combo16->Clear();
        return;
    }
    // Otherwise the first step is selected and shown in the editor.
    SelectWholeRow(grid, 1);
    MSFlexGrid5_Click();
}

void Frm预算计划体系设置::MSFlexGrid5_Click()
{
    const int row = CurrentStepRow();
    if (row < 1)
        return;
    const FlexGrid& grid = *MSFlexGrid5;
    // The number shown is the grid row, not the stored 审批序号.
    Text8[0]->SetText(QString::number(row));
    Text8[1]->SetText(grid.TextMatrix(row, kDeptName));
    Text8[1]->SetTag(grid.TextMatrix(row, kDeptCode));
    // The node is selected and its click handler run, so the position list holds this department's
    // positions before the step's own one is looked for.
    if (TreeNode* node = TreeView1->Node(QStringLiteral("$") + Text8[1]->Tag())) {
        node->SetSelected(true);
        TreeView1_NodeClick(node);
    } else {
        // A department outside the tree offers no positions, rather than the previous one's.
        Combo16->Clear();
    }
    const int position = Combo16->findText(
        grid.TextMatrix(row, kPositionCode) + QLatin1Char(' ') + grid.TextMatrix(row, kPositionName), Qt::MatchExactly);
    // A position not in the list leaves the combo as the department load left it.
    if (position >= 0)
        Combo16->SetListIndex(position);
    mAddingStep = false;
    Command25[0]->setText(kAdd);
    Command25[2]->setEnabled(true);
    SelectWholeRow(*MSFlexGrid5, row);
    // The ID marks the step that 保存 in edit mode will update.
    mShownStep = grid.TextMatrix(row, kStepId).toLongLong();
}

void Frm预算计划体系设置::Command25_Click(int Index)
{
    switch (Index) {
    case 0:
        // The new step's number is the next row: with a header and two steps, Rows() is 3 and "3"
        // is shown.
        if (!mAddingStep)
            StartAddingStep(QString::number(MSFlexGrid5->Rows()));
        else
            MSFlexGrid5_Click();
        break;
    case 1:
        if (mAddingStep)
            SaveAdd_LuJing();
        else
            SaveEdit_LuJing();
        break;
    case 2: Delete_LuJing(); break;
    default: break;
    }
}

void Frm预算计划体系设置::SaveAdd_LuJing()
{
    // Steps go under the saved path shown, never under a code being typed.
    if (mAddingPath || !mStepsPath)
        return;
    if (Text8[1]->Text().isEmpty())
        return Refuse(QStringLiteral("请选择审批部门"));
    const int position = Combo16->ListIndex();
    // Both a chosen index and a non-empty text are required.
    if (position < 0 || Combo16->Text().isEmpty())
        return Refuse(QStringLiteral("请选择审批岗位"));
    const QString deptCode = Text8[1]->Tag();
    const QString positionCode = Combo16->ItemData(position);
    const db::Result<qint64> id = AddAdjustmentStep(*mStepsPath, deptCode, positionCode);
    // A path another user deleted: the paths are read again.
    if (!id)
        return ShowAdjustmentError(id.error(), false);

    FlexGrid& grid = *MSFlexGrid5;
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetTextMatrix(row, kStepNumber, QString::number(row));
    grid.SetTextMatrix(row, kDeptName, Text8[1]->Text());
    // The name is the item text after the code and one space: "12 出纳" gives "出纳".
    grid.SetTextMatrix(row, kPositionName, Combo16->Text().mid(positionCode.size() + 1));
    grid.SetTextMatrix(row, kDeptCode, deptCode);
    grid.SetTextMatrix(row, kPositionCode, positionCode);
    grid.SetTextMatrix(row, kStepId, QString::number(*id));
    WidenColumnsToRow(grid, row, *this, kCellMargin, kWidenedStepColumns);
    // The new step becomes the shown one and the editor leaves adding mode.
    SelectWholeRow(grid, row);
    mShownStep = *id;
    mAddingStep = false;
    Command25[0]->setText(kAdd);
    // The picker closes once the step is stored.
    TreeView1->hide();
}

void Frm预算计划体系设置::SaveEdit_LuJing()
{
    // Edits go to the step last shown, found by its ID; none shown or gone means 保存 does nothing.
    const int row = RowWithId(*MSFlexGrid5, kStepId, mShownStep);
    if (mAddingPath || row < 1)
        return;
    if (Text8[1]->Text().isEmpty())
        return Refuse(QStringLiteral("请选择审批部门"));
    const int position = Combo16->ListIndex();
    if (position < 0 || Combo16->Text().isEmpty())
        return Refuse(QStringLiteral("请选择审批岗位"));
    const QString deptCode = Text8[1]->Tag();
    const QString positionCode = Combo16->ItemData(position);
    FlexGrid& grid = *MSFlexGrid5;
    // The update goes by the ID in the grid row; the step's number and path stay.
    if (const db::Status stored = UpdateAdjustmentStep(grid.TextMatrix(row, kStepId).toLongLong(), deptCode, positionCode);
        !stored)
        return ShowAdjustmentError(stored.error(), true);
    grid.SetTextMatrix(row, kDeptName, Text8[1]->Text());
    grid.SetTextMatrix(row, kPositionName, Combo16->Text().mid(positionCode.size() + 1));
    grid.SetTextMatrix(row, kDeptCode, deptCode);
    grid.SetTextMatrix(row, kPositionCode, positionCode);
    WidenColumnsToRow(grid, row, *this, kCellMargin, kWidenedStepColumns);
}

void Frm预算计划体系设置::Delete_LuJing()
{
    // Delete acts on the current row, which can differ from the step shown in the editor.
    const int row = CurrentStepRow();
    if (mAddingPath || row < 1)
        return;
    if (!Confirmed(QStringLiteral("确认要删除第") + QString::number(row) + QStringLiteral("审批环节?")))
        return;
    FlexGrid& grid = *MSFlexGrid5;
    if (const db::Status deleted = DeleteAdjustmentStep(grid.TextMatrix(row, kStepId).toLongLong()); !deleted)
        return ShowAdjustmentError(deleted.error(), true);
    // Deleting the last step leaves only the header and starts adding step 1.
    if (grid.Rows() == 2) {
        grid.SetRows(1);
        StartAddingStep(QStringLiteral("1"));
        return;
    }
    grid.RemoveItem(row);
    // Rows from the removed one down are renumbered, matching the numbers the delete lowered in
    // the database.
    for (int r = row; r < grid.Rows(); ++r)
        grid.SetTextMatrix(r, kStepNumber, QString::number(r));
    // The same index stays current unless it was the last, and the click handler shows that step.
    grid.SetRow(std::min(row, grid.Rows() - 1));
    MSFlexGrid5_Click();
}
