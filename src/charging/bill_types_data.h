#pragma once
// The statements of the bill-type dialog (frm票据类型设置): the rows of 票据类型, listed by their
// code and changed or deleted by their ID. Every value is bound.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// A bill type as the grid shows it: numbers as the database returns them, "" for NULL.
struct BillTypeRow {
    qint64 id = 0;
    QString code;
    QString name;
    bool fixed = false; // 定额
    QString faceValue;
    QString copies;
    QString maximum;
    QString kind;  // 类别
    QString usage; // 说明
    QString lines; // "0" for NULL
    bool withoutNumbers = false;
};

db::Result<QList<BillTypeRow>> ReadBillTypes();
db::Result<std::optional<BillTypeRow>> ReadBillType(qint64 id);

// What a save writes: numbers as numbers, an empty usage as NULL.
struct BillTypeFields {
    QString code;
    QString name;
    bool fixed = false;
    double faceValue = 0;
    double copies = 0;
    double maximum = 0;
    QString usage;
    QString kind;
    double lines = 0;
    bool withoutNumbers = false;
};

db::Result<bool> BillTypeCodeTaken(const QString& code);
// The new row's ID.
db::Result<qint64> AddBillType(const BillTypeFields& fields);
// Both fail with Error::isRowNotFound, writing nothing, when the type has gone.
db::Status UpdateBillType(qint64 id, const BillTypeFields& fields);
db::Status DeleteBillType(qint64 id);
