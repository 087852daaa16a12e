// Tab 3 of the budget plan window, "计划审批路径设置": the plan approval steps of the current
// system and its parallel-approval flag.
//
// Steps are numbered by what is stored, not by what the grid lists: a step whose department or
// position row is gone is not listed but keeps its number, so a new step is numbered above the
// system's highest stored number, and a move exchanges the two steps' stored numbers. 删除 and
// ↑/↓ act on the step a click put in the editor (m_shownStep), never on whatever row happens
// to be current; each of them is one transaction, and the grid follows only what was written.

#include "budget/plan_steps_tab.h"
#include "budget/budget_data.h"
#include "budget/budget_layout.h"

#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"
#include "platform/widgets/lists.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using budget_layout::kAdd;
using budget_layout::kBoxHeight;
using budget_layout::kCancelAdd;
using budget_layout::kCellMargin;
using budget_layout::kTitle;

// The step grid's columns; the step's ID is in the last one, after an empty column.
enum PlanStepColumn : int {
    kPlanRowNumber = 0,
    kPlanNumber = 1,
    kPlanDeptName = 2,
    kPlanPositionName = 3,
    kPlanRemark = 4,
    kPlanDeptCode = 5,
    kPlanPositionCode = 6,
    // The step ID is written to and read from this column: LoadPlanSteps and Command35_Click write
    // it, and RowOfPlanStep and Command32_Click read it.
    kPlanStepId = 8,
};
// Only these shown columns are widened to fit their text; the code and ID columns are not.
const QList<int> kWidened{kPlanRowNumber, kPlanNumber, kPlanDeptName, kPlanPositionName, kPlanRemark};

void InformSteps(const QString& text) { ui::MsgBox(text, ui::vbOKOnly + ui::vbInformation, kTitle); }

// A "code name" line with a code: the text before its first blank must not be empty.
bool HasCode(const QString& line) { return line.indexOf(u' ') > 0; }

// Matches the whole item text exactly. It returns -1 when the text is absent, and ShowPlanStep
// passes that to SetListIndex to leave the box with no choice.
int FindItem(const ComboBox& combo, const QString& text)
{
    for (int i = 0; i < combo.ListCount(); ++i) {
        if (combo.List(i) == text)
            return i;
    }
    return -1;
}

} // namespace

