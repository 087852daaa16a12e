#pragma once
// The tables and a small fixture of the supplier tests: a department tree, categories (two of
// them sharing the code "01", one coded with a blank) and suppliers.
//
//   总部 1 ─ 财务部 2 ─ 会计科 21, 出纳科 22;   物业部 3;   ended: 保安部 9
//   S001 甲建材 (01), S002 乙保洁 (A 1), S003 丙绿化 ended, x' or '1'='1 (no category)

#include "test_database.h"

#include "organisation/organisation.h"
#include "shell/shell.h"
#include "suppliers/suppliers.h"

#include <QDate>

inline QList<db::TableDef> SupplierTestTables() { return ShellTables() + OrganisationTables() + SupplierTables(); }

inline QString DayText(int daysFromToday) { return QDate::currentDate().addDays(daysFromToday).toString("yyyy-MM-dd"); }
inline QString TodayText() { return DayText(0); }

inline const QString kQuoteCode = QStringLiteral("x' or '1'='1");

inline bool WriteDepartments(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称", "职能部门类别代号", "终止日期"};
    const QStringList link{"职能部门编号", "上级部门编号", "起始日期"};
    return db.insert("职能部门new", dept, {"3", "物业部", "A", QVariant()})
        && db.insert("职能部门new", dept, {"22", "出纳科", "A", QVariant()})
        && db.insert("职能部门new", dept, {"21", "会计科", "A", QVariant()})
        && db.insert("职能部门new", dept, {"2", "财务部", "A", QVariant()})
        && db.insert("职能部门new", dept, {"1", "总部", "A", QVariant()})
        && db.insert("职能部门new", dept, {"9", "保安部", "A", QDate(2020, 1, 1)})
        && db.insert("上级部门new", link, {"2", "1", QDate(2020, 1, 1)})
        && db.insert("上级部门new", link, {"21", "2", QDate(2020, 1, 1)})
        && db.insert("上级部门new", link, {"22", "2", QDate(2020, 1, 1)});
}

inline bool WriteCategories(TestDatabase& db)
{
    const QStringList category{"供方类别编号", "类别名称", "物资", "服务"};
    return db.insert("供方类别", category, {"01", "建材", 1, 0}) && db.insert("供方类别", category, {"A 1", "保洁", 0, 2})
        && db.insert("供方类别", category, {"01", "建材(旧)", 1, 0});
}

inline bool WriteSuppliers(TestDatabase& db)
{
    const QStringList supplier{"供应商编号", "供应商名称", "类别", "开始日期", "结束日期", "备注"};
    return db.insert("供方信息", supplier, {"S001", "甲建材", "01", "2020-01-01", QVariant(), "老客户"})
        && db.insert("供方信息", supplier, {"S002", "乙保洁", "A 1", "2021-03-01", DayText(30), QVariant()})
        && db.insert("供方信息", supplier, {"S003", "丙绿化", "01", "2019-01-01", "2020-12-31", QVariant()})
        && db.insert("供方信息", supplier, {kQuoteCode, "O'Brien 工程", QVariant(), "2022-01-01", QVariant(), QVariant()});
}

inline bool WriteFixture(TestDatabase& db) { return WriteDepartments(db) && WriteCategories(db) && WriteSuppliers(db); }
