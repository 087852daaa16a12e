#include "budget/budget.h"

using namespace db;

QList<TableDef> BudgetTables()
{
    return {
        // Budget plan systems. Dates typed by the user are text "YYYY-MM-DD"; a NULL 终止日期
        // is an active system.
        TableDef{"预算体系索引",
                 {Identity("ID"), Text("体系编号", 50), Text("体系名称", 100), Text("预算计划字", 50),
                  Text("部门类别代号", 20), Text("预算类型", 20), Text("预算控制", 20), Text("备注", 200),
                  Text("起始日期", 20), Text("终止日期", 20), Text("利润计算公式"), Text("利润计算对应科目", 50),
                  Bit("平行审批"), Text("updatedate", 30), Text("CzyDH", 20)}},
        // Subject lines of a system, ordered by 序; stopping a line dates it with the time.
        TableDef{"预算体系明细表",
                 {Identity("ID"), BigInt("体系ID"), Int("序"), Text("明细科目代号", 50), Text("科目名称", 100),
                  Bit("是否有公式"), Text("数据来源", 50), Text("对应数据代号", 50), Text("对应数据名称", 100),
                  Text("月度预算输入方式", 20), Text("备注", 200), Text("起始日期", 20), DateTime("终止日期"),
                  Text("updatedate", 30), Text("CzyDH", 20)},
                 {},
                 {},
                 {Index{{"体系ID"}}}},
        // At most one formula per subject line.
        TableDef{"公式表",
                 {Identity("ID"), BigInt("体系明细ID"), Text("公式"), Text("起始日期", 20), Text("updatedate", 30),
                  Text("CzyDH", 20)},
                 {},
                 {},
                 {Index{{"体系明细ID"}}}},
        // Plan approval steps of a system, numbered 1..n by 环节序号.
        TableDef{"预算审核路径设置",
                 {Identity("ID"), BigInt("体系ID"), Int("环节序号"), Text("部门编号", 20), Text("岗位编号", 20),
                  Date("起始日期"), Date("终止日期"), Text("备注", 200), Text("updatedate", 30), Text("CzyDH", 20)},
                 {},
                 {},
                 {Index{{"体系ID"}}}},
        // Budget-adjustment approval paths; a path names its system by 体系编号 and its
        // category by name.
        TableDef{"预算调整审批路径设置",
                 {Identity("ID"), Text("审批路径编号", 50), Text("审批路径名称", 100), Decimal("上限"), Decimal("下限"),
                  Text("说明", 200), Date("设置日期"), Text("体系编号", 50), Text("科目类别", 50), Date("终止日期")},
                 {},
                 {},
                 {Index{{"体系编号"}}}},
        // Steps of a budget-adjustment path, by the path's code.
        TableDef{"预算调整审批路径",
                 {Identity("ID"), Text("审批路径编号", 50), Int("审批序号"), Text("部门编号", 20), Text("岗位编号", 20)},
                 {},
                 {},
                 {Index{{"审批路径编号"}}}},
        TableDef{"预算调整科目类别", {Identity("ID"), Text("科目类别", 50), Text("说明", 200)}},
        // Data items the suite's other programs provide, which a subject line can take its
        // figures from. Nothing in this program writes them.
        TableDef{"数据提供", {Identity("ID"), Text("提供数据编号", 50), Text("提供数据名称", 100)}},
    };
}

void RegisterBudgetDialogs() {}
