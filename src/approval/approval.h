#pragma once
// The approval workflows as the program sees them: the tables this subsystem owns, and the
// dialogs it registers with the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// 报销审批路径设置 (reimbursement approval paths) and 报销审批路径 (their ordered steps). The
// suite's operational programs read both; the steps' table is created outside this program on
// SQL Server and declared here for the embedded database. 签报流程 (sign-report flows) and
// 签报流程设置 (their ordered nodes); 奖金类审批流程设置 (bonus approval flows) and
// 奖金类审批流程详细 (their ordered steps).
QList<db::TableDef> ApprovalTables();

// frm报销审批路径设置 and frm签报流程设置, which the main menu shows modally, and
// frm奖金类审批流程设置, which it shows as a child window.
void RegisterApprovalDialogs();
