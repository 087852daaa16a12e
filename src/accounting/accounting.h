#pragma once
// The accounting subjects as the program sees them: the tables this subsystem owns, and the
// dialogs it registers with the shell's opener registry.
//
// What later subsystems use of it has its own header: the subject tree (subject_tree.h) and
// the subject browser with its hand-back targets (subject_browser.h).

#include "platform/db/schema.h"

#include <QList>

// 财务科目 (the chart of accounts), 科目类别 (expense categories) and 科目类别对应科目 (the
// subjects filed under a category).
QList<db::TableDef> AccountingTables();

// The expense-category dialog the main menu opens.
void RegisterAccountingDialogs();
