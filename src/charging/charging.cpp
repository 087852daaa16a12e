#include "charging/charging.h"

#include "charging/bill_types_dialog.h"
#include "charging/charge_items_dialog.h"
#include "charging/collection_methods_dialog.h"
#include "charging/house_natures_dialog.h"
#include "charging/offices_dialog.h"
#include "shell/dialog_openers.h"

using namespace db;

QList<TableDef> ChargingTables()
{
    return {
        // One row per management office (项目). The invoicing settings write 办公地址, 开户银行,
        // 编号字 and 起始编号 too; a row with 终止日期 is a terminated office.
        TableDef{"设置管理处",
                 {Identity("GYD_ID"),
                  Text("GYD_DH", 20).notNull(),
                  Text("GYD_Name", 100),
                  Text("GYD_Name_eng", 200),
                  Text("GYD_fzrName", 50),
                  Text("GYD_tel", 50),
                  Text("GYD_wxtel", 50),
                  Text("对应部门代号", 20),
                  Text("传真", 50),
                  Text("联系电话1", 50),
                  Text("联系电话2", 50),
                  Text("管理处基本情况"),
                  Date("开始日期"),
                  Date("终止日期"),
                  Text("办公地址", 200),
                  Text("办公地址_eng", 200),
                  Decimal("结帐差额基数", 18, 2),
                  Text("单位名称", 100),
                  Text("开户银行", 100),
                  Text("银行账号", 50),
                  Text("czydh", 20),
                  DateTime("Updatedate"),
                  Int("商用物业"),
                  Bit("接口调用"),
                  Int("编号字"),
                  BigInt("起始编号")},
                 {},
                 {{"GYD_DH"}},
                 {Index{{"对应部门代号"}}}},
        // The property-editing lock of an office, by its code. Nothing makes 管理处 unique: the
        // first row of a code counts.
        TableDef{"房产信息编辑设定",
                 {Identity("ID"), Text("管理处", 20), Bit("锁定"), DateTime("日期"), Text("设置人", 50),
                  Text("CzyDH", 20), DateTime("UpdateDate")},
                 {},
                 {},
                 {Index{{"管理处"}}}},
        // How households pay; a method with 手续费 = 1 has its fee rate and the subject the fee is
        // booked to.
        TableDef{"收款方式列表",
                 {Identity("ID"), Text("收款方式", 50), Bit("手续费"), Decimal("费率", 18, 4), Text("对应科目", 40),
                  Text("备注", 200)}},
        // Charge items; deposit items are rows with 押金 = 1. Every dialog finds an item by DH,
        // which is unique over the whole table, deposits included. A row with 终止日期 is a
        // stopped item.
        TableDef{"SetupSFXM",
                 {Identity("ID"), Text("DH", 20).notNull(), Text("XM", 100).notNull(), Text("显示名称", 100),
                  Text("收费类别", 20), Text("对应科目", 40), Text("票据类型", 10), Decimal("税率", 18, 4),
                  Text("应税科目", 40), Text("bz", 200), Bit("押金").withDefault(0), Date("终止日期")},
                 {},
                 {{"DH"}},
                 {Index{{"收费类别"}}}},
        // Bill types stocked in books or boxes; found by their code.
        TableDef{"票据类型",
                 {Identity("ID"), Text("票据类型代号", 20), Text("票据类型", 50), Bit("定额"), Decimal("面值", 18, 2),
                  Int("份数"), Decimal("最大额", 18, 2), Text("说明", 200), Text("类别", 20), Int("行数"),
                  Bit("无票据编号")},
                 {},
                 {{"票据类型代号"}}},
        TableDef{"FWXZK", {Identity("FWXZ_ID"), Text("FWXZ_DH", 20).notNull(), Text("FWXZ_XZ", 50)}, {}, {{"FWXZ_DH"}}},
    };
}

void RegisterChargingDialogs()
{
    RegisterDialog<frm管理处设置>(QStringLiteral("frm管理处设置"));
    RegisterDialog<frm收费方式设置>(QStringLiteral("frm收费方式设置"));
    RegisterDialog<frm房屋性质设置>(QStringLiteral("frm房屋性质设置"));
    RegisterDialog<frm收费项目设置>(QStringLiteral("frm收费项目设置"));
    RegisterDialog<frm押金项目设置>(QStringLiteral("frm押金项目设置"));
    RegisterDialog<frm票据类型设置>(QStringLiteral("frm票据类型设置"));
}
