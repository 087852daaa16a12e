#include "invoicing/invoicing.h"

#include "invoicing/interface_address_dialog.h"
#include "invoicing/invoicing_items_dialog.h"
#include "invoicing/invoicing_server_dialog.h"
#include "invoicing/tax_keys_dialog.h"
#include "shell/dialog_openers.h"

using namespace db;

QList<TableDef> InvoicingTables()
{
    return {
        // One row per office (管理处 = 设置管理处.GYD_DH) and charge item (DH = SetupSFXM.DH).
        TableDef{"税控盘收费项目设置",
                 {Identity("ID"), Text("管理处", 20), Text("DH", 20), Text("应税科目", 40), Text("SKDH", 50),
                  Text("SKXM", 100), Decimal("税率", 18, 4)},
                 {},
                 {},
                 {Index{{"管理处"}}}},
        // The tax-control key of an invoicing department. A row with 删除日期 counts as deleted;
        // the suite's invoicing programs read the password as stored.
        TableDef{"开票部门对应税控钥匙设置",
                 {Identity("ID"), Text("部门代号", 20), Text("部门名称", 100), Text("管理处代号", 20),
                  Text("管理处名称", 100), Text("税控钥匙标识", 50), Text("税控钥匙密码", 50),
                  Text("开票机器硬盘ID", 100), Text("开票机器地点", 100), Text("营业地址及电话", 200),
                  Text("开户银行及账号", 200), Text("税控钥匙SN", 50), DateTime("启用日期"), DateTime("删除日期"),
                  Text("CzyDH", 20), DateTime("Updatedate")},
                 {},
                 {},
                 {Index{{"部门代号"}}, Index{{"税控钥匙标识"}}}},
        // A single record: the first row is the one the suite reads.
        TableDef{"开票服务器及纳税人设置",
                 {Identity("ID"), Text("开票服务器域名", 100), Text("服务器端口号", 20), Text("纳税人识别号", 20),
                  Text("纳税人名称", 80), Text("纳税人地址电话", 100), Text("纳税人银行账号", 100)}},
        // Named settings of the suite; this program touches only the rows it names.
        TableDef{"枢衡表", {Identity("ID"), Text("名称", 50), Text("值", 500)}, {}, {}, {Index{{"名称"}}}},
    };
}

void RegisterInvoicingDialogs()
{
    RegisterDialog<frm开票项目设置>(QStringLiteral("frm开票项目设置"));
    RegisterDialog<frm开票部门对应税控钥匙设置>(QStringLiteral("frm开票部门对应税控钥匙设置"));
    RegisterDialog<frm开票服务器及纳税人设置>(QStringLiteral("frm开票服务器及纳税人设置"));
    RegisterDialog<frm扫码支付接口设置>(QStringLiteral("frm扫码支付接口设置"));
    RegisterDialog<frm电子发票接口设置>(QStringLiteral("frm电子发票接口设置"));
}
