// The large organisation's rows of the budget subsystem.
// Budget plan systems and the data items their lines draw on.

#include "app/large/large_rows.h"

namespace {

using namespace large;

// Budget plan systems spread over the department categories, every tenth stopped, and the data
// items their lines can draw on.
db::Status writeLargeBudget(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert items(c, "数据提供", {"提供数据编号", "提供数据名称"});
    for (qint64 i = 0; i < plan.dataItems; ++i)
        items.add({QStringLiteral("D%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                   QStringLiteral("%1数据%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1)});
    BulkInsert systems(c, "预算体系索引",
                       {"体系编号", "体系名称", "预算计划字", "部门类别代号", "预算类型", "预算控制", "备注",
                        "起始日期", "终止日期", "平行审批", "updatedate", "CzyDH"});
    for (qint64 s = 0; s < plan.budgetSystems; ++s) {
        const QString kind = kKinds.at(s % kKinds.size());
        systems.add({QStringLiteral("YS%1").arg(s + 1, 5, 10, QLatin1Char('0')),
                     QStringLiteral("%1预算体系%2").arg(kind).arg(s + 1), kind,
                     departmentCategoryCode(s % plan.departmentCategories),
                     s % 3 == 0 ? QStringLiteral("预算附表") : QStringLiteral("预算主表"),
                     s % 2 == 0 ? QStringLiteral("月度控制") : QStringLiteral("年度控制"),
                     QStringLiteral("%1部门的年度预算").arg(kind), QStringLiteral("2024-01-01"),
                     s % 10 == 9 ? QVariant(QStringLiteral("2023-12-31")) : db::Null(), s % 4 == 0 ? 1 : 0, kStamp,
                     kOperator});
    }
    for (BulkInsert* table : {&items, &systems}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.budgetSystems = systems.total();
    counts.dataItems = items.total();
    return {};
}

} // namespace

db::Status WriteBudgetLargeRows(large::LargeRows& rows) { return writeLargeBudget(rows.c, rows.plan, rows.counts); }
