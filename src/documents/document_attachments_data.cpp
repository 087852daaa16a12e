/*
 * Reads and writes the attachment rows of XZ文件附件模板 through the shared connection gConn, binding
 * every value. Adding runs inside a transaction that first holds the owning XZ文件名称 row by its ID;
 * replace, delete and the reads are single statements keyed by attachment ID or document number.
 */
#include "documents/document_attachments_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDateTime>

using db::Result;
using db::Status;

namespace {

// Holds the document until the commit (db::Connection::hold).
Status holdAttachmentsDocument(qint64 documentId)
{
    return gConn.hold(QStringLiteral("XZ文件名称"), QStringLiteral("文件编号"), QStringLiteral("ID"), documentId);
}

} // namespace

Result<QList<Attachment>> ReadAttachments(const QString& number)
{
    // Ordering by ID gives the grid a fixed order between reads.
    return gConn.query(
        QStringLiteral("SELECT ID, 模板标题, 模板文件类型 FROM XZ文件附件模板 WHERE 文件编号 = ? ORDER BY ID"),
        {number}, [](const db::Row& row) {
            return Attachment{row.toInt64(0), row.text(1), row.text(2)};
        });
}

Result<qint64> AddAttachment(qint64 documentId, const QString& number, const QString& title, const QString& fileType,
                             const QByteArray& content)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdAttachmentsDocument(documentId); !held)
        return held.error();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("XZ文件附件模板"),
        {QStringLiteral("行政文件ID"), QStringLiteral("文件编号"), QStringLiteral("模板标题"),
         QStringLiteral("模板文件类型"), QStringLiteral("模板内容"), QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
        {documentId, number, title, fileType, content, LoginSession.gUserCode, QDateTime::currentDateTime()});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status ReplaceAttachment(qint64 id, const QString& title, const QString& fileType, const QByteArray& content)
{
    return gConn.execOne(QStringLiteral("UPDATE XZ文件附件模板 SET 模板标题 = ?, 模板文件类型 = ?, 模板内容 = ?, CzyDH = ?,"
                                        " Updatedate = ? WHERE ID = ?"),
                         {title, fileType, content, LoginSession.gUserCode, QDateTime::currentDateTime(), id});
}

Status DeleteAttachment(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM XZ文件附件模板 WHERE ID = ?"), {id});
}

Result<std::optional<QByteArray>> ReadAttachmentContent(qint64 id)
{
    const Result<db::Rows> rows = gConn.query(QStringLiteral("SELECT 模板内容 FROM XZ文件附件模板 WHERE ID = ?"), {id});
    if (!rows)
        return rows.error();
    // No row and a NULL content both give an empty optional, and Command14 then does nothing.
    if (rows->isEmpty() || rows->first().isNull(0))
        return std::optional<QByteArray>();
    return std::optional<QByteArray>(rows->first().bytes(0));
}
