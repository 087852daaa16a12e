// The scale benchmark's steps of the approval subsystem.

#include "steps/step_kit.h"

#include "approval/bonus_flows_dialog.h"
#include "approval/reimbursement_paths_dialog.h"
#include "approval/sign_report_flows_dialog.h"

#include "platform/forms/form.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

namespace {

using namespace bench;

// What the scale benchmark's steps of the sign-report and bonus approval flows need: choosing a
// flow as a click on its grid row does, what the dialogs show, and the bare SQL of it.

// frm签报流程设置 (open): the type chosen, then the flow's grid row made current and clicked.
void ChooseSignFlow(const QString& type, const QString& code)
{
    frm签报流程设置* form = LoadedForm<frm签报流程设置>();
    // The combo is only set when its text differs, so choosing the type already shown does not set
    // it a second time; with several matching items the last wins.
    if (form->Combo1->Text() != type)
        for (int i = 0; i < form->Combo1->ListCount(); ++i)
            if (form->Combo1->List(i) == type)
                form->Combo1->SetListIndex(i);
    FlexGrid& grid = *form->MSFlexGrid1;
    // Data rows start at 1, below the header; CodeOfItem takes the code out of column 1's text for
    // the compare, and the first match wins; with no match the current row stays and the click
    // still runs.
    for (int row = 1; row < grid.Rows(); ++row)
        if (CodeOfItem(grid.TextMatrix(row, 1)) == code) {
            grid.SetRow(row);
            break;
        }
    form->MSFlexGrid1_Click();
}

qint64 SignFlowsShown()
{
    const frm签报流程设置* form = LoadedForm<frm签报流程设置>();
    // Grid data rows, tree nodes, and the items of Combo2, List1 and List2, added into one number.
    return form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() + form->Combo2->ListCount()
         + form->List1->ListCount() + form->List2->ListCount();
}

// The active flows of a type; the nodes of a flow; a department's positions.
QList<FloorQuery> SignFlowListFloor(const QString& type)
{
    // Only active flows of the type, ordered by flow code.
    return {{QStringLiteral("SELECT ID, 流程代号, 流程名称, 部门类别, 设置日期, 终止日期 FROM 签报流程"
                            " WHERE 签报类别 = ? AND 终止日期 IS NULL ORDER BY 流程代号"),
             {type}}};
}

QList<FloorQuery> SignFlowNodesFloor(const QString& code)
{
    // Left joins keep a node whose department, position or holder is missing, so every node of the
    // flow is read.
    return {{QStringLiteral("SELECT 签报流程设置.部门编号, 职能部门new.职能部门名称, 签报流程设置.岗位编号,"
                            " 岗位信息new.岗位名称, 员工档案.姓名, 签报流程设置.顺序, 签报流程设置.ID"
                            " FROM 签报流程设置"
                            " LEFT JOIN 职能部门new ON 签报流程设置.部门编号 = 职能部门new.职能部门编号"
                            " LEFT JOIN 岗位信息new ON 签报流程设置.岗位编号 = 岗位信息new.岗位代号"
                            " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                            " WHERE 签报流程设置.流程代号 = ? ORDER BY 签报流程设置.顺序, 签报流程设置.ID"),
             {code}}};
}

QList<FloorQuery> SignFlowPositionsFloor(const QString& deptCode)
{
    // Only active positions of an active department; ordering by code length then code puts "G9"
    // before "G10".
    return {{QStringLiteral("SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号,"
                            " 岗位信息new.岗位名称, 员工档案.姓名"
                            " FROM 职能部门new INNER JOIN 岗位信息new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                            " LEFT JOIN 员工档案 ON 员工档案.工号 = 岗位信息new.工号"
                            " WHERE 职能部门new.职能部门编号 = ? AND 职能部门new.终止日期 IS NULL"
                            " AND 岗位信息new.终止日期 IS NULL"
                            " ORDER BY len(岗位信息new.岗位代号), 岗位信息new.岗位代号"),
             {deptCode}}};
}

// frm奖金类审批流程设置 (open): the flow's first grid row made current; with `click` the click
// on it runs too.
void ChooseBonusFlow(const QString& code, bool click)
{
    frm奖金类审批流程设置* form = LoadedForm<frm奖金类审批流程设置>();
    FlexGrid& grid = *form->MSFlexGrid1;
    // Column 1 is compared with the code as it stands, unlike ChooseSignFlow, which passes the
    // text through CodeOfItem first.
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, 1) == code) {
            grid.SetRow(row);
            break;
        }
    // With click false the row is only made current, leaving the click for a timed act.
    if (click)
        form->MSFlexGrid1_Click();
}

