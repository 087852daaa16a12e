#include "organisation/organisation_settings_data.h"

#include "platform/db/connection.h"
#include "platform/vb/format.h"
#include "shell/shared_connection.h"

#include <QDateTime>

using db::Result;
using db::Rows;
using db::Status;

namespace {

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? db::Null() : QVariant(text);
}

// The stamp the category rows carry in their text column.
QString stampNow()
{
    return vb::Format(QDateTime::currentDateTime(), QStringLiteral("YYYY/MM/DD HH:mm:SS"));
}

Result<QList<CodedName>> readCodeNames(const QString& sql, const QVariantList& params)
{
    const Result<Rows> rows = gConn.query(sql, params);
    if (!rows)
        return rows.error();
    QList<CodedName> list;
    for (const db::Row& row : *rows)
        list.append({row.text(0), row.text(1)});
    return list;
}

Result<qint64> count(const QString& sql, const QVariantList& params)
{
    const Result<QVariant> value = gConn.scalar(sql, params);
    if (!value)
        return value.error();
    return value->toLongLong();
}

Status status(const Result<qint64>& done)
{
    return done ? Status() : Status(done.error());
}

} // namespace

// --- position categories and attributes -------------------------------------------------------

Result<QList<CodedName>> ReadPositionAttributes()
{
    return readCodeNames(QStringLiteral("SELECT 岗位属性, 岗位属性名称 FROM 岗位属性 ORDER BY 岗位属性"), {});
}

Result<QList<CodedName>> ReadPositionCategories(const std::optional<QString>& attributeCode)
{
    if (!attributeCode)
        return readCodeNames(QStringLiteral("SELECT 岗位类别编号, 岗位类别名称 FROM 岗位类别 "
                                            "WHERE 岗位属性 IS NULL ORDER BY 岗位类别编号"),
                             {});
    return readCodeNames(QStringLiteral("SELECT 岗位类别编号, 岗位类别名称 FROM 岗位类别 "
                                        "WHERE 岗位属性 = ? ORDER BY 岗位类别编号"),
                         {*attributeCode});
}

Result<std::optional<PositionCategory>> ReadPositionCategory(const QString& code)
{
    const Result<Rows> rows = gConn.query(QStringLiteral("SELECT 岗位类别编号, 岗位类别名称, 备注, 部门主管审批L, "
                                                         "部门主管审批X, 非阅处对象, 岗位属性 FROM 岗位类别 "
                                                         "WHERE 岗位类别编号 = ?"),
                                          {code});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<PositionCategory>();
    const db::Row& row = rows->first();
    PositionCategory category;
    category.code = row.text(0);
    category.name = row.text(1);
    category.memo = row.text(2);
    category.headApprovesHiring = row.toBool(3);
    category.headApprovesChanges = row.toBool(4);
    category.notNoticeReader = row.toBool(5);
    category.attributeCode = row.text(6);
    return std::optional<PositionCategory>(category);
}

Status AddPositionCategory(const PositionCategory& category, const QString& operatorCode)
{
    return status(gConn.exec(QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 备注, 部门主管审批L, "
                                            "部门主管审批X, 非阅处对象, 岗位属性, CzyDH, Updatedate) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {category.code, category.name, textOrNull(category.memo),
                              int(category.headApprovesHiring), int(category.headApprovesChanges),
                              int(category.notNoticeReader), textOrNull(category.attributeCode), operatorCode,
                              stampNow()}));
}

Result<qint64> UpdatePositionCategory(const PositionCategory& category, const QString& operatorCode)
{
    return gConn.exec(QStringLiteral("UPDATE 岗位类别 SET 岗位类别名称 = ?, 备注 = ?, 部门主管审批L = ?, "
                                     "部门主管审批X = ?, 非阅处对象 = ?, 岗位属性 = ?, CzyDH = ?, Updatedate = ? "
                                     "WHERE 岗位类别编号 = ?"),
                      {category.name, textOrNull(category.memo), int(category.headApprovesHiring),
                       int(category.headApprovesChanges), int(category.notNoticeReader),
                       textOrNull(category.attributeCode), operatorCode, stampNow(), category.code});
}

