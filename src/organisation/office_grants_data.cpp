/*
 * Runs the office-grant dialog's statements on the shared connection gConn, binding every value as
 * a parameter. The read functions map each result row, by column position, into a small struct or
 * a CodeName and pass any database error back unchanged. The two write functions open a
 * db::Transaction before their first statement, loop over the office codes, and return the first
 * failing step's error before reaching commit(). The result is therefore the commit's status only
 * when every code has been handled.
 */
#include "organisation/office_grants_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

#include <QDateTime>

using db::Result;
using db::Status;

Result<QList<DepartmentEmployee>> ReadDepartmentEmployees(const QString& deptCode)
{
    // The department comes from the position rows joined on 工号, so an employee holding two
    // positions of the department is listed twice. Ordering by len(工号) before 工号 puts "9" before
    // "10" and "10" before "100".
    return gConn.query(QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 岗位信息new.岗位名称 "
                                      "FROM 员工档案 "
                                      "INNER JOIN 岗位信息new ON 员工档案.工号 = 岗位信息new.工号 "
                                      "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
                                      "WHERE 岗位信息new.职能部门代号 = ? AND 员工档案.离职日期 IS NULL "
                                      "AND 员工档案.岗位编号 IS NOT NULL "
                                      "ORDER BY len(员工档案.工号), 员工档案.工号, 岗位信息new.岗位代号"),
                       {deptCode}, [](const db::Row& row) {
                           // The columns are read in SELECT order: number, name, position name.
                           return DepartmentEmployee{row.text(0), row.text(1), row.text(2)};
                       });
}

Result<QList<FoundEmployee>> FindEmployees(const QString& text)
{
    // Unlike the department list, this joins on the one position the employee record names, so the
    // department shown is that position's. The same text fills both placeholders, so it is matched
    // as a name and as a number at once.
    return gConn.query(QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 职能部门new.职能部门名称, 职能部门new.职能部门编号 "
                                      "FROM 员工档案 "
                                      "INNER JOIN 岗位信息new ON 员工档案.岗位编号 = 岗位信息new.岗位代号 "
                                      "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
                                      "WHERE (员工档案.姓名 = ? OR 员工档案.工号 = ?) AND 员工档案.离职日期 IS NULL "
                                      "AND 员工档案.岗位编号 IS NOT NULL "
                                      "ORDER BY len(员工档案.工号), 员工档案.工号"),
                       {text, text}, [](const db::Row& row) {
                           return FoundEmployee{row.text(0), row.text(1), row.text(2), row.text(3)};
                       });
}

Result<bool> EmployeeExists(const QString& employeeCode)
{
    // Any count above zero means the employee exists, including a number stored twice.
    const Result<qint64> found = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 员工档案 WHERE 工号 = ?"),
                                             {employeeCode});
    // A failed count is returned as the error, never as false.
    if (!found)
        return found.error();
    return *found > 0;
}

Result<QList<CodeName>> ReadOfferedOffices(const QString& deptCode)
{
    // Offered offices are those with no end date whose GYD_DH is not linked to this department
    // through 对应部门代号.
    return gConn.query(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 "
                                      "WHERE 终止日期 IS NULL AND GYD_DH NOT IN ("
                                      "SELECT 设置管理处.GYD_DH FROM 职能部门new "
                                      "INNER JOIN 设置管理处 ON 职能部门new.职能部门编号 = 设置管理处.对应部门代号 "
                                      "WHERE 职能部门new.职能部门编号 = ?) "
                                      "ORDER BY len(GYD_DH), GYD_DH"),
                       {deptCode}, CodeNameOf);
}

Result<QList<CodeName>> ReadGrantedOffices(const QString& employeeCode)
{
    // Grants to ended offices are hidden but still stored. An office granted twice appears twice,
    // ordered by grant ID.
    return gConn.query(QStringLiteral("SELECT 设置管理处.GYD_DH, 设置管理处.GYD_Name FROM 授权小区 "
                                      "INNER JOIN 设置管理处 ON 授权小区.管理处代号 = 设置管理处.GYD_DH "
                                      "WHERE 授权小区.工号 = ? AND 设置管理处.终止日期 IS NULL "
                                      "ORDER BY len(设置管理处.GYD_DH), 设置管理处.GYD_DH, 授权小区.ID"),
                       {employeeCode}, CodeNameOf);
}

Status GrantOffices(const QString& employeeCode, const QStringList& officeCodes, const QString& operatorCode)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    for (const QString& office : officeCodes) {
        // An office the employee already holds is skipped, so adding it again inserts nothing new.
        const Result<qint64> held = gConn.count(
            QStringLiteral("SELECT COUNT(*) FROM 授权小区 WHERE 管理处代号 = ? AND 工号 = ?"), {office, employeeCode});
        if (!held)
            return held.error();
        if (*held > 0)
            continue;
        // Each new grant records the operator and the client's clock at the time of the move.
        const Result<qint64> added = gConn.insert(QStringLiteral("授权小区"),
                                                  {QStringLiteral("工号"), QStringLiteral("管理处代号"),
                                                   QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
                                                  {employeeCode, office, operatorCode, QDateTime::currentDateTime()});
        if (!added)
            return added.error();
    }
    // With an empty code list nothing is written, and the result is the status of committing an
    // empty transaction.
    return transaction.commit();
}

Status RemoveOfficeGrants(const QString& employeeCode, const QStringList& officeCodes)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    for (const QString& office : officeCodes) {
        // Each DELETE removes every row of the office and employee pair. A failure here returns
        // before commit(), including the header's row-not-found case.
        if (const Status removed = gConn.execSome(
                QStringLiteral("DELETE FROM 授权小区 WHERE 管理处代号 = ? AND 工号 = ?"), {office, employeeCode});
            !removed)
            return removed;
    }
    return transaction.commit();
}
