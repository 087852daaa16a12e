#pragma once
// The error box most dialogs show when a statement fails.

#include "platform/db/error.h"

#include <QString>

// "错误号：" number, a line break, "错误描述：" text; information icon, OK, the title given
// (empty: the application's title).
void ReportDbError(const db::Error& error, const QString& title);
