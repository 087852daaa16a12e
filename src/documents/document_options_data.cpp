/*
 * Reads, checks and writes the per-number option texts of XZ文件辅助选项 through gConn. Adding an option
 * runs in a transaction that first holds the XZ文件名称 row with that number, so a document deleted
 * meanwhile is reported instead of getting an orphan option.
 */
#include "documents/document_options_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// Holds the document until the commit (db::Connection::hold).
Status holdOptionsDocument(const QString& number)
{
    // The document is found by its number, not its ID, because options are keyed by number only.
    return gConn.hold(QStringLiteral("XZ文件名称"), QStringLiteral("文件编号"), QStringLiteral("文件编号"), number,
                      db::Connection::HoldRows::Some);
}

} // namespace

Result<QList<DocumentOption>> ReadDocumentOptions(const QString& number)
{
    return gConn.query(QStringLiteral("SELECT ID, 选项 FROM XZ文件辅助选项 WHERE 文件编号 = ? ORDER BY ID"), {number},
                       [](const db::Row& row) {
                           return DocumentOption{row.toInt64(0), row.text(1)};
                       });
}

Result<bool> DocumentOptionExists(const QString& number, const QString& text)
{
    const Result<qint64> found = gConn.count(
        QStringLiteral("SELECT COUNT(*) FROM XZ文件辅助选项 WHERE 文件编号 = ? AND 选项 = ?"), {number, text});
    if (!found)
        return found.error();
    // Any count above zero counts as a duplicate.
    return *found > 0;
}

Result<qint64> AddDocumentOption(const QString& number, const QString& text)
{
    db::Transaction transaction(gConn);
    // If the transaction cannot start, its status error is returned and nothing is held or
    // inserted.
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdOptionsDocument(number); !held)
        return held.error();
    const Result<qint64> id = gConn.insert(QStringLiteral("XZ文件辅助选项"),
                                           {QStringLiteral("文件编号"), QStringLiteral("选项")}, {number, text});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

db::Status ChangeDocumentOption(qint64 id, const QString& text)
{
    return gConn.execOne(QStringLiteral("UPDATE XZ文件辅助选项 SET 选项 = ? WHERE ID = ?"), {text, id});
}
