#pragma once
// The statements of the special-permission dialog (frm专项权限设置): grants of a permission type
// to a department's position.
// Every value is bound; codes travel as text exactly as stored ("0012" is not "12"). A function
// that writes more than one statement runs them in one transaction.

#include "platform/db/error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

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

// Stores a grant: rewrites the row `id`, or adds one for an `id` of 0. The row's ID. A row `id`
// that has gone is Error::isRowNotFound for both, and nothing is written.
db::Result<qint64> SaveSpecialGrant(qint64 id, const QString& type, const QString& deptCode, const QString& positionCode);
db::Status DeleteSpecialGrant(qint64 id);
