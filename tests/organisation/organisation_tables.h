#pragma once
// The tables an organisation test's database needs: the shell's, under the organisation's.

#include "organisation/organisation.h"
#include "shell/shell.h"

inline QList<db::TableDef> OrganisationTestTables() { return ShellTables() + OrganisationTables(); }
