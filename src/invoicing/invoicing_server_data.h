#pragma once
// The statements of the invoicing server and taxpayer dialog: one record in
// 开票服务器及纳税人设置, the first row by ID, which the suite's invoicing programs read.

#include "platform/db/error.h"

#include <QStringList>
#include <optional>

// The six columns in the dialog's order: server, port, taxpayer number, name, address and
// telephone, bank and account.
inline constexpr int kServerFields = 6;

// The first row's six values (a NULL as the empty text); nothing when the table is empty.
db::Result<std::optional<QStringList>> ReadInvoicingServer();
// Writes the six values into the first row, or adds the row when the table has none.
db::Status SaveInvoicingServer(const QStringList& values);
