/*
 * Reads and writes a document's body template over gConn. The template row lives in XZ文件模板 with
 * its text kept as UTF-16LE bytes, and its pictures live in XZ文件模板图片 keyed by TemplatID.
 * SaveBodyTemplate holds the document and reads the first template again inside its transaction.
 * It then inserts or updates that template and replaces the picture rows, committing only when
 * every step has worked.
 */
#include "documents/body_template_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

#include <QStringDecoder>
#include <QStringEncoder>

using db::Result;
using db::Status;

namespace {

// The read and the save share this statement, so when a document has several templates both take
// the same row: the one with the lowest ID.
const QString kSelectTemplate = QStringLiteral(
    "SELECT ID, 模板标题, 模板文件类型, 模板内容 FROM XZ文件模板 WHERE 行政文件ID = ? ORDER BY ID");

// None is bound as db::Null(), so a missing title is stored as NULL.
QVariant OptionalText(const std::optional<QString>& text) { return text ? QVariant(*text) : db::Null(); }

// Holds the document until the commit (db::Connection::hold).
Status holdTemplateDocument(qint64 documentId)
{
    return gConn.hold(QStringLiteral("XZ文件名称"), QStringLiteral("文件编号"), QStringLiteral("ID"), documentId);
}

} // namespace

QByteArray Utf16LeBytes(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    // The two-character text "AB" becomes the four bytes 41 00 42 00.
    QByteArray bytes = encoder.encode(text);
    if (bytes.isNull())
        bytes = QByteArray("", 0); // an empty text is stored as empty, not as NULL
    return bytes;
}

QString TextOfUtf16Le(const QByteArray& bytes)
{
    // Stateless: each call decodes its bytes afresh and carries nothing over from earlier calls.
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

Result<std::optional<BodyTemplate>> ReadBodyTemplate(qint64 documentId)
{
    const Result<db::Rows> rows = gConn.query(kSelectTemplate, {documentId});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<BodyTemplate>();
    const db::Row& row = rows->first();
    BodyTemplate stored;
    stored.id = row.toInt64(0);
    // A NULL title leaves the optional empty rather than holding an empty string.
    if (!row.isNull(1))
        stored.title = row.text(1);
    stored.type = row.text(2);
    // A NULL content gives an empty text, the same as stored empty bytes.
    stored.content = row.isNull(3) ? QString() : TextOfUtf16Le(row.bytes(3));
    return std::optional<BodyTemplate>(stored);
}

Result<QList<TemplatePicture>> ReadTemplatePictures(qint64 templateId)
{
    return gConn.query(QStringLiteral("SELECT ImageName, Image FROM XZ文件模板图片 WHERE TemplatID = ? ORDER BY ID"),
                       {templateId}, [](const db::Row& row) {
                           return TemplatePicture{row.text(0), row.isNull(1) ? QVariant() : QVariant(row.bytes(1))};
                       });
}

Result<qint64> SaveBodyTemplate(const TemplateSave& save)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdTemplateDocument(save.documentId); !held)
        return held.error();
    // Read again after the hold, so the choice between insert and update rests on what is stored
    // now, not on the dialog's earlier read.
    const Result<db::Rows> rows = gConn.query(kSelectTemplate, {save.documentId});
    if (!rows)
        return rows.error();
    const QByteArray content = Utf16LeBytes(save.content);
    qint64 id = 0;
    if (rows->isEmpty()) {
        const Result<qint64> added = gConn.insert(QStringLiteral("XZ文件模板"),
                                                  {QStringLiteral("行政文件ID"), QStringLiteral("模板标题"),
                                                   QStringLiteral("模板文件类型"), QStringLiteral("模板内容")},
                                                  {save.documentId, OptionalText(save.title), save.type, content});
        if (!added)
            return added.error();
        id = *added;
    } else {
        id = rows->first().toInt64(0);
        // The holding of the document does not hold the template: on SQL Server its delete can
        // still come after the read, and the pictures would then be written under no template.
        Status changed;
        // There are three cases, by stored type against saved type. RTF over RTF rewrites only the
        // text. RTF stored with HTML saved sets the text, type and title. HTML stored with RTF
        // saved sets the text and type and keeps the old title.
        if (rows->first().text(2) == save.type)
            changed = gConn.execOne(QStringLiteral("UPDATE XZ文件模板 SET 模板内容 = ? WHERE ID = ?"), {content, id});
        else if (save.type == kHtmlTemplate)
            changed = gConn.execOne(
                QStringLiteral("UPDATE XZ文件模板 SET 模板内容 = ?, 模板文件类型 = ?, 模板标题 = ? WHERE ID = ?"),
                {content, save.type, OptionalText(save.title), id});
        else
            changed = gConn.execOne(QStringLiteral("UPDATE XZ文件模板 SET 模板内容 = ?, 模板文件类型 = ? WHERE ID = ?"),
                                    {content, save.type, id});
        if (!changed)
            return changed.error();
    }
    // With no picture list, as for rich text, the stored pictures are left alone. With a list,
    // even an empty one, every stored picture is deleted and the list written in its place.
    if (save.pictures) {
        if (const Result<qint64> deleted = gConn.exec(QStringLiteral("DELETE FROM XZ文件模板图片 WHERE TemplatID = ?"),
                                                      {id});
            !deleted)
            return deleted.error();
        for (const TemplatePicture& picture : *save.pictures) {
            // A picture with no bytes is bound as db::NullBytes(), so its Image column gets NULL.
            const QVariant image = picture.image.isNull() ? db::NullBytes() : picture.image;
            if (const Result<qint64> added = gConn.insert(
                    QStringLiteral("XZ文件模板图片"),
                    {QStringLiteral("TemplatID"), QStringLiteral("ImageName"), QStringLiteral("Image")},
                    {id, picture.name, image});
                !added)
                return added.error();
        }
    }
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status DeleteBodyTemplate(qint64 templateId)
{
    return gConn.execOne(QStringLiteral("DELETE FROM XZ文件模板 WHERE ID = ?"), {templateId});
}
