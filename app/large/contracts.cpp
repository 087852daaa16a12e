// The large organisation's rows of the contracts subsystem.
// Contract types, countersign paths with their steps, and contract handlers.

#include "app/large/large_rows.h"

namespace {

using namespace large;

// Contract types, every other one not common and used by ten departments; countersign paths
// numbered within their type, every third single-level, every tenth stopped, every fifth with a
// seal and a document; four steps per path.
db::Status writeLargeContracts(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert types(c, "合同类型", {"合同类型编号", "合同类型", "合同类别", "对应科目", "字", "公用"});
    BulkInsert departments(c, "合同使用部门设置", {"合同类型编号", "部门"});
    const QStringList categories{"收款合同", "付款合同", "其他"};
    for (qint64 t = 0; t < plan.contractTypes; ++t) {
        const bool common = t % 2 == 1;
        types.add({contractTypeCode(t), QStringLiteral("合同类型%1").arg(t + 1), categories.at(t % 3),
                   subjectCode(3, t % plan.subjectLevels[3]), QStringLiteral("Z%1").arg(t + 1), common ? 1 : 0});
        if (!common) {
            for (int k = 0; k < kDepartmentsPerContractType; ++k)
                departments.add({contractTypeCode(t), departmentCode(plan, (t * 13 + k * 97) % plan.departments)});
        }
    }
    BulkInsert paths(c, "合同会签路径设置",
                     {"路径编号", "路径名称", "合同类型编号", "路径说明", "单级流转", "开始日期", "终止日期",
                      "修改日期", "修改人", "主管", "印章名称", "对应行政文件编号", "对应行政文件名称", "LSH"});
    BulkInsert steps(c, "合同类型流转路径设置", {"合同类型编号", "路径编号", "部门编号", "岗位编号", "决策权", "环节序号"});
    QList<qint64> serials(plan.contractTypes, 0);
    const QDate started(2024, 1, 2);
    for (qint64 p = 0; p < plan.countersignPaths; ++p) {
        const qint64 t = plan.typeOfPath(p);
        const int serial = int(++serials[t]);
        const QString number = contractTypeCode(t) + QStringLiteral("-%1").arg(serial, 4, 10, QLatin1Char('0'));
        const bool single = p % 3 == 2;
        const bool stopped = p % 10 == 9;
        const bool linked = p % 5 == 0;
        paths.add({number, QStringLiteral("审批路径%1").arg(p + 1), contractTypeCode(t),
                   p % 2 ? QVariant(QStringLiteral("第%1条路径").arg(p + 1)) : db::Null(), single ? 1 : 0, started,
                   dateOrNull(stopped, QDate(2024, 6, 30)), started, kOperator, p % 4 == 0 ? 1 : 0,
                   linked ? QVariant(QStringLiteral("合同专用章")) : db::Null(),
                   linked ? QVariant(documentNumber(p % plan.documents)) : db::Null(),
                   linked ? QVariant(QStringLiteral("文件%1").arg(p % plan.documents + 1)) : db::Null(), serial});
        for (int k = 0; k < kStepsPerPath; ++k) {
            const qint64 position = (p * 7 + k * 131) % plan.positions;
            steps.add({contractTypeCode(t), number, departmentCode(plan, plan.departmentOfPosition(position)),
                       positionCode(position), k == kStepsPerPath - 1 ? 1 : 0, single ? 0 : k + 1});
        }
    }
    for (BulkInsert* table : {&types, &departments, &paths, &steps}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.contractTypes = types.total();
    counts.contractTypeDepartments = departments.total();
    counts.countersignPaths = paths.total();
    counts.pathSteps = steps.total();
    return {};
}

// Contract handlers on positions spread over the tree, every tenth stopped, each covering three
// departments and authorised for five contract types.
db::Status writeLargeContractHandlers(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert handlers(c, "合同事务处理人", {"部门", "岗位", "起草", "查看", "开始日期", "终止日期"});
    const QDate started(2024, 1, 2);
    for (qint64 h = 0; h < plan.contractHandlers; ++h) {
        const qint64 position = (h * 7) % plan.positions;
        handlers.add({departmentCode(plan, plan.departmentOfPosition(position)), positionCode(position), h % 2, 1,
                      started, dateOrNull(h % 10 == 9, QDate(2024, 6, 30))});
    }
    if (db::Status done = handlers.finish(); !done)
        return done;
    // Their IDs, in the order they were written (the demo's own handlers come first).
    const db::Result<QList<qint64>> ids = c.query(QStringLiteral("SELECT ID FROM 合同事务处理人 ORDER BY ID DESC LIMIT ?"),
                                                  {plan.contractHandlers},
                                                  [](const db::Row& row) { return row.toInt64(0); });
    if (!ids)
        return ids.error();
    BulkInsert departments(c, "合同事务处理人覆盖部门", {"处理人ID", "部门", "开始日期"});
    BulkInsert types(c, "合同事务处理人合同类型授权", {"处理人ID", "合同类型", "开始日期"});
    for (qint64 h = 0; h < ids->size(); ++h) {
        const qint64 id = ids->at(ids->size() - 1 - h);
        for (int k = 0; k < kDepartmentsPerHandler; ++k)
            departments.add({id, departmentCode(plan, (h * 11 + qint64(k) * 211) % plan.departments), started});
        for (int k = 0; k < kTypesPerHandler; ++k)
            types.add({id, contractTypeCode((h + k * 3) % plan.contractTypes), started});
    }
    for (BulkInsert* table : {&departments, &types}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.contractHandlers = handlers.total();
    counts.handlerDepartments = departments.total();
    counts.handlerTypes = types.total();
    return {};
}

} // namespace

db::Status WriteContractLargeRows(large::LargeRows& rows)
{
    db::Status written = writeLargeContracts(rows.c, rows.plan, rows.counts);
    if (written)
        written = writeLargeContractHandlers(rows.c, rows.plan, rows.counts);
    return written;
}