Result<qint64> SetPositionCategoryAttribute(const QString& categoryCode, const QString& attributeCode)
{
    return gConn.exec(QStringLiteral("UPDATE 岗位类别 SET 岗位属性 = ? WHERE 岗位类别编号 = ?"),
                      {attributeCode, categoryCode});
}

Result<qint64> CountPositionsOfCategory(const QString& categoryCode)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM 岗位信息new WHERE 岗位类别代号 = ?"), {categoryCode});
}

Result<qint64> DeletePositionCategory(const QString& categoryCode)
{
    return gConn.exec(QStringLiteral("DELETE FROM 岗位类别 WHERE 岗位类别编号 = ?"), {categoryCode});
}

Result<AttributeCode> NextPositionAttributeCode()
{
    const Result<QVariant> largest = gConn.scalar(QStringLiteral("SELECT MAX(流水号) FROM 岗位属性"));
    if (!largest)
        return largest.error();
    AttributeCode next;
    next.serial = largest->isNull() ? 1 : largest->toLongLong() + 1;
    for (;;) {
        next.code = vb::Format(double(next.serial), QStringLiteral("0000"));
        const Result<qint64> taken = count(QStringLiteral("SELECT COUNT(*) FROM 岗位属性 WHERE 岗位属性 = ?"), {next.code});
        if (!taken)
            return taken.error();
        if (*taken == 0)
            return next;
        ++next.serial;
    }
}

Status AddPositionAttribute(const AttributeCode& code, const QString& name)
{
    return status(gConn.exec(QStringLiteral("INSERT INTO 岗位属性 (岗位属性, 岗位属性名称, 流水号) VALUES (?, ?, ?)"),
                             {code.code, name, code.serial}));
}

Status RenamePositionAttribute(const QString& code, const QString& name)
{
    return status(gConn.exec(QStringLiteral("UPDATE 岗位属性 SET 岗位属性名称 = ? WHERE 岗位属性 = ?"), {name, code}));
}

Result<qint64> CountCategoriesOfAttribute(const QString& attributeCode)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM 岗位类别 WHERE 岗位属性 = ?"), {attributeCode});
}

Status DeletePositionAttribute(const QString& code)
{
    return status(gConn.exec(QStringLiteral("DELETE FROM 岗位属性 WHERE 岗位属性 = ?"), {code}));
}

// --- special permissions ---------------------------------------------------------------------

Result<QStringList> ReadSpecialPermissionTypes()
{
    const Result<Rows> rows = gConn.query(QStringLiteral("SELECT DISTINCT 类型 FROM 专项审核权限表 "
                                                         "WHERE 类型 IS NOT NULL ORDER BY 类型"));
    if (!rows)
        return rows.error();
    QStringList types;
    for (const db::Row& row : *rows)
        types.append(row.text(0));
    return types;
}

Result<QList<SpecialGrant>> ReadSpecialGrants(const QString& type)
{
    const Result<Rows> rows = gConn.query(
        QStringLiteral("SELECT 专项审核权限表.ID, 专项审核权限表.部门代号, 职能部门new.职能部门名称, "
                       "专项审核权限表.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 "
                       "FROM 专项审核权限表 "
                       "INNER JOIN 职能部门new ON 专项审核权限表.部门代号 = 职能部门new.职能部门编号 "
                       "INNER JOIN 岗位信息new ON 专项审核权限表.岗位代号 = 岗位信息new.岗位代号 "
                       "LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号 "
                       "WHERE 专项审核权限表.类型 = ? "
                       "ORDER BY 专项审核权限表.岗位代号, 专项审核权限表.ID"),
        {type});
    if (!rows)
        return rows.error();
    QList<SpecialGrant> grants;
    for (const db::Row& row : *rows)
        grants.append({row.toInt64(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)});
    return grants;
}

