/*
 * Reads and writes the single invoicing server and taxpayer record. ReadInvoicingServer returns
 * the lowest-ID row of 开票服务器及纳税人设置 as six texts. SaveInvoicingServer rewrites that same row, or
 * inserts one when the table is empty, inside one transaction.
 */
#include "invoicing/invoicing_server_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

namespace {

// The insert binds the six values to these columns by position, so this order must match the
// SELECT list, the UPDATE list and the dialog's boxes.
const QStringList kColumns{"开票服务器域名", "服务器端口号",   "纳税人识别号",
                           "纳税人名称",     "纳税人地址电话", "纳税人银行账号"};

} // namespace

db::Result<std::optional<QStringList>> ReadInvoicingServer()
{
    const db::Result<QList<QStringList>> rows = gConn.query(
        QStringLiteral("SELECT 开票服务器域名, 服务器端口号, 纳税人识别号, 纳税人名称, 纳税人地址电话, 纳税人银行账号 "
                       "FROM 开票服务器及纳税人设置 ORDER BY ID"),
        {}, [](const db::Row& row) {
            QStringList values;
            for (int i = 0; i < kServerFields; ++i)
                values.append(row.text(i));
            return values;
        });
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<QStringList>();
    return std::optional<QStringList>(rows->first());
}

db::Status SaveInvoicingServer(const QStringList& values)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    const db::Result<QVariant> first = gConn.scalar(QStringLiteral("SELECT MIN(ID) FROM 开票服务器及纳税人设置"));
    if (!first)
        return first.error();
    QVariantList params;
    for (const QString& value : values)
        params.append(value);
    // MIN over an empty table yields NULL, so a null result means no row exists yet and the values
    // are inserted. Otherwise the row's ID is appended as the seventh parameter for WHERE ID = ?.
    if (first->isNull() || !first->isValid()) {
        if (const db::Result<qint64> added = gConn.insert(QStringLiteral("开票服务器及纳税人设置"), kColumns, params); !added)
            return added.error();
    } else {
        params.append(*first);
        if (const db::Result<qint64> updated = gConn.exec(
                QStringLiteral("UPDATE 开票服务器及纳税人设置 SET 开票服务器域名 = ?, 服务器端口号 = ?, 纳税人识别号 = ?, "
                               "纳税人名称 = ?, 纳税人地址电话 = ?, 纳税人银行账号 = ? WHERE ID = ?"),
                params);
            !updated)
            return updated.error();
    }
    return transaction.commit();
}
