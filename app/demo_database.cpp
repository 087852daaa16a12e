#include "app/demo_database.h"

#include "app/seal_pictures.h"
#include "app/subsystems.h"
#include "documents/body_template_data.h"
#include "platform/db/connection.h"
#include "platform/rtf/rtf.h"
#include "shell/main_menu.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <string_view>
#include <tuple>

namespace {

// The executable's base name, under which the rights are stored.
const QString kModule = QStringLiteral("shuheng");
const QString kStamp = QStringLiteral("2024/01/02 09:00:00");
const QString kOperator = QStringLiteral("1002");

class Writer {
public:
    explicit Writer(db::Connection& c) : m_c(c) {}

    void row(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        if (!m_error.ok())
            return;
        const db::Result<qint64> done = m_c.insert(table, columns, values);
        if (!done)
            m_error = done.error();
    }
    void exec(const QString& sql, const QVariantList& params)
    {
        if (!m_error.ok())
            return;
        const db::Result<qint64> done = m_c.exec(sql, params);
        if (!done)
            m_error = done.error();
    }
    const db::Status& status() const { return m_error; }

private:
    db::Connection& m_c;
    db::Status m_error;
};

void writeOrganisation(Writer& w)
{
    const QVariant open = db::Null();

    for (const auto& [code, name] : QList<std::pair<const char*, const char*>>{{"1", "管理部门"}, {"2", "服务部门"}})
        w.row("职能部门类别", {"部门类别代号", "部门类别名称"}, {code, name});

    // Two levels; 保安部 was closed, 客户服务部 first stood under the general office.
    struct Dept {
        const char* code;
        const char* name;
        const char* category;
        int order;
        QDate closed;
    };
    const QList<Dept> departments = {
        {"10", "总经理办公室", "1", 1, {}}, {"20", "财务部", "1", 2, {}},
        {"30", "物业服务中心", "2", 3, {}}, {"3010", "客户服务部", "2", 4, {}},
        {"3020", "工程维修部", "2", 5, {}}, {"40", "保安部", "2", 6, QDate(2016, 6, 30)},
    };
    for (const Dept& d : departments) {
        w.row("职能部门new", {"职能部门编号", "职能部门名称", "职能部门类别代号", "终止日期", "序号", "显示协调位置"},
              {d.code, d.name, d.category, d.closed.isValid() ? QVariant(d.closed) : open, d.order, d.order});
    }
    struct Link {
        const char* dept;
        const char* parent;
        QDate from;
    };
    const QList<Link> links = {
        {"10", nullptr, QDate(2010, 1, 1)}, {"20", nullptr, QDate(2010, 1, 1)}, {"30", nullptr, QDate(2010, 1, 1)},
        {"40", nullptr, QDate(2010, 1, 1)}, {"3010", "10", QDate(2010, 1, 1)},  {"3010", "30", QDate(2012, 7, 1)},
        {"3020", "30", QDate(2010, 1, 1)},
    };
    for (const Link& l : links)
        w.row("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"},
              {l.dept, l.parent ? QVariant(l.parent) : open, l.from});

    w.row("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0001", "职能", 1});
    w.row("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0002", "一线", 2});
    struct Category {
        const char* code;
        const char* name;
        const char* attribute;
    };
    for (const Category& c : QList<Category>{{"01", "管理岗", "0001"}, {"02", "财务岗", "0001"}, {"03", "服务岗", "0002"}}) {
        w.row("岗位类别",
              {"岗位类别编号", "岗位类别名称", "岗位属性", "部门主管审批L", "部门主管审批X", "非阅处对象", "CzyDH",
               "Updatedate"},
              {c.code, c.name, c.attribute, 0, 0, 0, kOperator, kStamp});
    }

    struct Position {
        const char* code;
        const char* name;
        const char* dept;
        const char* category;
        const char* holder;
    };
    const QList<Position> positions = {
        {"10001", "总经理", "10", "01", "1001"},       {"10002", "系统管理员", "10", "01", "1002"},
        {"20001", "财务经理", "20", "02", "1003"},     {"20002", "会计", "20", "02", "1004"},
        {"30001", "服务中心主任", "30", "01", "1003"}, {"30101", "客服专员", "3010", "03", "1005"},
        {"30201", "维修主管", "3020", "03", "1006"},   {"30202", "维修工", "3020", "03", nullptr},
    };
    for (const Position& p : positions) {
        w.row("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号", "主要职责", "起始日期"},
              {p.code, p.name, p.dept, p.category, p.holder ? QVariant(p.holder) : open,
               QStringLiteral("%1的日常工作").arg(QString::fromUtf8(p.name)), QDate(2010, 1, 1)});
    }

    struct Employee {
        const char* number;
        const char* name;
        const char* password;
        const char* position;
        QDate left;
    };
    const QList<Employee> employees = {
        {"1001", "王建国", "123", "10001", {}},
        {"1002", "李静", "admin", "10002", {}},
        {"1003", "张伟", "123", "20001", {}},
        {"1004", "刘芳", "123", "20002", {}},
        {"1005", "陈明", "123", "30101", {}},
        {"1006", "赵磊", "123", "30201", {}},
        {"1007", "孙丽", "123", "30101", QDate(2019, 8, 31)},
    };
    for (const Employee& e : employees) {
        w.row("员工档案", {"工号", "姓名", "帐号密码", "岗位编号", "离职日期"},
              {e.number, e.name, e.password, e.position, e.left.isValid() ? QVariant(e.left) : open});
    }

    struct Post {
        const char* employee;
        const char* position;
        bool main;
        QDate from;
        QDate until;
    };
    const QList<Post> posts = {
        {"1001", "10001", true, QDate(2010, 1, 1), {}},
        {"1002", "10002", true, QDate(2012, 3, 1), {}},
        {"1003", "20001", true, QDate(2011, 5, 1), {}},
        {"1003", "30001", false, QDate(2015, 1, 1), {}},
        {"1004", "20002", true, QDate(2013, 9, 1), {}},
        {"1005", "30101", true, QDate(2019, 9, 1), {}},
        {"1005", "20002", false, QDate(2014, 2, 1), QDate(2016, 12, 31)},
        {"1006", "30201", true, QDate(2010, 1, 1), {}},
        {"1007", "30101", true, QDate(2015, 4, 1), QDate(2019, 8, 31)},
    };
    for (const Post& p : posts) {
        w.row("岗位员工new", {"员工代号", "岗位代号", "主要岗位", "入岗日期", "离岗日期"},
              {p.employee, p.position, p.main, p.from, p.until.isValid() ? QVariant(p.until) : open});
    }
}

