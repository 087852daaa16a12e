#pragma once
// What the contracts dialogs share on screen: how they report a failed statement.

#include "platform/db/error.h"

// The description alone, in an information box titled with the executable's name. The dialog
// stays usable.
void ReportContractFailure(const db::Error& error);
