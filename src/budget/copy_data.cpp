/*
 * Copies a budget system inside one transaction. Four queries read everything first: the source
 * header, its active lines, the formula rows of those lines and its approval steps. Only then does
 * it insert the new header, each line renumbered with its first formula row when it is marked
 * computed, and each step. Every insert goes through insertStamped, so each row gets the operator
 * columns. Any failed statement returns its error before commit is reached, and the caller gets
 * the new system's values only after commit succeeds.
 */
#include "budget/copy_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QHash>

using db::Result;
using db::TextOrNull;

namespace {

// The operator stampCopy's two columns, appended to a row's columns and values.
void stampCopy(QStringList& columns, QVariantList& values)
{
    columns << QStringLiteral("updatedate") << QStringLiteral("CzyDH");
    values << OperatorStamp() << LoginSession.gUserCode;
}

Result<qint64> insertStamped(const QString& table, QStringList columns, QVariantList values)
{
    // The lists arrive by value, so the stamp is appended to copies: lineColumns and the other
    // column lists are reused for every row and never grow.
    stampCopy(columns, values);
    return gConn.insert(table, columns, values);
}

// A stored value as it is, a NULL as a NULL (not as the empty text of its column's type).
QVariant copied(const db::Row& row, int column) { return row.isNull(column) ? db::Null() : row.value(column); }

} // namespace

Result<CopiedSystem> CopyBudgetSystem(qint64 sourceId, const NewSystemHeader& header)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();

    const Result<db::Rows> source = gConn.query(
        QStringLiteral("SELECT 预算类型, 预算控制, 备注, 平行审批 FROM 预算体系索引 WHERE ID = ?"), {sourceId});
    if (!source)
        return source.error();
    // A system deleted since the list was shown reads no row and gets an error with a message
    // rather than an empty copy.
    if (source->isEmpty())
        return db::Error{db::Error::kDriverFailure, QStringLiteral("该体系已不存在。")};
    const db::Row& from = source->first();
    CopiedSystem copy;
    // These source values go both into the new header row and into the returned CopiedSystem that
    // the list row is filled from.
    copy.budgetType = from.text(0);
    copy.controlType = from.text(1);
    copy.remark = from.text(2);
    copy.parallel = from.toBool(3);
    copy.startDate = header.startDate;

    // Same filter and order as the lines grid (active lines by 序, then ID), so renumbering from 1
    // keeps each line at its shown row.
    const Result<db::Rows> lines = gConn.query(
        QStringLiteral("SELECT ID, 明细科目代号, 科目名称, 是否有公式, 数据来源, 对应数据名称, 对应数据代号,"
                       " 月度预算输入方式, 备注, 起始日期 FROM 预算体系明细表"
                       " WHERE 体系ID = ? AND 终止日期 IS NULL ORDER BY 序, ID"),
        {sourceId});
    if (!lines)
        return lines.error();
    // A line's first formula row counts, as it does when the line is shown.
    const Result<db::Rows> formulaRows = gConn.query(
        QStringLiteral("SELECT F.体系明细ID, F.公式, F.起始日期 FROM 公式表 F"
                       " INNER JOIN 预算体系明细表 L ON F.体系明细ID = L.ID WHERE L.体系ID = ? ORDER BY F.ID"),
        {sourceId});
    if (!formulaRows)
        return formulaRows.error();
    // Maps a line ID to its first formula row, the lowest F.ID given the ORDER BY; the pointers
    // stay valid while formulaRows lives, which is until return.
    QHash<qint64, const db::Row*> formulas;
    for (const db::Row& row : *formulaRows) {
        if (!formulas.contains(row.toInt64(0)))
            formulas.insert(row.toInt64(0), &row);
    }
    // Steps are read before any insert, so every read precedes every write in the transaction.
    const Result<db::Rows> steps = gConn.query(
        QStringLiteral("SELECT 环节序号, 部门编号, 岗位编号, 起始日期, 备注 FROM 预算审核路径设置"
                       " WHERE 体系ID = ? ORDER BY ID"),
        {sourceId});
    if (!steps)
        return steps.error();

    // The category code is stored as found, the empty text included.
    const Result<qint64> id = insertStamped(
        QStringLiteral("预算体系索引"),
        {QStringLiteral("体系编号"), QStringLiteral("体系名称"), QStringLiteral("预算计划字"),
         QStringLiteral("部门类别代号"), QStringLiteral("预算类型"), QStringLiteral("预算控制"), QStringLiteral("备注"),
         QStringLiteral("起始日期"), QStringLiteral("平行审批")},
        {TextOrNull(header.code), TextOrNull(header.name), TextOrNull(header.planWord), header.categoryCode,
         TextOrNull(copy.budgetType), TextOrNull(copy.controlType), TextOrNull(copy.remark), header.startDate,
         copy.parallel ? 1 : 0});
    if (!id)
        return id.error();
    copy.id = *id;

    const QStringList lineColumns{"体系ID",           "序",       "明细科目代号", "科目名称",
                                  "是否有公式",       "数据来源", "对应数据名称", "对应数据代号",
                                  "月度预算输入方式", "备注",     "起始日期"};
    const QStringList formulaColumns{"体系明细ID", "公式", "起始日期"};
    // Number 序 fresh: source 序 values 3, 7, 7 become 1, 2, 3, whatever gaps or ties the source
    // had.
    int number = 0;
    for (const db::Row& line : *lines) {
        const bool hasFormula = line.toBool(3);
        QVariantList values{copy.id, ++number};
        // Select columns 1..9 line up with lineColumns after 体系ID and 序; column 3 is rewritten as
        // 1 or 0, so a NULL flag (read false) is stored as 0.
        for (int col = 1; col <= 9; ++col)
            values << (col == 3 ? QVariant(hasFormula ? 1 : 0) : copied(line, col));
        const Result<qint64> lineId = insertStamped(QStringLiteral("预算体系明细表"), lineColumns, values);
        if (!lineId)
            return lineId.error();
        // Only a line marked as computed carries its formula over.
        const db::Row* formula = hasFormula ? formulas.value(line.toInt64(0)) : nullptr;
        if (!formula)
            continue;
        // The copied formula points at the new line's ID; its text and start date keep NULLs as
        // NULLs.
        if (const Result<qint64> formulaId = insertStamped(QStringLiteral("公式表"), formulaColumns,
                                                           {*lineId, copied(*formula, 1), copied(*formula, 2)});
            !formulaId)
            return formulaId.error();
    }

    const QStringList stepColumns{"体系ID", "环节序号", "部门编号", "岗位编号", "起始日期", "备注"};
    for (const db::Row& step : *steps) {
        if (const Result<qint64> stepId = insertStamped(
                QStringLiteral("预算审核路径设置"), stepColumns,
                {copy.id, copied(step, 0), copied(step, 1), copied(step, 2), copied(step, 3), copied(step, 4)});
            !stepId)
            return stepId.error();
    }

    // Commit comes last, so a failure anywhere above leaves no part of the copy committed.
    if (const db::Status committed = transaction.commit(); !committed)
        return committed.error();
    return copy;
}
