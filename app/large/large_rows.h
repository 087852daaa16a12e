#pragma once
// What each subsystem's rows of the large organisation (app/large/<folder>.cpp) are planned and
// written with: the counts at scale 1 and how they scale, the rules that pick rows out, the codes
// every subsystem refers to, and the multi-row insert.

#include "app/large_organisation.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cmath>

namespace large {

inline const QString kModule = QStringLiteral("shuheng");
inline const QString kOperator = QStringLiteral("1002");
inline const QString kStamp = QStringLiteral("2024/01/02 09:00:00");
inline const QString kPassword = QStringLiteral("123");
inline const QString kProjectManagement = QStringLiteral("项目管理");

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

inline qint64 scaled(double base, double scale) { return std::max<qint64>(1, std::llround(base * scale)); }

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

    // The scale itself, for a subsystem that scales counts of its own (scaled(kCount, scale)).
    double scale = 1;

    explicit Plan(double scale) : scale(scale)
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

inline QString departmentCode(const Plan& plan, qint64 department)
{
    const auto [level, number] = plan.levelOf(department);
    return QString::number((level + 1) * 1000000LL + number + 1);
}
inline QString positionCode(qint64 position) { return QString::number(10000000LL + position + 1); }
inline QString employeeNumber(qint64 employee) { return QString::number(1000000LL + employee + 1); }
inline QString groupCode(qint64 group) { return QStringLiteral("G%1").arg(group + 1, 5, 10, QLatin1Char('0')); }
inline QString departmentCategoryCode(qint64 category) { return QString::number(100 + category + 1); }
inline QString positionCategoryCode(qint64 category) { return QString::number(1000 + category + 1); }
inline QString officeCode(qint64 office) { return QString::number(100000LL + office + 1); }
// Level 1 "70000001", level 2 "80000001" ...: apart from the demo chart's codes (up to eight
// digits, none beginning with 7, 8 or 9) at every scale, a level's codes of one length, so the
// subject query reads parents before their children.
inline QString subjectCode(int level, qint64 subject)
{
    return QString::number((7 + level) * 10000000LL + subject + 1);
}
inline QString categoryName(qint64 category)
{
    return QStringLiteral("费用类别%1").arg(category + 1, 4, 10, QLatin1Char('0'));
}
inline QString documentTypeCode(qint64 type) { return QStringLiteral("WL%1").arg(type + 1, 4, 10, QLatin1Char('0')); }
inline QString documentNumber(qint64 document)
{
    return QStringLiteral("WJ%1").arg(document + 1, 6, 10, QLatin1Char('0'));
}
inline QString contractTypeCode(qint64 type) { return QStringLiteral("HT%1").arg(type + 1, 4, 10, QLatin1Char('0')); }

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

inline const QStringList kRegions = {"华东", "华南", "华北", "华中", "西南", "西北", "东北", "滨江",
                                     "城东", "城西", "城南", "城北", "江北", "湖滨", "新区", "高新"};
inline const std::array<const char*, 5> kLevelSuffixes = {"分公司", "事业部", "管理处", "服务中心", "班组"};
inline const QStringList kTitles = {"经理",     "副经理", "主管",   "专员",   "会计",   "出纳",
                                    "客服专员", "维修工", "保安员", "保洁员", "绿化工", "收费员"};
inline const QStringList kKinds = {"管理", "技术", "财务", "客服", "工程", "安保", "保洁", "绿化", "行政", "人事"};
inline const QStringList kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                      "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
inline const QStringList kGivenNames = {"伟", "芳", "娜", "敏", "静", "丽", "强",   "磊", "军", "洋", "勇",
                                        "艳", "杰", "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英"};
inline const QStringList kPlaces = {"花园", "大厦", "苑", "广场", "公寓", "新城", "家园", "中心"};
inline const QStringList kModuleMenus = {"基础资料", "业务处理", "查询统计", "系统维护"};

inline QVariant dateOrNull(bool set, const QDate& date) { return set ? QVariant(date) : db::Null(); }

// The charge categories of the charge items.
inline const QStringList kChargeCategories = {"日常收费", "代收费",   "其它",    "停车收费",
                                              "装修收费", "分等收费", "进户收费"};
inline QString supplierCode(qint64 supplier)
{
    return QStringLiteral("GF%1").arg(supplier + 1, 6, 10, QLatin1Char('0'));
}
inline const QStringList kSignReportTypes = {"减免签报", "收费标准调整签报", "更名签报"};
inline QString signFlowCode(qint64 type, qint64 flow)
{
    return QStringLiteral("QB%1-%2").arg(type + 1).arg(flow + 1, 5, 10, QLatin1Char('0'));
}
inline QString bonusFlowCode(qint64 flow)
{
    return QStringLiteral("JL-%1").arg(kFirstBonusSerial + flow, 6, 10, QLatin1Char('0'));
}

// What a subsystem's writer is given: the open connection (in the transaction that writes the
// whole organisation), the plan, and the counts to fill in.
struct LargeRows {
    db::Connection& c;
    const Plan& plan;
    LargeOrganisationCounts& counts;
};

} // namespace large
