#pragma once
// The tables a charging test's database needs: the layers below and the charging tables.

#include "accounting/accounting.h"
#include "charging/charging.h"
#include "organisation/organisation.h"
#include "shell/shell.h"

inline QList<db::TableDef> ChargingTestTables()
{
    return ShellTables() + OrganisationTables() + AccountingTables() + ChargingTables();
}
