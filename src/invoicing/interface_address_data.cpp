/*
 * Reads, updates, adds and removes single rows of 枢衡表 through the shared connection gConn, one
 * statement per call.
 */
#include "invoicing/interface_address_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

db::Result<std::optional<NamedSetting>> ReadNamedSetting(const QString& name)
{
    const db::Result<QList<NamedSetting>> rows = gConn.query(
        QStringLiteral("SELECT ID, 值 FROM 枢衡表 WHERE 名称 = ? ORDER BY ID"), {name}, [](const db::Row& row) {
            NamedSetting setting{row.toInt64(0), std::nullopt};
            // A NULL 值 stays nullopt, so NULL and an empty string remain distinct.
            if (!row.isNull(1))
                setting.value = row.text(1);
            return setting;
        });
    if (!rows)
        return rows.error();
    // A name with no row is a success carrying nothing, not an error.
    if (rows->isEmpty())
        return std::optional<NamedSetting>();
    return std::optional<NamedSetting>(rows->first());
}

db::Status UpdateNamedSetting(qint64 id, const QString& value)
{
    return gConn.execOne(QStringLiteral("UPDATE 枢衡表 SET 值 = ? WHERE ID = ?"), {value, id});
}

db::Result<qint64> AddNamedSetting(const QString& name, const QString& value)
{
    // Returns the new row's ID.
    return gConn.insert(QStringLiteral("枢衡表"), {QStringLiteral("名称"), QStringLiteral("值")}, {name, value});
}

db::Status RemoveNamedSetting(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 枢衡表 WHERE ID = ?"), {id});
}
