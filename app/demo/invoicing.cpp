// The demo database's rows of the invoicing subsystem.
// The first office's invoicing items, a tax-control key, the invoicing server and the payment address.

#include "app/demo/demo_rows.h"

namespace {

using namespace demo;

// Invoicing: the charge items of the first office as its tax-control device knows them, the key
// of the customer-service department (3010), the invoicing server and the scan-to-pay address.
void writeInvoicing(DemoWriter& w)
{
    // The charge items' own codes (written before): property fee, water, parking.
    const QStringList itemColumns{"管理处", "DH", "应税科目", "SKDH", "SKXM", "税率"};
    w.row("税控盘收费项目设置", itemColumns, {"01", "01", "22210102", "0101", "物业服务费", 6});
    w.row("税控盘收费项目设置", itemColumns, {"01", "04", "22210102", "0102", "停车服务费", 9});
    w.row("税控盘收费项目设置", itemColumns, {"01", "02", db::Null(), "0103", "代收水费", 3});

    const QDateTime saved(QDate(2024, 1, 2), QTime(9, 0));
    w.row("开票部门对应税控钥匙设置",
          {"部门代号", "部门名称", "管理处代号", "管理处名称", "税控钥匙标识", "税控钥匙密码", "开票机器硬盘ID",
           "开票机器地点", "营业地址及电话", "开户银行及账号", "税控钥匙SN", "启用日期", "CzyDH", "Updatedate"},
          {"3010", "客户服务部", "01", "翠湖花园", "661234567890", "88888888", db::Null(), "服务中心前台",
           "滨湖区翠湖路88号 0510-85201001", "工商银行滨湖支行 1103020109000123456", "TX20240001", saved, kOperator,
           saved});
    w.row("开票服务器及纳税人设置",
          {"开票服务器域名", "服务器端口号", "纳税人识别号", "纳税人名称", "纳税人地址电话", "纳税人银行账号"},
          {"invoice.cuihu.local", "8443", "91320211MA1X8K2Q7B", "翠湖花园物业服务中心",
           "滨湖区翠湖路88号 0510-85201001", "工商银行滨湖支行 1103020109000123456"});
    w.row("枢衡表", {"名称", "值"}, {"扫码支付接口URL", "https://pay.cuihu.local/api/qrpay"});
}

} // namespace

void WriteInvoicingDemoRows(DemoWriter& w) { writeInvoicing(w); }