PlanStepsTab::PlanStepsTab(PlanStepsHost& host, QWidget* page, const QWidget& measure)
    : QObject(page), m_host(host), m_measure(measure)
{
    Frame9 = Place(new QGroupBox(QStringLiteral("审批环节列表"), page), QStringLiteral("Frame9"), 120, 720, 12960, 4200);
    MSFlexGrid4 = Place(new FlexGrid(Frame9), QStringLiteral("MSFlexGrid4"), 120, 300, 11460, 3780);
    MSFlexGrid4->setAccessibleName(QStringLiteral("审批环节列表"));
    MSFlexGrid4->SetFormatString(
        QStringLiteral("<序|<环节序号|<部门名称         |<岗位名称      |<备注         |部门代号|岗位代号|ID   |"));
    // Starts with one blank row under the header. MSFlexGrid4_Click ignores that row because its
    // number cell is empty.
    MSFlexGrid4->SetRows(2);
    Command36 = PlaceButton(Frame9, QStringLiteral("Command36"), QStringLiteral("刷新列表"), 11700, 300, 1140, 375);
    Command32[0] = PlaceButton(Frame9, QStringLiteral("Command32_0"), QStringLiteral("↑"), 11700, 780, 1140, 375);
    Command32[1] = PlaceButton(Frame9, QStringLiteral("Command32_1"), QStringLiteral("↓"), 11700, 1260, 1140, 375);
    Command32[0]->setAccessibleName(QStringLiteral("上移"));
    Command32[1]->setAccessibleName(QStringLiteral("下移"));

    const auto caption = [page](const QString& text, double left, double top) {
        return PlaceLabel(page, text, left, top + 45, 1200, 255);
    };
    Text5 = PlaceLabelled(caption(QStringLiteral("环节序号"), 240, 5040), new TextBox(page), QStringLiteral("Text5"),
                          1440, 5040, 2760, kBoxHeight);
    Combo10 = PlaceLabelled(caption(QStringLiteral("部门名称"), 4440, 5040),
                            new ComboBox(ComboBox::Style::DropDownCombo, page), QStringLiteral("Combo10"), 5640, 5040,
                            2760, kBoxHeight);
    Combo11 = PlaceLabelled(caption(QStringLiteral("岗位名称"), 8640, 5040),
                            new ComboBox(ComboBox::Style::DropDownCombo, page), QStringLiteral("Combo11"), 9840, 5040,
                            2760, kBoxHeight);
    Text6 = PlaceLabelled(caption(QStringLiteral("备注"), 240, 5460), new QPlainTextEdit(page), QStringLiteral("Text6"),
                          1440, 5460, 11160, 660);
    Text6->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Check2 = Place(new CheckBox(QStringLiteral("审批时采用平行审批方式"), page), QStringLiteral("Check2"), 240, 6240,
                   3600, 315);
    Command33 = PlaceButton(page, QStringLiteral("Command33"), kAdd, 4440, 6720, 1200, 375);
    Command34 = PlaceButton(page, QStringLiteral("Command34"), QStringLiteral("删除"), 5760, 6720, 1200, 375);
    Command35 = PlaceButton(page, QStringLiteral("Command35"), QStringLiteral("确定"), 7080, 6720, 1200, 375);

    connect(MSFlexGrid4, &FlexGrid::Click, this, [this] { MSFlexGrid4_Click(); });
    connect(Combo10, &ComboBox::Click, this, [this] { Combo10_Click(); });
    connect(Command36, &QPushButton::clicked, this, [this] { Command36_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(Command32[size_t(i)], &QPushButton::clicked, this, [this, i] { Command32_Click(i); });
    connect(Command33, &QPushButton::clicked, this, [this] { Command33_Click(); });
    connect(Command34, &QPushButton::clicked, this, [this] { Command34_Click(); });
    connect(Command35, &QPushButton::clicked, this, [this] { Command35_Click(); });
    connect(Check2, &CheckBox::Click, this, [this] { Check2_Click(); });
    // The step number is never typed. Only Command33_Click (the next free number) and ShowPlanStep
    // (the stored one) set it.
    Text5->setReadOnly(true);
}

void PlanStepsTab::HideKeyColumns()
{
    // Sets the width of the grid's last four columns to 0, so the columns after the remark stay
    // hidden.
    for (int col = MSFlexGrid4->Cols() - 4; col < MSFlexGrid4->Cols(); ++col)
        MSFlexGrid4->SetColWidth(col, 0);
}

// --- the lists ------------------------------------------------------------------------------------

void PlanStepsTab::FillCombo10()
{
    // The list is cleared before the read, so a failed read leaves it empty.
    Combo10->Clear();
    const db::Result<QList<CodeName>> departments = ReadPlanDepartments();
    if (!departments)
        return ShowBudgetError(departments.error());
    FillCodeNameList(*Combo10, *departments);
}

void PlanStepsTab::Combo10_Click()
{
    // Positions are cleared first, so a department with no choice or a failed read leaves the
    // position list empty.
    Combo11->Clear();
    if (Combo10->ListIndex() < 0)
        return;
    // CodeOfItem takes the code out of the department's "code name" line, which is the value
    // ReadPlanPositions filters by.
    const db::Result<QList<CodeName>> positions = ReadPlanPositions(CodeOfItem(Combo10->Text()));
    if (!positions)
        return ShowBudgetError(positions.error());
    FillCodeNameList(*Combo11, *positions);
}

void PlanStepsTab::LoadPlanSteps()
{
    ui::WaitCursor wait;
    FlexGrid& grid = *MSFlexGrid4;
    // Keeps only the header row. With no current system the grid stays empty.
    grid.SetRows(1);
    const qint64 systemId = m_host.currentSystemId();
    if (systemId <= 0)
        return;
    const db::Result<QList<PlanStep>> steps = ReadPlanSteps(systemId);
    if (!steps)
        return ShowBudgetError(steps.error());
    // One grid row per step plus the header. Column 0 shows the row's position in the list, which
    // can differ from the stored number.
    grid.SetRows(int(steps->size()) + 1);
    ColumnWidener widen(grid, m_measure, kCellMargin);
    for (qsizetype i = 0; i < steps->size(); ++i) {
        const PlanStep& step = steps->at(i);
        const int row = int(i) + 1;
        const QStringList cells{QString::number(row), step.number,   step.deptName,    step.positionName,
                                step.remark,          step.deptCode, step.positionCode};
        for (int col = 0; col < cells.size(); ++col)
            grid.SetTextMatrix(row, col, cells.at(col));
        grid.SetTextMatrix(row, kPlanStepId, QString::number(step.id));
        widen.toRow(row, kWidened);
    }
    // The last step's row becomes current. That does not put it in the editor or set m_shownStep.
    if (grid.Rows() > 1)
        grid.SetRow(grid.Rows() - 1);
}

// Row 0 is the header, so 0 means "not listed", and it is also the answer for an ID of 0 or below.
int PlanStepsTab::RowOfPlanStep(qint64 stepId) const
{
    if (stepId <= 0)
        return 0;
    const QString id = QString::number(stepId);
    for (int row = 1; row < MSFlexGrid4->Rows(); ++row) {
        if (MSFlexGrid4->TextMatrix(row, kPlanStepId) == id)
            return row;
    }
    return 0;
}

// --- the editor -------------------------------------------------------------------------------------

void PlanStepsTab::ShowPlanStep()
{
    // The editor is filled from the current row and cleared first, so a value missing from a list
    // leaves its box without a choice.
    const FlexGrid& grid = *MSFlexGrid4;
    const int row = grid.Row();
    Text5->clear();
    Text6->clear();
    Combo10->SetListIndex(-1);
    Combo11->SetListIndex(-1);
    Text5->SetText(grid.TextMatrix(row, kPlanNumber));
    Text6->setPlainText(grid.TextMatrix(row, kPlanRemark));
    // A department or position the lists do not have leaves its box without a choice.
    Combo10->SetListIndex(
        FindItem(*Combo10, CodeNameLine(grid.TextMatrix(row, kPlanDeptCode), grid.TextMatrix(row, kPlanDeptName))));
    Combo11->SetListIndex(FindItem(
        *Combo11, CodeNameLine(grid.TextMatrix(row, kPlanPositionCode), grid.TextMatrix(row, kPlanPositionName))));
}

void PlanStepsTab::MSFlexGrid4_Click()
{
    FlexGrid& grid = *MSFlexGrid4;
    const int row = grid.Row();
    // Nothing happens for the header, an empty grid, or a row with no number text.
    if (grid.Rows() < 2 || row < 1 || grid.TextMatrix(row, kPlanNumber).isEmpty())
        return;
    ShowPlanStep();
    // Selects the whole row from column 0 to the last column.
    grid.SetCol(0);
    grid.SetRowSel(row);
    grid.SetColSel(grid.Cols() - 1);
    // Records which step the editor now shows. 删除 and ↑/↓ act on this ID, whichever row is current
    // later.
    m_shownStep = grid.TextMatrix(row, kPlanStepId).toLongLong();
    // A click on a step ends add mode.
    SetAddingPlanStep(false);
}

void PlanStepsTab::SetAddingPlanStep(bool adding)
{
    // Add mode turns Command33 into a cancel button and disables ↑ and ↓, so no move can change
    // numbers while a new number is shown.
    m_adding = adding;
    Command33->setText(adding ? kCancelAdd : kAdd);
    for (QPushButton* button : Command32)
        button->setEnabled(!adding);
}

void PlanStepsTab::Command33_Click()
{
    const qint64 systemId = m_host.currentSystemId();
    if (systemId <= 0)
        return;
    // Clearing m_shownStep means 删除 and ↑/↓ do nothing until a row is clicked again.
    m_stepId = 0;
    m_shownStep = 0;
    // The number shown is only a preview. AddPlanStep reads the next number again when it stores,
    // and the grid shows that value.
    const db::Result<int> next = NextPlanStepNumber(systemId);
    if (!next)
        return ShowBudgetError(next.error());
    Text5->SetText(QString::number(*next));
    Text6->clear();
    Combo10->SetListIndex(-1);
    Combo11->SetListIndex(-1);
    // Toggles the mode, so a second click cancels adding but still leaves the editor cleared.
    SetAddingPlanStep(!m_adding);
    Combo10->setFocus();
}

void PlanStepsTab::Command35_Click()
{
    // A stored step is never rewritten in place: only a new one is stored.
    const qint64 systemId = m_host.currentSystemId();
    // 确定 only stores a new step; outside add mode it does nothing.
    if (!m_adding || systemId < 1)
        return;
    const QString department = Combo10->Text();
    const QString position = Combo11->Text();
    // A box whose text does not start with a code followed by a blank is rejected. For example,
    // "01 财务部" passes, but "财务部" (no blank) and " 财务部" (leading blank) fail.
    if (!HasCode(department)) {
        InformSteps(QStringLiteral("请选择审批部门！"));
        Combo10->setFocus();
        return;
    }
    if (!HasCode(position)) {
        InformSteps(QStringLiteral("请选择审批岗位！"));
        Combo11->setFocus();
        return;
    }
    const QString remark = Text6->toPlainText();
    const db::Result<AddedPlanStep> added = AddPlanStep(systemId, CodeOfItem(department), CodeOfItem(position), remark);
    if (!added) {
        ShowBudgetError(added.error());
        // A system another user deleted is no longer listed.
        if (added.error().isRowNotFound())
            m_host.reloadSystemList();
        return;
    }

    FlexGrid& grid = *MSFlexGrid4;
    // The new step is appended at the end without reloading the grid. For example, with 3 steps
    // the grid has 4 rows, so the new step goes in row 4 and shows "4".
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetRow(row);
    const QStringList cells{QString::number(row),
                            QString::number(added->number),
                            NameOfItem(department),
                            NameOfItem(position),
                            remark,
                            CodeOfItem(department),
                            CodeOfItem(position)};
    for (int col = 0; col < cells.size(); ++col)
        grid.SetTextMatrix(row, col, cells.at(col));
    grid.SetTextMatrix(row, kPlanStepId, QString::number(added->id));
    // Widens the shown columns to fit the new row's text.
    WidenColumnsToRow(grid, row, m_measure, kCellMargin, kWidened);
    Text5->clear();
    Text6->clear();
    Combo10->SetText(QString());
    Combo11->SetText(QString());
    SetAddingPlanStep(false);
}

// --- delete and move ------------------------------------------------------------------------------

void PlanStepsTab::Command34_Click()
{
    FlexGrid& grid = *MSFlexGrid4;
    // The target row is found by the ID of the step shown in the editor, not taken from the
    // current row. If that step is not listed, nothing happens.
    const int row = RowOfPlanStep(m_shownStep);
    if (row < 1)
        return;
    if (ui::MsgBox(QStringLiteral("是否要删除 ") + grid.TextMatrix(row, kPlanNumber) + u' '
                       + grid.TextMatrix(row, kPlanDeptName) + QStringLiteral("的设置？"),
                   ui::vbYesNo)
        != ui::vbYes)
        return;
    // The grid changes only after the database delete succeeds. A failure goes to
    // ShowPlanStepError, which reloads the grid if the step has gone.
    if (const db::Status deleted = DeletePlanStep(m_shownStep); !deleted)
        return ShowPlanStepError(deleted.error());

    bool numbered = false;
    // The deleted step's number is read before its row is removed. The later rows are lowered only
    // if this number parsed.
    const int bound = grid.TextMatrix(row, kPlanNumber).toInt(&numbered);
    // Fewer than 3 rows means the deleted step was the only one, so the grid drops back to just
    // its header.
    if (grid.Rows() < 3) {
        grid.SetRows(1);
    } else {
        grid.RemoveItem(row);
        // Mirrors DeletePlanStep's renumbering. For example, after deleting number 2, rows showing
        // 3 and 5 become 2 and 4, and every row's position column is renumbered from 1.
        for (int r = 1; r < grid.Rows(); ++r) {
            grid.SetTextMatrix(r, kPlanRowNumber, QString::number(r));
            // The later steps were lowered by one: the list says what is stored.
            bool ok = false;
            const int number = grid.TextMatrix(r, kPlanNumber).toInt(&ok);
            if (numbered && ok && number > bound)
                grid.SetTextMatrix(r, kPlanNumber, QString::number(number - 1));
        }
    }
    m_shownStep = 0;
    Text5->clear();
    Text6->clear();
    Combo10->SetListIndex(-1);
    Combo11->Clear();
}

void PlanStepsTab::ExchangePlanStepRows(int upper, int lower, const MovedNumbers& numbers)
{
    FlexGrid& grid = *MSFlexGrid4;
    // Every column from the department name onward, including the codes and the ID, is exchanged.
    // Column 0 stays with its row, and the number column is set from what SwapPlanSteps returned.
    for (int col = kPlanDeptName; col < grid.Cols(); ++col) {
        const QString text = grid.TextMatrix(upper, col);
        grid.SetTextMatrix(upper, col, grid.TextMatrix(lower, col));
        grid.SetTextMatrix(lower, col, text);
    }
    grid.SetTextMatrix(upper, kPlanNumber, numbers.upperRow);
    grid.SetTextMatrix(lower, kPlanNumber, numbers.lowerRow);
}

void PlanStepsTab::Command32_Click(int Index)
{
    ui::WaitCursor wait;
    FlexGrid& grid = *MSFlexGrid4;
    // Moves act only on the step last clicked, found by its ID. If it is not listed, nothing
    // happens.
    const int row = RowOfPlanStep(m_shownStep);
    if (row < 1)
        return;
    const auto stepAt = [&grid](int r) { return grid.TextMatrix(r, kPlanStepId).toLongLong(); };
    if (Index == 0) {
        // Row 1 has no row above it, so nothing is written, but the row is still re-selected.
        if (row >= 2) {
            // The upper row's position, row - 1, is passed so that steps with equal or missing
            // numbers get fresh numbers that match their rows.
            const db::Result<MovedNumbers> moved = SwapPlanSteps(stepAt(row - 1), stepAt(row), row - 1);
            if (!moved)
                return ShowPlanStepError(moved.error());
            ExchangePlanStepRows(row - 1, row, *moved);
        }
        // The row stays current: it now shows the step that moved down.
        grid.SetRow(row);
        // Re-reading the row sets m_shownStep to whichever step that row now holds.
        MSFlexGrid4_Click();
    } else if (row < grid.Rows() - 1) {
        const db::Result<MovedNumbers> moved = SwapPlanSteps(stepAt(row), stepAt(row + 1), row);
        if (!moved)
            return ShowPlanStepError(moved.error());
        ExchangePlanStepRows(row, row + 1, *moved);
        // The selection follows the step down to its new row, and the click updates the editor and
        // m_shownStep.
        grid.SetRow(row + 1);
        MSFlexGrid4_Click();
    }
}

void PlanStepsTab::ShowPlanStepError(const db::Error& error)
{
    ShowBudgetError(error);
    // Only a step that has gone triggers a reload and an empty editor; other errors leave the grid
    // and editor as they are.
    if (!error.isRowNotFound())
        return;
    LoadPlanSteps();
    m_shownStep = 0;
    Text5->clear();
    Text6->clear();
    Combo10->SetListIndex(-1);
    Combo11->Clear();
}

void PlanStepsTab::Command36_Click() { LoadPlanSteps(); }

// --- parallel approval --------------------------------------------------------------------------------

void PlanStepsTab::Check2_Click()
{
    // Only the current system's flag is written, whichever row of the list is current.
    const qint64 systemId = m_host.currentSystemId();
    if (systemId <= 0)
        return;
    // The new state of the box is what gets written.
    const bool parallel = Check2->Value() == CheckBox::vbChecked;
    if (const db::Status stored = SetParallelApproval(systemId, parallel); !stored) {
        ShowBudgetError(stored.error());
        // A system that has gone makes the host reload its list.
        if (stored.error().isRowNotFound())
            m_host.reloadSystemList();
        return;
    }
    // The host's list row is updated only after the write succeeds.
    m_host.showParallelApproval(systemId, parallel);
}

void PlanStepsTab::ShowParallelApproval(bool parallel)
{
    // Sets only the box's state from the flag.
    Check2->SetValue(parallel ? CheckBox::vbChecked : CheckBox::vbUnchecked);
}

// Empties the boxes and deselects both lists without removing their items.
void PlanStepsTab::ClearEditor()
{
    Text5->clear();
    Text6->clear();
    Combo10->SetListIndex(-1);
    Combo11->SetListIndex(-1);
}
