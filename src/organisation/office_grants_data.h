#pragma once
// The statements of the office-grant dialog (frm授权处理项目设置): management offices granted to
// employees beyond their own department's.
// Every value is bound; codes travel as text exactly as stored ("0012" is not "12"). A function
// that writes more than one statement runs them in one transaction.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <QStringList>

struct DepartmentEmployee {
    QString code;
    QString name;
    QString positionName;
};
// The employees who hold a position of the department, have not left and name a position in
// their record; once per position held.
db::Result<QList<DepartmentEmployee>> ReadDepartmentEmployees(const QString& deptCode);

struct FoundEmployee {
    QString code;
    QString name;
    QString deptName;
    QString deptCode;
};
// Employees whose name or number is exactly `text`, who have not left, with the department of
// the position their record names.
db::Result<QList<FoundEmployee>> FindEmployees(const QString& text);

db::Result<bool> EmployeeExists(const QString& employeeCode);

// Active offices that do not belong to the department.
db::Result<QList<CodeName>> ReadOfferedOffices(const QString& deptCode);
// Active offices granted to the employee.
db::Result<QList<CodeName>> ReadGrantedOffices(const QString& employeeCode);
// Grants each office the employee does not hold yet (all or none).
db::Status GrantOffices(const QString& employeeCode, const QStringList& officeCodes, const QString& operatorCode);
// Removes every grant of these offices to the employee (all or none). An office the employee
// no longer holds is Error::isRowNotFound, and nothing is removed.
db::Status RemoveOfficeGrants(const QString& employeeCode, const QStringList& officeCodes);
