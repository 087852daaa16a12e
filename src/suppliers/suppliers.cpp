#include "suppliers/suppliers.h"

#include "shell/dialog_openers.h"
#include "suppliers/supplier_register_dialog.h"

using namespace db;

QList<TableDef> SupplierTables()
{
    return {
        // A supplier is never deleted: it is ended by its 结束日期. Business dates are text
        // "YYYY-MM-DD", so that text order is date order; the other tables refer to a supplier
        // by its code.
        TableDef{"供方信息",
                 {Identity("ID"), Text("供应商编号", 50).notNull(), Text("供应商名称", 200).notNull(), Text("类别", 50),
                  Text("开始日期", 10).notNull(), Text("结束日期", 10), Text("备注", 500)},
                 {},
                 {{"供应商编号"}}},
        // Codes and names may be empty and codes may repeat; the marks are 1 or 0 (a stored
        // value other than 0 counts as set).
        TableDef{"供方类别",
                 {Identity("ID"), Text("供方类别编号", 50), Text("类别名称", 100), Int("物资"), Int("服务")},
                 {},
                 {},
                 {Index{{"供方类别编号"}}}},
        TableDef{"供方单位基本信息",
                 {Identity("ID"), Text("供应商编号", 50), Text("中文名称", 200), Text("英文名称", 200),
                  Text("公司所在地", 100), Text("详细地址", 200), Decimal("注册资金", 18, 2), Text("注册日期", 10),
                  Text("企业类型", 50), Text("业务范围", 500), Text("总经理", 50), Text("联系人", 50), Text("联系人电话", 50),
                  Text("公司电话", 50), Text("传真", 50), Text("开户行", 100), Text("帐号", 50), Text("备注", 500)},
                 {},
                 {},
                 {Index{{"供应商编号"}}}},
        TableDef{"供方服务内容信息",
                 {Identity("ID"), Text("供应商编号", 50), Text("服务内容", 200).notNull(),
                  Text("开始日期", 10).notNull(), Text("结束日期", 10), Text("备注", 500)},
                 {},
                 {},
                 {Index{{"供应商编号"}}}},
        TableDef{"供方对应部门",
                 {Identity("ID"), Text("供应商编号", 50), Text("职能部门编号", 20)},
                 {},
                 {},
                 {Index{{"供应商编号"}}}},
    };
}

void RegisterSupplierDialogs() { RegisterDialog<frm供应商设置>(QStringLiteral("frm供应商设置")); }
