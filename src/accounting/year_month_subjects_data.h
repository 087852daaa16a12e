#pragma once
// The statements of the year-month nature dialog (frm收款年月性质对应科目设置): the subject of a
// charge item (SetupSFXM, read here by SQL only) for each year-month nature. Every value is
// bound; a missing nature is NULL.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>

// The items of a charge category by the length of their code, then by code: code and name.
db::Result<QList<CodeName>> ReadCategoryItems(const QString& category);

struct YearMonthMapping {
    qint64 id = 0;
    QString itemCode;
    QString itemName; // the item's current name
    QString nature;   // "" for NULL
    QString subjectCode;
    QString subjectName; // "" when the code names no subject
};
// The mappings of the category's items, by item code, a subject code that names no subject
// included.
db::Result<QList<YearMonthMapping>> ReadCategoryMappings(const QString& category);

// Whether the item has a mapping for the nature (an empty nature: one without).
db::Result<bool> MappingExists(const QString& itemCode, const QString& nature);

struct MappingFields {
    QString itemCode;
    QString itemName;
    QString nature; // empty: NULL
    QString subjectCode;
};
// The new row's ID.
db::Result<qint64> AddMapping(const MappingFields& fields);
// Rewrites the mapping and resets its four nature flags; Error::isRowNotFound when it has gone.
db::Status UpdateMapping(qint64 id, const MappingFields& fields);
