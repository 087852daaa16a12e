/*
 * Implements the MDI child form that edits bonus approval flows on the left and the ordered steps
 * of the selected flow on the right. The flow grid holds one row per submitting department; rows
 * of the same flow repeat its ordinal, code and hidden ID, and merged cells show each only once.
 * Picture1 overlays the flow side with a checkbox department tree, which edits either a new flow
 * (tag 新增) or an existing one (tag = its code). Picture2 refuses a department that another flow
 * already lists. Steps are edited through two text boxes with drop-down pickers. Command6's
 * caption switches between 新增 and 取消, and Command2 reads it to choose between adding and updating;
 * Command8 swaps two steps and renumbers them.
 */
#include "approval/bonus_flows_dialog.h"

#include "approval/bonus_flows_data.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/error_box.h"
#include "shell/session.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// This text has two jobs: it is the panel tag that marks a new flow, and it is Command6's caption
// when no step is being added. Flow codes start with "JL-", so the tag can never equal a code.
const QString kNew = QStringLiteral("新增");
// Command6 shows this while a step is being added. Command2 treats this caption as add mode.
const QString kBonusFlowsCancel = QStringLiteral("取消");
const QColor kFlowHighlight(128, 128, 255);
constexpr double kBonusFlowsBoxHeight = 300;

// kBonusFlowId is the last column, which PrepareGrid hides by setting its width to 0.
enum BonusFlowColumn : int { kBonusOrdinal = 0, kBonusFlowCode = 1, kBonusDepartment = 2, kBonusFlowId = 3 };
enum BonusStepColumn : int {
    kBonusStepRow = 0,
    kBonusStepDept = 1,
    kBonusStepPosition = 2,
    kBonusStepHolder = 3,
    kBonusStepId = 4
};

// These are indices into Command8 and the argument of Command8_Click. Index 1 is the up button, so
// it is placed under the name Command8_1.
constexpr int kUp = 1;
constexpr int kDown = 0;

void PrepareGrid(FlexGrid& grid)
{
    // The grid keeps only its header row. The last column is then hidden, which keeps the ID it
    // carries out of view.
    grid.SetRows(1);
    for (int col = 0; col < grid.Cols(); ++col)
        grid.SetFixedAlignment(col, 4);
    grid.SetColWidth(grid.Cols() - 1, 0);
}

} // namespace

