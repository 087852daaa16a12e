#pragma once
// The statements of the house-nature dialog (frm房屋性质设置): FWXZK, a code and a name per
// nature. Every value is bound; a nature is addressed by its code exactly as stored.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <optional>

// Every nature by code: code, name (NULL as ""), and the code again as the line's data.
db::Result<QList<CodeName>> ReadHouseNatures();
// One nature by its code; nothing when there is none.
db::Result<std::optional<CodeName>> ReadHouseNature(const QString& code);
// Whether a nature other than `exceptCode` (none when null) has the code.
db::Result<bool> HouseNatureCodeTaken(const QString& code, const QString& exceptCode = QString());
db::Result<qint64> AddHouseNature(const QString& code, const QString& name);
// Rewrites the nature that has `oldCode`. Both fail with Error::isRowNotFound, writing
// nothing, when the nature has gone.
db::Status UpdateHouseNature(const QString& oldCode, const QString& code, const QString& name);
db::Status DeleteHouseNature(const QString& code);
