/*
 * Runs the SQL for the three pick lists. tableOf maps each list to its table, owner column and
 * item column, and the read, save and delete statements are built from that triple with
 * QString::arg. ownerValue decides whether the owner is bound as text or as a number.
 * SavePickedItems opens a transaction, holds the owner row before anything else and then writes
 * each grid row, so a missing owner stops the save before any write, and any failed write returns
 * before the commit.
 */
#include "contracts/pick_lists_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

#include <QDate>

using db::Result;
using db::Status;

namespace {

// These names go into the statement text itself, not as bound values: the table, the column that
// holds the owner, and the column that holds the item's code.
struct Table {
    QString table;
    QString owner;
    QString item;
};

// HandlerTypes leaves the switch and takes the final return, so every enum value maps to a table.
Table tableOf(PickList list)
{
    switch (list) {
    case PickList::Coverage:
        return {QStringLiteral("合同会签路径覆盖范围"), QStringLiteral("合同会签路径编号"), QStringLiteral("部门编号")};
    case PickList::HandlerDepartments:
        return {QStringLiteral("合同事务处理人覆盖部门"), QStringLiteral("处理人ID"), QStringLiteral("部门")};
    case PickList::HandlerTypes: break;
    }
    return {QStringLiteral("合同事务处理人合同类型授权"), QStringLiteral("处理人ID"), QStringLiteral("合同类型")};
}

// A path number is text; a handler's ID is stored as a number.
QVariant ownerValue(PickList list, const QString& owner)
{
    if (list == PickList::Coverage)
        return owner;
    // A handler ID such as " 42 " is trimmed and bound as the number 42.
    return owner.trimmed().toLongLong();
}

// Holds the owner (the path or the handler) until the commit (db::Connection::hold).
Status holdOwner(PickList list, const QString& owner)
{
    // Coverage holds the path in 合同会签路径设置 by 路径编号 with HoldRows::Some; a handler is held in
    // 合同事务处理人 by ID with the default row mode.
    if (list == PickList::Coverage)
        return gConn.hold(QStringLiteral("合同会签路径设置"), QStringLiteral("路径编号"), QStringLiteral("路径编号"),
                          owner, db::Connection::HoldRows::Some);
    return gConn.hold(QStringLiteral("合同事务处理人"), QStringLiteral("部门"), QStringLiteral("ID"),
                      ownerValue(list, owner));
}

} // namespace

Result<QList<PickedItem>> ReadPickedItems(PickList list, const QString& owner)
{
    // Contract types join 合同类型 and also return its 合同类别, which the dialog uses to colour the row.
    // The inner join drops a type whose code no longer exists.
    if (list == PickList::HandlerTypes)
        return gConn.query(QStringLiteral("SELECT a.ID, a.合同类型, 合同类型.合同类型, 合同类型.合同类别"
                                          " FROM 合同事务处理人合同类型授权 a"
                                          " INNER JOIN 合同类型 ON a.合同类型 = 合同类型.合同类型编号"
                                          " WHERE a.处理人ID = ? AND a.终止日期 IS NULL"
                                          " ORDER BY 合同类型.合同类别, a.合同类型, a.ID"),
                           {ownerValue(list, owner)}, [](const db::Row& row) {
                               return PickedItem{row.toInt64(0), row.text(1), row.text(2), row.text(3)};
                           });
    const Table t = tableOf(list);
    // %1 is the item column, %2 the table and %3 the owner column. Both department lists join
    // 职能部门new for the name and leave the category empty.
    return gConn.query(QStringLiteral("SELECT a.ID, a.%1, 职能部门new.职能部门名称 FROM %2 a"
                                      " INNER JOIN 职能部门new ON a.%1 = 职能部门new.职能部门编号"
                                      " WHERE a.%3 = ? AND a.终止日期 IS NULL ORDER BY a.ID")
                           .arg(t.item, t.table, t.owner),
                       {ownerValue(list, owner)}, [](const db::Row& row) {
                           return PickedItem{row.toInt64(0), row.text(1), row.text(2), {}};
                       });
}

Status SavePickedItems(PickList list, const QString& owner, const QList<PickedWrite>& rows)
{
    // With no rows it returns a default Status, without opening a transaction or checking the
    // owner.
    if (rows.isEmpty())
        return {};
    const Table t = tableOf(list);
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The hold comes before any write, so a missing owner fails the save with nothing written.
    if (const Status held = holdOwner(list, owner); !held)
        return held;
    for (const PickedWrite& row : rows) {
        Status written;
        // A nonzero id is a stored row, and its item code is rewritten in place.
        if (row.id != 0) {
            // A listed row that has gone fails the whole save.
            written = gConn.execOne(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(t.table, t.item),
                                    {row.code, row.id});
        } else if (list == PickList::HandlerTypes) {
            // Contract-type rows also get today's date as 开始日期; the department tables take only
            // the owner and the item.
            written = gConn
                          .exec(QStringLiteral("INSERT INTO %1 (%2, %3, 开始日期) VALUES (?, ?, ?)")
                                    .arg(t.table, t.owner, t.item),
                                {ownerValue(list, owner), row.code, QDate::currentDate()})
                          .status();
        } else {
            written = gConn
                          .exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(t.table, t.owner, t.item),
                                {ownerValue(list, owner), row.code})
                          .status();
        }
        // The first failure returns early, so the commit is never called.
        if (!written)
            return written;
    }
    return transaction.commit();
}

Status DeletePickedItem(PickList list, qint64 id)
{
    // Deletes by ID alone, whatever the owner. A row that has gone comes back as an error, and the
    // dialog reloads its list on that error.
    return gConn.execOne(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(tableOf(list).table), {id});
}

Result<QList<ContractTypeNode>> ReadContractTypeNodes()
{
    return gConn.query(
        QStringLiteral("SELECT 合同类型编号, 合同类型, 合同类别 FROM 合同类型 ORDER BY 合同类别, 合同类型编号"), {},
        [](const db::Row& row) {
            return ContractTypeNode{row.text(0), row.text(1), row.text(2)};
        });
}
