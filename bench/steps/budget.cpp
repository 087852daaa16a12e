// The scale benchmark's steps of the budget subsystem.

#include "steps/step_kit.h"

#include "budget/budget_plan_dialog.h"

using namespace bench;

// Appends two steps to bench.steps, each given as a name, a preparing lambda, the action, a count
// of what the action showed, an unloading lambda and the list of queries that go with it.
void DefineBudgetSteps(BenchSteps& bench)
{
    const LargeOrganisationSample& s = bench.sample;
    // Both are references into bench, but the lambdas copy departmentKey into their captures, so
    // they still hold the key after this function returns.
    const QString& departmentKey = bench.departmentKey;

    // Frm预算计划体系设置: the active systems with their categories, and the combos of every
    // category, subject, data item and department.
    const auto fillOf = [](const QString& column, const QString& table) {
        // Builds a query without parameters that lists one column of a table in ID order;
        // fillOf("科目名称", "财务科目") yields SELECT 科目名称 FROM 财务科目 ORDER BY ID.
        return FloorQuery{QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, table), {}};
    };
    // The preparing lambda is empty, so opening the dialog is itself the action.
    bench.steps.append(BenchStep{
        QStringLiteral("Frm预算计划体系设置: open"),
        [] {},
        [] { ShowBudgetPlanDialog(); },
        [] {
            const Frm预算计划体系设置* form = LoadedForm<Frm预算计划体系设置>();
            // Rows() - 1 leaves out the grid's header row, so a grid of 11 rows counts 10 systems.
            qint64 shown = form->MSFlexGrid1->Rows() - 1;
            // Each of the eight combos adds its item count, so every filled list raises the total.
            for (const ComboBox* combo : {form->Combo1, form->Combo3, form->Combo4, form->Combo7, form->Combo8,
                                          form->Combo13, form->Combo10, form->Combo15})
                shown += combo->ListCount();
            // The tree's node count goes in last: 10 systems, 40 combo items and 5 nodes return
            // 55.
            return shown + form->TreeView1->Count();
        },
        [] { unload<Frm预算计划体系设置>(); },
        {{QStringLiteral(
              "SELECT A.ID, A.体系编号, A.体系名称, A.预算计划字, B.部门类别名称, A.预算类型, A.预算控制, A.起始日期,"
              " A.终止日期, A.备注, A.利润计算公式, A.利润计算对应科目, A.平行审批 FROM 预算体系索引 A"
              " INNER JOIN 职能部门类别 B ON A.部门类别代号 = B.部门类别代号 WHERE A.终止日期 IS NULL ORDER BY A.ID"),
          {}},
         fillOf("部门类别名称", "职能部门类别"),
         fillOf("科目代号", "财务科目"),
         fillOf("科目名称", "财务科目"),
         fillOf("提供数据编号", "数据提供"),
         fillOf("提供数据名称", "数据提供"),
         fillOf("部门类别名称", "职能部门类别"),
         {QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new ORDER BY 职能部门编号"), {}},
         {kDepartmentsLatest + QStringLiteral(" ORDER BY 职能部门new.职能部门编号"), {}},
         fillOf("科目类别", "预算调整科目类别")}});

    // Frm预算计划体系设置, the adjustment tab: a department picked from the tree offers its
    // active positions.
    bench.steps.append(BenchStep{QStringLiteral("Frm预算计划体系设置: a department's click on the adjustment tab"),
                                 [] { ShowBudgetPlanDialog(); },
                                 [departmentKey] {
                                     Frm预算计划体系设置* form = LoadedForm<Frm预算计划体系设置>();
                                     // The node is looked up by bench.departmentKey, while the
                                     // query below binds s.departmentCode; the count then reads
                                     // Combo16's items after the click.
                                     form->TreeView1_NodeClick(form->TreeView1->Node(departmentKey));
                                 },
                                 [] { return qint64(LoadedForm<Frm预算计划体系设置>()->Combo16->ListCount()); },
                                 [] { unload<Frm预算计划体系设置>(); },
                                 {{QStringLiteral("SELECT 岗位代号, 岗位名称, 职能部门代号 FROM 岗位信息new"
                                                  " WHERE 职能部门代号 = ? AND 终止日期 IS NULL ORDER BY 岗位代号"),
                                   {s.departmentCode}}}});
}
