#pragma once
// The error box most dialogs show when a statement fails.

#include "platform/db/error.h"

#include <QString>

// "错误号：" number, a line break, "错误描述：" text; information icon, OK, the title given
// (an empty title stays empty).
void ReportDbError(const db::Error& error, const QString& title);

// For the dialogs whose error box shows only the number and the handler's name
// (ShowErrorNumber): a row another user deleted is named in words, since its number alone
// tells the user nothing; other errors as ShowErrorNumber shows them.
void ShowErrorNumber(const db::Error& error, const QString& handlerName);
