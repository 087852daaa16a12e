// The demo database's rows of the budget subsystem.
// Two budget plan systems with their lines and formulas, adjustment categories and paths, and the
// plans' approval paths.

#include "app/demo/demo_rows.h"

#include <QHash>

namespace {

using namespace demo;

void writeBudget(DemoWriter& w)
{
    // The data items the suite's income and expense programs provide to budget lines.
    const QList<std::pair<const char*, const char*>> items{{"SR01", "物业服务费收入"},
                                                           {"SR02", "停车费收入"},
                                                           {"ZC01", "人工成本支出"},
                                                           {"ZC02", "维修费用支出"},
                                                           {"ZC03", "办公费用支出"}};
    for (const auto& [code, name] : items)
        w.row("数据提供", {"提供数据编号", "提供数据名称"}, {code, name});

    // This year's system and last year's, stopped at the year's end.
    const QStringList columns{"体系编号", "体系名称", "预算计划字", "部门类别代号", "预算类型",   "预算控制",
                              "备注",     "起始日期", "终止日期",   "平行审批",     "updatedate", "CzyDH"};
    w.row("预算体系索引", columns,
          {"YS2024", "2024年度经营预算", "经营", "1", "预算主表", "月度控制", "管理部门的年度经营预算", "2024-01-01",
           db::Null(), 0, kStamp, kOperator});
    w.row("预算体系索引", columns,
          {"YS2023", "2023年度物业服务预算", "物业", "2", "预算附表", "年度控制", db::Null(), "2023-01-01",
           "2023-12-31", 1, kStamp, kOperator});
}

// The subject lines of both systems: headings over their detail lines, totals as formulas over
// the rows above them, and this year's profit derived from the profit line's formula.
void writeBudgetLines(DemoWriter& w)
{
    struct Line {
        int system;
        const char* code;
        const char* name;
        const char* dataCode;
        const char* dataName;
        const char* monthly;
        const char* formula;
    };
    const QList<Line> lines = {
        {1, "6001", "主营业务收入", nullptr, nullptr, "按月输入", "R2E+R3E+R4E"},
        {1, "600101", "物业服务费收入", "SR01", "物业服务费收入", "按月输入", nullptr},
        {1, "600102", "停车服务收入", "SR02", "停车费收入", "按月输入", nullptr},
        {1, "600103", "多种经营收入", nullptr, nullptr, "平均分摊", nullptr},
        {1, "6401", "主营业务成本", nullptr, nullptr, "按月输入", "R6E+R7E"},
        {1, "640101", "人工成本", "ZC01", "人工成本支出", "按月输入", nullptr},
        {1, "640102", "公共设施维修费", "ZC02", "维修费用支出", "平均分摊", nullptr},
        {1, "6602", "管理费用", nullptr, nullptr, "按月输入", "R9E"},
        {1, "660201", "办公费", "ZC03", "办公费用支出", "平均分摊", nullptr},
        {1, "4103", "本年利润", nullptr, nullptr, "按月输入", "R1E-R5E-R8E"},
        {2, "6001", "主营业务收入", nullptr, nullptr, "按月输入", "R2E+R3E"},
        {2, "600101", "物业服务费收入", "SR01", "物业服务费收入", "按月输入", nullptr},
        {2, "600102", "停车服务收入", "SR02", "停车费收入", "按月输入", nullptr},
    };
    const QStringList columns{"体系ID",       "序",           "明细科目代号",     "科目名称", "是否有公式", "数据来源",
                              "对应数据代号", "对应数据名称", "月度预算输入方式", "起始日期", "updatedate", "CzyDH"};
    QHash<int, int> number;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines.at(i);
        const QString source = l.dataCode ? QString::fromUtf8(l.dataCode[0] == 'S' ? "收入管理系统" : "支出(报销)管理")
                                          : QString();
        w.row("预算体系明细表", columns,
              {l.system, ++number[l.system], l.code, l.name, l.formula != nullptr, db::TextOrNull(source),
               l.dataCode ? QVariant(l.dataCode) : db::Null(), l.dataName ? QVariant(l.dataName) : db::Null(),
               l.monthly, l.system == 1 ? "2024-01-01" : "2023-01-01", kStamp, kOperator});
        if (l.formula) // line IDs follow the order of the rows
            w.row("公式表", {"体系明细ID", "公式", "起始日期", "updatedate", "CzyDH"},
                  {int(i) + 1, l.formula, "2024-01-01", kStamp, kOperator});
    }
    w.exec(QStringLiteral("UPDATE 预算体系索引 SET 利润计算公式 = ?, 利润计算对应科目 = ? WHERE 体系编号 = ?"),
           {QStringLiteral("(R2E+R3E+R4E)-(R6E+R7E)-(R9E)"), QStringLiteral("4103"), QStringLiteral("YS2024")});
}

// Two budget-adjustment categories, and one adjustment path per budget system with three steps:
// the department head, finance and the general manager.
void writeBudgetAdjustments(DemoWriter& w)
{
    w.row("预算调整科目类别", {"科目类别", "说明"}, {"人工费用", "工资、福利与社保的调整"});
    w.row("预算调整科目类别", {"科目类别", "说明"}, {"维修费用", db::Null()});
    const QStringList pathColumns{"审批路径编号", "审批路径名称", "上限",     "下限",
                                  "说明",         "设置日期",     "体系编号", "科目类别"};
    w.row("预算调整审批路径设置", pathColumns,
          {"TZ2024", "2024年度人工费用调整", 50000, 0, "五万元以内的调整", QDate(2024, 1, 5), "YS2024", "人工费用"});
    w.row("预算调整审批路径设置", pathColumns,
          {"TZ2023", "2023年度预算调整", 100000, 0, db::Null(), QDate(2023, 1, 5), "YS2023", "全部科目"});
    const QStringList stepColumns{"审批路径编号", "审批序号", "部门编号", "岗位编号"};
    for (const char* path : {"TZ2024", "TZ2023"}) {
        w.row("预算调整审批路径", stepColumns, {path, 1, "30", "30001"});
        w.row("预算调整审批路径", stepColumns, {path, 2, "20", "20001"});
        w.row("预算调整审批路径", stepColumns, {path, 3, "10", "10001"});
    }
}

// The plan approval path of each budget system: this year's goes from the service centre through
// finance to the general manager; last year's, approved in parallel, by finance and the general
// manager.
void writeBudgetPlanSteps(DemoWriter& w)
{
    const QStringList columns{"体系ID", "环节序号", "部门编号", "岗位编号", "起始日期", "备注"};
    w.row("预算审核路径设置", columns, {1, 1, "30", "30001", QDate(2024, 1, 1), "服务中心汇总各部门预算"});
    w.row("预算审核路径设置", columns, {1, 2, "20", "20002", QDate(2024, 1, 1), db::Null()});
    w.row("预算审核路径设置", columns, {1, 3, "20", "20001", QDate(2024, 1, 1), "财务审核"});
    w.row("预算审核路径设置", columns, {1, 4, "10", "10001", QDate(2024, 1, 1), "总经理审批"});
    w.row("预算审核路径设置", columns, {2, 1, "20", "20001", QDate(2023, 1, 1), db::Null()});
    w.row("预算审核路径设置", columns, {2, 2, "10", "10001", QDate(2023, 1, 1), db::Null()});
}

} // namespace

void WriteBudgetDemoRows(DemoWriter& w)
{
    writeBudget(w);
    writeBudgetLines(w);
    writeBudgetAdjustments(w);
    writeBudgetPlanSteps(w);
}
