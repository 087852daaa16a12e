#pragma once
// The accounting subjects as the program sees them: the tables this subsystem owns, and the
// dialogs it registers with the shell's opener registry.
//
// What later subsystems use of it has its own header: the subject tree (subject_tree.h) and
// the subject browser with its hand-back targets (subject_browser.h).

#include "platform/db/schema.h"

#include <QList>

// 财务科目 (the chart of accounts), 科目类别 (expense categories), 科目类别对应科目 (the
// subjects filed under a category), 票据科目转换 (invoice subjects converted into accounting
// subjects) and 收款年月性质对应科目设置 (the subject of a charge item for a year-month nature).
QList<db::TableDef> AccountingTables();

// The chart of accounts, the expense categories and the year-month nature subjects, which the
// main menu opens. The bill-subject conversion has no menu item; its opener is
// ShowBillSubjectConversionDialog() (bill_conversion_dialog.h).
void RegisterAccountingDialogs();
