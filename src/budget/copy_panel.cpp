// The copy panel of the budget plan window ("选择", over the system list): a new system made
// from the current one, under the code, name, category, plan word and start date typed here.
//
// The copy's source is the stored system (mSystemID), read inside the copy's transaction:
// whatever the editor boxes, the list or the lines grid show unsaved never enters it. The panel
// keeps its texts after a copy or a cancel, so the next copy starts from them.

#include "budget/budget_layout.h"
#include "budget/budget_plan_dialog.h"
#include "budget/copy_data.h"

#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/dates.h"
#include "platform/vb/strings.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/grid_procedures.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

using budget_layout::kBoxHeight;
using budget_layout::kCellMargin;

// The system list's columns the copy fills.
enum CopyColumn : int {
    kCopyNumber = 0,
    kCopyCode = 1,
    kCopyName = 2,
    kCopyPlanWord = 3,
    kCopyCategory = 4,
    kCopyBudgetType = 5,
    kCopyControlType = 6,
    kCopyStartDate = 7,
    kCopyStopDate = 8,
    kCopyRemark = 9,
};

} // namespace

void Frm预算计划体系设置::BuildCopyPanel()
{
    QGroupBox* panel = Frame10;
    const auto pair = [panel](const QString& caption, auto* box, const QString& name, int column, double top) {
        const double left = column == 0 ? 240 : 4080;
        QLabel* label = PlaceLabel(panel, caption, left, top + 45, 960, 255);
        return PlaceLabelled(label, box, name, left + 960, top, 2640, kBoxHeight);
    };
    Text1[7] = pair(QStringLiteral("体系编号"), new TextBox(panel), QStringLiteral("Text1_7"), 0, 300);
    Text1[6] = pair(QStringLiteral("体系名称"), new TextBox(panel), QStringLiteral("Text1_6"), 1, 300);
    Combo13 = pair(QStringLiteral("部门类别"), new ComboBox(ComboBox::Style::DropDownCombo, panel),
                   QStringLiteral("Combo13"), 0, 720);
    Text1[8] = pair(QStringLiteral("预算计划字"), new TextBox(panel), QStringLiteral("Text1_8"), 1, 720);
    Text1[9] = pair(QStringLiteral("启用日期"), new TextBox(panel), QStringLiteral("Text1_9"), 0, 1140);
    Command17 = PlaceButton(panel, QStringLiteral("Command17"), QStringLiteral("确定"), 5040, 1125, 1200, 375);
    Command18 = PlaceButton(panel, QStringLiteral("Command18"), QStringLiteral("取消"), 6420, 1125, 1200, 375);

    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
    connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
}

void Frm预算计划体系设置::Command16_Click()
{
    if (mSystemID <= 0)
        return;
    Frame10->setVisible(true);
    Frame10->raise();
    Text1[7]->setFocus();
}

void Frm预算计划体系设置::Command18_Click() { Frame10->setVisible(false); }

bool Frm预算计划体系设置::CheckCopyPanel()
{
    const auto refuse = [](const QString& message, QWidget* box, bool systemTitle = false) {
        if (systemTitle)
            ui::MsgBox(message, ui::vbOKOnly + ui::vbInformation, QStringLiteral("系统提示"));
        else
            ui::MsgBox(message, ui::vbOKOnly + ui::vbInformation);
        box->setFocus();
        return false;
    };
    const QString code = vb::Trim(Text1[7]->Text());
    const QString name = vb::Trim(Text1[6]->Text());
    if (code.isEmpty())
        return refuse(QStringLiteral("请输入体系编号！"), Text1[7]);
    if (mYSTX().IsExistByTYBH(code, 0))
        return refuse(QStringLiteral("体系编号已存在，请重新输入！"), Text1[7], true);
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入体系名称！"), Text1[6]);
    if (mYSTX().IsExistByTYMC(name, 0))
        return refuse(QStringLiteral("体系名称已存在，请重新输入！"), Text1[6], true);
    if (vb::Trim(Text1[8]->Text()).isEmpty())
        return refuse(QStringLiteral("请输入预算计划字！"), Text1[8]);
    if (vb::Trim(Combo13->Text()).isEmpty())
        return refuse(QStringLiteral("请选择部门类别！"), Combo13);
    if (!vb::IsDate(Text1[9]->Text()))
        return refuse(QStringLiteral("请输入"), Text1[9]);
    return true;
}

void Frm预算计划体系设置::Command17_Click()
{
    ui::WaitCursor wait;
    if (!CheckCopyPanel())
        return;
    Frame10->setVisible(false);
    const qint64 source = mSystemID;
    NewSystemHeader header;
    header.code = vb::Trim(Text1[7]->Text());
    header.name = vb::Trim(Text1[6]->Text());
    header.planWord = vb::Trim(Text1[8]->Text());
    // A name that matches no category passes, and the copy stores an empty category code.
    header.categoryCode = mYSTX().GetNumByName(QStringLiteral("职能部门类别"), QStringLiteral("部门类别名称"),
                                               Combo13->Text(), QStringLiteral("部门类别代号"));
    // Stored "YYYY-MM-DD", like every date typed in this window.
    header.startDate = vb::ParseDate(Text1[9]->Text())->date().toString(QStringLiteral("yyyy-MM-dd"));
    const db::Result<CopiedSystem> copy = CopyBudgetSystem(source, header);
    if (!copy) {
        ui::MsgBox(copy.error().description, ui::vbOKOnly + ui::vbInformation);
        return;
    }

    FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Rows();
    grid.SetRows(row + 1);
    grid.SetRow(row);
    const QString category = vb::Trim(Combo13->Text());
    const QStringList cells{QString::number(row),
                            header.code,
                            header.name,
                            header.planWord,
                            category.contains(u' ') ? category.mid(category.indexOf(u' ') + 1) : category,
                            copy->budgetType,
                            copy->controlType,
                            copy->startDate,
                            QString(),
                            copy->remark};
    for (int col = kCopyNumber; col <= kCopyRemark; ++col)
        grid.SetTextMatrix(row, col, cells.at(col));
    grid.SetTextMatrix(row, grid.Cols() - 2, copy->parallel ? QStringLiteral("1") : QStringLiteral("0"));
    grid.SetTextMatrix(row, grid.Cols() - 1, QString::number(copy->id));
    QList<int> widened;
    for (int col = kCopyNumber; col <= kCopyStopDate; ++col)
        widened << col;
    WidenColumnsToRow(grid, row, *this, kCellMargin, widened);
    FitRowNumbers(grid); // the copy's number may have a digit more
}
