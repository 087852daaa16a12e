#pragma once
// The tables a budget test's database needs: the shell's (departments, their categories,
// positions), the organisation's (parent links of departments) and the accounting subjects under
// the budget's.

#include "accounting/accounting.h"
#include "budget/budget.h"
#include "organisation/organisation.h"
#include "shell/shell.h"

inline QList<db::TableDef> BudgetTestTables()
{
    return ShellTables() + OrganisationTables() + AccountingTables() + BudgetTables();
}
