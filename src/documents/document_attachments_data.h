#pragma once
// The statements of the attachment frame of the document types and names dialog: the files
// stored whole with a document, found by its number. Every value is bound.

#include "platform/db/error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct Attachment {
    qint64 id = 0;
    QString title;
    QString fileType;
};
// The attachments of a document number, by ID.
db::Result<QList<Attachment>> ReadAttachments(const QString& number);

// Adds an attachment of the document (its ID and number), stamped with the operator and the
// time; the new row's ID. A document that has gone is Error::isRowNotFound, and nothing is
// written.
db::Result<qint64> AddAttachment(qint64 documentId, const QString& number, const QString& title,
                                 const QString& fileType, const QByteArray& content);
// Replaces title, type and content of an attachment, stamped likewise. Here and in the delete,
// Error::kRowNotFound when the row is gone.
db::Status ReplaceAttachment(qint64 id, const QString& title, const QString& fileType, const QByteArray& content);
db::Status DeleteAttachment(qint64 id);
// The stored content; none when the row is gone or holds none.
db::Result<std::optional<QByteArray>> ReadAttachmentContent(qint64 id);
