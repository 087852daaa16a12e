#include "app/large_organisation.h"

#include "app/seal_pictures.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "shell/main_menu.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <array>
#include <cmath>
#include <random>

namespace {

const QString kModule = QStringLiteral("shuheng");
const QString kOperator = QStringLiteral("1002");
const QString kStamp = QStringLiteral("2024/01/02 09:00:00");
const QString kPassword = QStringLiteral("123");
const QString kProjectManagement = QStringLiteral("项目管理");

// Five levels of departments; the last takes what the others leave of the total.
constexpr std::array<double, 4> kUpperLevels = {10, 40, 150, 500};
constexpr double kDepartments = 2000;
constexpr double kPositions = 10000;
constexpr double kEmployees = 40000;
constexpr double kGroups = 300;
constexpr double kGroupPositions = 5000;
constexpr double kDepartmentCategories = 10;
constexpr double kPositionCategories = 20;
constexpr double kOtherModules = 10;
constexpr int kMenusPerModule = 4;
constexpr int kItemsPerMenu = 10;
constexpr double kSpecialGrants = 1000;
constexpr double kSpecialTypes = 5;
constexpr double kOffices = 500;
constexpr double kOfficeGrants = 5000;
constexpr int kDepartmentsPerPreparer = 5;
constexpr double kDocumentTypes = 50;
constexpr double kDocuments = 2000;
constexpr double kDocumentsOfLargestType = 300;
constexpr int kStepsPerRoute = 3;
constexpr int kUsageDepartments = 3;
constexpr qsizetype kValuesPerStatement = 120;
// The chart of accounts: four levels, each subject under one of the level above.
constexpr std::array<double, 4> kSubjectLevels = {30, 270, 900, 1800};
constexpr double kCategories = 100;
constexpr int kSubjectsPerCategory = 20;
constexpr double kBudgetSystems = 200;
constexpr double kSeals = 200;
// A seal's picture: 58 × 58 pixels of 24 bits as a bitmap file, about 10 kB.
constexpr int kSealPicturePixels = 58;
constexpr double kDataItems = 50;
constexpr double kCollectionMethods = 50;
constexpr double kChargeItems = 200;
constexpr int kMappingsPerItem = 5;
constexpr double kApprovalPaths = 1000;
constexpr int kStepsPerApprovalPath = 5;
constexpr double kContractTypes = 40;
constexpr double kCountersignPaths = 2000;
constexpr int kStepsPerPath = 4;
constexpr int kDepartmentsPerContractType = 10;
constexpr double kContractHandlers = 1000;
constexpr int kDepartmentsPerHandler = 3;
constexpr int kTypesPerHandler = 5;
constexpr double kSupplierCategories = 30;
constexpr double kSuppliers = 3000;
constexpr int kServicesPerSupplier = 2;
constexpr int kDepartmentsPerSupplier = 5;
constexpr double kInvoicingChargeItems = 100;
constexpr qint64 kInvoicingOffices = 20;
constexpr double kSignFlowsPerType = 300;
constexpr int kNodesPerSignFlow = 5;
constexpr double kBonusFlows = 500;
constexpr int kDepartmentsPerBonusFlow = 4;
constexpr int kStepsPerBonusFlow = 4;
constexpr qint64 kFirstBonusSerial = 1001; // after the demo's flows

// The rules that pick rows out by their number (n % mod == rem).
struct Rule {
    qint64 mod;
    qint64 rem;
    bool operator()(qint64 i) const { return i % mod == rem; }
    // How many of 0 .. n-1 the rule picks.
    qint64 countBelow(qint64 n) const { return n > rem ? (n - rem - 1) / mod + 1 : 0; }
};
constexpr Rule kEndedDepartment{50, 7}; // levels 3 to 5 only
constexpr Rule kEarlierLink{10, 3};     // levels 2 to 5 only
constexpr Rule kEndedPosition{20, 11};
constexpr Rule kUnknownCategory{100, 37}; // the position's category row is missing
constexpr Rule kVacantPosition{10, 9};
constexpr Rule kPreparer{50, 5};
constexpr Rule kDepositItem{10, 9};
constexpr Rule kLeftEmployee{20, 13};
constexpr Rule kPartTimer{8, 1}; // two part-time posts besides the main one
constexpr Rule kEndedPartTime{40, 17};
constexpr Rule kRefusedRight{7, 0}; // on (group + item)
constexpr Rule kUngranted{50, 49};  // a position-group link with 授权 = 0
constexpr Rule kStoppedOffice{20, 3};
constexpr Rule kStoppedSubject{25, 11}; // the last level only
constexpr Rule kStoppedCategory{10, 9};
constexpr Rule kTaxedCategory{3, 0};
constexpr Rule kDocumentWithUsage{5, 0}; // the documents that are not common

qint64 scaled(double base, double scale) { return std::max<qint64>(1, std::llround(base * scale)); }

struct Plan {
    std::array<qint64, 5> levels{};
    qint64 departments = 0;
    qint64 positions = 0;
    qint64 employees = 0;
    qint64 groups = 0;
    qint64 groupPositions = 0;
    qint64 departmentCategories = 0;
    qint64 positionCategories = 0;
    qint64 otherModules = 0;
    qint64 specialGrants = 0;
    qint64 specialTypes = 0;
    qint64 offices = 0;
    qint64 officeGrants = 0;
    std::array<qint64, 4> subjectLevels{};
    qint64 categories = 0;
    qint64 documentTypes = 0;
    qint64 documents = 0;
    qint64 documentsOfLargestType = 0;
    qint64 budgetSystems = 0;
    qint64 seals = 0;
    qint64 dataItems = 0;
    qint64 collectionMethods = 0;
    qint64 chargeItems = 0;
    qint64 approvalPaths = 0;
    qint64 contractTypes = 0;
    qint64 countersignPaths = 0;
    qint64 contractHandlers = 0;
    qint64 supplierCategories = 0;
    qint64 suppliers = 0;
    qint64 invoicingChargeItems = 0;
    qint64 signFlowsPerType = 0;
    qint64 bonusFlows = 0;

    qint64 invoicingOffices() const { return std::min(kInvoicingOffices, offices); }

    explicit Plan(double scale)
    {
        departments = scaled(kDepartments, scale);
        qint64 upper = 0;
        for (size_t k = 0; k < kUpperLevels.size(); ++k) {
            levels[k] = scaled(kUpperLevels[k], scale);
            upper += levels[k];
        }
        levels[4] = std::max<qint64>(1, departments - upper);
        departments = upper + levels[4];
        positions = scaled(kPositions, scale);
        employees = scaled(kEmployees, scale);
        groups = scaled(kGroups, scale);
        groupPositions = scaled(kGroupPositions, scale);
        departmentCategories = scaled(kDepartmentCategories, scale);
        positionCategories = scaled(kPositionCategories, scale);
        otherModules = scaled(kOtherModules, scale);
        specialGrants = scaled(kSpecialGrants, scale);
        specialTypes = scaled(kSpecialTypes, scale);
        offices = scaled(kOffices, scale);
        officeGrants = scaled(kOfficeGrants, scale);
        for (size_t k = 0; k < kSubjectLevels.size(); ++k)
            subjectLevels[k] = scaled(kSubjectLevels[k], scale);
        categories = scaled(kCategories, scale);
        documentTypes = scaled(kDocumentTypes, scale);
        documents = scaled(kDocuments, scale);
        documentsOfLargestType = std::min(documents, scaled(kDocumentsOfLargestType, scale));
        budgetSystems = scaled(kBudgetSystems, scale);
        seals = scaled(kSeals, scale);
        dataItems = scaled(kDataItems, scale);
        collectionMethods = scaled(kCollectionMethods, scale);
        chargeItems = scaled(kChargeItems, scale);
        approvalPaths = scaled(kApprovalPaths, scale);
        contractTypes = scaled(kContractTypes, scale);
        countersignPaths = scaled(kCountersignPaths, scale);
        contractHandlers = scaled(kContractHandlers, scale);
        supplierCategories = scaled(kSupplierCategories, scale);
        suppliers = scaled(kSuppliers, scale);
        invoicingChargeItems = scaled(kInvoicingChargeItems, scale);
        signFlowsPerType = scaled(kSignFlowsPerType, scale);
        bonusFlows = scaled(kBonusFlows, scale);
    }

