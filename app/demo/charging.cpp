// The demo database's rows of the charging subsystem.
// The management offices, collection methods and house natures; the charge items, bill types and
// the property fee's year-month subjects.

#include "app/demo/demo_rows.h"

namespace {

using namespace demo;

// Three management offices, one with its property information locked and one open to the
// interface calls; the collection methods, one with a handling fee; the house natures.
void writeCharging(DemoWriter& w)
{
    const QDateTime saved(QDate(2024, 1, 2), QTime(9, 0));
    const QStringList officeColumns{"GYD_DH",       "GYD_Name",    "GYD_Name_eng",   "办公地址",     "办公地址_eng",
                                    "对应部门代号", "GYD_fzrName", "GYD_tel",        "GYD_wxtel",    "传真",
                                    "联系电话1",    "联系电话2",   "管理处基本情况", "结帐差额基数", "单位名称",
                                    "开户银行",     "银行账号",    "商用物业",       "接口调用",     "开始日期",
                                    "czydh",        "Updatedate"};
    w.row("设置管理处", officeColumns,
          {"01",
           "翠湖花园",
           "Emerald Lake Garden",
           "滨湖区翠湖路88号",
           "88 Cuihu Road",
           "3010",
           "王建国",
           "0510-85201001",
           "0510-85201002",
           "0510-85201003",
           "13805100001",
           db::Null(),
           "住宅小区，32栋高层，2,400户，2012年交付。",
           0.5,
           "翠湖花园物业服务中心",
           "工商银行滨湖支行",
           "1103020109000123456",
           0,
           db::Null(),
           QDate(2012, 7, 1),
           kOperator,
           saved});
    w.row("设置管理处", officeColumns,
          {"02",
           "锦江大厦",
           "Jinjiang Tower",
           "梁溪区人民中路128号",
           "128 Renmin Middle Road",
           "3010",
           "刘芳",
           "0510-82702001",
           "0510-82702002",
           "0510-82702003",
           "13805100002",
           "13805100012",
           "甲级写字楼，地上36层，商户210家。",
           1,
           "锦江大厦物业管理处",
           "建设银行梁溪支行",
           "32001618236052500111",
           1,
           1,
           QDate(2015, 3, 1),
           kOperator,
           saved});
    w.row("设置管理处", officeColumns,
          {"03",
           "滨江苑",
           db::Null(),
           "新吴区滨江路6号",
           db::Null(),
           "3020",
           "赵磊",
           "0510-81103001",
           "0510-81103002",
           db::Null(),
           "13805100003",
           db::Null(),
           "公租房小区，12栋多层，960户。",
           db::Null(),
           "滨江苑物业服务中心",
           "招商银行新区支行",
           "510902345610001",
           2,
           0,
           QDate(2018, 9, 1),
           kOperator,
           saved});
    w.row("房产信息编辑设定", {"管理处", "锁定", "日期", "设置人", "CzyDH", "UpdateDate"},
          {"02", 1, saved, "李静", kOperator, saved});

    const QStringList methodColumns{"收款方式", "手续费", "费率", "对应科目", "备注"};
    w.row("收款方式列表", methodColumns, {"现金", 0, db::Null(), db::Null(), "服务中心前台收取"});
    w.row("收款方式列表", methodColumns, {"支票", 0, db::Null(), db::Null(), "转账支票"});
    w.row("收款方式列表", methodColumns, {"POS机", 1, 0.6, "660302", "银行卡刷卡，按笔扣手续费"});
    w.row("收款方式列表", methodColumns, {"微信支付", 0, db::Null(), db::Null(), db::Null()});
    w.row("收款方式列表", methodColumns, {"支付宝", 0, db::Null(), db::Null(), db::Null()});

    for (const auto& [code, name] :
         QList<std::pair<const char*, const char*>>{{"01", "住宅"}, {"02", "商铺"}, {"03", "写字楼"}, {"04", "车位"}})
        w.row("FWXZK", {"FWXZ_DH", "FWXZ_XZ"}, {code, name});
}

// Charge items across the categories with their subjects and rates, two deposit items, the
// bill types, and the property fee's subject for each year-month nature.
void writeChargeItems(DemoWriter& w)
{
    const QStringList item{"DH",       "XM",   "显示名称", "收费类别", "对应科目",
                           "票据类型", "税率", "应税科目", "bz",       "押金"};
    const QVariant none = db::Null();
    const QString outputTax = QStringLiteral("22210102");
    w.row("SetupSFXM", item,
          {"01", "物业管理费", "物业服务费", "日常收费", "600101", "发票", 0.06, outputTax, "按建筑面积每月计收", 0});
    w.row("SetupSFXM", item, {"02", "水费", "水费", "代收费", "224102", "收据", 0, none, "按水表读数代收", 0});
    w.row("SetupSFXM", item, {"03", "电费", "电费", "代收费", "224102", "收据", 0, none, "按电表读数代收", 0});
    w.row("SetupSFXM", item, {"04", "停车费", "停车服务费", "停车收费", "600102", "发票", 0.09, outputTax, none, 0});
    w.row("SetupSFXM", item, {"05", "装修管理费", "装修管理费", "装修收费", "600103", "发票", 0.06, outputTax, none, 0});
    w.row("SetupSFXM", item,
          {"06", "电梯使用费", "电梯使用费", "分等收费", "600101", "发票", 0.06, outputTax, "高层住户", 0});
    w.row("SetupSFXM", item, {"07", "有线电视初装费", "初装费", "进户收费", "605102", "收据", 0, none, none, 0});
    w.row("SetupSFXM", item, {"08", "场地租赁费", "场地租赁费", "其它", "605101", "发票", 0.05, outputTax, none, 0});
    w.row("SetupSFXM", item, {"09", "装修保证金", "装修保证金", "押金", "224101", "收据", 0, none, "验收合格后退还", 1});
    w.row("SetupSFXM", item, {"10", "钥匙押金", "钥匙押金", "押金", "224101", "收据", 0, none, none, 1});

    const QStringList billType{"票据类型代号", "票据类型", "定额", "面值", "份数",
                               "最大额",       "说明",     "类别", "行数", "无票据编号"};
    w.row("票据类型", billType, {"01", "定额发票", 1, 50, 100, 50, "停车场临时停车", "发票", 0, 0});
    w.row("票据类型", billType, {"02", "收据", 0, 0, 50, 100000, "押金、代收费", "收据", 6, 0});
    w.row("票据类型", billType, {"03", "增值税普通发票", 0, 0, 25, 99999.99, none, "发票", 8, 0});

    const QStringList mapping{"收费项目代号", "收费项目名称", "性质", "对应科目代号"};
    w.row("收款年月性质对应科目设置", mapping, {"01", "物业管理费", "收历年", "112201"});
    w.row("收款年月性质对应科目设置", mapping, {"01", "物业管理费", "收当年", "600101"});
    w.row("收款年月性质对应科目设置", mapping, {"01", "物业管理费", "预收当年", "220301"});
    w.row("收款年月性质对应科目设置", mapping, {"01", "物业管理费", "预收明年", "22030101"});
}

} // namespace

void WriteChargingDemoRows(DemoWriter& w)
{
    writeCharging(w);
    writeChargeItems(w);
}
