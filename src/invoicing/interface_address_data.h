#pragma once
// The statements of the interface-address dialogs: one named row of 枢衡表 each. Other rows of
// the table are never touched.

#include "platform/db/error.h"

#include <QString>
#include <optional>

struct NamedSetting {
    qint64 id = 0;
    std::optional<QString> value; // nothing for NULL
};

// The first row (by ID) with this name; nothing when there is none.
db::Result<std::optional<NamedSetting>> ReadNamedSetting(const QString& name);
// Both fail with Error::isRowNotFound, writing nothing, when the row has gone.
db::Status UpdateNamedSetting(qint64 id, const QString& value);
// The new row's ID.
db::Result<qint64> AddNamedSetting(const QString& name, const QString& value);
db::Status RemoveNamedSetting(qint64 id);