void writePermissions(Writer& w)
{
    // The rights tree: the program as a module, its menus and items beneath.
    w.row("ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"},
          {kModule, kModule, kModule, db::Null()});
    // Separators are left out: rights never name them.
    for (const MenuEntry& entry : MainMenu()) {
        if (entry.isSeparator())
            continue;
        const QString under = entry.parent.isEmpty() ? kModule : entry.parent;
        w.row("ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"},
              {entry.name, entry.name, kModule, under});
    }

    const QStringList groupColumns{"GroupID", "GroupName", "Memo", "FileLevel", "CzyDH", "Updatedate"};
    w.row("Group", groupColumns, {"01", "系统管理", "全部菜单", 1, kOperator, kStamp});
    w.row("Group", groupColumns, {"02", "财务设置", "会计科目与票据", 2, kOperator, kStamp});

    const QStringList rightColumns{"GroupID", "FormName", "Memo", "Popedom", "czydh", "updatedate"};
    for (const QString& name : MenuItemNames())
        w.row("GroupPrivilege", rightColumns, {"01", name, kModule, true, kOperator, kStamp});
    for (const char* name : {"基础信息设置", "票据类型设置", "会计科目类别设置", "会计科目设置"})
        w.row("GroupPrivilege", rightColumns, {"02", name, kModule, true, kOperator, kStamp});

    const QStringList holderColumns{"组代号", "岗位代号", "授权"};
    w.row("岗位权限设置", holderColumns, {"01", "10002", 1});
    w.row("岗位权限设置", holderColumns, {"02", "20001", 1});

    w.row("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"项目管理", "30", "30001"});

    // The offices themselves are written with the charging settings.
    w.row("授权小区", {"工号", "管理处代号", "CzyDH", "Updatedate"},
          {"1005", "03", kOperator, QDateTime(QDate(2024, 1, 2), QTime(9, 0))});
}

// A chart of accounts in four levels (assets, liabilities, equity, income, expenses), a few
// subjects stopped, and expense categories with their subjects.
void writeAccounting(Writer& w)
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
void writeBillConversions(Writer& w)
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

