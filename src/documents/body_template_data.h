#pragma once
// The statements of the body template dialog: the template of a document name (by its ID) and
// the pictures of an HTML template. The template text is stored as UTF-16LE without a byte-order
// mark. Every value is bound.

#include "platform/db/error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

inline const QString kHtmlTemplate = QStringLiteral("HTML");
inline const QString kRtfTemplate = QStringLiteral("RTF");

struct BodyTemplate {
    qint64 id = 0;
    // None when NULL.
    std::optional<QString> title;
    QString type;
    // The stored text; empty for NULL.
    QString content;
};
// The first template of a document name (by ID); none when it has none.
db::Result<std::optional<BodyTemplate>> ReadBodyTemplate(qint64 documentId);

struct TemplatePicture {
    QString name;
    // The stored bytes; a null QVariant for NULL.
    QVariant image;
};
// The pictures of a template, by ID.
db::Result<QList<TemplatePicture>> ReadTemplatePictures(qint64 templateId);

struct TemplateSave {
    qint64 documentId = 0;
    QString type;
    // HTML only: the file name, none for NULL.
    std::optional<QString> title;
    QString content;
    // HTML: the pictures the body references, replacing the stored ones.
    std::optional<QList<TemplatePicture>> pictures;
};
// Adds the document's template or rewrites its first one, and replaces its pictures, in one
// transaction; the template's ID. A template is added with its type and title; a stored one
// keeps them when saved in its own form, and takes the new type (and in HTML the new title)
// when saved in the other, so that its text is never read in the wrong form. A document that has
// gone, or a template gone between its read and its rewrite, is Error::isRowNotFound, and nothing
// is written.
db::Result<qint64> SaveBodyTemplate(const TemplateSave& save);

// Deletes a template; its pictures stay. Error::kRowNotFound when it is gone.
db::Status DeleteBodyTemplate(qint64 templateId);

// The text as UTF-16LE bytes, low byte first, no byte-order mark; and back.
QByteArray Utf16LeBytes(const QString& text);
QString TextOfUtf16Le(const QByteArray& bytes);
