/*
 * Maps collection methods to and from rows of 收款方式列表 through the shared connection gConn, with one
 * statement per function. A method's fee rate and fee subject are written only when it charges a
 * fee.
 */
#include "charging/collection_methods_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;

namespace {

// A fee that is not charged gives null for both the rate and the subject, so switching a method to
// no fee clears both columns.
QVariant rateOf(const CollectionFee& fee) { return fee.charged ? QVariant(fee.rate) : db::Null(); }
QVariant subjectOf(const CollectionFee& fee) { return fee.charged ? QVariant(fee.subjectCode) : db::Null(); }

} // namespace

Result<QList<CollectionMethod>> ReadCollectionMethods()
{
    // Rows come back in ID order, and the rate column is read as text.
    return gConn.query(QStringLiteral("SELECT ID, 收款方式, 手续费, 费率, 对应科目, 备注 FROM 收款方式列表 ORDER BY ID"),
                       {}, [](const db::Row& row) {
                           return CollectionMethod{row.toInt64(0), row.text(1), row.toBool(2),
                                                   row.text(3),    row.text(4), row.text(5)};
                       });
}

Result<qint64> AddCollectionMethod(const QString& name, const CollectionFee& fee, const QString& remark)
{
    return gConn.insert(QStringLiteral("收款方式列表"), {"收款方式", "手续费", "费率", "对应科目", "备注"},
                        {name, fee.charged ? 1 : 0, rateOf(fee), subjectOf(fee), db::TextOrNull(remark)});
}

// The name is not among the columns set, so an update keeps the stored 收款方式.
db::Status UpdateCollectionMethod(qint64 id, const CollectionFee& fee, const QString& remark)
{
    return gConn.execOne(QStringLiteral("UPDATE 收款方式列表 SET 手续费 = ?, 费率 = ?, 对应科目 = ?, 备注 = ? WHERE ID = ?"),
                      {fee.charged ? 1 : 0, rateOf(fee), subjectOf(fee), remark, id});
}

db::Status DeleteCollectionMethod(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 收款方式列表 WHERE ID = ?"), {id});
}
