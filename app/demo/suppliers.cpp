// The demo database's rows of the suppliers subsystem.
// Supplier categories and suppliers with their unit details, services and departments.

#include "app/demo/demo_rows.h"

namespace {

using namespace demo;

// Supplier categories, suppliers (one ended) with their unit details, services and departments.
void writeSuppliers(DemoWriter& w)
{
    const QVariant none = db::Null();
    // 物资 and 服务 are 0/1 flags; category 03 has both.
    const QStringList category{"供方类别编号", "类别名称", "物资", "服务"};
    w.row("供方类别", category, {"01", "建材", 1, 0});
    w.row("供方类别", category, {"02", "保洁服务", 0, 1});
    w.row("供方类别", category, {"03", "设备维保", 1, 1});
    // Dates in these tables are written as ISO text, not QDate; 结束日期 is NULL while a supplier is
    // current.
    const QStringList supplier{"供应商编号", "供应商名称", "类别", "开始日期", "结束日期", "备注"};
    w.row("供方信息", supplier, {"GY001", "无锡宏达建材有限公司", "01", "2019-03-01", none, "长期合作"});
    w.row("供方信息", supplier, {"GY002", "洁美保洁服务有限公司", "02", "2020-07-15", none, none});
    // GY003 is the ended supplier: its end date and note are set.
    w.row("供方信息", supplier, {"GY003", "江南电梯维保有限公司", "03", "2018-01-01", "2023-12-31", "合同到期未续"});
    // Only GY001 and GY002 get unit details; 注册资金 is a number, and GY002's English name is NULL.
    const QStringList unit{"供应商编号", "中文名称",   "英文名称", "公司所在地", "详细地址",
                           "注册资金",   "注册日期",   "企业类型", "业务范围",   "总经理",
                           "联系人",     "联系人电话", "公司电话", "开户行",     "帐号"};
    w.row("供方单位基本信息", unit,
          {"GY001", "无锡宏达建材有限公司", "Wuxi Hongda Building Materials Co., Ltd.", "无锡", "滨湖区建筑西路18号",
           500.0, "2008-05-20", "民营", "建材、五金", "周宏达", "李明", "13806171234", "0510-85112233",
           "农业银行滨湖支行", "6228480123456789"});
    w.row("供方单位基本信息", unit,
          {"GY002", "洁美保洁服务有限公司", none, "无锡", "梁溪区中山路200号", 100.0, "2015-09-01", "民营",
           "保洁、绿化", "陈洁", "陈洁", "13915009876", "0510-82334455", "工商银行梁溪支行", "6222020302001234567"});
    // GY001's second service has ended while the first stays open.
    const QStringList service{"供应商编号", "服务内容", "开始日期", "结束日期", "备注"};
    w.row("供方服务内容信息", service, {"GY001", "钢材供应", "2019-03-01", none, none});
    w.row("供方服务内容信息", service, {"GY001", "水泥供应", "2019-03-01", "2022-06-30", "改由他家供应"});
    w.row("供方服务内容信息", service, {"GY002", "公共区域保洁", "2020-07-15", none, none});
    w.row("供方服务内容信息", service, {"GY003", "电梯年检维保", "2018-01-01", "2023-12-31", none});
    // The department codes are ones written by the organisation rows.
    const QStringList dept{"供应商编号", "职能部门编号"};
    for (const char* code : {"30", "3020"})
        w.row("供方对应部门", dept, {"GY001", code});
    for (const char* code : {"30", "3010"})
        w.row("供方对应部门", dept, {"GY002", code});
    w.row("供方对应部门", dept, {"GY003", "3020"});
}

} // namespace

// The only entry point here, writing the supplier rows through the shared writer.
void WriteSupplierDemoRows(DemoWriter& w) { writeSuppliers(w); }
