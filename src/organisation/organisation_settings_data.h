#pragma once
// The statements of the position-category, special-permission, office-grant and preparer
// dialogs. Every value is bound; codes travel as text exactly as stored ("0012" is not "12").
// Each function that writes more than one statement runs them in one transaction.

#include "platform/db/error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A record shown as "code name".
struct CodedName {
    QString code;
    QString name;
};

// --- position categories and attributes -------------------------------------------------------

// Every position attribute, by code.
db::Result<QList<CodedName>> ReadPositionAttributes();

// The categories of one attribute, or (nullopt) those without an attribute, by code.
db::Result<QList<CodedName>> ReadPositionCategories(const std::optional<QString>& attributeCode);

struct PositionCategory {
    QString code;
    QString name;
    QString memo;           // empty is stored as NULL
    bool headApprovesHiring = false;  // 部门主管审批L
    bool headApprovesChanges = false; // 部门主管审批X
    bool notNoticeReader = false;     // 非阅处对象
    QString attributeCode;  // empty when the row has none
};

// The category with that code, or nullopt.
db::Result<std::optional<PositionCategory>> ReadPositionCategory(const QString& code);
// Adds a category stamped with the operator and the time. A code that exists already fails
// with a unique-key error (Error::isUniqueViolation).
db::Status AddPositionCategory(const PositionCategory& category, const QString& operatorCode);
// Rewrites the category with category.code; the number of rows changed (0 when it is gone).
db::Result<qint64> UpdatePositionCategory(const PositionCategory& category, const QString& operatorCode);
// Sets only the attribute of a category; no stamp.
db::Result<qint64> SetPositionCategoryAttribute(const QString& categoryCode, const QString& attributeCode);
// How many positions, ended ones included, name the category.
db::Result<qint64> CountPositionsOfCategory(const QString& categoryCode);
db::Result<qint64> DeletePositionCategory(const QString& categoryCode);

// The next free attribute code: one past the largest serial number ("0001" when there is none),
// formatted with at least four digits, skipping codes that are taken.
struct AttributeCode {
    QString code;
    qint64 serial = 0;
};
db::Result<AttributeCode> NextPositionAttributeCode();
db::Status AddPositionAttribute(const AttributeCode& code, const QString& name);
db::Status RenamePositionAttribute(const QString& code, const QString& name);
// How many categories name the attribute.
db::Result<qint64> CountCategoriesOfAttribute(const QString& attributeCode);
db::Status DeletePositionAttribute(const QString& code);

// --- special permissions ---------------------------------------------------------------------

// The distinct types that carry at least one grant (NULL types left out), in order.
db::Result<QStringList> ReadSpecialPermissionTypes();

struct SpecialGrant {
    qint64 id = 0;
    QString deptCode;
    QString deptName;
    QString positionCode;
    QString positionName;
    QString holderName; // empty when the position has no holder
};
// The grants of a type whose department and position exist, by position code.
db::Result<QList<SpecialGrant>> ReadSpecialGrants(const QString& type);

struct DepartmentPosition {
    QString code;
    QString name;
    QString holderName;
};
// The positions of a department valid on `day`: started on or before it and not ended on or
// before it. By position code.
db::Result<QList<DepartmentPosition>> ReadPositionsValidOn(const QString& deptCode, const QDate& day);

// Stores a grant: rewrites the row `id` when it exists, else adds one. The row's ID.
db::Result<qint64> SaveSpecialGrant(qint64 id, const QString& type, const QString& deptCode,
                                    const QString& positionCode);
db::Status DeleteSpecialGrant(qint64 id);

// --- offices granted to employees ---------------------------------------------------------------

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
db::Result<QList<CodedName>> ReadOfferedOffices(const QString& deptCode);
// Active offices granted to the employee.
db::Result<QList<CodedName>> ReadGrantedOffices(const QString& employeeCode);
// Grants each office the employee does not hold yet (all or none).
db::Status GrantOffices(const QString& employeeCode, const QStringList& officeCodes, const QString& operatorCode);
// Removes every grant of these offices to the employee (all or none).
db::Status RemoveOfficeGrants(const QString& employeeCode, const QStringList& officeCodes);

// --- preparers for other departments --------------------------------------------------------

struct Preparer {
    QString positionCode;
    QString positionName;
    QString deptCode;
    QString deptName;
};
// Positions flagged as preparers whose department exists, by position code.
db::Result<QList<Preparer>> ReadPreparers();
// The departments a preparer position prepares for (those that exist), by department code.
db::Result<QList<CodedName>> ReadPreparerDepartments(const QString& positionCode);
db::Status AddPreparerDepartment(const QString& positionCode, const QString& deptCode);
db::Status RemovePreparerDepartment(const QString& positionCode, const QString& deptCode);
// Flags the position; the number of positions changed.
db::Result<qint64> MarkPreparer(const QString& positionCode);
// Removes all departments of the position and clears its flag (all or none).
db::Status RemovePreparer(const QString& positionCode);