Result<QList<DepartmentPosition>> ReadPositionsValidOn(const QString& deptCode, const QDate& day)
{
    const Result<Rows> rows = gConn.query(
        QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 "
                       "FROM 岗位信息new LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号 "
                       "WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.起始日期 <= ? "
                       "AND (岗位信息new.终止日期 IS NULL OR 岗位信息new.终止日期 > ?) "
                       "ORDER BY 岗位信息new.岗位代号"),
        {deptCode, day, day});
    if (!rows)
        return rows.error();
    QList<DepartmentPosition> positions;
    for (const db::Row& row : *rows)
        positions.append({row.text(0), row.text(1), row.text(2)});
    return positions;
}

Result<qint64> SaveSpecialGrant(qint64 id, const QString& type, const QString& deptCode, const QString& positionCode)
{
    if (id != 0) {
        const Result<qint64> changed =
            gConn.exec(QStringLiteral("UPDATE 专项审核权限表 SET 类型 = ?, 部门代号 = ?, 岗位代号 = ? WHERE ID = ?"),
                       {type, deptCode, positionCode, id});
        if (!changed)
            return changed.error();
        if (*changed > 0)
            return id;
    }
    return gConn.insert(QStringLiteral("专项审核权限表"), {QStringLiteral("类型"), QStringLiteral("部门代号"), QStringLiteral("岗位代号")},
                        {type, deptCode, positionCode});
}

Status DeleteSpecialGrant(qint64 id)
{
    return status(gConn.exec(QStringLiteral("DELETE FROM 专项审核权限表 WHERE ID = ?"), {id}));
}

// --- offices granted to employees ---------------------------------------------------------------

Result<QList<DepartmentEmployee>> ReadDepartmentEmployees(const QString& deptCode)
{
    const Result<Rows> rows = gConn.query(
        QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 岗位信息new.岗位名称 "
                       "FROM 员工档案 "
                       "INNER JOIN 岗位信息new ON 员工档案.工号 = 岗位信息new.工号 "
                       "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
                       "WHERE 岗位信息new.职能部门代号 = ? AND 员工档案.离职日期 IS NULL "
                       "AND 员工档案.岗位编号 IS NOT NULL "
                       "ORDER BY len(员工档案.工号), 员工档案.工号, 岗位信息new.岗位代号"),
        {deptCode});
    if (!rows)
        return rows.error();
    QList<DepartmentEmployee> employees;
    for (const db::Row& row : *rows)
        employees.append({row.text(0), row.text(1), row.text(2)});
    return employees;
}

Result<QList<FoundEmployee>> FindEmployees(const QString& text)
{
    const Result<Rows> rows = gConn.query(
        QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 职能部门new.职能部门名称, 职能部门new.职能部门编号 "
                       "FROM 员工档案 "
                       "INNER JOIN 岗位信息new ON 员工档案.岗位编号 = 岗位信息new.岗位代号 "
                       "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
                       "WHERE (员工档案.姓名 = ? OR 员工档案.工号 = ?) AND 员工档案.离职日期 IS NULL "
                       "AND 员工档案.岗位编号 IS NOT NULL "
                       "ORDER BY len(员工档案.工号), 员工档案.工号"),
        {text, text});
    if (!rows)
        return rows.error();
    QList<FoundEmployee> employees;
    for (const db::Row& row : *rows)
        employees.append({row.text(0), row.text(1), row.text(2), row.text(3)});
    return employees;
}

Result<bool> EmployeeExists(const QString& employeeCode)
{
    const Result<qint64> found = count(QStringLiteral("SELECT COUNT(*) FROM 员工档案 WHERE 工号 = ?"), {employeeCode});
    if (!found)
        return found.error();
    return *found > 0;
}

Result<QList<CodedName>> ReadOfferedOffices(const QString& deptCode)
{
    return readCodeNames(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 "
                                        "WHERE 终止日期 IS NULL AND GYD_DH NOT IN ("
                                        "SELECT 设置管理处.GYD_DH FROM 职能部门new "
                                        "INNER JOIN 设置管理处 ON 职能部门new.职能部门编号 = 设置管理处.对应部门代号 "
                                        "WHERE 职能部门new.职能部门编号 = ?) "
                                        "ORDER BY len(GYD_DH), GYD_DH"),
                         {deptCode});
}

