#pragma once
// The tables an invoicing test's database needs: the layers below and the invoicing tables.

#include "accounting/accounting.h"
#include "charging/charging.h"
#include "invoicing/invoicing.h"
#include "organisation/organisation.h"
#include "shell/shell.h"

inline QList<db::TableDef> InvoicingTestTables()
{
    return ShellTables() + OrganisationTables() + AccountingTables() + ChargingTables() + InvoicingTables();
}
