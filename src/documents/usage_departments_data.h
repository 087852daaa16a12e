#pragma once
// The statements of the usage departments dialogs: the departments listed for one owner (a
// document number, or in another subsystem a contract type) in a table of rows (ID, owner, 部门).
// The table and its owner column come from code, never from input.

#include "platform/db/error.h"

#include <QList>
#include <QString>

struct UsageTable {
    QString table;       // "文件使用部门设置"
    QString ownerColumn; // "文件编号"
    QString ownerTable;  // the owners' own table, "XZ文件名称", keyed by ownerColumn too
};

struct UsageDepartment {
    qint64 id = 0;
    QString deptCode;
    QString deptName;
};

// The owner's rows whose department exists (ended ones included), by ID.
db::Result<QList<UsageDepartment>> ReadUsageDepartments(const UsageTable& table, const QString& owner);

struct UsageSave {
    qint64 id = 0; // 0: a new row for the owner
    QString deptCode;
};
// Writes every row, new ones inserted for the owner and saved ones updated by ID, all or none.
// A saved row or the owner that has gone gives Error::kRowNotFound (nothing written), as in the
// delete.
db::Status SaveUsageDepartments(const UsageTable& table, const QString& owner, const QList<UsageSave>& rows);
db::Status DeleteUsageDepartment(const UsageTable& table, qint64 id);
