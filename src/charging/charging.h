#pragma once
// Property charging as the program sees it: the tables this subsystem owns, and the dialogs it
// registers with the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// 设置管理处 (management offices, which the organisation's office grants read too),
// 房产信息编辑设定 (an office's property-editing lock), 收款方式列表 (collection methods),
// FWXZK (house natures), SetupSFXM (charge and deposit items) and 票据类型 (bill types).
QList<db::TableDef> ChargingTables();

// The management-office, collection-method, house-nature, charge-item, deposit-item and
// bill-type dialogs the main menu opens.
void RegisterChargingDialogs();