void writeDocuments(Writer& w)
{
    const QDateTime set(QDate(2024, 1, 2), QTime(9, 0));
    const QStringList typeColumns{"类型编号", "类型名称"};
    w.row("XZ文件类型", typeColumns, {"01", "行政发文"});
    w.row("XZ文件类型", typeColumns, {"02", "通知公告"});
    w.row("XZ文件类型", typeColumns, {"03", "财务文件"});

    struct Document {
        const char* number;
        const char* name;
        const char* type;
        const char* kind;
        int announcement;
        int notice;
        int approval;
        int common;
        const char* head;
        int digits;
        bool year;
    };
    const QList<Document> documents = {
        {"XZ-001", "关于调整物业服务时间的通知", "01", "多级", 0, 1, 1, 1, "物业行〔", 3, true},
        {"XZ-002", "人事任免决定", "01", "多级", 0, 0, 1, 0, "物业任〔", 3, true},
        {"XZ-003", "请示报告", "01", "多级", 0, 0, 1, 1, "物业请〔", 4, true},
        {"XZ-004", "会议纪要", "01", "单级", 0, 0, 0, 1, "纪要", 4, false},
        {"TZ-001", "停水停电通知", "02", "单级", 0, 1, 0, 1, "物业通〔", 3, true},
        {"TZ-002", "小区公告", "02", "单级", 1, 0, 0, 1, "物业公告", 3, true},
        {"TZ-003", "节假日安排", "02", "单级", 0, 1, 0, 1, "物业通〔", 3, true},
        {"TZ-004", "消防安全公告", "02", "多级", 1, 0, 1, 1, "物业安〔", 3, true},
        {"CW-001", "费用报销制度", "03", "多级", 0, 0, 1, 0, "物业财〔", 3, true},
        {"CW-002", "收费标准调整申请", "03", "多级", 0, 0, 1, 0, "物业财〔", 3, true},
        {"CW-003", "预算执行情况报告", "03", "多级", 0, 0, 1, 1, "物业财报", 4, true},
        {"CW-004", "财务月报", "03", "单级", 0, 0, 0, 1, "月报", 2, true},
    };
    for (const Document& d : documents) {
        w.row("XZ文件名称",
              {"文件编号", "文件名称", "文件类型", "流程类型", "是否公告", "是否通知", "审批文件", "公用", "设置日期"},
              {d.number, d.name, d.type, d.kind, d.announcement, d.notice, d.approval, d.common, set});
        w.row("编码规则", {"编号", "名称", "文头", "流水号位数", "是否含年", "是否含月", "是否部门简称"},
              {d.number, d.name, d.head, d.digits, d.year, false, std::string_view(d.type) == "01"});
    }

    // The notice's sample texts (the first document's ID is 1).
    const QStringList attachmentColumns{"行政文件ID", "文件编号", "模板标题",  "模板文件类型",
                                        "模板内容",   "CzyDH",    "Updatedate"};
    w.row("XZ文件附件模板", attachmentColumns,
          {1, "XZ-001", "通知范文", "txt",
           QStringLiteral("关于调整物业服务时间的通知\r\n\r\n各位业主：\r\n自下月起，物业服务中心的服务时间调整为"
                          "每日 8:00 至 20:00。\r\n\r\n物业服务中心\r\n")
               .toUtf8(),
           kOperator, set});
    w.row("XZ文件附件模板", attachmentColumns,
          {1, "XZ-001", "张贴格式", "txt", QStringLiteral("标题居中，正文四号字，落款和日期右对齐。\r\n").toUtf8(),
           kOperator, set});

    for (const char* option : {"需要回执", "抄送业主委员会", "张贴于公告栏"})
        w.row("XZ文件辅助选项", {"文件编号", "选项"}, {"XZ-001", option});
}

// Four seals, one of them out of use; the personnel decisions carry the company seal.
void writeSeals(Writer& w)
{
    struct SealRow {
        const char* number;
        const char* name;
        double height;
        double width;
        const char* dept;
        const char* position;
        QDate voided;
        const char* reason;
    };
    const QList<SealRow> seals = {
        {"Q7mK2xP9aLw3ZtB", "物业公司公章", 4.2, 4.2, "10", "10002", {}, nullptr},
        {"f4RzN8cV1bHs6Jq", "财务专用章", 3.8, 3.8, "20", "20001", {}, nullptr},
        {"T2wE5yU8iO3pA6s", "发票专用章", 2.8, 4.0, "20", "20002", {}, nullptr},
        {"k9Lm3Nb7Vc1Xz5G", "合同专用章", 4.0, 4.0, "10", "10001", QDate(2023, 6, 30), "印章磨损，已刻制新章"},
    };
    // About as many pixels as the seal has on a screen of 96 dots per inch.
    constexpr double kPixelsPerCentimetre = 96 / 2.54;
    for (const SealRow& s : seals) {
        w.row("XZ印章设置", {"编号", "名称", "文件", "高度", "宽度", "部门", "岗位", "作废日期", "作废原因"},
              {s.number, s.name,
               DrawSealPicture(int(s.width * kPixelsPerCentimetre), int(s.height * kPixelsPerCentimetre), "PNG"),
               s.height, s.width, s.dept, s.position, s.voided.isValid() ? QVariant(s.voided) : db::Null(),
               s.reason ? QVariant(s.reason) : db::Null()});
    }
    w.exec(QStringLiteral("UPDATE XZ文件名称 SET 印章名称 = ? WHERE 文件编号 = ?"),
           {QStringLiteral("物业公司公章"), QStringLiteral("XZ-002")});
}

