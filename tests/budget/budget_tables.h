#pragma once
// The tables a budget test's database needs: the shell's (departments, their categories,
// positions) under the budget's.

#include "budget/budget.h"
#include "shell/shell.h"

inline QList<db::TableDef> BudgetTestTables() { return ShellTables() + BudgetTables(); }
