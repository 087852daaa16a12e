/*
 * Drives the sign-report and bonus flow dialogs the way a user would, counts what they display,
 * and supplies the bare SQL of the same data as floor queries. The Choose functions act on a form
 * that is already loaded: they make a grid row current and, where asked, call the form's own click
 * handler. The Shown functions add up grid rows, tree nodes and list entries of the loaded form
 * into one figure. The Floor functions return each statement with its bound parameters.
 */
#include "approval_flow_steps.h"

#include "approval/bonus_flows_dialog.h"
#include "approval/sign_report_flows_dialog.h"
#include "platform/forms/form.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

void ChooseSignFlow(const QString& type, const QString& code)
{
    // The combo is changed only when it does not already show the type; every entry equal to the
    // type is selected in turn.
    frm签报流程设置* form = LoadedForm<frm签报流程设置>();
    if (form->Combo1->Text() != type)
        for (int i = 0; i < form->Combo1->ListCount(); ++i)
            if (form->Combo1->List(i) == type)
                form->Combo1->SetListIndex(i);
    FlexGrid& grid = *form->MSFlexGrid1;
    // Row 0 is the header, and the code is taken out of the item text in column 1.
    for (int row = 1; row < grid.Rows(); ++row)
        if (CodeOfItem(grid.TextMatrix(row, 1)) == code) {
            grid.SetRow(row);
            break;
        }
    // The click runs even when no row matched, on whatever row is then current.
    form->MSFlexGrid1_Click();
}

qint64 SignFlowsShown()
{
    const frm签报流程设置* form = LoadedForm<frm签报流程设置>();
    // One is taken off for the grid's header row; the tree, the combo and both lists are counted
    // whole.
    return form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() + form->Combo2->ListCount()
         + form->List1->ListCount() + form->List2->ListCount();
}

QList<FloorQuery> SignFlowListFloor(const QString& type)
{
    // Only flows of the type that have not ended, that is with 终止日期 null, are listed.
    return {{QStringLiteral("SELECT ID, 流程代号, 流程名称, 部门类别, 设置日期, 终止日期 FROM 签报流程"
                            " WHERE 签报类别 = ? AND 终止日期 IS NULL ORDER BY 流程代号"),
             {type}}};
}

QList<FloorQuery> SignFlowNodesFloor(const QString& code)
{
    // The LEFT JOINs keep a node whose department, position or holder is missing; ID breaks ties
    // in 顺序.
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
    // Ordering by code length first puts "9" before "10", which plain text order would reverse.
    return {{QStringLiteral("SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号,"
                            " 岗位信息new.岗位名称, 员工档案.姓名"
                            " FROM 职能部门new INNER JOIN 岗位信息new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                            " LEFT JOIN 员工档案 ON 员工档案.工号 = 岗位信息new.工号"
                            " WHERE 职能部门new.职能部门编号 = ? AND 职能部门new.终止日期 IS NULL"
                            " AND 岗位信息new.终止日期 IS NULL"
                            " ORDER BY len(岗位信息new.岗位代号), 岗位信息new.岗位代号"),
             {deptCode}}};
}

void ChooseBonusFlow(const QString& code, bool click)
{
    frm奖金类审批流程设置* form = LoadedForm<frm奖金类审批流程设置>();
    FlexGrid& grid = *form->MSFlexGrid1;
    // Unlike sign flows, the whole text of column 1 is compared with the code.
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, 1) == code) {
            grid.SetRow(row);
            break;
        }
    // Without click, only the current row changes and the form's click handler does not run.
    if (click)
        form->MSFlexGrid1_Click();
}

QString BonusDepartmentText(const QString& deptCode)
{
    // Department nodes are keyed by a '$' before the code; when no node exists, the code alone is
    // returned.
    const TreeNode* node = LoadedForm<frm奖金类审批流程设置>()->TreeView1->Node(u'$' + deptCode);
    return node ? node->Text() : deptCode;
}

qint64 BonusFlowsShown()
{
    const frm奖金类审批流程设置* form = LoadedForm<frm奖金类审批流程设置>();
    qint64 ticked = 0;
    // TreeView2 is walked from 1 to Count inclusive, and only checked nodes are counted.
    for (int i = 1; i <= form->TreeView2->Count(); ++i)
        ticked += form->TreeView2->NodeAt(i)->Checked() ? 1 : 0;
    // Both grids have their header row taken off.
    return form->MSFlexGrid1->Rows() - 1 + form->TreeView1->Count() + form->TreeView2->Count()
         + form->MSFlexGrid2->Rows() - 1 + form->List1->ListCount() + ticked;
}

QList<FloorQuery> BonusFlowListFloor()
{
    return {{QStringLiteral("SELECT ID, 编号, 提交部门 FROM 奖金类审批流程设置 ORDER BY ID"), {}}};
}

QList<FloorQuery> BonusStepsFloor(const QString& code)
{
    // The department name comes through the position's 职能部门代号, not from S.部门.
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
    // The INNER JOINs and the null 离岗日期 keep only active positions that have a current holder.
    return {{QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名"
                            " FROM 岗位员工new INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                            " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                            " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                            " AND 岗位员工new.离岗日期 IS NULL"
                            " ORDER BY len(岗位信息new.岗位代号), 岗位信息new.岗位代号"),
             {deptCode}}};
}