// Contract types of the three categories (the repair contracts are not common and have usage
// departments), countersign paths of both kinds with their steps, one of them stopped, one with
// a seal and a document; one contract of the suite, so that its type cannot be deleted.
void writeContracts(Writer& w)
{
    const QVariant none = db::Null();
    const QStringList typeColumns{"合同类型编号", "合同类型", "合同类别", "对应科目", "字", "公用"};
    w.row("合同类型", typeColumns, {"01", "物业服务合同", "收款合同", "600101", "FW", 1});
    w.row("合同类型", typeColumns, {"02", "维修工程合同", "付款合同", "640102", "WX", 0});
    w.row("合同类型", typeColumns, {"03", "其他合同", "其他", none, "QT", 1});
    for (const char* dept : {"3020", "30"})
        w.row("合同使用部门设置", {"合同类型编号", "部门"}, {"02", dept});
    w.row("合同信息", {"合同编号", "合同名称", "合同类型"}, {"FW-2024-001", "锦园小区物业服务合同", "01"});

    struct Path {
        const char* number;
        const char* name;
        const char* type;
        const char* note;
        bool single;
        bool head;
        int serial;
        QDate stopped;
        const char* seal;
        const char* document;
        const char* documentName;
    };
    const QDate started(2024, 1, 2);
    const QList<Path> paths = {
        {"01-0001", "服务合同审批", "01", "金额在十万元以上的物业服务合同", false, true, 1, {}, "物业公司公章", "XZ-003", "请示报告"},
        {"01-0002", "服务合同会签", "01", nullptr, true, false, 2, {}, nullptr, nullptr, nullptr},
        {"02-0001", "维修合同审批", "02", nullptr, false, false, 1, {}, nullptr, nullptr, nullptr},
        {"02-0002", "旧维修合同审批", "02", "已由新路径取代", false, false, 2, QDate(2023, 12, 31), nullptr, nullptr,
         nullptr},
    };
    auto text = [none](const char* value) { return value ? QVariant(QString::fromUtf8(value)) : none; };
    for (const Path& p : paths) {
        w.row("合同会签路径设置",
              {"路径编号", "路径名称", "合同类型编号", "路径说明", "单级流转", "主管", "开始日期", "终止日期",
               "修改日期", "修改人", "印章名称", "对应行政文件编号", "对应行政文件名称", "LSH"},
              {p.number, p.name, p.type, text(p.note), p.single, p.head, started,
               p.stopped.isValid() ? QVariant(p.stopped) : none, p.stopped.isValid() ? p.stopped : started, kOperator,
               text(p.seal), text(p.document), text(p.documentName), p.serial});
    }

    struct Step {
        const char* path;
        const char* type;
        const char* dept;
        const char* position;
        int decision;
        int step;
    };
    const QList<Step> steps = {
        {"01-0001", "01", "30", "30001", 0, 1},   {"01-0001", "01", "20", "20001", 0, 2},
        {"01-0001", "01", "10", "10001", 1, 3},   {"01-0002", "01", "20", "20002", 0, 1},
        {"01-0002", "01", "30", "30001", 0, 0},   {"02-0001", "02", "3020", "30201", 0, 1},
        {"02-0001", "02", "20", "20001", 0, 2},   {"02-0001", "02", "10", "10001", 1, 3},
        {"02-0002", "02", "3020", "30201", 1, 1},
    };
    for (const Step& s : steps)
        w.row("合同类型流转路径设置", {"合同类型编号", "路径编号", "部门编号", "岗位编号", "决策权", "环节序号"},
              {s.type, s.path, s.dept, s.position, s.decision, s.step});
}

void writeContractHandlers(Writer& w)
{
    const QDate started(2024, 1, 2);
    struct Handler {
        const char* dept;
        const char* position;
        bool draft;
        bool view;
        QStringList depts;
        QStringList types;
    };
    const QList<Handler> handlers = {
        {"30", "30001", true, true, {"30", "3020"}, {"01", "02"}},
        {"20", "20001", false, true, {"10", "20", "30"}, {"01", "02", "03"}},
        {"3020", "30201", true, false, {"3020"}, {"02"}},
    };
    qint64 id = 0;
    for (const Handler& h : handlers) {
        ++id; // a new database numbers them 1, 2, 3
        w.row("合同事务处理人", {"部门", "岗位", "起草", "查看", "开始日期"},
              {h.dept, h.position, h.draft, h.view, started});
        for (const QString& dept : h.depts)
            w.row("合同事务处理人覆盖部门", {"处理人ID", "部门"}, {id, dept});
        for (const QString& type : h.types)
            w.row("合同事务处理人合同类型授权", {"处理人ID", "合同类型", "开始日期"}, {id, type, started});
    }
    for (const char* dept : {"30", "3020"})
        w.row("合同会签路径覆盖范围", {"合同会签路径编号", "部门编号", "开始日期"}, {"01-0001", dept, started});

    const QDateTime stamp(started, QTime(9, 0));
    const QStringList columns{"合同类型编号", "标的名称", "计量单位",   "标的数量", "标的单价",
                              "标的金额",     "标的备注", "Updatedate", "CzyDH"};
    const QVariant none = db::Null();
    w.row("合同类型对应标的模板", columns, {"01", "物业管理服务", "月", 12, 8000, 96000, "按月结算", stamp, "李静"});
    w.row("合同类型对应标的模板", columns, {"01", "保洁服务", "月", 12, 3000, 36000, none, stamp, "李静"});
    w.row("合同类型对应标的模板", columns, {"02", "电梯维保", "台", 4, 2500, 10000, "含季度检测", stamp, "李静"});
    w.row("合同类型对应标的模板", columns, {"02", "水泵维修", "次", none, none, none, none, stamp, "李静"});
}

void writeBudget(Writer& w)
{
    // The data items the suite's income and expense programs provide to budget lines.
    const QList<std::pair<const char*, const char*>> items{{"SR01", "物业服务费收入"},
                                                           {"SR02", "停车费收入"},
                                                           {"ZC01", "人工成本支出"},
                                                           {"ZC02", "维修费用支出"},
                                                           {"ZC03", "办公费用支出"}};
    for (const auto& [code, name] : items)
        w.row("数据提供", {"提供数据编号", "提供数据名称"}, {code, name});

    // This year's system and last year's, stopped at the year's end.
    const QStringList columns{"体系编号", "体系名称", "预算计划字", "部门类别代号", "预算类型",   "预算控制",
                              "备注",     "起始日期", "终止日期",   "平行审批",     "updatedate", "CzyDH"};
    w.row("预算体系索引", columns,
          {"YS2024", "2024年度经营预算", "经营", "1", "预算主表", "月度控制", "管理部门的年度经营预算", "2024-01-01",
           db::Null(), 0, kStamp, kOperator});
    w.row("预算体系索引", columns,
          {"YS2023", "2023年度物业服务预算", "物业", "2", "预算附表", "年度控制", db::Null(), "2023-01-01",
           "2023-12-31", 1, kStamp, kOperator});
}

