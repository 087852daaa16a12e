#pragma once
// The error box most dialogs show when a statement fails.

#include "platform/db/error.h"

#include <QString>

// "错误号：" number, a line break, "错误描述：" text; information icon, OK, the title given
// (an empty title stays empty).
void ReportDbError(const db::Error& error, const QString& title);
