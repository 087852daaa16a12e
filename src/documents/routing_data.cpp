/*
 * Runs the default routing statements on the shared connection gConn. The reads map each result
 * row to a RoutingStep or RoutingFlags by column position. Each write that touches more than one
 * row, and each insert, opens a db::Transaction first. On the first failed statement it returns
 * before the commit. The inserts also hold the document's row by its number before they write any
 * step.
 */
#include "documents/routing_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// What a read of a missing current row raises, for a document or step that is gone.
constexpr int kRoutingNoCurrentRow = 3021;

// Same order as stepValues and as the SET list of UpdateRoutingStep, which appends the ID last for
// its WHERE.
const QStringList kStepColumns{QStringLiteral("文件编号"), QStringLiteral("部门编号"), QStringLiteral("岗位编号"),
                               QStringLiteral("环节序号"), QStringLiteral("单级流转"), QStringLiteral("需要回复")};

QVariantList stepValues(const StepWrite& step)
{
    return {step.number, step.place.deptCode,      step.place.positionCode,
            step.step,   step.singleLevel ? 1 : 0, step.reply ? 1 : 0};
}

// Holds the document until the commit (db::Connection::hold).
Status holdRoutingDocument(const QString& number)
{
    // Called inside the insert transactions before any step is written, so a step is never added
    // for a number that no document row holds any longer.
    return gConn.hold(QStringLiteral("XZ文件名称"), QStringLiteral("文件编号"), QStringLiteral("文件编号"), number,
                      db::Connection::HoldRows::Some);
}

} // namespace

Result<QList<RoutingStep>> ReadRoutingSteps(const QString& number)
{
    // Columns 0 to 6 fill RoutingStep in field order, and 需要回复 counts as true for any nonzero
    // value. Equal 环节序号 values fall back to ID order, as when every step of a single-level route
    // has 0.
    return gConn.query(
        QStringLiteral("SELECT XZ文件默认流转路径设置.ID, XZ文件默认流转路径设置.部门编号, 职能部门new.职能部门名称,"
                       " XZ文件默认流转路径设置.岗位编号, 岗位信息new.岗位名称, XZ文件默认流转路径设置.环节序号,"
                       " XZ文件默认流转路径设置.需要回复 FROM XZ文件默认流转路径设置"
                       " INNER JOIN 职能部门new ON XZ文件默认流转路径设置.部门编号 = 职能部门new.职能部门编号"
                       " INNER JOIN 岗位信息new ON XZ文件默认流转路径设置.岗位编号 = 岗位信息new.岗位代号"
                       " WHERE XZ文件默认流转路径设置.文件编号 = ?"
                       " ORDER BY XZ文件默认流转路径设置.环节序号, XZ文件默认流转路径设置.ID"),
        {number}, [](const db::Row& row) {
            return RoutingStep{row.toInt64(0), row.text(1),  row.text(2),      row.text(3),
                               row.text(4),    row.toInt(5), row.toInt(6) != 0};
        });
}

Result<RoutingFlags> ReadRoutingFlags(const QString& number)
{
    // Ordered by ID so that, if several documents share the number, the one with the lowest ID
    // gives the flags.
    const Result<QList<RoutingFlags>> flags = gConn.query(
        QStringLiteral("SELECT 修改路径, 部门主管审批 FROM XZ文件名称 WHERE 文件编号 = ? ORDER BY ID"), {number},
        [](const db::Row& row) {
            return RoutingFlags{row.toInt(0) != 0, row.toInt(1) != 0};
        });
    if (!flags)
        return flags.error();
    // No row gives error code 3021 with a message naming the number, rather than an empty result.
    if (flags->isEmpty())
        return db::Error{kRoutingNoCurrentRow, QStringLiteral("没有编号为“%1”的文件，可能已被他人删除。").arg(number)};
    return flags->first();
}

Status WriteChangeRouteFlag(const QString& number, bool on)
{
    return gConn.execSome(QStringLiteral("UPDATE XZ文件名称 SET 修改路径 = ? WHERE 文件编号 = ?"), {on ? 1 : 0, number});
}

Status WriteHeadApprovalFlag(const QString& number, bool on)
{
    return gConn.execSome(QStringLiteral("UPDATE XZ文件名称 SET 部门主管审批 = ? WHERE 文件编号 = ?"),
                          {on ? 1 : 0, number});
}

Result<QList<qint64>> InsertSingleLevelSteps(const QString& number, const QList<StepPlace>& places)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdRoutingDocument(number); !held)
        return held.error();
    QList<qint64> ids;
    ids.reserve(places.size());
    // Every place becomes step 0, single-level, without reply. A failed insert returns before the
    // commit, so the caller never gets a partial ID list.
    for (const StepPlace& place : places) {
        const Result<qint64> id = gConn.insert(QStringLiteral("XZ文件默认流转路径设置"), kStepColumns,
                                               stepValues(StepWrite{number, place, 0, true, false}));
        if (!id)
            return id.error();
        ids.append(*id);
    }
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return ids;
}

Result<qint64> InsertRoutingStep(const StepWrite& step)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdRoutingDocument(step.number); !held)
        return held.error();
    const Result<qint64> id = gConn.insert(QStringLiteral("XZ文件默认流转路径设置"), kStepColumns, stepValues(step));
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status UpdateRoutingStep(qint64 id, const StepWrite& step)
{
    QVariantList values = stepValues(step);
    values.append(id);
    return gConn.execOne(QStringLiteral("UPDATE XZ文件默认流转路径设置 SET 文件编号 = ?, 部门编号 = ?, 岗位编号 = ?,"
                                        " 环节序号 = ?, 单级流转 = ?, 需要回复 = ? WHERE ID = ?"),
                         values);
}

Status DeleteRoutingStep(qint64 id, const QString& number)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The step number is read first because the renumbering below needs it. A missing ID ends here
    // with row-not-found, before any delete.
    const Result<QList<int>> step = gConn.query(QStringLiteral("SELECT 环节序号 FROM XZ文件默认流转路径设置 WHERE ID = ?"),
                                                {id}, [](const db::Row& row) { return row.toInt(0); });
    if (!step)
        return step.error();
    if (step->isEmpty())
        return db::Error::rowNotFound();
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM XZ文件默认流转路径设置 WHERE ID = ?"), {id});
        !deleted)
        return deleted;
    // This uses exec, not execOne, because deleting the last step lowers nothing. For example,
    // with steps 1, 2, 3, 4, deleting 2 turns 3 and 4 into 2 and 3, so the numbers stay
    // contiguous.
    if (const Result<qint64> lowered = gConn.exec(
            QStringLiteral("UPDATE XZ文件默认流转路径设置 SET 环节序号 = 环节序号 - 1 WHERE 文件编号 = ? AND 环节序号 > ?"),
            {number, step->first()});
        !lowered)
        return lowered.error();
    return transaction.commit();
}

Status ExchangeRoutingSteps(qint64 id, int step, qint64 otherId, int otherStep)
{
    // Both or neither: one step moved alone would share its number with another.
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    const QString update = QStringLiteral("UPDATE XZ文件默认流转路径设置 SET 环节序号 = ? WHERE ID = ?");
    // execOne fails when the ID matches no row, so a missing step stops the swap before the
    // commit. For example, for a step at 3 and its neighbour at 2, the caller passes (id, 2,
    // otherId, 3).
    if (const Status moved = gConn.execOne(update, {step, id}); !moved)
        return moved;
    if (const Status other = gConn.execOne(update, {otherStep, otherId}); !other)
        return other;
    return transaction.commit();
}
