// The demo database's rows of the approval subsystem.
// Reimbursement approval paths with their steps, sign-report flows and bonus approval flows.

#include "app/demo/demo_rows.h"

namespace {

using namespace demo;

// Reimbursement approval paths for both department categories over four expense categories and
// "结账退款", each with two to four steps; the accountant's step holds the auxiliary ledger.
void writeReimbursementPaths(DemoWriter& w)
{
    struct Path {
        const char* code;
        const char* name;
        const char* category;
        const char* expense;
        int lower;
        int upper;
        int headApproves;
        QStringList steps; // "department position level"; "-" for no level
    };
    const QString aux = QStringLiteral("20 20002 金蝶辅助账");
    const QList<Path> paths = {
        {"BX101", "管理部门办公费用报销", "1", "办公费用", 0, 5000, 1, {aux, "20 20001 财务审核"}},
        {"BX102", "管理部门差旅费用报销", "1", "差旅费用", 0, 20000, 1, {aux, "20 20001 财务审核", "10 10001 总经理审批"}},
        {"BX103",
         "管理部门维修费用报销",
         "1",
         "维修费用",
         0,
         50000,
         0,
         {"3020 30201 技术审核", aux, "20 20001 财务审核", "10 10001 总经理审批"}},
        {"BX104", "管理部门结账退款", "1", "结账退款", 0, 100000, 0, {aux, "20 20001 财务审核", "10 10001 -"}},
        {"BX201", "服务部门办公费用报销", "2", "办公费用", 0, 3000, 1, {"30 30001 部门审核", aux}},
        {"BX202", "服务部门能耗费用报销", "2", "能耗费用", 0, 50000, 1, {"30 30001 部门审核", aux, "20 20001 财务审核"}},
        {"BX203",
         "服务部门维修费用报销",
         "2",
         "维修费用",
         0,
         80000,
         0,
         {"3020 30201 技术审核", "30 30001 部门审核", aux, "20 20001 财务审核"}},
        {"BX204", "服务部门结账退款", "2", "结账退款", 0, 100000, 0, {"30 30001 部门审核", aux, "10 10001 -"}},
    };
    const QDate start(2024, 1, 2);
    for (const Path& p : paths) {
        w.row("报销审批路径设置",
              {"审批路径代号", "审批路径名称", "报销部门类别代号", "报销类别", "金额下限", "金额上限", "起始日期",
               "本部门主管审批", "层次", "备注", "CzyDH", "Updatedate"},
              {p.code, p.name, p.category, p.expense, p.lower, p.upper, start, p.headApproves,
               p.headApproves ? QVariant(QStringLiteral("部门经理")) : db::Null(), QString(), kOperator, kStamp});
        for (int k = 0; k < p.steps.size(); ++k) {
            const QStringList step = p.steps.at(k).split(u' ');
            w.exec(QStringLiteral("INSERT INTO 报销审批路径 (报销审批ID, 审批环节序号, 部门代号, 岗位代号, 层次, 起始日期,"
                                  " 备注, CzyDH, Updatedate) SELECT ID, ?, ?, ?, ?, ?, ?, ?, ? FROM 报销审批路径设置"
                                  " WHERE 审批路径代号 = ?"),
                   {k + 1, step.at(0), step.at(1), step.at(2) == u'-' ? db::Null() : QVariant(step.at(2)), start,
                    QString(), kOperator, kStamp, p.code});
        }
    }
}

// A sign-report flow of each type with three or four nodes, a stopped one, and two bonus flows
// with their submitting departments and steps.
void writeApprovalFlows(DemoWriter& w)
{
    struct Flow {
        const char* code;
        const char* name;
        const char* type;
        const char* category;
        QStringList nodes; // department and position
    };
    const QList<Flow> flows = {
        {"JM01", "物业费减免", "减免签报", "2", {"3010 30101", "30 30001", "20 20001", "10 10001"}},
        {"TZ01", "收费标准调整", "收费标准调整签报", "1", {"20 20002", "20 20001", "10 10001"}},
        {"GM01", "业主更名", "更名签报", "2", {"3010 30101", "30 30001", "20 20002"}},
    };
    const QStringList flowColumns{"流程代号", "流程名称", "签报类别", "部门类别", "设置日期"};
    for (const Flow& f : flows) {
        w.row("签报流程", flowColumns, {f.code, f.name, f.type, f.category, QDate(2024, 1, 2)});
        for (int k = 0; k < f.nodes.size(); ++k) {
            const QStringList node = f.nodes.at(k).split(u' ');
            w.row("签报流程设置", {"流程代号", "部门编号", "岗位编号", "顺序", "签报类型名称"},
                  {f.code, node.at(0), node.at(1), k + 1, f.type});
        }
    }
    w.row("签报流程", flowColumns + QStringList{"终止日期"},
          {"JM00", "旧减免流程", "减免签报", "2", QDate(2020, 1, 2), QDate(2023, 12, 31)});

    struct Bonus {
        const char* code;
        const char* departments;
        QStringList steps;
    };
    const QList<Bonus> bonuses = {
        {"JL-000001", "|30 物业服务中心|3010 客户服务部|3020 工程维修部", {"30 30001", "20 20001", "10 10001"}},
        {"JL-000002", "|20 财务部", {"20 20001", "10 10001"}},
    };
    int serial = 0;
    for (const Bonus& b : bonuses) {
        w.row("奖金类审批流程设置", {"编号", "提交部门", "流水号"}, {b.code, b.departments, ++serial});
        for (int k = 0; k < b.steps.size(); ++k) {
            const QStringList step = b.steps.at(k).split(u' ');
            w.row("奖金类审批流程详细", {"编号", "序", "部门", "岗位"}, {b.code, k + 1, step.at(0), step.at(1)});
        }
    }
}

} // namespace

void WriteApprovalDemoRows(DemoWriter& w)
{
    writeReimbursementPaths(w);
    writeApprovalFlows(w);
}
