// The demo database's rows of the accounting subsystem.
// The chart of accounts with its expense categories, and the invoice subjects' conversions.

#include "app/demo/demo_rows.h"

#include <QHash>

namespace {

using namespace demo;

// A chart of accounts in four levels (assets, liabilities, equity, income, expenses), a few
// subjects stopped, and expense categories with their subjects.
void writeAccounting(DemoWriter& w)
{
    struct Subject {
        const char* code;
        const char* name;
        const char* children; // "code name" pairs separated by ";", one level down
    };
    // Each top-level subject with its second level; the third and fourth levels follow below.
    const QList<Subject> chart = {
        {"1001", "库存现金", ""},
        {"1002", "银行存款", "100201 工商银行;100202 建设银行;100203 招商银行"},
        {"1012", "其他货币资金", "101201 外埠存款;101202 存出投资款"},
        {"1122", "应收账款", "112201 应收物业服务费;112202 应收停车费;112203 应收水电费;112204 应收租金"},
        {"1123", "预付账款", "112301 预付工程款;112302 预付材料款"},
        {"1221", "其他应收款", "122101 员工借款;122102 押金保证金;122103 代垫款项"},
        {"1403", "原材料", "140301 维修材料;140302 清洁用品;140303 绿化用品"},
        {"1601", "固定资产", "160101 房屋建筑物;160102 机器设备;160103 办公设备;160104 运输工具"},
        {"1602", "累计折旧", ""},
        {"2202", "应付账款", "220201 应付工程款;220202 应付材料款;220203 应付外包服务费"},
        {"2203", "预收账款", "220301 预收物业服务费;220302 预收停车费"},
        {"2211", "应付职工薪酬", "221101 工资;221102 社会保险费;221103 住房公积金;221104 职工福利费;221105 工会经费"},
        {"2221", "应交税费",
         "222101 应交增值税;222102 应交城市维护建设税;222103 应交教育费附加;222104 应交企业所得税;"
         "222105 应交个人所得税"},
        {"2241", "其他应付款", "224101 装修押金;224102 代收水电费;224103 维修基金"},
        {"4001", "实收资本", ""},
        {"4103", "本年利润", ""},
        {"4104", "利润分配", "410401 未分配利润"},
        {"6001", "主营业务收入", "600101 物业服务费收入;600102 停车服务收入;600103 多种经营收入"},
        {"6051", "其他业务收入", "605101 场地租赁收入;605102 代办服务收入"},
        {"6401", "主营业务成本",
         "640101 人工成本;640102 公共设施维修费;640103 清洁卫生费;640104 绿化养护费;"
         "640105 秩序维护费;640106 公共能耗费"},
        {"6601", "销售费用", "660101 广告费;660102 业务宣传费"},
        {"6602", "管理费用",
         "660201 办公费;660202 差旅费;660203 业务招待费;660204 会议费;660205 通讯费;"
         "660206 车辆费;660207 折旧费;660208 培训费;660209 咨询费"},
        {"6603", "财务费用", "660301 利息支出;660302 手续费"},
        {"6711", "营业外支出", "671101 罚款支出;671102 捐赠支出"},
    };
    const QList<Subject> lower = {
        {"100201", "", "10020101 基本户;10020102 一般户"},
        {"100202", "", "10020201 基本户;10020202 监管户"},
        {"100203", "", "10020301 一般户"},
        {"222101", "", "22210101 进项税额;22210102 销项税额;22210103 进项税额转出;22210104 已交税金"},
        {"600101", "", "60010101 住宅物业服务费;60010102 商业物业服务费;60010103 写字楼物业服务费"},
        {"640101", "", "64010101 工资;64010102 奖金;64010103 社会保险费;64010104 住房公积金"},
        {"640102", "", "64010201 电梯维保费;64010202 消防维保费;64010203 给排水维修费;64010204 门禁监控维修费"},
        {"640103", "", "64010301 垃圾清运费;64010302 保洁耗材;64010303 外包保洁费"},
        {"640105", "", "64010501 保安外包费;64010502 对讲巡更维护费"},
        {"640106", "", "64010601 公共区域电费;64010602 公共区域水费;64010603 二次供水电费"},
        {"660201", "", "66020101 文具用品;66020102 打印耗材;66020103 邮寄费"},
        {"660202", "", "66020201 交通费;66020202 住宿费;66020203 出差补助"},
        {"660206", "", "66020601 燃油费;66020602 维修保养费;66020603 车辆保险费;66020604 路桥停车费"},
        {"640104", "", "64010401 苗木补植费;64010402 病虫害防治费;64010403 外包绿化养护费"},
        {"660204", "", "66020401 会场租赁费;66020402 会议资料费"},
        {"660208", "", "66020801 内部培训费;66020802 外部培训费"},
        {"112201", "", "11220101 住宅物业服务费;11220102 商业物业服务费;11220103 写字楼物业服务费"},
        {"220301", "", "22030101 住宅;22030102 商业"},
        {"221101", "", "22110101 管理人员工资;22110102 服务人员工资"},
        {"160103", "", "16010301 电脑;16010302 打印机;16010303 办公家具"},
        {"600102", "", "60010201 月租车位;60010202 临时停车"},
        {"600103", "", "60010301 广告位租赁;60010302 代收代缴手续费"},
        {"64010101", "", "6401010101 管理人员工资;6401010102 服务人员工资"},
        {"64010201", "", "6401020101 住宅区电梯;6401020102 商业区电梯"},
    };
    struct Category {
        const char* name;
        const char* tax; // nullptr: none
        bool stopped;
        QStringList subjects;
    };
    const QList<Category> categories = {
        {"办公费用", "22210101", false, {"66020101", "66020102", "66020103", "660205"}},
        {"差旅费用", nullptr, false, {"66020201", "66020202", "66020203"}},
        {"维修费用", "22210101", false, {"64010201", "64010202", "64010203", "64010204"}},
        {"能耗费用", "22210101", false, {"64010601", "64010602", "64010603"}},
        {"业务招待费用", nullptr, true, {"660203"}},
    };
    // Closed accounts and items no longer used.
    const QStringList stopped = {"100203", "10020301", "660102", "671102"};

    QHash<QString, QString> categoryOf;
    for (const Category& c : categories) {
        for (const QString& code : c.subjects)
            categoryOf.insert(code, QString::fromUtf8(c.name));
    }

    const QStringList columns{"科目代号", "科目名称", "上级科目代号", "预算",  "非预算",     "其他",
                              "支出项",   "费用类别", "备注",         "CzyDH", "Updatedate", "终止日期"};
    QHash<QString, QString> nameOf;
    auto add = [&](const QString& code, const QString& name, const QString& parent) {
        nameOf.insert(code, name);
        const bool expense = code.startsWith(u'6') && code.at(1) != u'0';
        w.row("财务科目", columns,
              {code, name, parent.isEmpty() ? db::Null() : QVariant(parent), expense, !expense, false, expense,
               db::TextOrNull(categoryOf.value(code)), QString(), kOperator, kStamp,
               stopped.contains(code) ? QVariant(QDate(2020, 12, 31)) : db::Null()});
    };
    auto addChildren = [&](const QString& parent, const char* children) {
        for (const QString& child : QString::fromUtf8(children).split(u';', Qt::SkipEmptyParts))
            add(child.section(u' ', 0, 0), child.section(u' ', 1), parent);
    };
    for (const Subject& s : chart) {
        add(s.code, QString::fromUtf8(s.name), QString());
        addChildren(s.code, s.children);
    }
    for (const Subject& s : lower)
        addChildren(s.code, s.children);

    for (const Category& c : categories) {
        const QString name = QString::fromUtf8(c.name);
        w.row("科目类别", {"类别", "终止", "税额科目"}, {name, c.stopped, c.tax ? QVariant(c.tax) : db::Null()});
        for (const QString& code : c.subjects)
            w.row("科目类别对应科目", {"类别", "科目代号", "科目名称"}, {name, code, nameOf.value(code)});
    }
}

// Invoice subjects of the VAT special and ordinary invoices, converted into income and output
// tax subjects of the chart.
void writeBillConversions(DemoWriter& w)
{
    struct Conversion {
        const char* code;
        const char* name;
        const char* subject;
        const char* subjectName;
        const char* remark;
    };
    const QList<Conversion> conversions = {
        {"0101", "增值税专用发票-物业服务费", "600101", "物业服务费收入", "一般纳税人开具"},
        {"0102", "增值税专用发票-销项税额", "22210102", "销项税额", ""},
        {"0201", "增值税普通发票-物业服务费", "600101", "物业服务费收入", ""},
        {"0202", "增值税普通发票-停车服务费", "600102", "停车服务收入", "月租及临时停车"},
        {"0203", "增值税普通发票-销项税额", "22210102", "销项税额", ""},
    };
    for (const Conversion& c : conversions)
        w.row("票据科目转换",
              {"发票科目代号", "发票科目名称", "会计科目代号", "会计科目名称", "备注", "CzyDH", "Updatedate"},
              {c.code, c.name, c.subject, c.subjectName, c.remark, kOperator, kStamp});
}

} // namespace

void WriteAccountingDemoRows(DemoWriter& w)
{
    writeAccounting(w);
    writeBillConversions(w);
}