// The subject lines of both systems: headings over their detail lines, totals as formulas over
// the rows above them, and this year's profit derived from the profit line's formula.
void writeBudgetLines(Writer& w)
{
    struct Line {
        int system;
        const char* code;
        const char* name;
        const char* dataCode;
        const char* dataName;
        const char* monthly;
        const char* formula;
    };
    const QList<Line> lines = {
        {1, "6001", "主营业务收入", nullptr, nullptr, "按月输入", "R2E+R3E+R4E"},
        {1, "600101", "物业服务费收入", "SR01", "物业服务费收入", "按月输入", nullptr},
        {1, "600102", "停车服务收入", "SR02", "停车费收入", "按月输入", nullptr},
        {1, "600103", "多种经营收入", nullptr, nullptr, "平均分摊", nullptr},
        {1, "6401", "主营业务成本", nullptr, nullptr, "按月输入", "R6E+R7E"},
        {1, "640101", "人工成本", "ZC01", "人工成本支出", "按月输入", nullptr},
        {1, "640102", "公共设施维修费", "ZC02", "维修费用支出", "平均分摊", nullptr},
        {1, "6602", "管理费用", nullptr, nullptr, "按月输入", "R9E"},
        {1, "660201", "办公费", "ZC03", "办公费用支出", "平均分摊", nullptr},
        {1, "4103", "本年利润", nullptr, nullptr, "按月输入", "R1E-R5E-R8E"},
        {2, "6001", "主营业务收入", nullptr, nullptr, "按月输入", "R2E+R3E"},
        {2, "600101", "物业服务费收入", "SR01", "物业服务费收入", "按月输入", nullptr},
        {2, "600102", "停车服务收入", "SR02", "停车费收入", "按月输入", nullptr},
    };
    const QStringList columns{"体系ID",       "序",           "明细科目代号",     "科目名称", "是否有公式", "数据来源",
                              "对应数据代号", "对应数据名称", "月度预算输入方式", "起始日期", "updatedate", "CzyDH"};
    QHash<int, int> number;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines.at(i);
        const QString source = l.dataCode ? QString::fromUtf8(l.dataCode[0] == 'S' ? "收入管理系统" : "支出(报销)管理")
                                          : QString();
        w.row("预算体系明细表", columns,
              {l.system, ++number[l.system], l.code, l.name, l.formula != nullptr, db::TextOrNull(source),
               l.dataCode ? QVariant(l.dataCode) : db::Null(), l.dataName ? QVariant(l.dataName) : db::Null(),
               l.monthly, l.system == 1 ? "2024-01-01" : "2023-01-01", kStamp, kOperator});
        if (l.formula) // line IDs follow the order of the rows
            w.row("公式表", {"体系明细ID", "公式", "起始日期", "updatedate", "CzyDH"},
                  {int(i) + 1, l.formula, "2024-01-01", kStamp, kOperator});
    }
    w.exec(QStringLiteral("UPDATE 预算体系索引 SET 利润计算公式 = ?, 利润计算对应科目 = ? WHERE 体系编号 = ?"),
           {QStringLiteral("(R2E+R3E+R4E)-(R6E+R7E)-(R9E)"), QStringLiteral("4103"), QStringLiteral("YS2024")});
}

// Two budget-adjustment categories, and one adjustment path per budget system with three steps:
// the department head, finance and the general manager.
void writeBudgetAdjustments(Writer& w)
{
    w.row("预算调整科目类别", {"科目类别", "说明"}, {"人工费用", "工资、福利与社保的调整"});
    w.row("预算调整科目类别", {"科目类别", "说明"}, {"维修费用", db::Null()});
    const QStringList pathColumns{"审批路径编号", "审批路径名称", "上限",     "下限",
                                  "说明",         "设置日期",     "体系编号", "科目类别"};
    w.row("预算调整审批路径设置", pathColumns,
          {"TZ2024", "2024年度人工费用调整", 50000, 0, "五万元以内的调整", QDate(2024, 1, 5), "YS2024", "人工费用"});
    w.row("预算调整审批路径设置", pathColumns,
          {"TZ2023", "2023年度预算调整", 100000, 0, db::Null(), QDate(2023, 1, 5), "YS2023", "全部科目"});
    const QStringList stepColumns{"审批路径编号", "审批序号", "部门编号", "岗位编号"};
    for (const char* path : {"TZ2024", "TZ2023"}) {
        w.row("预算调整审批路径", stepColumns, {path, 1, "30", "30001"});
        w.row("预算调整审批路径", stepColumns, {path, 2, "20", "20001"});
        w.row("预算调整审批路径", stepColumns, {path, 3, "10", "10001"});
    }
}

