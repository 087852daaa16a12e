#include "accounting/accounting.h"

#include "accounting/categories_dialog.h"
#include "shell/dialog_openers.h"

using namespace db;

QList<TableDef> AccountingTables()
{
    return {
        // One row per subject; 上级科目代号 names the parent (NULL or '' at the top level). Other
        // tables store subject codes as plain text, so nothing here is referenced by a key.
        TableDef{"财务科目",
                 {Identity("ID"), Text("科目代号", 40).notNull(), Text("科目名称", 100), Text("上级科目代号", 40),
                  Bit("预算"), Bit("非预算"), Bit("其他"), Bit("支出项"), Text("费用类别", 50), Text("备注", 200),
                  Text("CzyDH", 20), Text("Updatedate", 30), Date("终止日期")},
                 {},
                 {{"科目代号"}},
                 {Index{{"上级科目代号"}}, Index{{"费用类别"}}}},
        // Expense categories, linked everywhere by their name (类别), which is not unique: a new
        // category may bear the name of a stopped one.
        TableDef{"科目类别",
                 {Identity("ID"), Text("类别", 50).notNull(), Bit("终止").withDefault(0), Text("税额科目", 40)},
                 {},
                 {},
                 {Index{{"类别"}}}},
        TableDef{"科目类别对应科目",
                 {Identity("ID"), Text("类别", 50).notNull(), Text("科目代号", 40).notNull(), Text("科目名称", 100)},
                 {},
                 {},
                 {Index{{"类别"}}}},
    };
}

void RegisterAccountingDialogs() { RegisterDialog<frm会计科目类别设置>(QStringLiteral("frm会计科目类别设置")); }
