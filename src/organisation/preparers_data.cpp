#include "organisation/preparers_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// Inside the caller's transaction: fails with Error::isRowNotFound when the position is no longer
// a preparer (another user removed it, or the position has gone), and keeps it one until the
// commit. A write rather than a read, because on SQL Server a read holds no lock and another
// user's removal could still come between it and the department written for the preparer.
Status holdPreparer(const QString& positionCode)
{
    return gConn.hold(QStringLiteral("岗位信息new"), QStringLiteral("非本部门制单"), QStringLiteral("岗位代号"), positionCode,
                      db::Connection::HoldRows::Some, 1);
}

} // namespace

Result<QList<Preparer>> ReadPreparers()
{
    return gConn.query(
        QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号, 职能部门new.职能部门名称 "
                       "FROM 岗位信息new "
                       "INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号 "
                       "WHERE 岗位信息new.非本部门制单 = 1 ORDER BY 岗位信息new.岗位代号"),
        {}, [](const db::Row& row) {
            return Preparer{row.text(0), row.text(1), row.text(2), row.text(3)};
        });
}

Result<QList<CodeName>> ReadPreparerDepartments(const QString& positionCode)
{
    return gConn.query(QStringLiteral("SELECT 报销部门设置.部门编号, 职能部门new.职能部门名称 FROM 报销部门设置 "
                                      "INNER JOIN 职能部门new ON 报销部门设置.部门编号 = 职能部门new.职能部门编号 "
                                      "WHERE 报销部门设置.岗位编号 = ? ORDER BY 报销部门设置.部门编号"),
                       {positionCode}, CodeNameOf);
}

Status AddPreparerDepartment(const QString& positionCode, const QString& deptCode)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    if (const Status held = holdPreparer(positionCode); !held)
        return held;
    if (const Result<qint64> added = gConn.exec(
            QStringLiteral("INSERT INTO 报销部门设置 (岗位编号, 部门编号) VALUES (?, ?)"), {positionCode, deptCode});
        !added)
        return added.error();
    return transaction.commit();
}

Status RemovePreparerDepartment(const QString& positionCode, const QString& deptCode)
{
    return gConn.execSome(QStringLiteral("DELETE FROM 报销部门设置 WHERE 岗位编号 = ? AND 部门编号 = ?"),
                          {positionCode, deptCode});
}

Status MarkPreparer(const QString& positionCode)
{
    return gConn.execSome(QStringLiteral("UPDATE 岗位信息new SET 非本部门制单 = 1 WHERE 岗位代号 = ?"), {positionCode});
}

Status RemovePreparer(const QString& positionCode)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // A preparer may prepare for no department yet.
    if (const Result<qint64> removed =
            gConn.exec(QStringLiteral("DELETE FROM 报销部门设置 WHERE 岗位编号 = ?"), {positionCode});
        !removed)
        return removed.error();
    if (const Status cleared = gConn.execSome(
            QStringLiteral("UPDATE 岗位信息new SET 非本部门制单 = 0 WHERE 岗位代号 = ? AND 非本部门制单 = 1"), {positionCode});
        !cleared)
        return cleared;
    return transaction.commit();
}
