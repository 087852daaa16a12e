/*
 * Runs the bound SQL behind the conversion dialog on the shared connection gConn. Rows are found
 * by the invoice subject's code. When several rows share a code, the one with the lowest ID is the
 * one read and updated, while a delete removes them all. The insert checks whether the code is
 * taken inside the same transaction that writes the row.
 */
#include "accounting/bill_conversion_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// Values in the order of InsertConversion's column list and of UpdateConversion's SET clause, and
// both rely on that order. The operator code and the time stamp come from the session, not from
// the caller.
QVariantList columnValues(const BillConversion& c)
{
    return {c.billCode, c.billName, c.subjectCode, c.subjectName, c.remark, LoginSession.gUserCode, OperatorStamp()};
}

} // namespace

Result<QList<CodeName>> ReadConversionList()
{
    // The code is selected twice: the third column repeats it so each list line carries the code
    // as stored. Ordering by length first puts "9" before "10" before "100".
    return gConn.query(QStringLiteral("SELECT 发票科目代号, 发票科目名称, 发票科目代号 FROM 票据科目转换"
                                      " ORDER BY len(发票科目代号), 发票科目代号, ID"),
                       {}, CodeNameOf);
}

Result<std::optional<BillConversion>> ReadConversion(const QString& billCode)
{
    const Result<QList<BillConversion>> rows = gConn.query(
        QStringLiteral("SELECT 发票科目代号, 发票科目名称, 会计科目代号, 会计科目名称, 备注"
                       " FROM 票据科目转换 WHERE 发票科目代号 = ? ORDER BY ID"),
        {billCode}, [](const db::Row& row) {
            return BillConversion{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)};
        });
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<BillConversion>();
    // Lowest ID first, which is the same row that UpdateConversion's MIN(ID) writes.
    return std::optional<BillConversion>(rows->first());
}

Result<ConversionInsert> InsertConversion(const BillConversion& conversion)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const Result<qint64> taken = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 票据科目转换 WHERE 发票科目代号 = ?"),
                                             {conversion.billCode});
    if (!taken)
        return taken.error();
    // Any stored row under the code refuses the insert, and returning here skips the commit.
    if (*taken > 0)
        return ConversionInsert::CodeTaken;
    if (const Result<qint64> inserted = gConn.insert(
            QStringLiteral("票据科目转换"),
            {QStringLiteral("发票科目代号"), QStringLiteral("发票科目名称"), QStringLiteral("会计科目代号"),
             QStringLiteral("会计科目名称"), QStringLiteral("备注"), QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
            columnValues(conversion));
        !inserted)
        return inserted.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return ConversionInsert::Inserted;
}

Status UpdateConversion(const QString& billCode, const BillConversion& conversion)
{
    QVariantList values = columnValues(conversion);
    values << billCode;
    return gConn.execOne(QStringLiteral("UPDATE 票据科目转换 SET 发票科目代号 = ?, 发票科目名称 = ?, 会计科目代号 = ?,"
                                     " 会计科目名称 = ?, 备注 = ?, CzyDH = ?, Updatedate = ?"
                                     " WHERE ID = (SELECT MIN(ID) FROM 票据科目转换 WHERE 发票科目代号 = ?)"),
                      values);
}

Status DeleteConversion(const QString& billCode)
{
    return gConn.execSome(QStringLiteral("DELETE FROM 票据科目转换 WHERE 发票科目代号 = ?"), {billCode});
}
