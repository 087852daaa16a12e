#include "approval/approval.h"

#include "approval/bonus_flows_dialog.h"
#include "approval/reimbursement_paths_dialog.h"
#include "approval/sign_report_flows_dialog.h"
#include "shell/dialog_openers.h"

using namespace db;

QList<TableDef> ApprovalTables()
{
    return {
        // A path serves one department category, one reimbursement category (a 科目类别 name or
        // "结账退款") and an amount range. A NULL 终止日期 is an active path; only active paths
        // keep their codes apart. 本部门审批岗位 is read with the path and used by other programs.
        TableDef{"报销审批路径设置",
                 {Identity("ID"), Text("审批路径代号", 50), Text("审批路径名称", 100), Text("报销部门类别代号", 20),
                  Text("报销类别", 50), Decimal("金额下限"), Decimal("金额上限"), Date("起始日期"), Date("终止日期"),
                  Int("本部门主管审批"), Text("本部门审批岗位", 20), Text("层次", 50), Text("备注", 200),
                  Text("CzyDH", 20), Text("Updatedate", 30)},
                 {},
                 {},
                 {Index{{"审批路径代号"}}}},
        // Steps of a path, numbered 1..n among the path's active steps by 审批环节序号.
        TableDef{"报销审批路径",
                 {Identity("ID"), BigInt("报销审批ID"), Int("审批环节序号"), Text("部门代号", 20), Text("岗位代号", 20),
                  Text("层次", 50), Date("起始日期"), Date("终止日期"), Text("备注", 200), Text("CzyDH", 20),
                  Text("Updatedate", 30)},
                 {},
                 {},
                 {Index{{"报销审批ID"}}}},
        // Sign-report flows: a code unique over every row, stopped ones and all types included; the
        // type is stored as the type list's text.
        TableDef{"签报流程",
                 {Identity("ID"), Text("流程代号", 50), Text("流程名称", 100), Text("签报类别", 50),
                  Text("部门类别", 20), Date("设置日期"), Date("终止日期")},
                 {},
                 {},
                 {Index{{"流程代号"}}, Index{{"签报类别"}}}},
        // The nodes of a flow, linked by its code and numbered 1..n by 顺序.
        TableDef{"签报流程设置",
                 {Identity("ID"), Text("流程代号", 50), Text("部门编号", 20), Text("岗位编号", 20), Int("顺序"),
                  Text("备注", 200), Text("签报类型名称", 50)},
                 {},
                 {},
                 {Index{{"流程代号"}}}},
        // Bonus approval flows, coded "JL-" and a serial (流水号) of at least six digits. 提交部门
        // holds "|" before each submitting department's "code name", or NULL for none.
        TableDef{"奖金类审批流程设置",
                 {Identity("ID"), Text("编号", 20), Text("提交部门"), Int("流水号")},
                 {},
                 {},
                 {Index{{"编号"}}}},
        // The steps of a bonus flow, linked by its code and numbered 1..n by 序.
        TableDef{"奖金类审批流程详细",
                 {Identity("ID"), Text("编号", 20), Int("序"), Text("部门", 20), Text("岗位", 20)},
                 {},
                 {},
                 {Index{{"编号"}}}},
    };
}

void RegisterApprovalDialogs()
{
    RegisterDialog<frm报销审批路径设置>(QStringLiteral("frm报销审批路径设置"));
    RegisterDialog<frm签报流程设置>(QStringLiteral("frm签报流程设置"));
    RegisterDialog<frm奖金类审批流程设置>(QStringLiteral("frm奖金类审批流程设置"));
}
