#pragma once
// The statements of the preparers dialog (Frm非本部门制单人设置): positions that prepare
// reimbursements for other departments, and for which.
// Every value is bound; codes travel as text exactly as stored ("0012" is not "12"). A function
// that writes more than one statement runs them in one transaction.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>

struct Preparer {
    QString positionCode;
    QString positionName;
    QString deptCode;
    QString deptName;
};
// Positions flagged as preparers whose department exists, by position code.
db::Result<QList<Preparer>> ReadPreparers();
// The departments a preparer position prepares for (those that exist), by department code.
db::Result<QList<CodeName>> ReadPreparerDepartments(const QString& positionCode);
// This and the writes below fail with Error::isRowNotFound, writing nothing, when the department
// of the preparer, the position or the preparer has gone meanwhile.
db::Status AddPreparerDepartment(const QString& positionCode, const QString& deptCode);
db::Status RemovePreparerDepartment(const QString& positionCode, const QString& deptCode);
// Flags the position.
db::Status MarkPreparer(const QString& positionCode);
// Removes all departments of the preparer and clears its flag (all or none).
db::Status RemovePreparer(const QString& positionCode);