// The plan approval path of each budget system: this year's goes from the service centre through
// finance to the general manager; last year's, approved in parallel, by finance and the general
// manager.
void writeBudgetPlanSteps(Writer& w)
{
    const QStringList columns{"体系ID", "环节序号", "部门编号", "岗位编号", "起始日期", "备注"};
    w.row("预算审核路径设置", columns, {1, 1, "30", "30001", QDate(2024, 1, 1), "服务中心汇总各部门预算"});
    w.row("预算审核路径设置", columns, {1, 2, "20", "20002", QDate(2024, 1, 1), db::Null()});
    w.row("预算审核路径设置", columns, {1, 3, "20", "20001", QDate(2024, 1, 1), "财务审核"});
    w.row("预算审核路径设置", columns, {1, 4, "10", "10001", QDate(2024, 1, 1), "总经理审批"});
    w.row("预算审核路径设置", columns, {2, 1, "20", "20001", QDate(2023, 1, 1), db::Null()});
    w.row("预算审核路径设置", columns, {2, 2, "10", "10001", QDate(2023, 1, 1), db::Null()});
}

// Reimbursement approval paths for both department categories over four expense categories and
// "结账退款", each with two to four steps; the accountant's step holds the auxiliary ledger.
void writeReimbursementPaths(Writer& w)
{
    struct Path {
        const char* code;
        const char* name;
        const char* category;
        const char* expense;
        int lower;
        int upper;
        int headApproves;
        QStringList steps; // "department position level"; "-" for no level
    };
    const QString aux = QStringLiteral("20 20002 金蝶辅助账");
    const QList<Path> paths = {
        {"BX101", "管理部门办公费用报销", "1", "办公费用", 0, 5000, 1, {aux, "20 20001 财务审核"}},
        {"BX102", "管理部门差旅费用报销", "1", "差旅费用", 0, 20000, 1, {aux, "20 20001 财务审核", "10 10001 总经理审批"}},
        {"BX103",
         "管理部门维修费用报销",
         "1",
         "维修费用",
         0,
         50000,
         0,
         {"3020 30201 技术审核", aux, "20 20001 财务审核", "10 10001 总经理审批"}},
        {"BX104", "管理部门结账退款", "1", "结账退款", 0, 100000, 0, {aux, "20 20001 财务审核", "10 10001 -"}},
        {"BX201", "服务部门办公费用报销", "2", "办公费用", 0, 3000, 1, {"30 30001 部门审核", aux}},
        {"BX202", "服务部门能耗费用报销", "2", "能耗费用", 0, 50000, 1, {"30 30001 部门审核", aux, "20 20001 财务审核"}},
        {"BX203",
         "服务部门维修费用报销",
         "2",
         "维修费用",
         0,
         80000,
         0,
         {"3020 30201 技术审核", "30 30001 部门审核", aux, "20 20001 财务审核"}},
        {"BX204", "服务部门结账退款", "2", "结账退款", 0, 100000, 0, {"30 30001 部门审核", aux, "10 10001 -"}},
    };
    const QDate start(2024, 1, 2);
    for (const Path& p : paths) {
        w.row("报销审批路径设置",
              {"审批路径代号", "审批路径名称", "报销部门类别代号", "报销类别", "金额下限", "金额上限", "起始日期",
               "本部门主管审批", "层次", "备注", "CzyDH", "Updatedate"},
              {p.code, p.name, p.category, p.expense, p.lower, p.upper, start, p.headApproves,
               p.headApproves ? QVariant(QStringLiteral("部门经理")) : db::Null(), QString(), kOperator, kStamp});
        for (int k = 0; k < p.steps.size(); ++k) {
            const QStringList step = p.steps.at(k).split(u' ');
            w.exec(QStringLiteral("INSERT INTO 报销审批路径 (报销审批ID, 审批环节序号, 部门代号, 岗位代号, 层次, 起始日期,"
                                  " 备注, CzyDH, Updatedate) SELECT ID, ?, ?, ?, ?, ?, ?, ?, ? FROM 报销审批路径设置"
                                  " WHERE 审批路径代号 = ?"),
                   {k + 1, step.at(0), step.at(1), step.at(2) == u'-' ? db::Null() : QVariant(step.at(2)), start,
                    QString(), kOperator, kStamp, p.code});
        }
    }
}

// A multi-level route for the personnel decisions, a single-level one for the minutes, and the
// departments that use the two documents that are not common.
void writeDocumentRoutes(Writer& w)
{
    const QStringList stepColumns{"文件编号", "部门编号", "岗位编号", "环节序号", "单级流转", "需要回复"};
    w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-002", "10", "10002", 1, 0, 0});
    w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-002", "30", "30001", 2, 0, 1});
    w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-002", "10", "10001", 3, 0, 1});
    for (const char* position : {"10001", "20001", "30001"})
        w.row("XZ文件默认流转路径设置", stepColumns, {"XZ-004", QString::fromLatin1(position).left(2), position, 0, 1, 0});
    for (const auto& [number, dept] :
         QList<std::pair<const char*, const char*>>{{"XZ-002", "10"}, {"XZ-002", "30"}, {"CW-001", "20"}})
        w.row("文件使用部门设置", {"文件编号", "部门"}, {number, dept});
}

// Three management offices, one with its property information locked and one open to the
// interface calls; the collection methods, one with a handling fee; the house natures.
void writeCharging(Writer& w)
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

// Invoicing: the charge items of the first office as its tax-control device knows them, the key
// of the customer-service department (3010), the invoicing server and the scan-to-pay address.
void writeInvoicing(Writer& w)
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