frm奖金类审批流程设置::frm奖金类审批流程设置() : Form(QStringLiteral("frm奖金类审批流程设置"), MdiChild)
{
    SetCaption(QStringLiteral("奖金类审批流程设置"));

    // --- the flow side ---
    PlaceLabel(this, QStringLiteral("审批流程部门"), 60, 120, 3000, 255);
    MSFlexGrid1 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid1"), 60, 390, 5655, 7900);
    MSFlexGrid1->setAccessibleName(QStringLiteral("审批流程部门"));
    MSFlexGrid1->SetCols(4);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetFormatString(QStringLiteral("<序  |<编号            |<提交部门                       |"));
    Command4 = PlaceButton(this, QStringLiteral("Command4"), QStringLiteral("新增流程"), 60, 8430, 1500, 400);
    Command7 = PlaceButton(this, QStringLiteral("Command7"), QStringLiteral("编辑提交部门"), 1680, 8430, 1800, 400);
    Command5 = PlaceButton(this, QStringLiteral("Command5"), QStringLiteral("删除流程"), 3600, 8430, 1500, 400);

    // --- the step side ---
    PlaceLabel(this, QStringLiteral("部门审批流程环节"), 5880, 120, 3000, 255);
    MSFlexGrid2 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid2"), 5880, 390, 6060, 5400);
    MSFlexGrid2->setAccessibleName(QStringLiteral("部门审批流程环节"));
    MSFlexGrid2->SetCols(5);
    MSFlexGrid2->SetFixedCols(1);
    MSFlexGrid2->SetFormatString(QStringLiteral("<序  |<部门                  |<岗位                  |<审批人    |"));
    MSFlexGrid2->SetSelectionMode(FlexGrid::flexSelectionByRow);
    const auto caption = [this](const QString& text, double top) {
        return PlaceLabel(this, text, 5880, top + 30, 700, 255);
    };
    constexpr double boxLeft = 6600;
    constexpr double boxWidth = 3600;
    // Each drop button sits at boxLeft + boxWidth − 330, so the box and its button together span
    // 3600, the same width as the drop-downs below them.
    Text1[0] = PlaceLabelled(caption(QStringLiteral("部门"), 5940), new TextBox(this), QStringLiteral("Text1_0"),
                             boxLeft, 5940, boxWidth - 330, kBonusFlowsBoxHeight);
    Command11[0] = PlaceDropButton(this, QStringLiteral("Command11_0"), QStringLiteral("选择部门"),
                                   boxLeft + boxWidth - 330, 5940, 330, kBonusFlowsBoxHeight);
    Text1[1] = PlaceLabelled(caption(QStringLiteral("岗位"), 6360), new TextBox(this), QStringLiteral("Text1_1"),
                             boxLeft, 6360, boxWidth - 330, kBonusFlowsBoxHeight);
    Command11[1] = PlaceDropButton(this, QStringLiteral("Command11_1"), QStringLiteral("选择岗位"),
                                   boxLeft + boxWidth - 330, 6360, 330, kBonusFlowsBoxHeight);
    Text1[2] = PlaceLabelled(caption(QStringLiteral("序号"), 6780), new TextBox(this), QStringLiteral("Text1_2"),
                             boxLeft, 6780, 900, kBonusFlowsBoxHeight);
    // This box only shows the selected step's row number, or the number a new step is expected to
    // take. Command2 never reads it; Command3 quotes it in its confirmation.
    Text1[2]->setReadOnly(true);
    PlaceLabel(this, QStringLiteral("审批顺序调整"), 10320, 5970, 1500, 255);
    Command8[kUp] = PlaceButton(this, QStringLiteral("Command8_1"), QStringLiteral("↑"), 10320, 6300, 480, 360);
    Command8[kUp]->setAccessibleName(QStringLiteral("上移"));
    Command8[kDown] = PlaceButton(this, QStringLiteral("Command8_0"), QStringLiteral("↓"), 10920, 6300, 480, 360);
    Command8[kDown]->setAccessibleName(QStringLiteral("下移"));
    Command6 = PlaceButton(this, QStringLiteral("Command6"), kNew, 6600, 7320, 1200, 400);
    Command2 = PlaceButton(this, QStringLiteral("Command2"), QStringLiteral("保存"), 7920, 7320, 1200, 400);
    Command3 = PlaceButton(this, QStringLiteral("Command3"), QStringLiteral("删除"), 9240, 7320, 1200, 400);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("关闭"), 10560, 8430, 1380, 400);

    // The drop-downs open below their boxes.
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), boxLeft, 6240, boxWidth, 2400);
    // Box top 5940 + height 300 = 6240 is the tree's top, and 6360 + 300 = 6660 is the list's top.
    TreeView1->setHeaderHidden(true);
    TreeView1->setAccessibleName(QStringLiteral("部门"));
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();
    List1 = Place(new ListBox(this), QStringLiteral("List1"), boxLeft, 6660, boxWidth, 1800);
    List1->setAccessibleName(QStringLiteral("岗位"));
    List1->hide();

    // --- the department panel over the flow grid and its buttons ---
    Picture1 = Place(new QFrame(this), QStringLiteral("Picture1"), 60, 390, 5655, 8565);
    // The panel starts at the grid's corner (60, 390) and reaches down to 390 + 8565 = 8955. That
    // is below the flow buttons, which end at 8430 + 400 = 8830, so while the panel is open it
    // covers the grid and all three buttons.
    Picture1->setFrameShape(QFrame::Box);
    // The filled background keeps the grid underneath from showing through.
    Picture1->setAutoFillBackground(true);
    PlaceLabel(Picture1, QStringLiteral("选择部门"), 120, 90, 3000, 255);
    Image1 = Place(new QToolButton(Picture1), QStringLiteral("Image1"), 5655 - 420, 60, 300, 300);
    Image1->setText(QStringLiteral("×"));
    Image1->setAccessibleName(QStringLiteral("关闭"));
    TreeView2 = Place(new KeyedTree(Picture1), QStringLiteral("TreeView2"), 120, 420, 5415, 7440);
    TreeView2->setHeaderHidden(true);
    TreeView2->setAccessibleName(QStringLiteral("提交部门"));
    TreeView2->SetImageList(DepartmentTreeImages());
    TreeView2->SetCheckboxes(true);
    Command9 = PlaceButton(Picture1, QStringLiteral("Command9"), QStringLiteral("保存"), 2760, 7980, 1260, 400);
    Command10 = PlaceButton(Picture1, QStringLiteral("Command10"), QStringLiteral("关闭"), 4200, 7980, 1260, 400);
    Picture1->hide();

    // This message panel is shown only by TreeView2_NodeCheck, over the open department panel.
    // Command12 closes it.
    Picture2 = Place(new QFrame(this), QStringLiteral("Picture2"), 600, 3000, 4575, 1800);
    Picture2->setFrameShape(QFrame::Box);
    Picture2->setAutoFillBackground(true);
    PlaceLabel(Picture2, QStringLiteral("枢衡"), 120, 90, 3000, 255);
    Label2 = PlaceLabel(Picture2, QString(), 120, 480, 4335, 700);
    Label2->setWordWrap(true);
    Command12 = PlaceButton(Picture2, QStringLiteral("Command12"), QStringLiteral("确定"), 1680, 1260, 1200, 400);
    Picture2->hide();

    StatusBar1 = AddStatusBar(QStringLiteral("StatusBar1"));
    MakeSessionPanels(*StatusBar1);
    SetClientSizeTwips(12060, 9360);

    // Flow edit and delete stay disabled until a flow row is selected in selectFlowRow.
    Command7->setEnabled(false);
    Command5->setEnabled(false);
    // A step always goes to the selected flow: adding waits until one is selected.
    Command6->setEnabled(false);
    Command2->setEnabled(false);
    Command3->setEnabled(false);

    connect(MSFlexGrid1, &FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { close(); });
    connect(TreeView2, &KeyedTree::NodeCheck, this, [this](TreeNode* node) { TreeView2_NodeCheck(node); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { hidePanel(); });
    connect(Image1, &QToolButton::clicked, this, [this] { hidePanel(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Command11[0], &QPushButton::clicked, this, [this] { Command11_Click(0); });
    connect(Command11[1], &QPushButton::clicked, this, [this] { Command11_Click(1); });
    connect(TreeView1, &KeyedTree::NodeClick, this, [this](TreeNode* node) { TreeView1_NodeClick(node); });
    connect(List1, &ListBox::Click, this, [this] { List1_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command8[kUp], &QPushButton::clicked, this, [this] { Command8_Click(kUp); });
    connect(Command8[kDown], &QPushButton::clicked, this, [this] { Command8_Click(kDown); });
}

void frm奖金类审批流程设置::showError(const db::Error& error) const { ReportDbError(error, ui::AppTitle()); }

void frm奖金类审批流程设置::Form_Load()
{
    // The grids are emptied before anything is read. TreeView1 is loaded from the database, and
    // TreeView2 is filled from the same result, so both trees carry the same keys without a second
    // read. If loading fails, TreeView2 stays unfilled.
    CenterForm(*this);
    ShowSessionInStatusBar(*StatusBar1);
    PrepareGrid(*MSFlexGrid2);
    PrepareGrid(*MSFlexGrid1);
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::DisplayPosition;
    // Every node is a department: the position picture would mislead.
    options.topImage = kDepartmentImage;
    options.childImage = kDepartmentImage;
    options.clearFirst = true;
    const auto departments = LoadDepartmentTree(*TreeView1, options);
    if (!departments) {
        showError(departments.error());
    } else if (const db::Status filled = FillDepartmentTree(*TreeView2, *departments, options); !filled) {
        showError(filled.error());
    }
    // The flows are listed even when a tree failed to load.
    刷新审批流程();
}

// --- flows -------------------------------------------------------------------------------------------

void frm奖金类审批流程设置::刷新审批流程()
{
    // The read comes first, so an error returns before redraw is switched off and leaves the grid
    // as it was.
    const db::Result<QList<BonusFlow>> flows = ReadBonusFlows();
    if (!flows) {
        showError(flows.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid1;
    grid.SetRedraw(false);
    grid.SetRows(1);
    // The first pass counts the rows. Each flow takes max(1, departments) rows, so flows with 3, 0
    // and 1 departments give 1 + 3 + 1 + 1 = 6 rows, the header included.
    int rows = 1;
    for (const BonusFlow& flow : *flows)
        rows += qMax(1, int(flow.departments.size()));
    grid.SetRows(rows);
    int row = 0;
    int ordinal = 0;
    for (const BonusFlow& flow : *flows) {
        ++ordinal;
        // A flow without departments still gets one row, with an empty department cell.
        const QStringList departments = flow.departments.isEmpty() ? QStringList{QString()} : flow.departments;
        for (const QString& department : departments) {
            ++row;
            grid.SetTextMatrix(row, kBonusOrdinal, QString::number(ordinal));
            grid.SetTextMatrix(row, kBonusFlowCode, flow.code);
            grid.SetTextMatrix(row, kBonusDepartment, department);
            grid.SetTextMatrix(row, kBonusFlowId, QString::number(flow.id));
        }
    }
    // The ordinal and code are written on every row of a flow. Free merging joins equal
    // neighbouring cells in those two columns, so each appears once per flow.
    grid.SetMergeCells(FlexGrid::flexMergeFree);
    grid.SetMergeCol(kBonusFlowCode, true);
    grid.SetMergeCol(kBonusOrdinal, true);
    FitRowNumbers(grid);
    grid.SetRedraw(true);
}

QString frm奖金类审批流程设置::selectedFlowCode() const
{
    // The result is empty when there is only the header or no current row. Callers take empty to
    // mean that no flow is chosen.
    if (MSFlexGrid1->Rows() < 2 || MSFlexGrid1->Row() < 1)
        return QString();
    return MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kBonusFlowCode);
}

void frm奖金类审批流程设置::MSFlexGrid1_Click()
{
    if (MSFlexGrid1->Rows() < 2)
        return;
    selectFlowRow(MSFlexGrid1->Row());
}

void frm奖金类审批流程设置::selectFlowRow(int row)
{
    FlexGrid& grid = *MSFlexGrid1;
    // A flow spans several rows, so every row with the same code is coloured, in the code and
    // department columns only. All other rows are reset to the palette's colours.
    const QString code = grid.TextMatrix(row, kBonusFlowCode);
    const QPalette palette = grid.palette();
    grid.SetRedraw(false);
    for (int r = 1; r < grid.Rows(); ++r) {
        const bool chosen = grid.TextMatrix(r, kBonusFlowCode) == code;
        for (const int col : {kBonusFlowCode, kBonusDepartment}) {
            grid.SetCellBackColor(r, col, chosen ? kFlowHighlight : palette.color(QPalette::Base));
            grid.SetCellForeColor(r, col, palette.color(chosen ? QPalette::HighlightedText : QPalette::Text));
        }
    }
    grid.SetRow(row);
    grid.SetRedraw(true);
    Command5->setEnabled(true);
    Command7->setEnabled(true);
    Command6->setEnabled(true);
    // No step is chosen yet, so save, delete and move stay off until a step row is clicked.
    setStepButtons(false, false, false);
    刷新审批环节(code);
}

void frm奖金类审批流程设置::openPanel(const QString& tag)
{
    Picture1->show();
    Picture1->raise();
    // Node indices run from 1 to Count. Every tick is cleared before the caller ticks the flow's
    // own departments.
    for (int i = 1; i <= TreeView2->Count(); ++i)
        if (TreeNode* node = TreeView2->NodeAt(i))
            node->SetChecked(false);
    // TreeView2_NodeCheck uses the tag to skip the flow's own rows, and Command9 uses it to choose
    // between adding a flow and saving one.
    m_panelTag = tag;
    Picture1->setProperty("Tag", tag);
}

void frm奖金类审批流程设置::hidePanel() { Picture1->hide(); }

void frm奖金类审批流程设置::Command4_Click()
{
    // While a new flow is being made, no step can be added, saved, deleted or moved.
    openPanel(kNew);
    Command6->setEnabled(false);
    setStepButtons(false, false, false);
}

void frm奖金类审批流程设置::Command7_Click()
{
    const QString code = selectedFlowCode();
    if (code.isEmpty())
        return;
    openPanel(code);
    // Stored departments are found by their code, so a department renamed since the flow was
    // saved is still ticked (and then saved under its current name).
    for (int row = 1; row < MSFlexGrid1->Rows(); ++row) {
        if (MSFlexGrid1->TextMatrix(row, kBonusFlowCode) != code)
            continue;
        const QString department = MSFlexGrid1->TextMatrix(row, kBonusDepartment);
        if (department.isEmpty())
            continue;
        // Tree keys are "$" followed by the department code.
        if (TreeNode* node = TreeView2->Node(u'$' + CodeOfItem(department))) {
            node->SetChecked(true);
            node->EnsureVisible();
        }
    }
    TreeView2->raise();
}

void frm奖金类审批流程设置::TreeView2_NodeCheck(TreeNode* node)
{
    if (!node || !node->Checked())
        return;
    // Strip the "$" from the key to get the department code. Unticking is never checked.
    const QString deptCode = node->Key().mid(1);
    // Every flow row is scanned. When editing, rows of the flow itself are skipped; for a new flow
    // the tag is 新增, so every flow counts. For example, while JL-000001 is being edited, ticking a
    // department already listed under JL-000002 is refused, and only the first clash found is
    // reported.
    for (int row = 1; row < MSFlexGrid1->Rows(); ++row) {
        const QString department = MSFlexGrid1->TextMatrix(row, kBonusDepartment);
        const QString flow = MSFlexGrid1->TextMatrix(row, kBonusFlowCode);
        if (department.isEmpty() || CodeOfItem(department) != deptCode || flow == m_panelTag)
            continue;
        // The key is remembered so that Command12 can untick exactly this node.
        m_refusedKey = node->Key();
        Label2->setText(node->Text() + QStringLiteral("已经在") + flow + QStringLiteral("提交部门之中，不能重复"));
        Picture2->show();
        Picture2->raise();
        // The refused tick stays until 确定; nothing may be saved with it.
        Command9->setEnabled(false);
        return;
    }
}

void frm奖金类审批流程设置::Command12_Click()
{
    if (TreeNode* node = TreeView2->Node(m_refusedKey))
        node->SetChecked(false);
    Picture2->hide();
    Command9->setEnabled(true);
}

void frm奖金类审批流程设置::Command9_Click()
{
    // While the refusal is showing nothing is saved, even though Command9 is also disabled then.
    if (Picture2->isVisible())
        return;
    QStringList departments;
    // The ticked nodes' texts are taken in tree order, so the current text of each department is
    // stored.
    for (int i = 1; i <= TreeView2->Count(); ++i)
        if (TreeNode* node = TreeView2->NodeAt(i); node && node->Checked())
            departments << node->Text();
    QString code = m_panelTag;
    // For a new flow, AddBonusFlow returns the generated code, which is then used to find and
    // select its rows.
    if (code == kNew) {
        const db::Result<QString> added = AddBonusFlow(departments);
        if (!added) {
            showError(added.error());
            return;
        }
        code = *added;
    } else if (const db::Status saved = SaveBonusFlowDepartments(code, departments); !saved) {
        showError(saved.error());
        // This means the flow was deleted elsewhere: the panel closes and the list is reloaded
        // with nothing chosen. On other errors the panel stays open, so the save can be retried.
        if (saved.error().isRowNotFound()) {
            hidePanel();
            reloadFlowsWithoutChoice();
        }
        return;
    }
    刷新审批流程();
    // After the reload, the flow's first row is made current and scrolled to the top if its cell
    // is out of view. Selecting it also loads its steps. The panel is hidden whether or not the
    // code is found.
    for (int row = 1; row < MSFlexGrid1->Rows(); ++row)
        if (MSFlexGrid1->TextMatrix(row, kBonusFlowCode) == code) {
            MSFlexGrid1->SetRow(row);
            const QRect cell = MSFlexGrid1->visualRect(MSFlexGrid1->model()->index(row, kBonusFlowCode));
            if (!MSFlexGrid1->viewport()->rect().contains(cell))
                MSFlexGrid1->SetTopRow(row);
            selectFlowRow(row);
            break;
        }
    hidePanel();
}

void frm奖金类审批流程设置::Command5_Click()
{
    const QString code = selectedFlowCode();
    if (code.isEmpty())
        return;
    if (ui::MsgBox(QStringLiteral("确认要删除第 ") + code + QStringLiteral(" 个审批流程？ "), ui::vbYesNo) != ui::vbYes)
        return;
    // Every row of a flow carries the same ID, so the current row gives it.
    const qint64 id = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), kBonusFlowId).toLongLong();
    if (const db::Status deleted = DeleteBonusFlow(id, code); !deleted) {
        showError(deleted.error());
        // Deleted meanwhile by another user: the list shows what is stored all the same.
        if (!deleted.error().isRowNotFound())
            return;
    }
    reloadFlowsWithoutChoice();
}

void frm奖金类审批流程设置::reloadFlowsWithoutChoice()
{
    // All flow and step controls go back to the state with no flow chosen. The move buttons keep
    // whatever state they had.
    刷新审批流程();
    setStepButtons(false, false, Command8[kUp]->isEnabled());
    // A step being added had its flow in the list; with none chosen there is none to add to.
    Command6->setText(kNew);
    Command6->setEnabled(false);
    Command7->setEnabled(false);
    Command5->setEnabled(false);
    // The step grid drops to its header row, and all three boxes are emptied.
    MSFlexGrid2->SetRows(1);
    for (TextBox* box : Text1)
        box->SetText(QString());
}

// --- steps -------------------------------------------------------------------------------------------

void frm奖金类审批流程设置::setStepButtons(bool save, bool remove, bool moves)
{
    Command2->setEnabled(save);
    Command3->setEnabled(remove);
    for (QPushButton* move : Command8)
        move->setEnabled(moves);
}

void frm奖金类审批流程设置::刷新审批环节(const QString& flowCode)
{
    // The read comes first, so an error leaves the step grid untouched.
    const db::Result<QList<BonusStep>> steps = ReadBonusSteps(flowCode);
    if (!steps) {
        showError(steps.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid2;
    grid.SetRedraw(false);
    grid.SetRows(1);
    grid.SetRows(1 + int(steps->size()));
    int row = 0;
    for (const BonusStep& step : *steps) {
        ++row;
        // The first column shows the position in the list, 1 to n, not the stored 序.
        // ReadBonusSteps orders by 序 and then ID, so row n is the n-th step.
        grid.SetTextMatrix(row, kBonusStepRow, QString::number(row));
        // The name comes from the position's department, not from 部门, and is empty when that
        // department is missing; the text then ends in a blank.
        grid.SetTextMatrix(row, kBonusStepDept, step.deptCode + u' ' + step.deptName);
        grid.SetTextMatrix(row, kBonusStepPosition, step.positionCode + u' ' + step.positionName);
        grid.SetTextMatrix(row, kBonusStepHolder, step.holder);
        grid.SetTextMatrix(row, kBonusStepId, QString::number(step.id));
    }
    // The last step becomes the current row. With no steps the current row is 0, which Command3
    // and Command8 treat as no step chosen.
    grid.SetRow(row);
    grid.SetRedraw(true);
}

void frm奖金类审批流程设置::MSFlexGrid2_Click()
{
    if (MSFlexGrid2->Rows() < 2)
        return;
    selectStepRow(MSFlexGrid2->Row());
}

void frm奖金类审批流程设置::selectStepRow(int row)
{
    // Choosing a step leaves add mode, so Command2 then updates this step instead of adding one.
    Command6->setText(kNew);
    setStepButtons(true, true, true);
    Text1[0]->SetText(MSFlexGrid2->TextMatrix(row, kBonusStepDept));
    Text1[1]->SetText(MSFlexGrid2->TextMatrix(row, kBonusStepPosition));
    Text1[2]->SetText(QString::number(row));
    SelectWholeRow(*MSFlexGrid2, row);
}

void frm奖金类审批流程设置::Command11_Click(int index)
{
    // Index 0 toggles the department tree. The tree preselects only a node whose key matches the
    // code in the box and whose text equals the box text exactly.
    if (index == 0) {
        TreeView1->setVisible(!TreeView1->isVisible());
        TreeView1->raise();
        const QString text = Text1[0]->Text();
        if (TreeNode* node = TreeView1->Node(u'$' + CodeOfItem(text)); node && !text.isEmpty() && node->Text() == text) {
            TreeView1->SetSelectedItem(node);
            node->EnsureVisible();
        }
        return;
    }
    List1->setVisible(!List1->isVisible());
    List1->raise();
    // Showing the line of the box is not a pick.
    m_quietList = true;
    for (int i = 0; i < List1->ListCount(); ++i)
        if (!Text1[1]->Text().isEmpty() && List1->List(i) == Text1[1]->Text()) {
            List1->SetListIndex(i);
            break;
        }
    m_quietList = false;
}

void frm奖金类审批流程设置::TreeView1_NodeClick(TreeNode* node)
{
    if (!node)
        return;
    Text1[0]->SetText(node->Text());
    // Picking a department reloads the position list for that department.
    员工列表(node->Text());
    TreeView1->hide();
}

void frm奖金类审批流程设置::员工列表(const QString& departmentText)
{
    // The code is taken from the "code name" text. On an error the list keeps its earlier lines.
    const db::Result<QStringList> lines = ReadPositionHolders(CodeOfItem(departmentText));
    if (!lines) {
        showError(lines.error());
        return;
    }
    List1->Clear();
    for (const QString& line : *lines)
        List1->AddItem(line);
}

void frm奖金类审批流程设置::List1_Click()
{
    // A click that lands on no item is ignored.
    if (m_quietList || List1->ListIndex() < 0)
        return;
    Text1[1]->SetText(List1->Text());
    List1->hide();
}

void frm奖金类审批流程设置::Command6_Click()
{
    // In either direction, the drop-downs close and both boxes are cleared.
    TreeView1->hide();
    List1->hide();
    Text1[0]->SetText(QString());
    Text1[1]->SetText(QString());
    // With the caption 新增, this enters add mode. Save is enabled; delete and move are disabled.
    // The number shown is Rows(), that is, step count + 1: with 3 steps it shows 4. The stored
    // number comes from MAX(序) + 1 in AddBonusStep.
    if (Command6->text() == kNew) {
        Command2->setEnabled(true);
        Command3->setEnabled(false);
        for (QPushButton* move : Command8)
            move->setEnabled(false);
        Command6->setText(kBonusFlowsCancel);
        Text1[2]->SetText(QString::number(MSFlexGrid2->Rows()));
        return;
    }
    // With the caption 取消, this cancels add mode. The move buttons stay disabled.
    Command6->setText(kNew);
    Command2->setEnabled(false);
    Command3->setEnabled(false);
}

void frm奖金类审批流程设置::Command2_Click()
{
    const QString flow = selectedFlowCode();
    // Both codes are taken from the box texts, and the department is checked before the position.
    // A missing flow returns silently, after the checks.
    const QString deptCode = CodeOfItem(Text1[0]->Text());
    const QString positionCode = CodeOfItem(Text1[1]->Text());
    if (deptCode.isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择部门"), ui::vbOKOnly);
        return;
    }
    if (positionCode.isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择岗位"), ui::vbOKOnly);
        return;
    }
    if (flow.isEmpty())
        return;
    qint64 id = 0;
    // The caption chooses the mode: 取消 means a step is being added; otherwise the step in the
    // current row is updated.
    if (Command6->text() == kBonusFlowsCancel) {
        const db::Result<AddedBonusStep> added = AddBonusStep(flow, deptCode, positionCode);
        if (!added) {
            showError(added.error());
            // Another user deleted the flow: the list shows what is stored.
            if (added.error().isRowNotFound())
                reloadFlowsWithoutChoice();
            return;
        }
        id = added->id;
    } else {
        id = MSFlexGrid2->TextMatrix(MSFlexGrid2->Row(), kBonusStepId).toLongLong();
        if (const db::Status updated = UpdateBonusStep(id, deptCode, positionCode); !updated) {
            showError(updated.error());
            // The step was deleted elsewhere, so the steps are reloaded and nothing is selected.
            if (updated.error().isRowNotFound())
                刷新审批环节(flow);
            return;
        }
    }
    刷新审批环节(flow);
    // Selecting the saved step by its ID also sets Command6 back to 新增, which ends add mode after
    // an add.
    for (int row = 1; row < MSFlexGrid2->Rows(); ++row)
        if (MSFlexGrid2->TextMatrix(row, kBonusStepId).toLongLong() == id) {
            selectStepRow(row);
            break;
        }
}

void frm奖金类审批流程设置::Command3_Click()
{
    const int row = MSFlexGrid2->Row();
    if (MSFlexGrid2->Rows() < 2 || row < 1)
        return;
    // The confirmation quotes the row number shown in Text1[2].
    if (ui::MsgBox(QStringLiteral("确认要删除第 ") + Text1[2]->Text() + QStringLiteral(" 个审批环节？ "), ui::vbYesNo)
        != ui::vbYes)
        return;
    const qint64 id = MSFlexGrid2->TextMatrix(row, kBonusStepId).toLongLong();
    if (const db::Status deleted = DeleteStepClosingGap(BonusSteps(), id); !deleted) {
        showError(deleted.error());
        // A step that is already gone still refreshes the list. Afterwards the boxes are cleared
        // and save and delete are turned off; the move buttons are left as they are.
        if (!deleted.error().isRowNotFound())
            return;
    }
    刷新审批环节(selectedFlowCode());
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    for (TextBox* box : Text1)
        box->SetText(QString());
}

void frm奖金类审批流程设置::Command8_Click(int index)
{
    FlexGrid& grid = *MSFlexGrid2;
    const int row = grid.Row();
    const int last = grid.Rows() - 1;
    const int other = index == kUp ? row - 1 : row + 1;
    // Up on the first row, down on the last row, or no row chosen writes nothing; a chosen row is
    // only reselected.
    if (row < 1 || (index == kUp && row < 2) || (index == kDown && row >= last)) {
        if (row >= 1)
            SelectWholeRow(grid, row);
        return;
    }
    QList<qint64> ids;
    for (int r = 1; r <= last; ++r)
        ids.append(grid.TextMatrix(r, kBonusStepId).toLongLong());
    // Example: 4 steps with row 3 moved down gives other = 4, so ids [a, b, c, d] become [a, b, d,
    // c]. Then upper = 3, and ids.mid(2) = [d, c] is numbered 3 and 4. Rows above upper keep their
    // stored 序.
    ids.swapItemsAt(row - 1, other - 1);
    const int upper = qMin(row, other);
    if (const db::Status written = RenumberBonusSteps(ids.mid(upper - 1), upper); !written) {
        showError(written.error());
        return;
    }
    刷新审批环节(selectedFlowCode());
    // The moved step now sits at row other. The check guards a list that came back shorter after
    // the refresh.
    if (other <= grid.Rows() - 1)
        selectStepRow(other);
}