    // A quarter of the paths under the first type, the others spread over all types.
    qint64 typeOfPath(qint64 path) const { return path < countersignPaths / 4 ? 0 : path % contractTypes; }
    qint64 uncommonContractTypes() const { return (contractTypes + 1) / 2; }

    qint64 subjects() const { return subjectLevels[0] + subjectLevels[1] + subjectLevels[2] + subjectLevels[3]; }

    // The level (0-based) and the number within it of a department.
    std::pair<int, qint64> levelOf(qint64 department) const
    {
        int level = 0;
        while (level < 4 && department >= levels[size_t(level)]) {
            department -= levels[size_t(level)];
            ++level;
        }
        return {level, department};
    }
    qint64 firstOfLevel(int level) const
    {
        qint64 first = 0;
        for (int k = 0; k < level; ++k)
            first += levels[size_t(k)];
        return first;
    }
    // Null (-1) for the top level.
    qint64 parentOf(qint64 department) const
    {
        const auto [level, number] = levelOf(department);
        if (level == 0)
            return -1;
        return firstOfLevel(level - 1) + number % levels[size_t(level - 1)];
    }
    qint64 earlierParentOf(qint64 department) const
    {
        const auto [level, number] = levelOf(department);
        return firstOfLevel(level - 1) + (number + 1) % levels[size_t(level - 1)];
    }
    bool hasEarlierLink(qint64 department) const
    {
        const auto [level, number] = levelOf(department);
        return level >= 1 && kEarlierLink(number);
    }
    bool isEnded(qint64 department) const
    {
        const auto [level, number] = levelOf(department);
        return level >= 2 && kEndedDepartment(number);
    }

    qint64 departmentOfPosition(qint64 position) const { return position % departments; }
    // Each employee's main post; position p is first held by employee p.
    qint64 mainPositionOf(qint64 employee) const { return employee % positions; }
    std::array<qint64, 2> partTimePositionsOf(qint64 employee) const
    {
        return {(employee * 7 + 3) % positions, (employee * 13 + 5) % positions};
    }
    qint64 partTimers() const { return kPartTimer.countBelow(employees); }
    qint64 preparers() const { return kPreparer.countBelow(positions); }

    qint64 links() const
    {
        qint64 earlier = 0;
        for (size_t k = 1; k < levels.size(); ++k)
            earlier += kEarlierLink.countBelow(levels[k]);
        return departments + earlier;
    }
};

QString departmentCode(const Plan& plan, qint64 department)
{
    const auto [level, number] = plan.levelOf(department);
    return QString::number((level + 1) * 1000000LL + number + 1);
}
QString positionCode(qint64 position) { return QString::number(10000000LL + position + 1); }
QString employeeNumber(qint64 employee) { return QString::number(1000000LL + employee + 1); }
QString groupCode(qint64 group) { return QStringLiteral("G%1").arg(group + 1, 5, 10, QLatin1Char('0')); }
QString departmentCategoryCode(qint64 category) { return QString::number(100 + category + 1); }
QString positionCategoryCode(qint64 category) { return QString::number(1000 + category + 1); }
QString officeCode(qint64 office) { return QString::number(100000LL + office + 1); }
// Level 1 "70000001", level 2 "80000001" ...: apart from the demo chart's codes (up to eight
// digits, none beginning with 7, 8 or 9) at every scale, a level's codes of one length, so the
// subject query reads parents before their children.
QString subjectCode(int level, qint64 subject) { return QString::number((7 + level) * 10000000LL + subject + 1); }
QString categoryName(qint64 category)
{
    return QStringLiteral("费用类别%1").arg(category + 1, 4, 10, QLatin1Char('0'));
}
QString documentTypeCode(qint64 type) { return QStringLiteral("WL%1").arg(type + 1, 4, 10, QLatin1Char('0')); }
QString documentNumber(qint64 document) { return QStringLiteral("WJ%1").arg(document + 1, 6, 10, QLatin1Char('0')); }
QString contractTypeCode(qint64 type) { return QStringLiteral("HT%1").arg(type + 1, 4, 10, QLatin1Char('0')); }

// Multi-row INSERTs through the connection: one statement per chunk of rows, all values bound.
class BulkInsert {
public:
    BulkInsert(db::Connection& c, const QString& table, const QStringList& columns)
        : m_c(c), m_table(table), m_columns(columns)
    {
        // Some hundred values a statement: the prepare is shared by many rows, and Qt's SQLite
        // driver looks every placeholder's name up in a list, which grows costly beyond that.
        m_chunk = std::max<qsizetype>(1, kValuesPerStatement / columns.size());
        m_fullSql = sql(m_chunk);
        m_values.reserve(m_chunk * columns.size());
    }
    ~BulkInsert() = default;
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void add(std::initializer_list<QVariant> row)
    {
        Q_ASSERT(qsizetype(row.size()) == m_columns.size());
        for (const QVariant& value : row)
            m_values.append(value);
        ++m_rows;
        ++m_total;
        if (m_rows == m_chunk)
            flush();
    }
    // Sends what is left; the first failure of any chunk.
    db::Status finish()
    {
        flush();
        return m_status;
    }
    qint64 total() const { return m_total; }

private:
    QString sql(qsizetype rows) const
    {
        QStringList quoted;
        for (const QString& column : m_columns)
            quoted.append(db::Dialect::quote(column));
        const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(u',')
                          + QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(db::Dialect::quote(m_table), quoted.join(u','))
             + QStringList(rows, one).join(u',');
    }
    void flush()
    {
        if (m_rows == 0)
            return;
        if (m_status.ok()) {
            const db::Result<qint64> done = m_c.exec(m_rows == m_chunk ? m_fullSql : sql(m_rows), m_values);
            if (!done)
                m_status = done.error();
        }
        m_values.clear();
        m_rows = 0;
    }

    db::Connection& m_c;
    QString m_table;
    QStringList m_columns;
    qsizetype m_chunk = 1;
    QString m_fullSql;
    QVariantList m_values;
    qsizetype m_rows = 0;
    qint64 m_total = 0;
    db::Status m_status;
};

const QStringList kRegions = {"华东", "华南", "华北", "华中", "西南", "西北", "东北", "滨江",
                              "城东", "城西", "城南", "城北", "江北", "湖滨", "新区", "高新"};
const std::array<const char*, 5> kLevelSuffixes = {"分公司", "事业部", "管理处", "服务中心", "班组"};
const QStringList kTitles = {"经理",     "副经理", "主管",   "专员",   "会计",   "出纳",
                             "客服专员", "维修工", "保安员", "保洁员", "绿化工", "收费员"};
const QStringList kKinds = {"管理", "技术", "财务", "客服", "工程", "安保", "保洁", "绿化", "行政", "人事"};
const QStringList kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                               "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const QStringList kGivenNames = {"伟", "芳", "娜", "敏", "静", "丽", "强",   "磊", "军", "洋", "勇",
                                 "艳", "杰", "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英"};
const QStringList kPlaces = {"花园", "大厦", "苑", "广场", "公寓", "新城", "家园", "中心"};
const QStringList kModuleMenus = {"基础资料", "业务处理", "查询统计", "系统维护"};

QVariant dateOrNull(bool set, const QDate& date) { return set ? QVariant(date) : db::Null(); }

