#pragma once
// The statements of the auxiliary options dialog (frmXZ文件辅助选项设置): free texts kept per
// document number. Every value is bound; texts are stored as typed.

#include "platform/db/error.h"

#include <QList>
#include <QString>

// An option of a number, read by ID.
struct DocumentOption {
    qint64 id = 0;
    QString text;
};
db::Result<QList<DocumentOption>> ReadDocumentOptions(const QString& number);
// Whether the number has an option with that text (as the database compares texts).
db::Result<bool> DocumentOptionExists(const QString& number, const QString& text);
// The new row's ID; a document of that number that has gone is Error::isRowNotFound, and nothing
// is written.
db::Result<qint64> AddDocumentOption(const QString& number, const QString& text);
// Error::kRowNotFound when the row is gone.
db::Status ChangeDocumentOption(qint64 id, const QString& text);
