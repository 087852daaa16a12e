#pragma once
// The statements of the collection-method dialog (frm收费方式设置): the ways households pay
// (收款方式列表), each with its handling fee. Every value is bound; a method is addressed by its
// ID, and the rate travels as a number.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QVariant>

struct CollectionMethod {
    qint64 id = 0;
    QString name;
    bool fee = false;
    QString rate;        // as stored, "" for NULL
    QString subjectCode; // "" for NULL
    QString remark;      // "" for NULL
};
// Every method, by ID.
db::Result<QList<CollectionMethod>> ReadCollectionMethods();

// What a save writes: with a fee, its rate and subject; without one, NULL for both.
struct CollectionFee {
    bool charged = false;
    double rate = 0;
    QString subjectCode;
};
// Adds a method; an empty remark is stored as NULL. Its ID.
db::Result<qint64> AddCollectionMethod(const QString& name, const CollectionFee& fee, const QString& remark);
// Changes the fee and the remark (an empty remark stays an empty text), never the name. Both
// fail with Error::isRowNotFound, writing nothing, when the method has gone.
db::Status UpdateCollectionMethod(qint64 id, const CollectionFee& fee, const QString& remark);
db::Status DeleteCollectionMethod(qint64 id);
