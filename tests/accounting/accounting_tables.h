#pragma once
// The tables an accounting test's database needs, and a subject row for its fixtures.

#include "accounting/accounting.h"
#include "shell/shell.h"
#include "test_database.h"

inline QList<db::TableDef> AccountingTestTables() { return ShellTables() + AccountingTables(); }

// A subject; an invalid parent is NULL.
inline bool AddSubject(TestDatabase& db, const QString& code, const QString& name, const QVariant& parent = {},
                       const QVariant& stopped = {})
{
    return db.insert("财务科目", {"科目代号", "科目名称", "上级科目代号", "终止日期"},
                     {code, name, parent.isValid() ? parent : QVariant(), stopped});
}
