/*
 * Reads and writes rows of 票据类型 through gConn with bound values. The list and single-row reads
 * share one column list, so billTypeOf's positional indexes fit both queries. valuesOf gives the
 * values in the order that AddBillType's column list and UpdateBillType's SET clause both use.
 * UpdateBillType appends the ID for its WHERE clause.
 */
#include "charging/bill_types_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;

namespace {

// The string already ends with the FROM clause, so callers add only an ORDER BY or WHERE.
const QString kColumns = QStringLiteral(
    "ID, 票据类型代号, 票据类型, 定额, 面值, 份数, 最大额, 类别, 说明, 行数, 无票据编号 FROM 票据类型");

BillTypeRow billTypeOf(const db::Row& row)
{
    // Columns are read by position in kColumns order. A NULL 行数 becomes "0", and 定额 and 无票据编号 are
    // read as booleans.
    return BillTypeRow{
        row.toInt64(0), row.text(1), row.text(2), row.toBool(3), row.text(4),
        row.text(5),    row.text(6), row.text(7), row.text(8),   row.isNull(9) ? QStringLiteral("0") : row.text(9),
        row.toBool(10)};
}

QVariantList valuesOf(const BillTypeFields& f)
{
    // 说明 comes before 类别 here, unlike the order in BillTypeRow, to match both statements' column
    // order. The booleans are written as 1 and 0.
    return {f.code, f.name,  f.fixed ? 1 : 0,         f.faceValue, f.copies, f.maximum, db::TextOrNull(f.usage),
            f.kind, f.lines, f.withoutNumbers ? 1 : 0};
}

} // namespace

Result<QList<BillTypeRow>> ReadBillTypes()
{
    return gConn.query(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" ORDER BY 票据类型代号, ID"), {}, billTypeOf);
}

Result<std::optional<BillTypeRow>> ReadBillType(qint64 id)
{
    const Result<QList<BillTypeRow>> rows = gConn.query(
        QStringLiteral("SELECT ") + kColumns + QStringLiteral(" WHERE ID = ?"), {id}, billTypeOf);
    if (!rows)
        return rows.error();
    // An ID with no row gives an empty optional rather than an error.
    return rows->isEmpty() ? std::nullopt : std::optional<BillTypeRow>(rows->first());
}

Result<bool> BillTypeCodeTaken(const QString& code)
{
    const Result<qint64> n = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 票据类型 WHERE 票据类型代号 = ?"), {code});
    if (!n)
        return n.error();
    // Any row with the same code counts, so the result is true whenever one or more rows share it.
    return *n > 0;
}

Result<qint64> AddBillType(const BillTypeFields& fields)
{
    return gConn.insert(QStringLiteral("票据类型"),
                        {"票据类型代号", "票据类型", "定额", "面值", "份数", "最大额", "说明", "类别", "行数", "无票据编号"},
                        valuesOf(fields));
}

db::Status UpdateBillType(qint64 id, const BillTypeFields& fields)
{
    QVariantList values = valuesOf(fields);
    // The ID goes last to bind the final placeholder, WHERE ID = ?.
    values << id;
    return gConn.execOne(QStringLiteral("UPDATE 票据类型 SET 票据类型代号 = ?, 票据类型 = ?, 定额 = ?, 面值 = ?, 份数 = ?,"
                                     " 最大额 = ?, 说明 = ?, 类别 = ?, 行数 = ?, 无票据编号 = ? WHERE ID = ?"),
                      values);
}

db::Status DeleteBillType(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 票据类型 WHERE ID = ?"), {id});
}
