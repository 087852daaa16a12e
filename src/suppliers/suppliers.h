#pragma once
// Suppliers as the program sees it: the tables this subsystem owns, and the dialog it registers
// with the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// 供方信息 (suppliers), 供方类别 (supplier categories), 供方单位基本信息 (a supplier's unit
// details), 供方服务内容信息 (its services) and 供方对应部门 (the departments it serves).
QList<db::TableDef> SupplierTables();

// The supplier register the main menu opens.
void RegisterSupplierDialogs();
