/*
 * Runs the countersign path steps form for the path given by SetContext. A grid lists the path's
 * steps, showing department, position with holder, decision right, step number and a hidden ID,
 * above the edit fields for one step. Clicking a row copies it into the fields. 新增 toggles an
 * adding mode in which 保存 inserts a new step instead of updating the current row. Deleting
 * renumbers the steps that follow, and the arrow buttons exchange two neighbours' numbers, each
 * through one data call. Every successful write reloads or rewrites the grid and reselects a row.
 * On a single-level path, loaded steps show 0 and the arrows do nothing.
 */
#include "contracts/path_steps_dialog.h"

#include "contracts/contracts_ui.h"
#include "contracts/path_steps_data.h"
#include "documents/documents_ui.h"
#include "organisation/department_tree.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/numbers.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kPathStepsDeptCol = 1;
constexpr int kPathStepsPositionCol = 2;
constexpr int kDecisionCol = 3;
constexpr int kStepCol = 4;
// The ID column is not among the widened ones.
constexpr int kPathStepsIdCol = 5;

const QString kPathStepsNew = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");
const QString kHas = QStringLiteral("有");
const QString kHasNot = QStringLiteral("无");
const QString kSingle = QStringLiteral("单级");
const QString kStepwise = QStringLiteral("逐级");
// The columns widened to fit their text; the ID column is not included.
const QList<int> kWidened{0, 1, 2, 3, 4};

void tellSteps(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示")); }

QString positionLine(const QString& code, const QString& name, const QString& holder)
{
    // For example, "P1", "X" and "Y" give "P1 X [Y]". The grid and Combo5 share this format, so 保存
    // can compare whole lines.
    return code + u' ' + name + QStringLiteral(" [") + holder + u']';
}

void darkRed(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    label->setPalette(palette);
}

} // namespace

