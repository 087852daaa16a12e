#pragma once
// The budget plan system as the program sees it: the tables it owns, and its dialogs.

#include "platform/db/schema.h"

#include <QList>

// The budget plan systems with their subject lines, formulas and plan approval steps, the
// budget-adjustment approval paths with their steps and subject categories, and the data items
// that other programs of the suite provide (read only here).
QList<db::TableDef> BudgetTables();

// The menu opens no budget dialog: the budget plan window's opener is ShowBudgetPlanDialog()
// (budget_plan_dialog.h). Registers nothing; kept so the subsystem plugs in like the others.
void RegisterBudgetDialogs();
