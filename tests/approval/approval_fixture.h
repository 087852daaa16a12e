#pragma once
// The database of an approval test and a small organisation for it.
//
// Department categories A, B and C (C ended); expense categories 差旅费 and the stopped 办公费.
// Departments 10 总经理室 with 20 财务部 under it. Positions 10001 总经理 (张三), 20001 会计
// (李四), 20002 出纳 (王五) and 20003 文员, whose holder 9999 has no archive row.
// Paths, by ID: 1 P2 (category B) with active steps 1..3 and a stopped 4 (step 3 is the
// auxiliary-ledger step of 文员); 2 P1 (A) with a NULL remark and level; 3 P3 (C) with a
// stopped step only; 4 OLD (A), ended; 5 a path of a category that does not exist.

#include "test_database.h"

#include "accounting/accounting.h"
#include "approval/approval.h"
#include "organisation/organisation.h"
#include "shell/session.h"
#include "shell/shell.h"

#include <QDate>
#include <tuple>

inline QList<db::TableDef> ApprovalTestTables()
{
    return ShellTables() + OrganisationTables() + AccountingTables() + ApprovalTables();
}

inline void ApprovalLogin()
{
    LoginSession.clear();
    LoginSession.gUserCode = QStringLiteral("1002");
    LoginSession.gUserName = QStringLiteral("李四");
}

inline bool WriteApprovalFixture(TestDatabase& db)
{
    const QVariant null;
    const QVariant ended(QDate(2023, 12, 31));
    bool ok = true;
    for (const auto& [code, name, stop] : QList<std::tuple<const char*, const char*, QVariant>>{
             {"A", "管理部门", null}, {"B", "营业部门", null}, {"C", "工程部门", ended}})
        ok = ok && db.insert("职能部门类别", {"部门类别代号", "部门类别名称", "终止日期"}, {code, name, stop});
    ok = ok && db.insert("科目类别", {"类别", "终止"}, {"差旅费", 0})
      && db.insert("科目类别", {"类别", "终止"}, {"办公费", 1});
    ok = ok && db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"10", "总经理室"})
      && db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"20", "财务部"})
      && db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"20", "10", QDate(2020, 1, 1)});
    for (const auto& [number, name] :
         QList<std::pair<const char*, const char*>>{{"1001", "张三"}, {"1002", "李四"}, {"1003", "王五"}})
        ok = ok && db.insert("员工档案", {"工号", "姓名"}, {number, name});
    for (const auto& [code, name, dept, holder] :
         QList<std::tuple<const char*, const char*, const char*, const char*>>{{"10001", "总经理", "10", "1001"},
                                                                               {"20001", "会计", "20", "1002"},
                                                                               {"20002", "出纳", "20", "1003"},
                                                                               {"20003", "文员", "20", "9999"}})
        ok = ok && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "工号"}, {code, name, dept, holder});
    const QStringList path{"审批路径代号", "审批路径名称", "报销部门类别代号", "报销类别",
                           "金额下限",     "金额上限",     "本部门主管审批",   "层次",
                           "备注",         "终止日期"};
    ok = ok
      && db.insert("报销审批路径设置", path, {"P2", "营业报销", "B", "差旅费", 0, 1000, 1, "部门经理", "日常", null})
      && db.insert("报销审批路径设置", path, {"P1", "管理报销", "A", "办公费", 0, 5000.5, 0, null, null, null})
      && db.insert("报销审批路径设置", path, {"P3", "工程报销", "C", "结账退款", 100, 200, null, null, "", null})
      && db.insert("报销审批路径设置", path, {"OLD", "旧路径", "A", "差旅费", 0, 10, 0, null, "", ended})
      && db.insert("报销审批路径设置", path, {"P5", "无类别", "Z", "差旅费", 0, 10, 0, null, "", null});
    const QStringList step{"报销审批ID", "审批环节序号", "部门代号", "岗位代号", "层次", "终止日期"};
    for (const auto& [pathId, number, dept, position, level, stop] :
         QList<std::tuple<int, int, const char*, const char*, QVariant, QVariant>>{{1, 1, "10", "10001", null, null},
                                                                                   {1, 2, "20", "20001", "复核", null},
                                                                                   {1, 3, "20", "20003", "金蝶辅助账", null},
                                                                                   {1, 4, "20", "20002", null, ended},
                                                                                   {3, 1, "20", "20002", null, ended}})
        ok = ok && db.insert("报销审批路径", step, {pathId, number, dept, position, level, stop});
    return ok;
}

// Sign-report flows, by ID: 1 F1 总部减免 (减免签报, category A) with nodes 1..3: 10001 总经理,
// 20001 会计, 20002 出纳 (IDs 1..3); 2 F2 营业减免 (减免签报, B); 3 G1 标准调整 (收费标准调整签报,
// A) with one node (ID 4); 4 OLD 旧减免 (减免签报, stopped); 5 F3 工程减免 (减免签报, the ended
// category C).
inline bool WriteSignFlowFixture(TestDatabase& db)
{
    bool ok = true;
    const QStringList flow{"流程代号", "流程名称", "签报类别", "部门类别", "设置日期", "终止日期"};
    const QVariant null;
    for (const auto& [code, name, type, category, set, stop] :
         QList<std::tuple<const char*, const char*, const char*, const char*, QDate, QVariant>>{
             {"F1", "总部减免", "减免签报", "A", QDate(2024, 1, 2), null},
             {"F2", "营业减免", "减免签报", "B", QDate(2024, 2, 3), null},
             {"G1", "标准调整", "收费标准调整签报", "A", QDate(2024, 1, 5), null},
             {"OLD", "旧减免", "减免签报", "A", QDate(2020, 1, 1), QDate(2023, 6, 30)},
             {"F3", "工程减免", "减免签报", "C", QDate(2024, 3, 4), null}})
        ok = ok && db.insert("签报流程", flow, {code, name, type, category, set, stop});
    const QStringList node{"流程代号", "部门编号", "岗位编号", "顺序", "签报类型名称"};
    for (const auto& [code, dept, position, order] : QList<std::tuple<const char*, const char*, const char*, int>>{
             {"F1", "10", "10001", 1}, {"F1", "20", "20001", 2}, {"F1", "20", "20002", 3}, {"G1", "20", "20001", 1}})
        ok = ok && db.insert("签报流程设置", node, {code, dept, position, order, "减免签报"});
    return ok;
}
