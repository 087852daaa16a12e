#pragma once
// Property charging as the program sees it: the tables this subsystem owns, and the dialogs it
// registers with the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// 设置管理处 (management offices, which the organisation's office grants read too),
// 房产信息编辑设定 (an office's property-editing lock), 收款方式列表 (collection methods) and
// FWXZK (house natures).
QList<db::TableDef> ChargingTables();

// The management-office, collection-method and house-nature dialogs the main menu opens.
void RegisterChargingDialogs();
