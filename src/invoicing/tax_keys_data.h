#pragma once
// The statements of the tax-control keys dialog: the key row of an invoicing department in
// 开票部门对应税控钥匙设置 and the two columns of its office that every save rewrites.

#include "platform/db/error.h"

#include <QString>
#include <QStringList>
#include <optional>

struct DepartmentOffice {
    qint64 id = 0; // GYD_ID
    QString code;  // GYD_DH
    QString name;  // GYD_Name, whole
};
// The first office (by GYD_ID) whose 对应部门代号 is the department.
db::Result<std::optional<DepartmentOffice>> ReadDepartmentOffice(const QString& deptCode);

// The key boxes in the dialog's order: identifier, password, disk ID, location, address and
// telephone, bank and account, serial number.
inline constexpr int kKeyFields = 7;
struct TaxKey {
    qint64 id = 0;
    QStringList fields; // kKeyFields texts, NULL as empty
};
// The department's first key row in use (by ID).
db::Result<std::optional<TaxKey>> ReadDepartmentKey(const QString& deptCode);

struct TaxKeySave {
    std::optional<qint64> editId; // the row shown; nothing: a new row
    bool sharedKey = false;       // "允许多部门使用": no uniqueness rule
    QString deptCode;
    QString deptName;
    DepartmentOffice office;
    QStringList fields; // kKeyFields, trimmed; identifier and password half-width
};

enum class TaxKeyOutcome {
    Saved,
    KeyExists,        // adding: a row of any department carries the identifier (deleted rows too)
    KeyUsedElsewhere, // editing: a row of another department carries it (deleted rows too)
    RowGone,          // editing: the row shown is no longer in use
};
struct TaxKeySaveResult {
    TaxKeyOutcome outcome = TaxKeyOutcome::Saved;
    QString otherDepartment; // KeyUsedElsewhere: that row's 部门名称
};
// Checks the identifier, writes the key row (stamped) and the office's 办公地址 and 开户银行
// (line breaks taken out), all in one transaction. An office that has gone is
// Error::isRowNotFound, and nothing is written.
db::Result<TaxKeySaveResult> SaveTaxKey(const TaxKeySave& save);

// Removes the row; whether a row went.
db::Result<bool> DeleteTaxKey(qint64 id);

// The first row of another department that carries the identifier (deleted rows count): its
// 部门名称; nothing when there is none.
db::Result<std::optional<QString>> KeyUsedByOtherDepartment(const QString& deptCode, const QString& key);
