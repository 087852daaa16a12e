#pragma once
// The shell as the program sees it: the tables its own statements read, and the dialogs it
// registers with the opener registry (dialog_openers.h).

#include "platform/db/schema.h"

#include <QList>

// The organisation tables the login and the permission gate read: employees and their posts,
// departments and their categories, positions and their categories, the privilege groups with
// their rights and positions, and the special permissions. Other programs of the suite and the
// organisation dialogs maintain them.
QList<db::TableDef> ShellTables();

// The about box.
void RegisterShellDialogs();