frm合同会签路径详细设置::frm合同会签路径详细设置() : Form(QStringLiteral("frm合同会签路径详细设置"), TopLevel)
{
    SetCaption(QStringLiteral("合同会签路径详细设置"));

    Label1 = PlaceLabel(this, QString(), 240, 120, 8520, 360, QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setPointSizeF(10.5);
    Label1->setFont(heading);
    darkRed(Label1);

    MSFlexGrid2 = Place(new FlexGrid(this), QStringLiteral("MSFlexGrid2"), 240, 540, 8520, 3120);
    MSFlexGrid2->setAccessibleName(QStringLiteral("会签环节"));
    MSFlexGrid2->SetFormatString(
        QStringLiteral("^序  |<部门                    |<岗位                            |<决策权|环节|"));

    Label21 = PlaceLabel(this, QStringLiteral("部门"), 240, 3885, 600, 255, QStringLiteral("Label21"));
    Text13 = PlaceLabelled(Label21, new TextBox(this), QStringLiteral("Text13"), 840, 3840, 3600, 330);
    Text13->setReadOnly(true);
    Command10 = PlaceDropButton(this, QStringLiteral("Command10"), QStringLiteral("选择部门"), 4140, 3855, 285, 300);
    Label22 = PlaceLabel(this, QStringLiteral("岗位"), 4680, 3885, 600, 255, QStringLiteral("Label22"));
    Combo5 = PlaceLabelled(Label22, new ComboBox(ComboBox::Style::DropDownCombo, this), QStringLiteral("Combo5"), 5280,
                           3840, 3480, 330);
    Label23[0] = PlaceLabel(this, QStringLiteral("环节序号"), 240, 4365, 960, 255, QStringLiteral("Label23_0"));
    Text14 = PlaceLabelled(Label23[0], new TextBox(this), QStringLiteral("Text14"), 1200, 4320, 900, 330);
    Text14->setEnabled(false);
    Check2 = Place(new CheckBox(QStringLiteral("具有决策权"), this), QStringLiteral("Check2"), 2400, 4335, 1800, 300);
    Label23[1] = PlaceLabel(this, QStringLiteral("调整环节序号"), 4680, 4365, 1260, 255, QStringLiteral("Label23_1"));
    Command32[0] = PlaceButton(this, QStringLiteral("Command32_0"), QStringLiteral("▲"), 6000, 4320, 360, 330);
    Command32[1] = PlaceButton(this, QStringLiteral("Command32_1"), QStringLiteral("▼"), 6420, 4320, 360, 330);
    Command32[0]->setAccessibleName(QStringLiteral("上移"));
    Command32[1]->setAccessibleName(QStringLiteral("下移"));
    Label2 = PlaceLabel(this, QString(), 240, 4845, 8520, 255, QStringLiteral("Label2"));
    darkRed(Label2);

    Command6 = PlaceButton(this, QStringLiteral("Command6"), kPathStepsNew, 3000, 5400, 1200, 400);
    Command9 = PlaceButton(this, QStringLiteral("Command9"), QStringLiteral("保存"), 4440, 5400, 1200, 400);
    Command8 = PlaceButton(this, QStringLiteral("Command8"), QStringLiteral("删除"), 5880, 5400, 1200, 400);
    Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("关闭"), 7320, 5400, 1200, 400);

    // Drops down upwards: its bottom 30 twips above the department box.
    TreeView1 = Place(new KeyedTree(this), QStringLiteral("TreeView1"), 840, 3840 - 30 - 3000, 4200, 3000);
    TreeView1->setAccessibleName(QStringLiteral("部门"));
    TreeView1->SetImageList(DepartmentTreeImages());
    TreeView1->hide();

    SetClientSizeTwips(9000, 6000);

    connect(MSFlexGrid2, &FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(TreeView1, &KeyedTree::DblClick, this, [this] { TreeView1_DblClick(); });
    connect(Text13, &TextBox::textChanged, this, [this] { Text13_Change(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    // Index 0 is the up button and index 1 the down button.
    for (int i = 0; i < int(Command32.size()); ++i)
        connect(Command32[size_t(i)], &QPushButton::clicked, this, [this, i] { Command32_Click(i); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frm合同会签路径详细设置::SetContext(const PathStepsContext& context)
{
    Label1->setText(context.heading);
    // This must be set before the form is shown, because Form_Activate loads the steps of
    // m_pathNumber.
    m_pathNumber = context.pathNumber;
    m_typeCode = context.typeCode;
    m_kindTag = context.singleLevel ? kSingle : kStepwise;
    Label2->setText(context.singleLevel ? QStringLiteral("【注】本路径为单级会签路径")
                                        : QStringLiteral("【注】本路径为逐级会签路径"));
}

void frm合同会签路径详细设置::Form_Load()
{
    CenterForm(*this);
    DepartmentTreeOptions options;
    options.order = DepartmentOrder::DisplayPosition;
    options.topImage = kDepartmentImage;
    options.childImage = kPositionImage;
    options.clearFirst = true;
    if (const auto loaded = LoadDepartmentTree(*TreeView1, options); !loaded)
        ReportContractFailure(loaded.error());
    PrepareGrid(*MSFlexGrid2);
}

// Reloads on every activation, so the grid shows what is stored each time the form becomes active.
void frm合同会签路径详细设置::Form_Activate() { LoadPathSteps(); }

void frm合同会签路径详细设置::setAdding(bool adding)
{
    m_adding = adding;
    // While adding, the 新增 button reads 取消 and cancels the adding mode.
    Command6->setText(adding ? kCancel : kPathStepsNew);
}

void frm合同会签路径详细设置::LoadPathSteps()
{
    // Without a path number nothing is read, and the grid keeps its rows.
    if (m_pathNumber.trimmed().isEmpty())
        return;
    const db::Result<QList<PathStep>> steps = ReadPathSteps(m_pathNumber.trimmed());
    if (!steps) {
        ReportContractFailure(steps.error());
        return;
    }
    FlexGrid& grid = *MSFlexGrid2;
    grid.setVisible(false);
    // Drops every data row, keeping the fixed ones.
    grid.SetRows(grid.FixedRows());
    ColumnWidener widener(grid, *this, 90);
    for (const PathStep& step : *steps) {
        const int row = AppendNumberedRow(grid);
        grid.SetTextMatrix(row, kPathStepsDeptCol, CodeNameLine(step.deptCode, step.deptName));
        grid.SetTextMatrix(
            row, kPathStepsPositionCol,
            positionLine(step.positionCode, step.positionName, step.holder.isEmpty() ? kHasNot : step.holder));
        grid.SetTextMatrix(row, kDecisionCol, step.decision ? kHas : kHasNot);
        // A single-level path shows 0 whatever number is stored.
        grid.SetTextMatrix(row, kStepCol, singleLevel() ? QStringLiteral("0") : QString::number(step.step));
        grid.SetTextMatrix(row, kPathStepsIdCol, QString::number(step.id));
        widener.toRow(row, kWidened);
    }
    grid.setVisible(true);
    // A path with no steps opens straight into adding mode, with step 1.
    if (grid.Rows() <= grid.FixedRows()) {
        Command6_Click();
        return;
    }
    MSFlexGrid2_Click();
}

void frm合同会签路径详细设置::clearFields()
{
    Text13->SetText(QString());
    Combo5->SetListIndex(-1);
    Combo5->SetText(QString());
    Text14->SetText(QString());
    Check2->SetValue(CheckBox::vbUnchecked);
}

void frm合同会签路径详细设置::showRow(int row)
{
    const FlexGrid& grid = *MSFlexGrid2;
    Text13->SetText(grid.TextMatrix(row, kPathStepsDeptCol));
    Combo5->SetText(grid.TextMatrix(row, kPathStepsPositionCol));
    Check2->SetValue(grid.TextMatrix(row, kDecisionCol) == kHas ? CheckBox::vbChecked : CheckBox::vbUnchecked);
}

void frm合同会签路径详细设置::MSFlexGrid2_Click()
{
    clearFields();
    FlexGrid& grid = *MSFlexGrid2;
    const int row = CurrentDataRow(grid);
    // With no data row selected, the fields stay cleared and the mode is unchanged.
    if (row < 0)
        return;
    showRow(row);
    Text14->SetText(grid.TextMatrix(row, kStepCol));
    HighlightRow(grid, row);
    // Selecting a row ends adding mode, so the next 保存 updates that row.
    setAdding(false);
}

void frm合同会签路径详细设置::Command6_Click()
{
    FlexGrid& grid = *MSFlexGrid2;
    Text13->SetText(QString());
    Combo5->SetListIndex(-1);
    Combo5->SetText(QString());
    Text14->SetText(QStringLiteral("1"));
    Check2->SetValue(CheckBox::vbUnchecked);
    const int steps = grid.Rows() - grid.FixedRows();
    // Cancelling shows the last step again. For example, with three steps on a stepwise path, it
    // shows row three and its number. An empty grid stays in adding mode.
    if (m_adding) {
        if (steps == 0)
            return;
        const int last = grid.Rows() - 1;
        HighlightRow(grid, last);
        showRow(last);
        Text14->SetText(singleLevel() ? QStringLiteral("0") : grid.TextMatrix(last, kStepCol));
        setAdding(false);
        return;
    }
    setAdding(true);
    if (steps == 0)
        return;
    // The new step follows the last one: three steps give "4". An empty grid keeps "1", even on a
    // single-level path.
    Text14->SetText(singleLevel() ? QStringLiteral("0") : QString::number(steps + 1));
}

void frm合同会签路径详细设置::Command10_Click()
{
    TreeView1->setVisible(!TreeView1->isVisible());
    TreeView1->raise();
}

void frm合同会签路径详细设置::TreeView1_DblClick()
{
    const TreeNode* node = TreeView1->SelectedItem();
    if (!node)
        return;
    // The node text fills the department box, whose change handler then reloads the position list.
    Text13->SetText(node->Text());
    TreeView1->hide();
}

void frm合同会签路径详细设置::Text13_Change()
{
    // Cleared first, so the old department's positions go even when the box is emptied.
    Combo5->Clear();
    if (Text13->Text().trimmed().isEmpty())
        return;
    // Only positions that are active and have a holder are offered.
    const db::Result<QList<StepPosition>> positions = ReadStepPositions(CodeOfItem(Text13->Text()));
    if (!positions) {
        ReportContractFailure(positions.error());
        return;
    }
    for (const StepPosition& position : *positions)
        Combo5->AddItem(positionLine(position.code, position.name, position.holder));
}

void frm合同会签路径详细设置::Command9_Click()
{
    if (Text13->Text().trimmed().isEmpty()) {
        tellSteps(QStringLiteral("请选择部门！"));
        return;
    }
    const QString position = Combo5->Text();
    if (position.isEmpty()) {
        tellSteps(QStringLiteral("请选择岗位！"));
        return;
    }
    PathStepWrite step;
    step.typeCode = m_typeCode;
    step.pathNumber = m_pathNumber;
    step.deptCode = CodeOfItem(Text13->Text());
    step.positionCode = CodeOfItem(position);
    step.decision = Check2->Value() == CheckBox::vbChecked;
    // Text14 is disabled, so its number always comes from the code above.
    step.step = int(vb::Val(Text14->Text()));
    // A typed text must name an active position of the department.
    const db::Result<bool> known = IsActivePositionOf(step.positionCode, step.deptCode);
    if (!known) {
        ReportContractFailure(known.error());
        return;
    }
    if (!*known) {
        tellSteps(QStringLiteral("请选择岗位！"));
        return;
    }
    FlexGrid& grid = *MSFlexGrid2;
    if (m_adding) {
        // The check compares exact position lines, holder included.
        for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
            if (grid.TextMatrix(row, kPathStepsPositionCol) == position) {
                tellSteps(QStringLiteral("此岗位信息已存在，不能新增！"));
                return;
            }
        }
    }

    qint64 id = 0;
    int row = 0;
    if (m_adding) {
        const db::Result<qint64> added = InsertPathStep(step);
        if (!added) {
            // A path another user deleted: the list shows what is stored.
            reportWriteFailure(added.error(), 0);
            return;
        }
        id = *added;
        row = AppendNumberedRow(grid);
    } else {
        row = CurrentDataRow(grid);
        // A row without an ID is not saved.
        const std::optional<qint64> shown = RowId(grid, row);
        if (!shown)
            return;
        id = *shown;
        if (const db::Status updated = UpdatePathStep(id, step); !updated) {
            reportWriteFailure(updated.error(), row);
            return;
        }
    }
    // The row is written from the fields instead of being reloaded.
    grid.SetTextMatrix(row, kPathStepsDeptCol, Text13->Text());
    grid.SetTextMatrix(row, kPathStepsPositionCol, position);
    grid.SetTextMatrix(row, kDecisionCol, step.decision ? kHas : kHasNot);
    grid.SetTextMatrix(row, kStepCol, QString::number(step.step));
    grid.SetTextMatrix(row, kPathStepsIdCol, QString::number(id));
    WidenColumnsToRow(grid, row, *this, 90, kWidened);
    HighlightRow(grid, row);
    // The message reads m_adding before setAdding clears it.
    tellSteps(m_adding ? QStringLiteral("当前路径的部门及岗位新增保存成功！")
                       : QStringLiteral("当前路径的部门及岗位修改保存成功！"));
    setAdding(false);
}

void frm合同会签路径详细设置::reloadAt(int row)
{
    LoadPathSteps();
    FlexGrid& grid = *MSFlexGrid2;
    // A row outside the reloaded data rows selects nothing.
    if (row < grid.FixedRows() || row >= grid.Rows())
        return;
    grid.SetRow(row);
    MSFlexGrid2_Click();
}

void frm合同会签路径详细设置::reportWriteFailure(const db::Error& error, int row)
{
    ReportContractFailure(error);
    // Only a missing row triggers a reload; other failures leave the grid as shown.
    if (error.isRowNotFound())
        reloadAt(row);
}

void frm合同会签路径详细设置::Command8_Click()
{
    FlexGrid& grid = *MSFlexGrid2;
    const int row = CurrentDataRow(grid);
    const std::optional<qint64> id = RowId(grid, row);
    if (row < 0 || !id)
        return;
    const QStringList dept = grid.TextMatrix(row, kPathStepsDeptCol).split(u' ');
    const QStringList place = grid.TextMatrix(row, kPathStepsPositionCol).split(u' ');
    // The question names the department, then the position name and its bracketed holder.
    const QString question = QStringLiteral("确认要删除 ") + dept.value(1) + u' ' + place.value(1) + place.value(2)
                           + QStringLiteral(" 这个会签环节？");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return;
    // The steps after it take their new list positions; a single-level path keeps its numbers.
    const int remaining = grid.Rows() - grid.FixedRows() - 1;
    // For example, with one fixed row and steps on rows 1 to 4, deleting row 2 renumbers rows 3
    // and 4 to 2 and 3. Deleting the last row, row 4, gives row 3 the number 3 again.
    const int following = std::min(row, remaining);
    QList<std::pair<qint64, int>> renumbered;
    if (!singleLevel() && remaining > 0) {
        for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
            // The row's list position after the deletion: rows after the deleted one move up by
            // one.
            const int position = r < row ? r : r - 1;
            if (r != row && position >= following)
                renumbered.append({*RowId(grid, r), position});
        }
    }
    if (const db::Status deleted = DeletePathStep(*id, renumbered); !deleted) {
        reportWriteFailure(deleted.error(), row);
        return;
    }
    // Selects the row that took the deleted step's place, or the new last row.
    reloadAt(following);
}

void frm合同会签路径详细设置::Command32_Click(int Index)
{
    if (singleLevel())
        return;
    FlexGrid& grid = *MSFlexGrid2;
    const int row = CurrentDataRow(grid);
    // Up exchanges the step with the row above it, and down with the row below.
    const int other = Index == 0 ? row - 1 : row + 1;
    if (row < 0 || other < grid.FixedRows() || other >= grid.Rows())
        return;
    const std::optional<qint64> id = RowId(grid, row);
    const std::optional<qint64> otherId = RowId(grid, other);
    if (!id || !otherId)
        return;
    // The numbers swapped are the row indices, not the stored numbers. For example, moving row 3
    // up gives its step 2 and the step on row 2 the number 3. The reload then shows the moved step
    // on row 2.
    if (const db::Status moved = ExchangePathSteps(*id, other, *otherId, row); !moved) {
        reportWriteFailure(moved.error(), row);
        return;
    }
    reloadAt(other);
}

void frm合同会签路径详细设置::Command1_Click() { Unload(); }

void ShowPathSteps(const PathStepsContext& context)
{
    frm合同会签路径详细设置* form = LoadForm<frm合同会签路径详细设置>();
    // The context is set before ShowModal, so the form's activation already loads the right path.
    form->SetContext(context);
    form->ShowModal();
}
