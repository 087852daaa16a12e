/*
 * Reads, saves and deletes the departments of one owner in the table that UsageTable names. The
 * read joins 职能部门new for the department names. The save holds the owner's row, then updates saved
 * rows by ID and inserts new ones, all inside one transaction that commits only after every row
 * has succeeded.
 */
#include "documents/usage_departments_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

Result<QList<UsageDepartment>> ReadUsageDepartments(const UsageTable& table, const QString& owner)
{
    // The table and column names are pasted in with arg while the owner is bound as a parameter.
    // The inner join leaves out every row whose 部门 code has no 职能部门新 match.
    const QString sql = QStringLiteral("SELECT %1.ID, %1.部门, 职能部门new.职能部门名称 FROM %1"
                                       " INNER JOIN 职能部门new ON %1.部门 = 职能部门new.职能部门编号"
                                       " WHERE %1.%2 = ? ORDER BY %1.ID")
                            .arg(table.table, table.ownerColumn);
    return gConn.query(sql, {owner}, [](const db::Row& row) {
        return UsageDepartment{row.toInt64(0), row.text(1), row.text(2)};
    });
}

Status SaveUsageDepartments(const UsageTable& table, const QString& owner, const QList<UsageSave>& rows)
{
    const QString update = QStringLiteral("UPDATE %1 SET 部门 = ? WHERE ID = ?").arg(table.table);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, 部门) VALUES (?, ?)").arg(table.table, table.ownerColumn);
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The owner's row is held before any write, so a failure here returns with nothing written.
    if (const Status held = gConn.hold(table.ownerTable, table.ownerColumn, table.ownerColumn, owner,
                                       db::Connection::HoldRows::Some);
        !held)
        return held;
    for (const UsageSave& row : rows) {
        if (row.id != 0) {
            if (const Status updated = gConn.execOne(update, {row.deptCode, row.id}); !updated)
                return updated;
        } else if (const Result<qint64> added = gConn.exec(insert, {owner, row.deptCode}); !added) {
            return added.error();
        }
    }
    // Any earlier return skips this commit, so no row of a partly done save is committed.
    return transaction.commit();
}

Status DeleteUsageDepartment(const UsageTable& table, qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table.table), {id});
}
