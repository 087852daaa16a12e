/*
 * Runs the database statements of the countersign path steps form against the shared connection
 * gConn. Reads return lists mapped from rows. Writes that touch more than one row, and the insert
 * that first holds its path, run inside a db::Transaction that commits only after every statement
 * has succeeded. Any early return skips that commit.
 */
#include "contracts/path_steps_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// Holds the path until the commit (db::Connection::hold).
Status holdPath(const QString& pathNumber)
{
    return gConn.hold(QStringLiteral("合同会签路径设置"), QStringLiteral("路径编号"), QStringLiteral("路径编号"),
                      pathNumber, db::Connection::HoldRows::Some);
}

} // namespace

Result<QList<PathStep>> ReadPathSteps(const QString& pathNumber)
{
    return gConn.query(
        QStringLiteral("SELECT s.ID, s.部门编号, 职能部门new.职能部门名称, s.岗位编号, 岗位信息new.岗位名称, 员工档案.姓名,"
                       " s.决策权, s.环节序号 FROM 合同类型流转路径设置 s"
                       " INNER JOIN 职能部门new ON s.部门编号 = 职能部门new.职能部门编号"
                       " INNER JOIN 岗位信息new ON s.岗位编号 = 岗位信息new.岗位代号"
                       " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                       " WHERE s.路径编号 = ? ORDER BY s.环节序号, s.ID"),
        {pathNumber}, [](const db::Row& row) {
            // The columns map in SELECT order. A non-zero 决策权 value means the step has the
            // decision right.
            return PathStep{row.toInt64(0), row.text(1), row.text(2),       row.text(3),
                            row.text(4),    row.text(5), row.toInt(6) != 0, row.toInt(7)};
        });
}

Result<QList<StepPosition>> ReadStepPositions(const QString& deptCode)
{
    // The inner join with 员工档案 leaves out positions without a holder, and 终止日期 IS NULL leaves out
    // ended ones.
    return gConn.query(QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 FROM 岗位信息new"
                                      " INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                      " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                                      " ORDER BY 岗位信息new.岗位代号"),
                       {deptCode}, [](const db::Row& row) {
                           return StepPosition{row.text(0), row.text(1), row.text(2)};
                       });
}

Result<bool> IsActivePositionOf(const QString& positionCode, const QString& deptCode)
{
    // True when at least one matching row exists.
    const Result<qint64> rows = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 岗位信息new WHERE 岗位代号 = ?"
                                                           " AND 职能部门代号 = ? AND 终止日期 IS NULL"),
                                            {positionCode, deptCode});
    if (!rows)
        return rows.error();
    return *rows > 0;
}

Result<qint64> InsertPathStep(const PathStepWrite& step)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The path is held before the insert, so a path that has gone fails here and nothing is
    // inserted.
    if (const Status held = holdPath(step.pathNumber); !held)
        return held.error();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("合同类型流转路径设置"), {"合同类型编号", "路径编号", "部门编号", "岗位编号", "决策权", "环节序号"},
        {step.typeCode, step.pathNumber, step.deptCode, step.positionCode, step.decision ? 1 : 0, step.step});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status UpdatePathStep(qint64 id, const PathStepWrite& step)
{
    // execOne reports the outcome of the single row change.
    return gConn.execOne(
        QStringLiteral("UPDATE 合同类型流转路径设置 SET 合同类型编号 = ?, 路径编号 = ?, 部门编号 = ?,"
                       " 岗位编号 = ?, 决策权 = ?, 环节序号 = ? WHERE ID = ?"),
        {step.typeCode, step.pathNumber, step.deptCode, step.positionCode, step.decision ? 1 : 0, step.step, id});
}

Status DeletePathStep(qint64 id, const QList<std::pair<qint64, int>>& renumbered)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The delete goes through execOne, unlike the renumbering updates below.
    if (Status deleted = gConn.execOne(QStringLiteral("DELETE FROM 合同类型流转路径设置 WHERE ID = ?"), {id}); !deleted)
        return deleted;
    // The steps after it may have gone too, or already carry their numbers: nothing to check.
    for (const auto& [stepId, number] : renumbered) {
        const Result<qint64> renumberedStep =
            gConn.exec(QStringLiteral("UPDATE 合同类型流转路径设置 SET 环节序号 = ? WHERE ID = ?"), {number, stepId});
        if (!renumberedStep)
            return renumberedStep.error();
    }
    return transaction.commit();
}

Status ExchangePathSteps(qint64 id, int step, qint64 otherId, int otherStep)
{
    // One statement is used for both rows. The caller passes the numbers they are to swap to.
    const QString sql = QStringLiteral("UPDATE 合同类型流转路径设置 SET 环节序号 = ? WHERE ID = ?");
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    if (Status first = gConn.execOne(sql, {step, id}); !first)
        return first;
    if (Status second = gConn.execOne(sql, {otherStep, otherId}); !second)
        return second;
    return transaction.commit();
}