db::Status writeLargeOrganisation(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    std::mt19937 rng(20240102u); // the same organisation on every run
    const QDate base(2012, 1, 1);

    BulkInsert deptCategories(c, "职能部门类别", {"部门类别代号", "部门类别名称"});
    for (qint64 i = 0; i < plan.departmentCategories; ++i)
        deptCategories.add(
            {departmentCategoryCode(i), QStringLiteral("%1类%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1)});

    BulkInsert departments(c, "职能部门new",
                           {"职能部门编号", "职能部门名称", "职能部门类别代号", "终止日期", "序号", "显示协调位置"});
    BulkInsert links(c, "上级部门new", {"职能部门编号", "上级部门编号", "起始日期", "终止日期"});
    for (qint64 d = 0; d < plan.departments; ++d) {
        const auto [level, number] = plan.levelOf(d);
        const QString code = departmentCode(plan, d);
        const QString name = QStringLiteral("%1第%2%3")
                                 .arg(kRegions.at(number % kRegions.size()))
                                 .arg(number + 1)
                                 .arg(QString::fromUtf8(kLevelSuffixes[size_t(level)]));
        departments.add({code, name, departmentCategoryCode(d % plan.departmentCategories),
                         dateOrNull(plan.isEnded(d), QDate(2021, 6, 30)), d + 1, plan.departments - d});
        const QDate from = QDate(2015, 1, 1).addDays(number % 365);
        const qint64 parent = plan.parentOf(d);
        links.add({code, parent < 0 ? db::Null() : QVariant(departmentCode(plan, parent)), from, db::Null()});
        if (plan.hasEarlierLink(d))
            links.add({code, departmentCode(plan, plan.earlierParentOf(d)), QDate(2010, 1, 1), from.addDays(-1)});
    }

    BulkInsert positionCategories(c, "岗位类别",
                                  {"岗位类别编号", "岗位类别名称", "岗位属性", "部门主管审批L", "部门主管审批X",
                                   "非阅处对象", "CzyDH", "Updatedate"});
    for (qint64 i = 0; i < plan.positionCategories; ++i) {
        positionCategories.add({positionCategoryCode(i),
                                QStringLiteral("%1岗%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1),
                                i % 2 == 0 ? "0001" : "0002", 0, 0, 0, kOperator, kStamp});
    }

    BulkInsert positions(c, "岗位信息new",
                         {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "工号", "主要职责", "起始日期",
                          "终止日期", "非本部门制单"});
    for (qint64 p = 0; p < plan.positions; ++p) {
        const QString title = kTitles.at(rng() % kTitles.size());
        const bool holder = !kVacantPosition(p) && p < plan.employees;
        positions.add({positionCode(p), title, departmentCode(plan, plan.departmentOfPosition(p)),
                       kUnknownCategory(p) ? QStringLiteral("9999999") : positionCategoryCode(p % plan.positionCategories),
                       holder ? QVariant(employeeNumber(p)) : db::Null(), QStringLiteral("%1的日常工作").arg(title),
                       base.addDays(p % 1000), dateOrNull(kEndedPosition(p), QDate(2020, 6, 30)), kPreparer(p) ? 1 : 0});
    }

    BulkInsert employees(c, "员工档案", {"工号", "姓名", "帐号密码", "岗位编号", "离职日期"});
    BulkInsert posts(c, "岗位员工new", {"员工代号", "岗位代号", "主要岗位", "入岗日期", "离岗日期"});
    for (qint64 e = 0; e < plan.employees; ++e) {
        const QString number = employeeNumber(e);
        const QString name = kSurnames.at(rng() % kSurnames.size()) + kGivenNames.at(rng() % kGivenNames.size());
        const bool left = kLeftEmployee(e);
        const QDate leftOn = QDate(2022, 3, 31);
        employees.add({number, name, kPassword, positionCode(plan.mainPositionOf(e)), dateOrNull(left, leftOn)});
        posts.add({number, positionCode(plan.mainPositionOf(e)), true, base.addDays(e % 2000), dateOrNull(left, leftOn)});
        if (kPartTimer(e)) {
            for (qint64 p : plan.partTimePositionsOf(e))
                posts.add({number, positionCode(p), false, QDate(2018, 1, 1),
                           dateOrNull(kEndedPartTime(e) || left, QDate(2023, 1, 31))});
        }
    }

    // Rights of every group on every menu item of this program, a few of them refusals.
    const QStringList items = MenuItemNames();
    BulkInsert groups(c, "Group", {"GroupID", "GroupName", "Memo", "FileLevel", "CzyDH", "Updatedate"});
    BulkInsert rights(c, "GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom", "czydh", "updatedate"});
    for (qint64 g = 0; g < plan.groups; ++g) {
        const QString code = groupCode(g);
        groups.add({code, QStringLiteral("%1权限组%2").arg(kKinds.at(g % kKinds.size())).arg(g + 1),
                    QStringLiteral("%1的菜单权限").arg(kKinds.at(g % kKinds.size())), g % 5 + 1, kOperator, kStamp});
        for (qsizetype i = 0; i < items.size(); ++i)
            rights.add({code, items.at(i), kModule, !kRefusedRight(g + i), kOperator, kStamp});
    }
    // Position 4j+1 holds two groups: link k and link k + positions/4.
    BulkInsert groupPositions(c, "岗位权限设置", {"组代号", "岗位代号", "授权"});
    for (qint64 k = 0; k < plan.groupPositions; ++k)
        groupPositions.add({groupCode(k % plan.groups), positionCode((k * 4 + 1) % plan.positions), kUngranted(k) ? 0 : 1});

    // The suite's other programs in the rights tree: each a module with its menus and items.
    BulkInsert modules(c, "ApplicationModule", {"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"});
    for (qint64 m = 0; m < plan.otherModules; ++m) {
        const QString module = QStringLiteral("wy%1").arg(m + 1, 3, 10, QLatin1Char('0'));
        modules.add({module, module, module, db::Null()});
        for (int menu = 0; menu < kMenusPerModule; ++menu) {
            const QString menuName = kModuleMenus.at(menu);
            modules.add({menuName, menuName, module, module});
            for (int item = 0; item < kItemsPerMenu; ++item) {
                const QString itemName = QStringLiteral("%1%2").arg(menuName).arg(item + 1, 2, 10, QLatin1Char('0'));
                modules.add({itemName, itemName, module, menuName});
            }
        }
    }

    // Special permissions: half of them project management, the rest spread over other types.
    BulkInsert grants(c, "专项审核权限表", {"类型", "部门代号", "岗位代号"});
    const qint64 otherTypes = std::max<qint64>(1, plan.specialTypes - 1);
    for (qint64 k = 0; k < plan.specialGrants; ++k) {
        const qint64 p = (k * 37 + 2) % plan.positions;
        const QString type = k % 2 == 0 ? kProjectManagement : QStringLiteral("专项权限%1").arg((k / 2) % otherTypes + 1);
        grants.add({type, departmentCode(plan, plan.departmentOfPosition(p)), positionCode(p)});
    }

    // Offices with the full record the office dialog shows; the project types take turns.
    BulkInsert offices(c, "设置管理处", {"GYD_DH",      "GYD_Name",       "对应部门代号", "终止日期", "办公地址",
                                         "GYD_fzrName", "GYD_tel",        "GYD_wxtel",    "传真",     "联系电话1",
                                         "联系电话2",   "管理处基本情况", "结帐差额基数", "开户银行", "银行账号",
                                         "商用物业",    "接口调用",       "开始日期",     "czydh",    "Updatedate"});
    const QDateTime officeSaved(QDate(2024, 1, 2), QTime(9, 0));
    for (qint64 o = 0; o < plan.offices; ++o) {
        const QString region = kRegions.at(o % kRegions.size());
        const QString phone = QStringLiteral("0510-8%1").arg(o * 3 % 10000000, 7, 10, QLatin1Char('0'));
        offices.add({officeCode(o),
                     QStringLiteral("%1%2%3").arg(region).arg(o + 1).arg(kPlaces.at(o % kPlaces.size())),
                     departmentCode(plan, (o * 4) % plan.departments),
                     dateOrNull(kStoppedOffice(o), QDate(2022, 12, 31)),
                     QStringLiteral("%1区%2路%3号").arg(region).arg(kPlaces.at((o / 3) % kPlaces.size())).arg(o % 300 + 1),
                     kSurnames.at(o % kSurnames.size()) + kGivenNames.at(o % kGivenNames.size()),
                     phone,
                     phone + "1",
                     phone + "2",
                     QStringLiteral("138%1").arg(o, 8, 10, QLatin1Char('0')),
                     db::Null(),
                     QStringLiteral("%1栋，%2户。").arg(o % 40 + 2).arg((o % 40 + 2) * 60),
                     double(o % 5),
                     QStringLiteral("%1银行").arg(region),
                     QStringLiteral("62220%1").arg(o, 10, 10, QLatin1Char('0')),
                     int(o % 3),
                     o % 4 == 0 ? QVariant(1) : db::Null(),
                     QDate(2015, 1, 1).addDays(o),
                     kOperator,
                     officeSaved});
    }
    BulkInsert officeGrants(c, "授权小区", {"工号", "管理处代号", "CzyDH", "Updatedate"});
    const QDateTime granted(QDate(2024, 1, 2), QTime(9, 0));
    for (qint64 k = 0; k < plan.officeGrants; ++k)
        officeGrants.add({employeeNumber((k * 8 + 1) % plan.employees), officeCode(k % plan.offices), kOperator, granted});

    BulkInsert preparerDepartments(c, "报销部门设置", {"岗位编号", "部门编号"});
    for (qint64 p = kPreparer.rem; p < plan.positions; p += kPreparer.mod) {
        for (int t = 0; t < kDepartmentsPerPreparer; ++t)
            preparerDepartments.add({positionCode(p), departmentCode(plan, (p * 3 + t * 17) % plan.departments)});
    }

    for (BulkInsert* table :
         {&deptCategories, &departments, &links, &positionCategories, &positions, &employees, &posts, &groups, &rights,
          &groupPositions, &modules, &grants, &offices, &officeGrants, &preparerDepartments}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }

    counts.departmentCategories = deptCategories.total();
    counts.departments = departments.total();
    counts.parentLinks = links.total();
    counts.positionCategories = positionCategories.total();
    counts.positions = positions.total();
    counts.employees = employees.total();
    counts.posts = posts.total();
    counts.groups = groups.total();
    counts.rights = rights.total();
    counts.groupPositions = groupPositions.total();
    counts.modules = modules.total();
    counts.specialGrants = grants.total();
    counts.offices = offices.total();
    counts.officeGrants = officeGrants.total();
    counts.preparers = plan.preparers();
    counts.preparerDepartments = preparerDepartments.total();
    return {};
}

const QStringList kSubjectWords = {"人工", "维修", "能耗", "清洁", "绿化", "秩序", "办公", "差旅", "招待", "培训"};
const std::array<const char*, 4> kSubjectSuffixes = {"费用", "项目", "明细", "子目"};

// The chart of accounts and the expense categories over its last level.
db::Status writeLargeAccounting(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert subjects(c, "财务科目",
                        {"科目代号", "科目名称", "上级科目代号", "预算", "支出项", "CzyDH", "Updatedate", "终止日期"});
    for (int level = 0; level < 4; ++level) {
        const qint64 count = plan.subjectLevels[size_t(level)];
        for (qint64 i = 0; i < count; ++i) {
            const QVariant parent = level == 0
                                      ? db::Null()
                                      : QVariant(subjectCode(level - 1, i % plan.subjectLevels[size_t(level - 1)]));
            const QString name = QStringLiteral("%1%2%3")
                                     .arg(kSubjectWords.at(i % kSubjectWords.size()))
                                     .arg(QString::fromUtf8(kSubjectSuffixes[size_t(level)]))
                                     .arg(i + 1);
            const bool stopped = level == 3 && kStoppedSubject(i);
            subjects.add({subjectCode(level, i), name, parent, 1, 1, kOperator, kStamp,
                          dateOrNull(stopped, QDate(2021, 12, 31))});
        }
    }
    const qint64 leaves = plan.subjectLevels[3];
    BulkInsert categories(c, "科目类别", {"类别", "终止", "税额科目"});
    BulkInsert links(c, "科目类别对应科目", {"类别", "科目代号", "科目名称"});
    for (qint64 k = 0; k < plan.categories; ++k) {
        categories.add({categoryName(k), kStoppedCategory(k) ? 1 : 0,
                        kTaxedCategory(k) ? QVariant(subjectCode(1, k % plan.subjectLevels[1])) : db::Null()});
        for (int t = 0; t < kSubjectsPerCategory; ++t) {
            const qint64 leaf = (k * kSubjectsPerCategory + t) % leaves;
            links.add({categoryName(k), subjectCode(3, leaf),
                       QStringLiteral("%1子目%2").arg(kSubjectWords.at(leaf % kSubjectWords.size())).arg(leaf + 1)});
        }
    }
    for (BulkInsert* table : {&subjects, &categories, &links}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.subjects = subjects.total();
    counts.categories = categories.total();
    counts.categorySubjects = links.total();
    return {};
}

// Each active category becomes the expense category of the first subject filed under it, so
// that the chart of accounts shows subjects with a category and its tax subject.
db::Status linkLargeSubjectsToCategories(db::Connection& c, const Plan& plan)
{
    const qint64 leaves = plan.subjectLevels[3];
    for (qint64 k = 0; k < plan.categories; ++k) {
        if (kStoppedCategory(k))
            continue;
        if (const db::Result<qint64> linked = c.exec(
                QStringLiteral("UPDATE 财务科目 SET 费用类别 = ? WHERE 科目代号 = ?"),
                {categoryName(k), subjectCode(3, (k * kSubjectsPerCategory) % leaves)});
            !linked)
            return linked.error();
    }
    return {};
}

// Document types and names: the first type holds its share, the others the rest in turn.
db::Status writeLargeDocuments(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert types(c, "XZ文件类型", {"类型编号", "类型名称"});
    for (qint64 t = 0; t < plan.documentTypes; ++t)
        types.add({documentTypeCode(t), QStringLiteral("%1类文件%2").arg(kKinds.at(t % kKinds.size())).arg(t + 1)});
    BulkInsert documents(
        c, "XZ文件名称",
        {"文件编号", "文件名称", "文件类型", "流程类型", "是否公告", "是否通知", "审批文件", "公用", "设置日期"});
    const QDateTime set(QDate(2024, 1, 2), QTime(9, 0));
    const qint64 otherTypes = plan.documentTypes - 1;
    for (qint64 d = 0; d < plan.documents; ++d) {
        const qint64 type = d < plan.documentsOfLargestType || otherTypes == 0
                              ? 0
                              : 1 + (d - plan.documentsOfLargestType) % otherTypes;
        documents.add({documentNumber(d), QStringLiteral("%1%2号文件").arg(kRegions.at(d % kRegions.size())).arg(d + 1),
                       documentTypeCode(type), d % 3 == 0 ? QStringLiteral("单级") : QStringLiteral("多级"),
                       d % 7 == 0 ? 1 : 0, d % 7 == 1 ? 1 : 0, d % 2, d % 5 == 0 ? 0 : 1, set});
    }
    for (BulkInsert* table : {&types, &documents}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.documentTypes = types.total();
    counts.documents = documents.total();
    return {};
}

// Budget plan systems spread over the department categories, every tenth stopped, and the data
// items their lines can draw on.
db::Status writeLargeBudget(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert items(c, "数据提供", {"提供数据编号", "提供数据名称"});
    for (qint64 i = 0; i < plan.dataItems; ++i)
        items.add({QStringLiteral("D%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                   QStringLiteral("%1数据%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1)});
    BulkInsert systems(c, "预算体系索引",
                       {"体系编号", "体系名称", "预算计划字", "部门类别代号", "预算类型", "预算控制", "备注",
                        "起始日期", "终止日期", "平行审批", "updatedate", "CzyDH"});
    for (qint64 s = 0; s < plan.budgetSystems; ++s) {
        const QString kind = kKinds.at(s % kKinds.size());
        systems.add({QStringLiteral("YS%1").arg(s + 1, 5, 10, QLatin1Char('0')),
                     QStringLiteral("%1预算体系%2").arg(kind).arg(s + 1), kind,
                     departmentCategoryCode(s % plan.departmentCategories),
                     s % 3 == 0 ? QStringLiteral("预算附表") : QStringLiteral("预算主表"),
                     s % 2 == 0 ? QStringLiteral("月度控制") : QStringLiteral("年度控制"),
                     QStringLiteral("%1部门的年度预算").arg(kind), QStringLiteral("2024-01-01"),
                     s % 10 == 9 ? QVariant(QStringLiteral("2023-12-31")) : db::Null(), s % 4 == 0 ? 1 : 0, kStamp,
                     kOperator});
    }
    for (BulkInsert* table : {&items, &systems}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.budgetSystems = systems.total();
    counts.dataItems = items.total();
    return {};
}

// Every document's default route, three positions numbered by its flow kind, and three usage
// departments for each document that is not common.
db::Status writeLargeRoutes(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert steps(c, "XZ文件默认流转路径设置", {"文件编号", "部门编号", "岗位编号", "环节序号", "单级流转", "需要回复"});
    BulkInsert usage(c, "文件使用部门设置", {"文件编号", "部门"});
    for (qint64 d = 0; d < plan.documents; ++d) {
        const bool singleLevel = d % 3 == 0;
        for (int k = 0; k < kStepsPerRoute; ++k) {
            const qint64 p = (d * 7 + k * 131) % plan.positions;
            steps.add({documentNumber(d), departmentCode(plan, plan.departmentOfPosition(p)), positionCode(p),
                       singleLevel ? 0 : k + 1, singleLevel ? 1 : 0, k == kStepsPerRoute - 1 ? 1 : 0});
        }
        if (kDocumentWithUsage(d)) {
            for (int k = 0; k < kUsageDepartments; ++k)
                usage.add({documentNumber(d), departmentCode(plan, (d * 11 + k * 97) % plan.departments)});
        }
    }
    for (BulkInsert* table : {&steps, &usage}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.routingSteps = steps.total();
    counts.usageDepartments = usage.total();
    return {};
}

const QStringList kPaymentWays = {"现金", "支票", "POS机", "微信", "支付宝", "网银", "代扣", "汇款", "储值卡", "积分"};

// Collection methods, every fifth with a handling fee booked to a subject of the last level.
db::Status writeLargeCharging(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert methods(c, "收款方式列表", {"收款方式", "手续费", "费率", "对应科目", "备注"});
    for (qint64 m = 0; m < plan.collectionMethods; ++m) {
        const bool fee = m % 5 == 2;
        methods.add({QStringLiteral("%1%2").arg(kPaymentWays.at(m % kPaymentWays.size())).arg(m + 1), fee ? 1 : 0,
                     fee ? QVariant(0.6) : db::Null(),
                     fee ? QVariant(subjectCode(3, m % plan.subjectLevels[3])) : db::Null(),
                     m % 2 ? QVariant(QStringLiteral("第%1种收款方式").arg(m + 1)) : db::Null()});
    }
    if (db::Status done = methods.finish(); !done)
        return done;
    counts.collectionMethods = methods.total();
    return {};
}

const QStringList kChargeCategories = {"日常收费", "代收费", "其它", "停车收费", "装修收费", "分等收费", "进户收费"};
const QStringList kNatures = {"收历年", "收当年", "预收当年", "预收明年"};

// Charge items over the seven charge categories, every tenth a deposit item, each with a subject
// of the last level for the four year-month natures and for none.
db::Status writeLargeChargeItems(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert items(c, "SetupSFXM",
                     {"DH", "XM", "显示名称", "收费类别", "对应科目", "票据类型", "税率", "应税科目", "bz", "押金"});
    BulkInsert mappings(c, "收款年月性质对应科目设置", {"收费项目代号", "收费项目名称", "性质", "对应科目代号"});
    const qint64 leaves = plan.subjectLevels[3];
    for (qint64 i = 0; i < plan.chargeItems; ++i) {
        const bool deposit = kDepositItem(i);
        const QString code = QString::number(1001 + i);
        const QString category = deposit ? QStringLiteral("押金") : kChargeCategories.at(i % kChargeCategories.size());
        const QString name = QStringLiteral("%1项目%2").arg(category).arg(i + 1);
        const bool taxed = !deposit && i % 3 == 0;
        items.add({code, name, name, category, subjectCode(3, i % leaves),
                   (deposit || i % 2) ? QStringLiteral("收据") : QStringLiteral("发票"), taxed ? 0.06 : 0,
                   taxed ? QVariant(subjectCode(2, i % plan.subjectLevels[2])) : db::Null(),
                   i % 4 == 1 ? QVariant(QStringLiteral("第%1项").arg(i + 1)) : db::Null(), deposit ? 1 : 0});
        for (int m = 0; m < kMappingsPerItem; ++m) {
            mappings.add({code, name, m < kNatures.size() ? QVariant(kNatures.at(m)) : db::Null(),
                          subjectCode(3, (i * kMappingsPerItem + m) % leaves)});
        }
    }
    for (BulkInsert* table : {&items, &mappings}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.chargeItems = items.total();
    counts.depositItems = kDepositItem.countBelow(plan.chargeItems);
    counts.yearMonthMappings = mappings.total();
    return {};
}

// Seals kept by positions spread over the departments, every tenth out of use, all with the same
// picture; the first document carries the first seal.
db::Status writeLargeSeals(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    const QByteArray picture = DrawSealPicture(kSealPicturePixels, kSealPicturePixels, "BMP");
    BulkInsert seals(c, "XZ印章设置", {"编号", "名称", "文件", "高度", "宽度", "部门", "岗位", "作废日期", "作废原因"});
    for (qint64 s = 0; s < plan.seals; ++s) {
        const qint64 position = (s * 37) % plan.positions;
        const bool voided = s % 10 == 9;
        seals.add({QStringLiteral("SEAL%1").arg(s + 1, 11, 10, QLatin1Char('0')),
                   QStringLiteral("%1印章%2").arg(kKinds.at(s % kKinds.size())).arg(s + 1, 6, 10, QLatin1Char('0')),
                   picture, 3.8 + double(s % 5) / 10, 4.2, departmentCode(plan, plan.departmentOfPosition(position)),
                   positionCode(position), voided ? QVariant(QDate(2023, 6, 30)) : db::Null(),
                   voided ? QVariant(QStringLiteral("更换新章")) : db::Null()});
    }
    if (db::Status done = seals.finish(); !done)
        return done;
    if (const db::Result<qint64> carried = c.exec(
            QStringLiteral("UPDATE XZ文件名称 SET 印章名称 = (SELECT 名称 FROM XZ印章设置 WHERE 编号 = ?)"
                           " WHERE 文件编号 = ?"),
            {QStringLiteral("SEAL00000000001"), documentNumber(0)});
        !carried)
        return carried.error();
    counts.seals = seals.total();
    return {};
}

// Reimbursement approval paths spread over the department categories and the expense
// categories (every fifth for "结账退款"), each with five steps of positions spread over the
// departments; the third step is the auxiliary-ledger one.
db::Status writeLargeApproval(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert paths(c, "报销审批路径设置",
                     {"审批路径代号", "审批路径名称", "报销部门类别代号", "报销类别", "金额下限", "金额上限",
                      "起始日期", "本部门主管审批", "层次", "备注", "CzyDH", "Updatedate"});
    for (qint64 p = 0; p < plan.approvalPaths; ++p) {
        const qint64 band = p / plan.departmentCategories % 4;
        paths.add({QStringLiteral("BXL%1").arg(p + 1, 6, 10, QLatin1Char('0')),
                   QStringLiteral("报销审批路径%1").arg(p + 1), departmentCategoryCode(p % plan.departmentCategories),
                   p % 5 == 4 ? QStringLiteral("结账退款") : categoryName(p % plan.categories), band * 5000,
                   (band + 1) * 5000, QDate(2024, 1, 2), p % 2, p % 2 ? QVariant(QStringLiteral("部门经理")) : db::Null(),
                   QStringLiteral("第%1条路径").arg(p + 1), kOperator, kStamp});
    }
    if (db::Status done = paths.finish(); !done)
        return done;
    const db::Result<QList<qint64>> ids = c.query(
        QStringLiteral("SELECT ID FROM 报销审批路径设置 WHERE 审批路径代号 LIKE 'BXL%' ORDER BY 审批路径代号"), {},
        [](const db::Row& row) { return row.toInt64(0); });
    if (!ids)
        return ids.error();
    BulkInsert steps(
        c, "报销审批路径",
        {"报销审批ID", "审批环节序号", "部门代号", "岗位代号", "层次", "起始日期", "备注", "CzyDH", "Updatedate"});
    for (qsizetype p = 0; p < ids->size(); ++p) {
        for (int k = 0; k < kStepsPerApprovalPath; ++k) {
            const qint64 position = (p * 13 + k * 211) % plan.positions;
            steps.add({ids->at(p), k + 1, departmentCode(plan, plan.departmentOfPosition(position)),
                       positionCode(position), k == 2 ? QVariant(QStringLiteral("金蝶辅助账")) : db::Null(),
                       QDate(2024, 1, 2), QString(), kOperator, kStamp});
        }
    }
    if (db::Status done = steps.finish(); !done)
        return done;
    counts.approvalPaths = paths.total();
    counts.approvalSteps = steps.total();
    return {};
}

// Contract types, every other one not common and used by ten departments; countersign paths
// numbered within their type, every third single-level, every tenth stopped, every fifth with a
// seal and a document; four steps per path.
db::Status writeLargeContracts(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert types(c, "合同类型", {"合同类型编号", "合同类型", "合同类别", "对应科目", "字", "公用"});
    BulkInsert departments(c, "合同使用部门设置", {"合同类型编号", "部门"});
    const QStringList categories{"收款合同", "付款合同", "其他"};
    for (qint64 t = 0; t < plan.contractTypes; ++t) {
        const bool common = t % 2 == 1;
        types.add({contractTypeCode(t), QStringLiteral("合同类型%1").arg(t + 1), categories.at(t % 3),
                   subjectCode(3, t % plan.subjectLevels[3]), QStringLiteral("Z%1").arg(t + 1), common ? 1 : 0});
        if (!common) {
            for (int k = 0; k < kDepartmentsPerContractType; ++k)
                departments.add({contractTypeCode(t), departmentCode(plan, (t * 13 + k * 97) % plan.departments)});
        }
    }
    BulkInsert paths(c, "合同会签路径设置",
                     {"路径编号", "路径名称", "合同类型编号", "路径说明", "单级流转", "开始日期", "终止日期",
                      "修改日期", "修改人", "主管", "印章名称", "对应行政文件编号", "对应行政文件名称", "LSH"});
    BulkInsert steps(c, "合同类型流转路径设置", {"合同类型编号", "路径编号", "部门编号", "岗位编号", "决策权", "环节序号"});
    QList<qint64> serials(plan.contractTypes, 0);
    const QDate started(2024, 1, 2);
    for (qint64 p = 0; p < plan.countersignPaths; ++p) {
        const qint64 t = plan.typeOfPath(p);
        const int serial = int(++serials[t]);
        const QString number = contractTypeCode(t) + QStringLiteral("-%1").arg(serial, 4, 10, QLatin1Char('0'));
        const bool single = p % 3 == 2;
        const bool stopped = p % 10 == 9;
        const bool linked = p % 5 == 0;
        paths.add({number, QStringLiteral("审批路径%1").arg(p + 1), contractTypeCode(t),
                   p % 2 ? QVariant(QStringLiteral("第%1条路径").arg(p + 1)) : db::Null(), single ? 1 : 0, started,
                   dateOrNull(stopped, QDate(2024, 6, 30)), started, kOperator, p % 4 == 0 ? 1 : 0,
                   linked ? QVariant(QStringLiteral("合同专用章")) : db::Null(),
                   linked ? QVariant(documentNumber(p % plan.documents)) : db::Null(),
                   linked ? QVariant(QStringLiteral("文件%1").arg(p % plan.documents + 1)) : db::Null(), serial});
        for (int k = 0; k < kStepsPerPath; ++k) {
            const qint64 position = (p * 7 + k * 131) % plan.positions;
            steps.add({contractTypeCode(t), number, departmentCode(plan, plan.departmentOfPosition(position)),
                       positionCode(position), k == kStepsPerPath - 1 ? 1 : 0, single ? 0 : k + 1});
        }
    }
    for (BulkInsert* table : {&types, &departments, &paths, &steps}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.contractTypes = types.total();
    counts.contractTypeDepartments = departments.total();
    counts.countersignPaths = paths.total();
    counts.pathSteps = steps.total();
    return {};
}

// Contract handlers on positions spread over the tree, every tenth stopped, each covering three
// departments and authorised for five contract types.
db::Status writeLargeContractHandlers(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert handlers(c, "合同事务处理人", {"部门", "岗位", "起草", "查看", "开始日期", "终止日期"});
    const QDate started(2024, 1, 2);
    for (qint64 h = 0; h < plan.contractHandlers; ++h) {
        const qint64 position = (h * 7) % plan.positions;
        handlers.add({departmentCode(plan, plan.departmentOfPosition(position)), positionCode(position), h % 2, 1,
                      started, dateOrNull(h % 10 == 9, QDate(2024, 6, 30))});
    }
    if (db::Status done = handlers.finish(); !done)
        return done;
    // Their IDs, in the order they were written (the demo's own handlers come first).
    const db::Result<QList<qint64>> ids = c.query(QStringLiteral("SELECT ID FROM 合同事务处理人 ORDER BY ID DESC LIMIT ?"),
                                                  {plan.contractHandlers},
                                                  [](const db::Row& row) { return row.toInt64(0); });
    if (!ids)
        return ids.error();
    BulkInsert departments(c, "合同事务处理人覆盖部门", {"处理人ID", "部门", "开始日期"});
    BulkInsert types(c, "合同事务处理人合同类型授权", {"处理人ID", "合同类型", "开始日期"});
    for (qint64 h = 0; h < ids->size(); ++h) {
        const qint64 id = ids->at(ids->size() - 1 - h);
        for (int k = 0; k < kDepartmentsPerHandler; ++k)
            departments.add({id, departmentCode(plan, (h * 11 + qint64(k) * 211) % plan.departments), started});
        for (int k = 0; k < kTypesPerHandler; ++k)
            types.add({id, contractTypeCode((h + k * 3) % plan.contractTypes), started});
    }
    for (BulkInsert* table : {&departments, &types}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.contractHandlers = handlers.total();
    counts.handlerDepartments = departments.total();
    counts.handlerTypes = types.total();
    return {};
}

QString supplierCode(qint64 supplier) { return QStringLiteral("GF%1").arg(supplier + 1, 6, 10, QLatin1Char('0')); }

// Suppliers in categories (a category's code repeated now and then), every tenth ended, each
// with its unit details, two services (the first ended) and five departments spread over the
// tree.
db::Status writeLargeSuppliers(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert categories(c, "供方类别", {"供方类别编号", "类别名称", "物资", "服务"});
    for (qint64 k = 0; k < plan.supplierCategories; ++k)
        categories.add({QStringLiteral("L%1").arg(k + 1, 3, 10, QLatin1Char('0')),
                        QStringLiteral("%1类%2").arg(kKinds.at(k % kKinds.size())).arg(k + 1), k % 2, 1 - k % 2});
    BulkInsert suppliers(c, "供方信息", {"供应商编号", "供应商名称", "类别", "开始日期", "结束日期", "备注"});
    BulkInsert units(c, "供方单位基本信息",
                     {"供应商编号", "中文名称", "公司所在地", "详细地址", "注册资金", "注册日期", "企业类型", "联系人",
                      "联系人电话"});
    BulkInsert services(c, "供方服务内容信息", {"供应商编号", "服务内容", "开始日期", "结束日期", "备注"});
    BulkInsert departments(c, "供方对应部门", {"供应商编号", "职能部门编号"});
    for (qint64 s = 0; s < plan.suppliers; ++s) {
        const QString code = supplierCode(s);
        const QString name = QStringLiteral("%1供应商%2有限公司").arg(kKinds.at(s % kKinds.size())).arg(s + 1);
        const bool ended = s % 10 == 9;
        suppliers.add({code, name, QStringLiteral("L%1").arg(s % plan.supplierCategories + 1, 3, 10, QLatin1Char('0')),
                       QStringLiteral("2020-01-01"), ended ? QVariant(QStringLiteral("2023-06-30")) : db::Null(),
                       s % 3 ? db::Null() : QVariant(QStringLiteral("第%1家供应商").arg(s + 1))});
        units.add({code, name, QStringLiteral("无锡"), QStringLiteral("滨湖区第%1号").arg(s + 1),
                   100.0 + double(s % 50), QStringLiteral("2010-05-01"), QStringLiteral("民营"),
                   QStringLiteral("联系人%1").arg(s + 1), QStringLiteral("139%1").arg(s + 1, 8, 10, QLatin1Char('0'))});
        for (int k = 0; k < kServicesPerSupplier; ++k)
            services.add({code, QStringLiteral("服务项目%1").arg(k + 1), QStringLiteral("2020-01-01"),
                          k == 0 ? QVariant(QStringLiteral("2022-12-31")) : db::Null(), db::Null()});
        for (int k = 0; k < kDepartmentsPerSupplier; ++k)
            departments.add({code, departmentCode(plan, (s * 7 + qint64(k) * 389) % plan.departments)});
    }
    for (BulkInsert* insert : {&categories, &suppliers, &units, &services, &departments}) {
        if (db::Status done = insert->finish(); !done)
            return done;
    }
    counts.supplierCategories = categories.total();
    counts.suppliers = suppliers.total();
    counts.supplierServices = services.total();
    counts.supplierDepartments = departments.total();
    return {};
}

// Invoicing: charge items of their own mapped whole for the first offices, most with a subject of
// the last level, and a tax-control key for the department of every office.
QString invoicingItemCode(qint64 item) { return QStringLiteral("KP%1").arg(item + 1, 6, 10, QLatin1Char('0')); }
QString invoicingDepartment(const Plan& plan, qint64 office)
{
    return departmentCode(plan, (office * 4) % plan.departments);
}

db::Status writeLargeInvoicing(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert items(c, "SetupSFXM", {"DH", "XM", "显示名称", "应税科目"});
    for (qint64 i = 0; i < plan.invoicingChargeItems; ++i)
        items.add({invoicingItemCode(i), QStringLiteral("%1服务费%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1),
                   i % 3 ? QVariant(QStringLiteral("开票项目%1").arg(i + 1)) : db::Null(),
                   i % 4 ? QVariant(subjectCode(3, i % plan.subjectLevels[3])) : db::Null()});
    if (db::Status done = items.finish(); !done)
        return done;
    BulkInsert mapped(c, "税控盘收费项目设置", {"管理处", "DH", "应税科目", "SKDH", "SKXM", "税率"});
    for (qint64 o = 0; o < plan.invoicingOffices(); ++o) {
        for (qint64 i = 0; i < plan.invoicingChargeItems; ++i)
            mapped.add({officeCode(o), invoicingItemCode(i),
                        i % 5 ? QVariant(subjectCode(3, (i + o) % plan.subjectLevels[3])) : db::Null(),
                        QString::number(1000 + i), QStringLiteral("%1服务").arg(kKinds.at(i % kKinds.size())),
                        i % 2 ? 6 : 9});
    }
    if (db::Status done = mapped.finish(); !done)
        return done;
    const QDateTime saved(QDate(2024, 1, 2), QTime(9, 0));
    BulkInsert keys(c, "开票部门对应税控钥匙设置",
                    {"部门代号", "部门名称", "管理处代号", "管理处名称", "税控钥匙标识", "税控钥匙密码",
                     "营业地址及电话", "开户银行及账号", "税控钥匙SN", "启用日期", "CzyDH", "Updatedate"});
    for (qint64 o = 0; o < plan.offices; ++o)
        keys.add({invoicingDepartment(plan, o), QStringLiteral("开票部门%1").arg(o + 1), officeCode(o),
                  QStringLiteral("管理处%1").arg(o + 1), QStringLiteral("66%1").arg(o + 1, 10, 10, QLatin1Char('0')),
                  QStringLiteral("88888888"), QStringLiteral("营业地址%1").arg(o + 1),
                  QStringLiteral("开户银行%1").arg(o + 1), QStringLiteral("SN%1").arg(o + 1, 8, 10, QLatin1Char('0')),
                  saved, kOperator, saved});
    if (db::Status done = keys.finish(); !done)
        return done;
    counts.invoicingChargeItems = items.total();
    counts.invoicingItems = mapped.total();
    counts.taxKeys = keys.total();
    return {};
}

const QStringList kSignReportTypes = {"减免签报", "收费标准调整签报", "更名签报"};
QString signFlowCode(qint64 type, qint64 flow)
{
    return QStringLiteral("QB%1-%2").arg(type + 1).arg(flow + 1, 5, 10, QLatin1Char('0'));
}
QString bonusFlowCode(qint64 flow)
{
    return QStringLiteral("JL-%1").arg(kFirstBonusSerial + flow, 6, 10, QLatin1Char('0'));
}

// Sign-report flows of each type over the department categories, each with five nodes of
// positions spread over the departments; bonus flows that share the departments out, four to a
// flow (each department under one flow, as the dialog keeps them), with four steps each.
db::Status writeLargeApprovalFlows(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert flows(c, "签报流程", {"流程代号", "流程名称", "签报类别", "部门类别", "设置日期"});
    BulkInsert nodes(c, "签报流程设置", {"流程代号", "部门编号", "岗位编号", "顺序", "签报类型名称"});
    for (qint64 t = 0; t < kSignReportTypes.size(); ++t) {
        for (qint64 f = 0; f < plan.signFlowsPerType; ++f) {
            const QString code = signFlowCode(t, f);
            flows.add({code, QStringLiteral("%1流程%2").arg(kSignReportTypes.at(t)).arg(f + 1), kSignReportTypes.at(t),
                       departmentCategoryCode(f % plan.departmentCategories), QDate(2024, 1, 2)});
            for (int k = 0; k < kNodesPerSignFlow; ++k) {
                const qint64 position = (f * 17 + t * 7 + k * 101) % plan.positions;
                nodes.add({code, departmentCode(plan, plan.departmentOfPosition(position)), positionCode(position),
                           k + 1, kSignReportTypes.at(t)});
            }
        }
    }
    if (db::Status done = flows.finish(); !done)
        return done;
    if (db::Status done = nodes.finish(); !done)
        return done;
    const db::Result<QStringList> departments = c.query(
        QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new WHERE 职能部门编号 >= '1000000'"
                       " ORDER BY 职能部门编号"),
        {}, [](const db::Row& row) { return row.text(0) + u' ' + row.text(1); });
    if (!departments)
        return departments.error();
    BulkInsert bonus(c, "奖金类审批流程设置", {"编号", "提交部门", "流水号"});
    BulkInsert steps(c, "奖金类审批流程详细", {"编号", "序", "部门", "岗位"});
    for (qint64 f = 0; f < plan.bonusFlows; ++f) {
        QString submitting;
        for (int k = 0; k < kDepartmentsPerBonusFlow && !departments->isEmpty(); ++k)
            submitting += u'|' + departments->at((f * kDepartmentsPerBonusFlow + k) % departments->size());
        bonus.add({bonusFlowCode(f), submitting, kFirstBonusSerial + f});
        for (int k = 0; k < kStepsPerBonusFlow; ++k) {
            const qint64 position = (f * 29 + k * 131) % plan.positions;
            steps.add({bonusFlowCode(f), k + 1, departmentCode(plan, plan.departmentOfPosition(position)),
                       positionCode(position)});
        }
    }
    if (db::Status done = bonus.finish(); !done)
        return done;
    if (db::Status done = steps.finish(); !done)
        return done;
    counts.signFlows = flows.total();
    counts.signNodes = nodes.total();
    counts.bonusFlows = bonus.total();
    counts.bonusSteps = steps.total();
    return {};
}

} // namespace

LargeOrganisationCounts LargeOrganisationCountsAt(double scale)
{
    const Plan plan(scale);
    LargeOrganisationCounts counts;
    counts.departmentCategories = plan.departmentCategories;
    counts.departments = plan.departments;
    counts.parentLinks = plan.links();
    counts.positionCategories = plan.positionCategories;
    counts.positions = plan.positions;
    counts.employees = plan.employees;
    counts.posts = plan.employees + 2 * plan.partTimers();
    counts.groups = plan.groups;
    counts.rights = plan.groups * MenuItemNames().size();
    counts.groupPositions = plan.groupPositions;
    counts.modules = plan.otherModules * (1 + kMenusPerModule * (1 + kItemsPerMenu));
    counts.specialGrants = plan.specialGrants;
    counts.offices = plan.offices;
    counts.officeGrants = plan.officeGrants;
    counts.preparers = plan.preparers();
    counts.preparerDepartments = plan.preparers() * kDepartmentsPerPreparer;
    counts.subjects = plan.subjects();
    counts.categories = plan.categories;
    counts.categorySubjects = plan.categories * kSubjectsPerCategory;
    counts.documentTypes = plan.documentTypes;
    counts.documents = plan.documents;
    counts.budgetSystems = plan.budgetSystems;
    counts.seals = plan.seals;
    counts.dataItems = plan.dataItems;
    counts.routingSteps = plan.documents * kStepsPerRoute;
    counts.usageDepartments = kDocumentWithUsage.countBelow(plan.documents) * kUsageDepartments;
    counts.collectionMethods = plan.collectionMethods;
    counts.chargeItems = plan.chargeItems;
    counts.depositItems = kDepositItem.countBelow(plan.chargeItems);
    counts.yearMonthMappings = plan.chargeItems * kMappingsPerItem;
    counts.approvalPaths = plan.approvalPaths;
    counts.approvalSteps = plan.approvalPaths * kStepsPerApprovalPath;
    counts.contractTypes = plan.contractTypes;
    counts.contractTypeDepartments = plan.uncommonContractTypes() * kDepartmentsPerContractType;
    counts.countersignPaths = plan.countersignPaths;
    counts.pathSteps = plan.countersignPaths * kStepsPerPath;
    counts.contractHandlers = plan.contractHandlers;
    counts.handlerDepartments = plan.contractHandlers * kDepartmentsPerHandler;
    counts.handlerTypes = plan.contractHandlers * kTypesPerHandler;
    counts.supplierCategories = plan.supplierCategories;
    counts.suppliers = plan.suppliers;
    counts.supplierServices = plan.suppliers * kServicesPerSupplier;
    counts.supplierDepartments = plan.suppliers * kDepartmentsPerSupplier;
    counts.invoicingChargeItems = plan.invoicingChargeItems;
    counts.invoicingItems = plan.invoicingOffices() * plan.invoicingChargeItems;
    counts.taxKeys = plan.offices;
    counts.signFlows = plan.signFlowsPerType * kSignReportTypes.size();
    counts.signNodes = counts.signFlows * kNodesPerSignFlow;
    counts.bonusFlows = plan.bonusFlows;
    counts.bonusSteps = plan.bonusFlows * kStepsPerBonusFlow;
    return counts;
}

LargeOrganisationSample LargeOrganisationSampleCodes()
{
    // Employee 1 holds position 1 and, part-time, positions 10 and 18; position 1 holds group
    // 0 and another; department 0 holds positions 0, D, 2D ...; position 5 is the first
    // preparer.
    LargeOrganisationSample sample;
    sample.employeeNumber = employeeNumber(1);
    sample.password = kPassword;
    sample.positionCode = positionCode(1);
    sample.groupCode = groupCode(0);
    sample.departmentCode = QString::number(1000001); // the first department of the top level
    sample.specialType = kProjectManagement;
    sample.preparerCode = positionCode(kPreparer.rem);
    sample.module = kModule;
    sample.categoryName = categoryName(0);
    sample.subjectCode = subjectCode(3, 0); // filed under and linked to category 0, which has a tax subject
    sample.documentType = documentTypeCode(0);
    sample.routedDocument = documentNumber(5);
    sample.sealDocument = documentNumber(0);
    sample.chargeCategory = kChargeCategories.at(0);
    sample.contractType = contractTypeCode(0);
    sample.countersignPath = contractTypeCode(0) + QStringLiteral("-0001"); // path 0: step by step
    sample.handlerDepartment = sample.departmentCode;                       // position 0's department
    sample.handlerPosition = positionCode(0);
    sample.supplierCode = supplierCode(1);
    sample.invoicingOffice = officeCode(0);
    sample.invoicingDepartment = QString::number(1000001); // office 0's department, department 0
    sample.signReportType = kSignReportTypes.at(0);
    sample.signFlow = signFlowCode(0, 0);
    sample.bonusFlow = bonusFlowCode(0);
    return sample;
}

db::Result<LargeDemo> CreateLargeDemoDatabase(const QString& path, double scale)
{
    if (!(scale >= 0.01 && scale <= kMaxOrganisationScale)) {
        return db::Error{db::Error::kDriverFailure,
                         QStringLiteral("规模须在 0.01 与 %1 之间。").arg(kMaxOrganisationScale)};
    }
    const Plan plan(scale);
    LargeDemo demo{DemoLogins(), {}, LargeOrganisationSampleCodes()};
    const db::Status status = CreateDatabaseFile(path, [&](const QString& file) {
        db::Status written = WriteDemoDatabase(file);
        if (!written)
            return written;
        db::Connection c;
        written = c.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(QString(file).replace(u'"', "\"\"")));
        if (!written)
            return written;
        db::Transaction transaction(c);
        written = transaction.status();
        if (written)
            written = writeLargeOrganisation(c, plan, demo.counts);
        if (written)
            written = writeLargeAccounting(c, plan, demo.counts);
        if (written)
            written = linkLargeSubjectsToCategories(c, plan);
        if (written)
            written = writeLargeDocuments(c, plan, demo.counts);
        if (written)
            written = writeLargeBudget(c, plan, demo.counts);
        if (written)
            written = writeLargeRoutes(c, plan, demo.counts);
        if (written)
            written = writeLargeCharging(c, plan, demo.counts);
        if (written)
            written = writeLargeSeals(c, plan, demo.counts);
        if (written)
            written = writeLargeChargeItems(c, plan, demo.counts);
        if (written)
            written = writeLargeApproval(c, plan, demo.counts);
        if (written)
            written = writeLargeContracts(c, plan, demo.counts);
        if (written)
            written = writeLargeContractHandlers(c, plan, demo.counts);
        if (written)
            written = writeLargeSuppliers(c, plan, demo.counts);
        if (written)
            written = writeLargeInvoicing(c, plan, demo.counts);
        if (written)
            written = writeLargeApprovalFlows(c, plan, demo.counts);
        if (written)
            written = transaction.commit();
        return written;
    });
    if (!status)
        return status.error();
    return demo;
}
