// The large organisation's rows of the approval subsystem.
// Reimbursement approval paths with their steps, sign-report flows and bonus approval flows.

#include "app/large/large_rows.h"

namespace {

using namespace large;

// Reimbursement approval paths spread over the department categories and the expense
// categories (every fifth for "结账退款"), each with five steps of positions spread over the
// departments; the third step is the auxiliary-ledger one.
db::Status writeLargeApproval(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert paths(c, "报销审批路径设置",
                     {"审批路径代号", "审批路径名称", "报销部门类别代号", "报销类别", "金额下限", "金额上限",
                      "起始日期", "本部门主管审批", "层次", "备注", "CzyDH", "Updatedate"});
    for (qint64 p = 0; p < plan.approvalPaths; ++p) {
        const qint64 band = p / plan.departmentCategories % 4;
        paths.add({QStringLiteral("BXL%1").arg(p + 1, 6, 10, QLatin1Char('0')),
                   QStringLiteral("报销审批路径%1").arg(p + 1), departmentCategoryCode(p % plan.departmentCategories),
                   p % 5 == 4 ? QStringLiteral("结账退款") : categoryName(p % plan.categories), band * 5000,
                   (band + 1) * 5000, QDate(2024, 1, 2), p % 2, p % 2 ? QVariant(QStringLiteral("部门经理")) : db::Null(),
                   QStringLiteral("第%1条路径").arg(p + 1), kOperator, kStamp});
    }
    if (db::Status done = paths.finish(); !done)
        return done;
    const db::Result<QList<qint64>> ids = c.query(
        QStringLiteral("SELECT ID FROM 报销审批路径设置 WHERE 审批路径代号 LIKE 'BXL%' ORDER BY 审批路径代号"), {},
        [](const db::Row& row) { return row.toInt64(0); });
    if (!ids)
        return ids.error();
    BulkInsert steps(
        c, "报销审批路径",
        {"报销审批ID", "审批环节序号", "部门代号", "岗位代号", "层次", "起始日期", "备注", "CzyDH", "Updatedate"});
    for (qsizetype p = 0; p < ids->size(); ++p) {
        for (int k = 0; k < kStepsPerApprovalPath; ++k) {
            const qint64 position = (p * 13 + k * 211) % plan.positions;
            steps.add({ids->at(p), k + 1, departmentCode(plan, plan.departmentOfPosition(position)),
                       positionCode(position), k == 2 ? QVariant(QStringLiteral("金蝶辅助账")) : db::Null(),
                       QDate(2024, 1, 2), QString(), kOperator, kStamp});
        }
    }
    if (db::Status done = steps.finish(); !done)
        return done;
    counts.approvalPaths = paths.total();
    counts.approvalSteps = steps.total();
    return {};
}

// Sign-report flows of each type over the department categories, each with five nodes of
// positions spread over the departments; bonus flows that share the departments out, four to a
// flow (each department under one flow, as the dialog keeps them), with four steps each.
db::Status writeLargeApprovalFlows(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert flows(c, "签报流程", {"流程代号", "流程名称", "签报类别", "部门类别", "设置日期"});
    BulkInsert nodes(c, "签报流程设置", {"流程代号", "部门编号", "岗位编号", "顺序", "签报类型名称"});
    for (qint64 t = 0; t < kSignReportTypes.size(); ++t) {
        for (qint64 f = 0; f < plan.signFlowsPerType; ++f) {
            const QString code = signFlowCode(t, f);
            flows.add({code, QStringLiteral("%1流程%2").arg(kSignReportTypes.at(t)).arg(f + 1), kSignReportTypes.at(t),
                       departmentCategoryCode(f % plan.departmentCategories), QDate(2024, 1, 2)});
            for (int k = 0; k < kNodesPerSignFlow; ++k) {
                const qint64 position = (f * 17 + t * 7 + k * 101) % plan.positions;
                nodes.add({code, departmentCode(plan, plan.departmentOfPosition(position)), positionCode(position),
                           k + 1, kSignReportTypes.at(t)});
            }
        }
    }
    if (db::Status done = flows.finish(); !done)
        return done;
    if (db::Status done = nodes.finish(); !done)
        return done;
    const db::Result<QStringList> departments = c.query(
        QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new WHERE 职能部门编号 >= '1000000'"
                       " ORDER BY 职能部门编号"),
        {}, [](const db::Row& row) { return row.text(0) + u' ' + row.text(1); });
    if (!departments)
        return departments.error();
    BulkInsert bonus(c, "奖金类审批流程设置", {"编号", "提交部门", "流水号"});
    BulkInsert steps(c, "奖金类审批流程详细", {"编号", "序", "部门", "岗位"});
    for (qint64 f = 0; f < plan.bonusFlows; ++f) {
        QString submitting;
        for (int k = 0; k < kDepartmentsPerBonusFlow && !departments->isEmpty(); ++k)
            submitting += u'|' + departments->at((f * kDepartmentsPerBonusFlow + k) % departments->size());
        bonus.add({bonusFlowCode(f), submitting, kFirstBonusSerial + f});
        for (int k = 0; k < kStepsPerBonusFlow; ++k) {
            const qint64 position = (f * 29 + k * 131) % plan.positions;
            steps.add({bonusFlowCode(f), k + 1, departmentCode(plan, plan.departmentOfPosition(position)),
                       positionCode(position)});
        }
    }
    if (db::Status done = bonus.finish(); !done)
        return done;
    if (db::Status done = steps.finish(); !done)
        return done;
    counts.signFlows = flows.total();
    counts.signNodes = nodes.total();
    counts.bonusFlows = bonus.total();
    counts.bonusSteps = steps.total();
    return {};
}

} // namespace

db::Status WriteApprovalLargeRows(large::LargeRows& rows)
{
    db::Status written = writeLargeApproval(rows.c, rows.plan, rows.counts);
    if (written)
        written = writeLargeApprovalFlows(rows.c, rows.plan, rows.counts);
    return written;
}
