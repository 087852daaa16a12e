/*
 * Runs the numbered-step statements on the shared connection for any table that a StepTable
 * describes. Table and column names are quoted and spliced into the statement text, while owners,
 * IDs and numbers are bound. DeleteStepClosingGap and RenumberSteps each open a transaction first
 * and return at the first failing statement, reaching the commit only after every statement has
 * succeeded.
 */
#include "approval/numbered_steps_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

QString q(const QString& identifier) { return db::Dialect::quote(identifier); }

QString activeClause(const StepTable& steps)
{
    // The condition is wrapped in parentheses so that an OR inside it stays under the owner test.
    // An empty condition adds nothing.
    return steps.activeCondition.isEmpty() ? QString() : QStringLiteral(" AND (") + steps.activeCondition + u')';
}

} // namespace

db::Error StepsChangedError()
{
    return db::Error{kStepsChangedError, QStringLiteral("无法为更新定位行。一些值可能已在最后一次读取后已更改。")};
}

Result<qint64> NextStepNumber(const StepTable& steps, const QVariant& owner)
{
    const Result<qint64> highest = gConn.count(
        QStringLiteral("SELECT MAX(") + q(steps.numberColumn) + QStringLiteral(") FROM ") + q(steps.table)
            + QStringLiteral(" WHERE ") + q(steps.ownerColumn) + QStringLiteral(" = ?") + activeClause(steps),
        {owner});
    if (!highest)
        return highest.error();
    // Example: active numbers 1, 2 and 3 give 4.
    return *highest + 1;
}

Status DeleteStepClosingGap(const StepTable& steps, qint64 id)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    const Result<db::Rows> step = gConn.query(QStringLiteral("SELECT ") + q(steps.ownerColumn) + QStringLiteral(", ")
                                                  + q(steps.numberColumn) + QStringLiteral(" FROM ") + q(steps.table)
                                                  + QStringLiteral(" WHERE ") + q(steps.idColumn) + QStringLiteral(" = ?"),
                                              {id});
    if (!step)
        return step.error();
    // The owner and the number are read before anything changes, because the lowering below needs
    // them.
    if (step->isEmpty())
        return db::Error::rowNotFound();
    const db::Row& row = step->first();
    // A step with no number leaves no gap to close, so only the delete runs.
    if (!row.isNull(1)) {
        // The lowering runs before the delete. The deleted step's own number is not greater than
        // itself, so that step is untouched. Example: with steps 1 to 4, deleting 2 turns 3 and 4
        // into 2 and 3.
        const Result<qint64> lowered = gConn.exec(
            QStringLiteral("UPDATE ") + q(steps.table) + QStringLiteral(" SET ") + q(steps.numberColumn)
                + QStringLiteral(" = ") + q(steps.numberColumn) + QStringLiteral(" - 1 WHERE ") + q(steps.ownerColumn)
                + QStringLiteral(" = ? AND ") + q(steps.numberColumn) + QStringLiteral(" > ?"),
            {row.value(0), row.value(1)});
        if (!lowered)
            return lowered.error();
    }
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM ") + q(steps.table) + QStringLiteral(" WHERE ")
                                                 + q(steps.idColumn) + QStringLiteral(" = ?"),
                                             {id});
        !deleted)
        return deleted;
    return transaction.commit();
}

Status RenumberSteps(const StepTable& steps, const QList<StepRenumbering>& renumberings)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    const QString update = QStringLiteral("UPDATE ") + q(steps.table) + QStringLiteral(" SET ") + q(steps.numberColumn)
                         + QStringLiteral(" = ? WHERE ") + q(steps.idColumn) + QStringLiteral(" = ?");
    for (const StepRenumbering& step : renumberings) {
        // With from set, the WHERE also matches the old number, so a step renumbered meanwhile
        // matches no row.
        const Result<qint64> changed = step.from ? gConn.exec(update + QStringLiteral(" AND ") + q(steps.numberColumn)
                                                                  + QStringLiteral(" = ?"),
                                                              {step.to, step.id, *step.from})
                                                 : gConn.exec(update, {step.to, step.id});
        if (!changed)
            return changed.error();
        // A count of zero rows (the step is gone or its number changed) ends the loop with the
        // changes error before any commit. So does a count above one.
        if (*changed != 1)
            return StepsChangedError();
    }
    return transaction.commit();
}
