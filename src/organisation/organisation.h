#pragma once
// The organisation as the program sees it: the tables it owns, and the dialogs it registers
// with the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// The department links, position attributes, menu modules, the grants of management offices,
// preparers' departments and the employee archive's own tables. (The tables the shell reads as
// well are the shell's: ShellTables(). The offices the grants read, 设置管理处, are the
// charging subsystem's, which maintains them.)
QList<db::TableDef> OrganisationTables();

// The group dialog and the organisation settings dialogs the main menu opens. The
// position-category dialog has no menu item; its opener is ShowPositionCategoryDialog().
void RegisterOrganisationDialogs();
