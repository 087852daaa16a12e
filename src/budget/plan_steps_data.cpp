/*
 * Reads and changes the approval-path steps of a budget system and the system's parallel-approval
 * flag, all through the shared connection gConn with bound values. Each step's order lives in its
 * stored 环节序号. Adding, deleting and swapping each run inside one db::Transaction and return before
 * commit on any failed step, leaving it uncommitted. AddPlanStep holds the system with
 * HoldBudgetSystem before it asks NextPlanStepNumber for a number, so both happen in its
 * transaction. ReadPlanSteps uses inner joins, so it can list fewer steps than NextPlanStepNumber
 * counts.
 */
#include "budget/plan_steps_data.h"
#include "budget/budget_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

#include <QDate>

using db::Result;
using db::Status;

Result<QList<PlanStep>> ReadPlanSteps(qint64 systemId)
{
    // The inner joins drop any step whose department or position row is missing, though that step
    // keeps its number. Ordering by S.ID after 环节序号 keeps steps that share a number in a fixed
    // order.
    return gConn.query(QStringLiteral("SELECT S.ID, S.环节序号, S.部门编号, D.职能部门名称, S.岗位编号, P.岗位名称, S.备注"
                                      " FROM 预算审核路径设置 S"
                                      " INNER JOIN 职能部门new D ON S.部门编号 = D.职能部门编号"
                                      " INNER JOIN 岗位信息new P ON S.岗位编号 = P.岗位代号"
                                      " WHERE S.体系ID = ? ORDER BY S.环节序号, S.ID"),
                       {systemId}, [](const db::Row& row) {
                           // Fields are taken by column position: 0 ID, 1 number, 2 department
                           // code, 3 department name, 4 position code, 5 position name, 6 remark.
                           return PlanStep{row.toInt64(0), row.text(1), row.text(2), row.text(3),
                                           row.text(4),    row.text(5), row.text(6)};
                       });
}

Result<QList<CodeName>> ReadPlanDepartments()
{
    // There is no filter, so every row of 职能部门new is listed.
    return gConn.query(QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new ORDER BY 职能部门编号"), {},
                       CodeNameOf);
}

Result<QList<CodeName>> ReadPlanPositions(const QString& deptCode)
{
    // Only the positions whose 职能部门代号 equals the given department code are listed.
    return gConn.query(QStringLiteral("SELECT 岗位代号, 岗位名称 FROM 岗位信息new WHERE 职能部门代号 = ? ORDER BY 岗位代号"),
                       {deptCode}, CodeNameOf);
}

Result<int> NextPlanStepNumber(qint64 systemId)
{
    // MAX reads every stored step of the system, including those the joined list hides. For
    // example, with numbers 1, 2 and 5 stored, it returns 5 and the next number is 6.
    const Result<qint64> highest = gConn.count(
        QStringLiteral("SELECT MAX(环节序号) FROM 预算审核路径设置 WHERE 体系ID = ?"), {systemId});
    if (!highest)
        return highest.error();
    // The 64-bit maximum is narrowed to int after adding one.
    return int(*highest + 1);
}

Result<AddedPlanStep> AddPlanStep(qint64 systemId, const QString& deptCode, const QString& positionCode,
                                  const QString& remark)
{
    // Every early return below leaves this transaction uncommitted.
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The system is held before the number is read, so nothing is inserted for a system that has
    // gone.
    if (const Status held = HoldBudgetSystem(systemId); !held)
        return held.error();
    // The number is read inside the same transaction as the insert that uses it.
    const Result<int> number = NextPlanStepNumber(systemId);
    if (!number)
        return number.error();
    // The start date is today's date. The remark goes through db::TextOrNull, so the header's
    // "empty remark as NULL" rule is applied here.
    const Result<qint64> id = gConn.insert(
        QStringLiteral("预算审核路径设置"),
        {QStringLiteral("体系ID"), QStringLiteral("环节序号"), QStringLiteral("部门编号"), QStringLiteral("岗位编号"),
         QStringLiteral("起始日期"), QStringLiteral("备注")},
        {systemId, *number, deptCode, positionCode, QDate::currentDate(), db::TextOrNull(remark)});
    if (!id)
        return id.error();
    // The ID and number are returned only after a successful commit.
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return AddedPlanStep{*id, *number};
}

