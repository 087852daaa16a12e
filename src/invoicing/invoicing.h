#pragma once
// Invoicing and the payment interfaces as the program sees it: the tables this subsystem owns,
// and the dialogs it registers with the shell's opener registry.
//
// Its dialogs also read the charge items (SetupSFXM) and write four columns of the management
// offices (设置管理处: 办公地址, 开户银行, 编号字, 起始编号), which property charging owns.

#include "platform/db/schema.h"

#include <QList>

// 税控盘收费项目设置 (each office's charge items as the tax-control device knows them),
// 开票部门对应税控钥匙设置 (the tax-control key of each invoicing department),
// 开票服务器及纳税人设置 (the invoicing server and taxpayer record) and 枢衡表 (named settings,
// of which this subsystem keeps the two interface addresses).
QList<db::TableDef> InvoicingTables();

// The invoicing items, tax-control keys, invoicing server and the two interface-address dialogs.
void RegisterInvoicingDialogs();