// The department text ("code name") of a department node of the dialog's drop-down tree.
QString BonusDepartmentText(const QString& deptCode)
{
    const TreeNode* node = LoadedForm<frm奖金类审批流程设置>()->TreeView1->Node(u'$' + deptCode);
    // A department the tree lacks falls back to the bare code.
    return node ? node->Text() : deptCode;
}

qint64 BonusFlowsShown()
{
    const frm奖金类审批流程设置* form = LoadedForm<frm奖金类审批流程设置>();
    qint64 ticked = 0;
    // Node indexes run from 1 to Count(); a ticked node adds one more to the total, so it counts
    // twice.
    for (int i = 1; i <= form->TreeView2->Count(); ++i)
        ticked += form->TreeView2->NodeAt(i)->Checked() ? 1 : 0;
    return form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() + form->TreeView2->Count()
         + form->MSFlexGrid2->Rows() - 1 + form->List1->ListCount() + ticked;
}

// Every flow; the steps of a flow; a department's positions with their current holders.
QList<FloorQuery> BonusFlowListFloor()
{
    // Every flow, with no filter for ended ones.
    return {{QStringLiteral("SELECT ID, 编号, 提交部门 FROM 奖金类审批流程设置 ORDER BY ID"), {}}};
}

QList<FloorQuery> BonusStepsFloor(const QString& code)
{
    // The flow's steps in order of 序, then ID; left joins keep a step whose position or holder is
    // missing.
    return {{QStringLiteral("SELECT S.ID, S.序, S.部门, 职能部门new.职能部门名称, S.岗位, 岗位信息new.岗位名称, 员工档案.姓名"
                            " FROM 奖金类审批流程详细 S"
                            " LEFT JOIN 岗位信息new ON S.岗位 = 岗位信息new.岗位代号"
                            " LEFT JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                            " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                            " WHERE S.编号 = ? ORDER BY S.序, S.ID"),
             {code}}};
}

QList<FloorQuery> BonusHoldersFloor(const QString& deptCode)
{
    // Inner joins keep only positions with a current holder (离岗日期 IS NULL): a position with no
    // holder is left out, and one with two current holders appears twice.
    return {{QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名"
                            " FROM 岗位员工new INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                            " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                            " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                            " AND 岗位员工new.离岗日期 IS NULL"
                            " ORDER BY len(岗位信息new.岗位代号), 岗位信息new.岗位代号"),
             {deptCode}}};
}

} // namespace

