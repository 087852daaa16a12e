/*
 * Runs the statements behind the lines and formula tabs. Reads pick a system's active lines in
 * grid order and each line's first formula row. Writes store the line order in a batch, and the
 * profit formula with a single update that reports a vanished system.
 */
#include "budget/lines_data.h"
#include "budget/budget_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;

Result<QList<BudgetLine>> ReadBudgetLines(qint64 systemId)
{
    // Same filter and order as the copy reads, so row n of the grid is the nth line here.
    return gConn.query(QStringLiteral("SELECT ID, 明细科目代号, 科目名称, 是否有公式, 数据来源, 对应数据代号, 对应数据名称,"
                                      " 月度预算输入方式, 起始日期, 备注 FROM 预算体系明细表"
                                      " WHERE 体系ID = ? AND 终止日期 IS NULL ORDER BY 序, ID"),
                       {systemId}, [](const db::Row& row) {
                           return BudgetLine{row.toInt64(0), row.text(1), row.text(2), row.toBool(3), row.text(4),
                                             row.text(5),    row.text(6), row.text(7), row.text(8),   row.text(9)};
                       });
}

Result<QString> ReadLineFormula(qint64 lineId)
{
    const Result<db::Rows> rows = gConn.query(
        gConn.dialect().selectFirst(1, QStringLiteral("公式 FROM 公式表 WHERE 体系明细ID = ? ORDER BY ID")), {lineId});
    if (!rows)
        return rows.error();
    return rows->isEmpty() ? QString() : rows->first().text(0);
}

Result<QHash<qint64, QString>> ReadSystemFormulas(qint64 systemId)
{
    const Result<db::Rows> rows = gConn.query(QStringLiteral("SELECT F.体系明细ID, F.公式 FROM 公式表 F"
                                                             " INNER JOIN 预算体系明细表 L ON F.体系明细ID = L.ID"
                                                             " WHERE L.体系ID = ? AND F.公式 IS NOT NULL ORDER BY F.ID"),
                                              {systemId});
    if (!rows)
        return rows.error();
    QHash<qint64, QString> formulas;
    for (const db::Row& row : *rows) {
        if (!formulas.contains(row.toInt64(0))) // a line's first row counts
            formulas.insert(row.toInt64(0), row.text(1));
    }
    return formulas;
}

db::Status SaveLineOrder(const QList<std::pair<qint64, int>>& order)
{
    QList<db::Statement> statements;
    statements.reserve(order.size());
    for (const auto& [id, number] : order)
        statements.append({QStringLiteral("UPDATE 预算体系明细表 SET 序 = ? WHERE ID = ?"), {number, id}});
    return gConn.batch(statements);
}

db::Status StoreProfitFormula(qint64 systemId, const QString& formula, const QString& subjectCode)
{
    const db::Status changed = gConn.execOne(
        QStringLiteral("UPDATE 预算体系索引 SET 利润计算公式 = ?, 利润计算对应科目 = ? WHERE ID = ?"),
        {formula, subjectCode, systemId});
    // An update that finds no row means the system was deleted, reported as the system-gone error
    // instead of a generic one.
    if (!changed && changed.error().isRowNotFound())
        return BudgetSystemGone();
    return changed;
}