Status DeletePlanStep(qint64 stepId)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The step's system and number are read first, because the update below needs both and they
    // are gone once the row is deleted.
    const Result<db::Rows> step = gConn.query(
        QStringLiteral("SELECT 体系ID, 环节序号 FROM 预算审核路径设置 WHERE ID = ?"), {stepId});
    if (!step)
        return step.error();
    // An ID with no row is reported as rowNotFound, and nothing is written.
    if (step->isEmpty())
        return db::Error::rowNotFound();
    const db::Row& row = step->first();
    // The last step has none after it to lower.
    if (!row.isNull(1)) {
        if (const Result<qint64> lowered = gConn.exec(QStringLiteral("UPDATE 预算审核路径设置 SET 环节序号 = 环节序号 - 1"
                                                                     " WHERE 体系ID = ? AND 环节序号 > ?"),
                                                      {row.value(0), row.value(1)});
            !lowered)
            return lowered.error();
    }
    // The delete comes after the lowering. The deleted row's own number is not greater than
    // itself, so the update never changes it.
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM 预算审核路径设置 WHERE ID = ?"), {stepId});
        !deleted)
        return deleted;
    return transaction.commit();
}

Result<MovedNumbers> SwapPlanSteps(qint64 upperId, qint64 lowerId, int upperPosition)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // Both numbers are read in one query. The rows can come back in either order, so the loop
    // below matches them by ID.
    const Result<db::Rows> numbers = gConn.query(
        QStringLiteral("SELECT ID, 环节序号 FROM 预算审核路径设置 WHERE ID IN (?, ?)"), {upperId, lowerId});
    if (!numbers)
        return numbers.error();
    QVariant upper; // the stored numbers
    QVariant lower;
    // Any row whose ID is not upperId is treated as the lower step.
    for (const db::Row& row : *numbers)
        (row.toInt64(0) == upperId ? upper : lower) = row.value(1);
    // The step above moves down to the number of the step below, and that one up.
    QVariant upperTakes = lower;
    QVariant lowerTakes = upper;
    // The fallback applies when either step is missing, has a NULL number, or both hold the same
    // number. For example, with upperPosition 2, the upper step gets 3 and the lower step gets 2.
    if (numbers->size() < 2 || upper.isNull() || lower.isNull() || upper.toLongLong() == lower.toLongLong()) {
        // Nothing to exchange: the two take the places they move to.
        upperTakes = upperPosition + 1;
        lowerTakes = upperPosition;
    }
    const QString write = QStringLiteral("UPDATE 预算审核路径设置 SET 环节序号 = ? WHERE ID = ?");
    if (const Status first = gConn.execOne(write, {upperTakes, upperId}); !first)
        return first.error();
    if (const Status second = gConn.execOne(write, {lowerTakes, lowerId}); !second)
        return second.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    // The step that moved up now holds lowerTakes and the one that moved down holds upperTakes.
    // For example, stored numbers 2 and 3 give upperRow "2" and lowerRow "3".
    return MovedNumbers{lowerTakes.toString(), upperTakes.toString()};
}

Status SetParallelApproval(qint64 systemId, bool parallel)
{
    // The flag is stored as 1 or 0 in one statement, without a transaction.
    const Status changed = gConn.execOne(QStringLiteral("UPDATE 预算体系索引 SET 平行审批 = ? WHERE ID = ?"),
                                         {parallel ? 1 : 0, systemId});
    // Only a rowNotFound failure is replaced with BudgetSystemGone(); any other failure is
    // returned as is.
    if (!changed && changed.error().isRowNotFound())
        return BudgetSystemGone();
    return changed;
}
