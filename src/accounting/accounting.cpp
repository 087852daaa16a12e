#include "accounting/accounting.h"

#include "accounting/categories_dialog.h"
#include "accounting/chart_dialog.h"
#include "accounting/year_month_subjects_dialog.h"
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
        // The subject of a charge item (SetupSFXM.DH) for one year-month nature; the four flag
        // columns are only ever reset to 0 here.
        TableDef{"收款年月性质对应科目设置",
                 {Identity("ID"), Text("收费项目代号", 20), Text("收费项目名称", 100), Text("性质", 20),
                  Text("对应科目代号", 40), Int("收历年").withDefault(0), Int("收当年").withDefault(0),
                  Int("预收当年").withDefault(0), Int("预收明年").withDefault(0)},
                 {},
                 {},
                 {Index{{"收费项目代号"}}}},
        // Invoice subjects converted into accounting subjects, found by the invoice subject's
        // code; the subject's name is a copy as it stood when the row was written.
        TableDef{"票据科目转换",
                 {Identity("ID"), Text("发票科目代号", 40), Text("发票科目名称", 100), Text("会计科目代号", 40),
                  Text("会计科目名称", 100), Text("备注", 200), Text("CzyDH", 20), Text("Updatedate", 30)},
                 {},
                 {},
                 {Index{{"发票科目代号"}}}},
    };
}

void RegisterAccountingDialogs()
{
    RegisterDialog<frm会计科目类别设置>(QStringLiteral("frm会计科目类别设置"));
    RegisterDialog<frm会计科目设置>(QStringLiteral("frm会计科目设置"));
    RegisterDialog<frm收款年月性质对应科目设置>(QStringLiteral("frm收款年月性质对应科目设置"));
}