void DefineApprovalSteps(BenchSteps& bench)
{
    const LargeOrganisationSample& s = bench.sample;

    // frm报销审批路径设置: the categories, the department tree and the path list, with the first
    // path selected; then another path's selection (its row, its steps and the positions of its
    // first step's department).
    using ReimbursementPaths = frm报销审批路径设置;
    // No WHERE here: the open step adds the active-path filter and pathFloor adds one code; the
    // inner join drops a path whose department category has no row.
    const QString pathColumns = QStringLiteral(
        "SELECT P.ID, P.审批路径代号, P.审批路径名称, P.报销部门类别代号, 职能部门类别.部门类别名称, P.报销类别,"
        " P.金额下限, P.金额上限, P.本部门主管审批, P.本部门审批岗位, P.层次, P.备注 FROM 报销审批路径设置 P"
        " INNER JOIN 职能部门类别 ON P.报销部门类别代号 = 职能部门类别.部门类别代号");
    // MIN(ID) picks one setting row when a path code appears more than once.
    const QString pathSteps = QStringLiteral(
        "SELECT 报销审批路径.ID, 报销审批路径.审批环节序号, 报销审批路径.层次, 报销审批路径.部门代号,"
        " 职能部门new.职能部门名称, 报销审批路径.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 FROM 报销审批路径"
        " LEFT JOIN 职能部门new ON 报销审批路径.部门代号 = 职能部门new.职能部门编号"
        " LEFT JOIN 岗位信息new ON 报销审批路径.岗位代号 = 岗位信息new.岗位代号"
        " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
        " WHERE 报销审批路径.报销审批ID = (SELECT MIN(ID) FROM 报销审批路径设置 WHERE 审批路径代号 = ?)"
        " AND 报销审批路径.终止日期 IS NULL ORDER BY 报销审批路径.审批环节序号, 报销审批路径.ID");
    // Positions of the department in step 1 of the path; the inner join with 员工档案 keeps only
    // positions that have a holder.
    const QString firstStepPositions = QStringLiteral(
        "SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 FROM 岗位信息new"
        " INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号 WHERE 岗位信息new.职能部门代号 ="
        " (SELECT 部门代号 FROM 报销审批路径 WHERE 审批环节序号 = 1 AND 报销审批ID ="
        " (SELECT MIN(ID) FROM 报销审批路径设置 WHERE 审批路径代号 = ?)) AND 岗位信息new.终止日期 IS NULL"
        " ORDER BY 岗位信息new.岗位代号");
    // [=] copies the three strings into the closure, which outlives this function inside the
    // steps.
    const auto pathFloor = [=](const QString& code) {
        return QList<FloorQuery>{{pathColumns + QStringLiteral(" WHERE P.审批路径代号 = ?"), {code}},
                                 {pathSteps, {code}},
                                 {firstStepPositions, {code}}};
    };
    const auto stepsShown = [] {
        const ReimbursementPaths* form = LoadedForm<ReimbursementPaths>();
        // The selected path's steps in the second grid plus the items of cobGW, the first step's
        // positions.
        return qint64(form->MSFlexGrid2->Rows() - 1 + form->cobGW->ListCount());
    };
    // The list's first path (the first category's lowest ID) and one from the middle.
    const QString firstPath = QStringLiteral("BXL000001");
    const QString otherPath = QStringLiteral("BXL000500");
    bench.steps.append(BenchStep{
        QStringLiteral("frm报销审批路径设置: open"), [] {}, [] { LoadForm<ReimbursementPaths>()->Show(); },
        [stepsShown] {
            const ReimbursementPaths* form = LoadedForm<ReimbursementPaths>();
            return qint64(form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() + form->cobLB->ListCount()
                          + form->cobBX->ListCount())
                 + stepsShown();
        },
        [] { unload<ReimbursementPaths>(); },
        QList<FloorQuery>{{QStringLiteral("SELECT 部门类别代号, 部门类别名称 FROM 职能部门类别 ORDER BY 部门类别代号"), {}},
                          {QStringLiteral("SELECT 类别, ID FROM 科目类别 ORDER BY ID"), {}},
                          {kDepartmentsLatest + kByLengthThenCode, {}},
                          {pathColumns
                               + QStringLiteral(" WHERE P.终止日期 IS NULL"
                                                " ORDER BY P.报销部门类别代号, P.ID"),
                           {}}}
            + pathFloor(firstPath)});
    bench.steps.append(BenchStep{QStringLiteral("frm报销审批路径设置: select a path"),
                                 [otherPath] {
                                     ReimbursementPaths* form = LoadForm<ReimbursementPaths>();
                                     form->Show();
                                     // The row is chosen before timing; with several matches the
                                     // last wins, and with none the click acts on whatever row is
                                     // current.
                                     for (int row = 1; row < form->MSFlexGrid1->Rows(); ++row)
                                         if (form->MSFlexGrid1->TextMatrix(row, 1) == otherPath)
                                             form->MSFlexGrid1->SetRow(row);
                                 },
                                 [] { LoadedForm<ReimbursementPaths>()->MSFlexGrid1_Click(); },
                                 [stepsShown] { return 1 + stepsShown(); }, [] { unload<ReimbursementPaths>(); },
                                 pathFloor(otherPath)});

    // frm签报流程设置 and frm奖金类审批流程设置: the sign-report dialog with its categories and
    // department tree; a type chosen, a flow selected with its nodes, a department clicked for its
    // positions. The bonus dialog with its flows and both department trees from one read; a flow
    // selected with its steps, its departments ticked by key, a department's position holders.
    {
        using SignFlows = frm签报流程设置;
        using BonusFlows = frm奖金类审批流程设置;
        // Appended to the department query in the floors of both dialogs.
        const QString byPosition = QStringLiteral(" ORDER BY 职能部门new.显示协调位置");
        // before is empty because the act loads the form, and after unloads it, so every run opens
        // it anew.
        bench.steps.append(BenchStep{QStringLiteral("frm签报流程设置: open"),
                                     [] {},
                                     [] { LoadForm<SignFlows>()->Show(); },
                                     [] { return SignFlowsShown(); },
                                     [] { unload<SignFlows>(); },
                                     {{kDepartmentsLatest + byPosition, {}},
                                      {QStringLiteral("SELECT 部门类别代号, 部门类别名称 FROM 职能部门类别 WHERE 终止日期 IS NULL"
                                                      " ORDER BY 部门类别代号"),
                                       {}}}});
        bench.steps.append(
            BenchStep{QStringLiteral("frm签报流程设置: choose a type"), [] { LoadForm<SignFlows>()->Show(); },
                      [s] {
                          ComboBox& types = *LoadedForm<SignFlows>()->Combo1;
                          for (int i = 0; i < types.ListCount(); ++i)
                              if (types.List(i) == s.signReportType)
                                  types.SetListIndex(i);
                      },
                      [] { return SignFlowsShown(); }, [] { unload<SignFlows>(); }, SignFlowListFloor(s.signReportType)});
        bench.steps.append(
            BenchStep{QStringLiteral("frm签报流程设置: select a flow"), [] { LoadForm<SignFlows>()->Show(); },
                      [s] { ChooseSignFlow(s.signReportType, s.signFlow); }, [] { return SignFlowsShown(); },
                      [] { unload<SignFlows>(); }, SignFlowListFloor(s.signReportType) + SignFlowNodesFloor(s.signFlow)});
        bench.steps.append(BenchStep{
            QStringLiteral("frm签报流程设置: click a department"), [] { LoadForm<SignFlows>()->Show(); },
            [s] { LoadedForm<SignFlows>()->添加岗位信息(u'$' + s.departmentCode); }, [] { return SignFlowsShown(); },
            [] { unload<SignFlows>(); }, SignFlowPositionsFloor(s.departmentCode)});
        bench.steps.append(BenchStep{QStringLiteral("frm奖金类审批流程设置: open"), [] {}, [] { ShowForm<BonusFlows>(); },
                                     [] { return BonusFlowsShown(); }, [] { unload<BonusFlows>(); },
                                     QList<FloorQuery>{{kDepartmentsLatest + byPosition, {}}} + BonusFlowListFloor()});
        bench.steps.append(BenchStep{QStringLiteral("frm奖金类审批流程设置: select a flow"),
                                     [s] {
                                         ShowForm<BonusFlows>();
                                         // The row is made current without the click, so only the
                                         // click is timed.
                                         ChooseBonusFlow(s.bonusFlow, false);
                                     },
                                     [] { LoadedForm<BonusFlows>()->MSFlexGrid1_Click(); },
                                     [] { return BonusFlowsShown(); }, [] { unload<BonusFlows>(); },
                                     BonusStepsFloor(s.bonusFlow)});
        // Both timed: the edit alone reads nothing, its ticks are set by key.
        bench.steps.append(BenchStep{QStringLiteral("frm奖金类审批流程设置: select a flow, 编辑提交部门"),
                                     [s] {
                                         ShowForm<BonusFlows>();
                                         ChooseBonusFlow(s.bonusFlow, false);
                                     },
                                     [] {
                                         LoadedForm<BonusFlows>()->MSFlexGrid1_Click();
                                         // Command7_Click follows the click in the same timed act,
                                         // so its time adds to the click's; its floor reads only
                                         // the flow's steps.
                                         LoadedForm<BonusFlows>()->Command7_Click();
                                     },
                                     [] { return BonusFlowsShown(); }, [] { unload<BonusFlows>(); },
                                     BonusStepsFloor(s.bonusFlow)});
        bench.steps.append(BenchStep{
            QStringLiteral("frm奖金类审批流程设置: click a department for its positions"), [] { ShowForm<BonusFlows>(); },
            [s] { LoadedForm<BonusFlows>()->员工列表(BonusDepartmentText(s.departmentCode)); },
            [] { return BonusFlowsShown(); }, [] { unload<BonusFlows>(); }, BonusHoldersFloor(s.departmentCode)});
    }
}
