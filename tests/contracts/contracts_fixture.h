#pragma once
// What the contracts tests share: the tables of every layer they touch, and a small
// organisation. Departments 1 总部 and 2 财务部 (shown first), 21 会计科 under 财务部; positions
// P1 经理 (held by 张三) and P2 会计 (held by 李四) of 财务部, P3 出纳 of 会计科 (held by 王五),
// P4 主任 of 总部 (held by 赵六), P5 秘书 of 总部 without a holder, P6 of 财务部 ended.

#include "test_database.h"

#include "accounting/accounting.h"
#include "contracts/contracts.h"
#include "documents/documents.h"
#include "organisation/organisation.h"
#include "shell/shell.h"

#include <QDate>

inline QList<db::TableDef> ContractTestTables()
{
    return ShellTables() + OrganisationTables() + AccountingTables() + DocumentsTables() + ContractTables();
}

inline bool WriteOrganisation(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称", "职能部门类别代号", "显示协调位置"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号", "终止日期"};
    const QStringList employee{"工号", "姓名"};
    return db.insert("职能部门new", dept, {"1", "总部", "A", 2})
        && db.insert("职能部门new", dept, {"2", "财务部", "A", 1})
        && db.insert("职能部门new", dept, {"21", "会计科", "A", 3})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"21", "2", QDate(2020, 1, 1)})
        && db.insert("员工档案", employee, {"E1", "张三"}) && db.insert("员工档案", employee, {"E2", "李四"})
        && db.insert("员工档案", employee, {"E3", "王五"}) && db.insert("员工档案", employee, {"E4", "赵六"})
        && db.insert("岗位信息new", position, {"P1", "经理", "2", "C", "E1", QVariant()})
        && db.insert("岗位信息new", position, {"P2", "会计", "2", "C", "E2", QVariant()})
        && db.insert("岗位信息new", position, {"P3", "出纳", "21", "C", "E3", QVariant()})
        && db.insert("岗位信息new", position, {"P4", "主任", "1", "C", "E4", QVariant()})
        && db.insert("岗位信息new", position, {"P5", "秘书", "1", "C", QVariant(), QVariant()})
        && db.insert("岗位信息new", position, {"P6", "旧岗", "2", "C", "E4", QDate(2020, 1, 1)});
}