Result<QList<CodedName>> ReadGrantedOffices(const QString& employeeCode)
{
    return readCodeNames(QStringLiteral("SELECT 设置管理处.GYD_DH, 设置管理处.GYD_Name FROM 授权小区 "
                                        "INNER JOIN 设置管理处 ON 授权小区.管理处代号 = 设置管理处.GYD_DH "
                                        "WHERE 授权小区.工号 = ? AND 设置管理处.终止日期 IS NULL "
                                        "ORDER BY len(设置管理处.GYD_DH), 设置管理处.GYD_DH, 授权小区.ID"),
                         {employeeCode});
}

Status GrantOffices(const QString& employeeCode, const QStringList& officeCodes, const QString& operatorCode)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    for (const QString& office : officeCodes) {
        const Result<qint64> held =
            count(QStringLiteral("SELECT COUNT(*) FROM 授权小区 WHERE 管理处代号 = ? AND 工号 = ?"), {office, employeeCode});
        if (!held)
            return held.error();
        if (*held > 0)
            continue;
        const Result<qint64> added =
            gConn.insert(QStringLiteral("授权小区"),
                         {QStringLiteral("工号"), QStringLiteral("管理处代号"), QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
                         {employeeCode, office, operatorCode, QDateTime::currentDateTime()});
        if (!added)
            return added.error();
    }
    return transaction.commit();
}

Status RemoveOfficeGrants(const QString& employeeCode, const QStringList& officeCodes)
{
    QList<db::Statement> statements;
    for (const QString& office : officeCodes)
        statements.append({QStringLiteral("DELETE FROM 授权小区 WHERE 管理处代号 = ? AND 工号 = ?"), {office, employeeCode}});
    return gConn.batch(statements);
}

// --- preparers for other departments --------------------------------------------------------

Result<QList<Preparer>> ReadPreparers()
{
    const Result<Rows> rows = gConn.query(
        QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号, 职能部门new.职能部门名称 "
                       "FROM 岗位信息new "
                       "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
                       "WHERE 岗位信息new.非本部门制单 = 1 ORDER BY 岗位信息new.岗位代号"));
    if (!rows)
        return rows.error();
    QList<Preparer> preparers;
    for (const db::Row& row : *rows)
        preparers.append({row.text(0), row.text(1), row.text(2), row.text(3)});
    return preparers;
}

Result<QList<CodedName>> ReadPreparerDepartments(const QString& positionCode)
{
    return readCodeNames(QStringLiteral("SELECT 报销部门设置.部门编号, 职能部门new.职能部门名称 FROM 报销部门设置 "
                                        "INNER JOIN 职能部门new ON 报销部门设置.部门编号 = 职能部门new.职能部门编号 "
                                        "WHERE 报销部门设置.岗位编号 = ? ORDER BY 报销部门设置.部门编号"),
                         {positionCode});
}

Status AddPreparerDepartment(const QString& positionCode, const QString& deptCode)
{
    return status(gConn.exec(QStringLiteral("INSERT INTO 报销部门设置 (岗位编号, 部门编号) VALUES (?, ?)"),
                             {positionCode, deptCode}));
}

Status RemovePreparerDepartment(const QString& positionCode, const QString& deptCode)
{
    return status(gConn.exec(QStringLiteral("DELETE FROM 报销部门设置 WHERE 岗位编号 = ? AND 部门编号 = ?"),
                             {positionCode, deptCode}));
}

Result<qint64> MarkPreparer(const QString& positionCode)
{
    return gConn.exec(QStringLiteral("UPDATE 岗位信息new SET 非本部门制单 = 1 WHERE 岗位代号 = ?"), {positionCode});
}

Status RemovePreparer(const QString& positionCode)
{
    return gConn.batch({{QStringLiteral("DELETE FROM 报销部门设置 WHERE 岗位编号 = ?"), {positionCode}},
                        {QStringLiteral("UPDATE 岗位信息new SET 非本部门制单 = 0 WHERE 岗位代号 = ?"), {positionCode}}});
}
