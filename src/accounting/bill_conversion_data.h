#pragma once
// The statements of the bill-subject conversion (frm会计科目转换): which accounting subject an
// invoice subject is converted to (票据科目转换). Rows are found by the invoice subject's code
// as stored, blanks inside it included. Every value is bound.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <optional>

struct BillConversion {
    QString billCode;
    QString billName;
    QString subjectCode;
    QString subjectName;
    QString remark;
};

// Code and name of every conversion, by the length of the code, then the code, then the row.
db::Result<QList<CodeName>> ReadConversionList();
// The first conversion stored under that code; nullopt when there is none.
db::Result<std::optional<BillConversion>> ReadConversion(const QString& billCode);

enum class ConversionInsert { Inserted, CodeTaken };
// Adds a conversion unless its code is stored already; the check and the insert are one
// transaction. Stamped with the operator and the time.
db::Result<ConversionInsert> InsertConversion(const BillConversion& conversion);
// Writes the first conversion stored under `billCode` (the one ReadConversion gives).
// Here and below, a code under which nothing is stored any more is Error::isRowNotFound.
db::Status UpdateConversion(const QString& billCode, const BillConversion& conversion);
// Deletes every conversion stored under that code.
db::Status DeleteConversion(const QString& billCode);