// Body templates: a rich-text notice with a bold centred heading and a protected signature line
// (the first document), and an HTML notice with one picture (the fifth).
void writeBodyTemplates(Writer& w)
{
    rtf::CharFormat body;
    body.font = QStringLiteral("宋体");
    body.halfPoints = 21;
    rtf::CharFormat heading = body;
    heading.halfPoints = 32;
    heading.bold = true;
    rtf::CharFormat signature = body;
    signature.protect = true;
    rtf::CharFormat notice = body;
    notice.color = QColor(192, 0, 0);
    rtf::Document letter;
    letter.paragraphs = {
        {rtf::Alignment::Centre, {{QStringLiteral("关于调整物业服务时间的通知"), heading}}, heading},
        {rtf::Alignment::Left, {}, body},
        {rtf::Alignment::Left, {{QStringLiteral("各位业主："), body}}, body},
        {rtf::Alignment::Left,
         {{QStringLiteral("    自下月起，物业服务中心的服务时间调整为"), body},
          {QStringLiteral("每日 8:00 至 20:00"), notice},
          {QStringLiteral("。"), body}},
         body},
        {rtf::Alignment::Left, {}, body},
        {rtf::Alignment::Right, {{QStringLiteral("物业服务中心（盖章）"), signature}}, signature},
    };
    const QStringList columns{"行政文件ID", "模板标题", "模板文件类型", "模板内容"};
    w.row("XZ文件模板", columns, {1, db::Null(), kRtfTemplate, Utf16LeBytes(rtf::Write(letter))});

    const QString page = QStringLiteral("\r\n<h2 align=\"center\">停水停电通知</h2>\r\n"
                                        "<p><img src=\"fileimg\\停水图标.png\" width=\"48\" height=\"48\"></p>\r\n"
                                        "<p>各位业主：因设备检修，本周六 9:00 至 12:00 小区停水停电，请提前做好准备。</p>\r\n"
                                        "<p align=\"right\">物业服务中心</p>\r\n");
    w.row("XZ文件模板", columns, {5, QStringLiteral("停水停电通知.html"), kHtmlTemplate, Utf16LeBytes(page)});
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(30, 120, 200));
    QPainter painter(&icon);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(14, 8, 20, 32));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    w.row("XZ文件模板图片", {"TemplatID", "ImageName", "Image"}, {2, QStringLiteral("fileimg\\停水图标.png"), png});
}

// Four urgency levels, the urgent one not binding the general manager and the system
// administrator; and the two urgency periods.
void writeUrgency(Writer& w)
{
    const QStringList levelColumns{"紧急程度", "时限", "岗位", "岗位编号", "序"};
    const QVariant none = db::Null();
    w.row("XZ紧急程度", levelColumns, {"特急", 4, "总经理|系统管理员", "10001|10002", 1});
    w.row("XZ紧急程度", levelColumns, {"急件", 24, none, none, 2});
    w.row("XZ紧急程度", levelColumns, {"普通", 72, none, none, 3});
    w.row("XZ紧急程度", levelColumns, {"不限时", 0, none, none, 4});
    w.row("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"紧急", 8, "10001"});
    w.row("紧急程度时间段设置", {"名称", "时间长度", "岗位"}, {"一般", 48, none});
}

// Charge items across the categories with their subjects and rates, two deposit items, the
// bill types, and the property fee's subject for each year-month nature.
void writeChargeItems(Writer& w)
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

namespace {

QString quotedSqlitePath(const QString& path)
{
    return QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(QString(path).replace(u'"', "\"\""));
}

// A database file with what SQLite may keep beside it.
void removeDatabaseFiles(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// A sign-report flow of each type with three or four nodes, a stopped one, and two bonus flows
// with their submitting departments and steps.
void writeApprovalFlows(Writer& w)
{
    struct Flow {
        const char* code;
        const char* name;
        const char* type;
        const char* category;
        QStringList nodes; // department and position
    };
    const QList<Flow> flows = {
        {"JM01", "物业费减免", "减免签报", "2", {"3010 30101", "30 30001", "20 20001", "10 10001"}},
        {"TZ01", "收费标准调整", "收费标准调整签报", "1", {"20 20002", "20 20001", "10 10001"}},
        {"GM01", "业主更名", "更名签报", "2", {"3010 30101", "30 30001", "20 20002"}},
    };
    const QStringList flowColumns{"流程代号", "流程名称", "签报类别", "部门类别", "设置日期"};
    for (const Flow& f : flows) {
        w.row("签报流程", flowColumns, {f.code, f.name, f.type, f.category, QDate(2024, 1, 2)});
        for (int k = 0; k < f.nodes.size(); ++k) {
            const QStringList node = f.nodes.at(k).split(u' ');
            w.row("签报流程设置", {"流程代号", "部门编号", "岗位编号", "顺序", "签报类型名称"},
                  {f.code, node.at(0), node.at(1), k + 1, f.type});
        }
    }
    w.row("签报流程", flowColumns + QStringList{"终止日期"},
          {"JM00", "旧减免流程", "减免签报", "2", QDate(2020, 1, 2), QDate(2023, 12, 31)});

    struct Bonus {
        const char* code;
        const char* departments;
        QStringList steps;
    };
    const QList<Bonus> bonuses = {
        {"JL-000001", "|30 物业服务中心|3010 客户服务部|3020 工程维修部", {"30 30001", "20 20001", "10 10001"}},
        {"JL-000002", "|20 财务部", {"20 20001", "10 10001"}},
    };
    int serial = 0;
    for (const Bonus& b : bonuses) {
        w.row("奖金类审批流程设置", {"编号", "提交部门", "流水号"}, {b.code, b.departments, ++serial});
        for (int k = 0; k < b.steps.size(); ++k) {
            const QStringList step = b.steps.at(k).split(u' ');
            w.row("奖金类审批流程详细", {"编号", "序", "部门", "岗位"}, {b.code, k + 1, step.at(0), step.at(1)});
        }
    }
}

// Supplier categories, suppliers (one ended) with their unit details, services and departments.
void writeSuppliers(Writer& w)
{
    const QVariant none = db::Null();
    const QStringList category{"供方类别编号", "类别名称", "物资", "服务"};
    w.row("供方类别", category, {"01", "建材", 1, 0});
    w.row("供方类别", category, {"02", "保洁服务", 0, 1});
    w.row("供方类别", category, {"03", "设备维保", 1, 1});
    const QStringList supplier{"供应商编号", "供应商名称", "类别", "开始日期", "结束日期", "备注"};
    w.row("供方信息", supplier, {"GY001", "无锡宏达建材有限公司", "01", "2019-03-01", none, "长期合作"});
    w.row("供方信息", supplier, {"GY002", "洁美保洁服务有限公司", "02", "2020-07-15", none, none});
    w.row("供方信息", supplier, {"GY003", "江南电梯维保有限公司", "03", "2018-01-01", "2023-12-31", "合同到期未续"});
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
    const QStringList service{"供应商编号", "服务内容", "开始日期", "结束日期", "备注"};
    w.row("供方服务内容信息", service, {"GY001", "钢材供应", "2019-03-01", none, none});
    w.row("供方服务内容信息", service, {"GY001", "水泥供应", "2019-03-01", "2022-06-30", "改由他家供应"});
    w.row("供方服务内容信息", service, {"GY002", "公共区域保洁", "2020-07-15", none, none});
    w.row("供方服务内容信息", service, {"GY003", "电梯年检维保", "2018-01-01", "2023-12-31", none});
    const QStringList dept{"供应商编号", "职能部门编号"};
    for (const char* code : {"30", "3020"})
        w.row("供方对应部门", dept, {"GY001", code});
    for (const char* code : {"30", "3010"})
        w.row("供方对应部门", dept, {"GY002", code});
    w.row("供方对应部门", dept, {"GY003", "3020"});
}

} // namespace

db::Status CreateDatabaseFile(const QString& path, const std::function<db::Status(const QString& file)>& write)
{
    if (QFileInfo::exists(path))
        return db::Error{db::Error::kConnectionFailed, QStringLiteral("“%1”已经存在，不会覆盖它。").arg(path)};
    const QFileInfo target(path);
    const QString partial = target.dir().filePath(QStringLiteral(".%1.creating").arg(target.fileName()));
    removeDatabaseFiles(partial);
    db::Status status = write(partial);
    if (status && !QFile::rename(partial, path)) {
        status = db::Error{db::Error::kConnectionFailed,
                           QStringLiteral("无法把新建的数据库“%1”改名为“%2”。").arg(partial, path)};
    }
    if (!status)
        removeDatabaseFiles(partial);
    return status;
}

db::Status WriteDemoDatabase(const QString& file)
{
    db::Connection c;
    db::Status status = c.open(quotedSqlitePath(file), db::FileMode::CreateIfMissing);
    if (status)
        status = db::CreateTables(c, AllTables());
    if (status) {
        db::Transaction transaction(c);
        Writer writer(c);
        writeOrganisation(writer);
        writePermissions(writer);
        writeAccounting(writer);
        writeDocuments(writer);
        writeSeals(writer);
        writeBudget(writer);
        writeBudgetLines(writer);
        writeBudgetAdjustments(writer);
        writeBudgetPlanSteps(writer);
        writeDocumentRoutes(writer);
        writeCharging(writer);
        writeBillConversions(writer);
        writeBodyTemplates(writer);
        writeUrgency(writer);
        writeChargeItems(writer);
        writeReimbursementPaths(writer);
        writeContracts(writer);
        writeContractHandlers(writer);
        writeSuppliers(writer);
        writeApprovalFlows(writer);
        writeInvoicing(writer);
        status = writer.status().ok() ? transaction.commit() : writer.status();
    }
    return status;
}

QList<DemoLogin> DemoLogins()
{
    return {
        {"1002", "admin", "李静", "系统管理员：全部菜单"},
        {"1003", "123", "张伟", "两个岗位可选：财务经理（会计科目与票据）、服务中心主任（兼职）"},
        {"1005", "123", "陈明", "一个岗位：客服专员，没有菜单权限"},
        {"1007", "123", "孙丽", "已离职：没有岗位"},
    };
}

db::Result<QList<DemoLogin>> CreateDemoDatabase(const QString& path)
{
    if (const db::Status created = CreateDatabaseFile(path, WriteDemoDatabase); !created)
        return created.error();
    return DemoLogins();
}
