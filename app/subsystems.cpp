#include "app/subsystems.h"

#include "accounting/accounting.h"
#include "budget/budget.h"
#include "charging/charging.h"
#include "documents/documents.h"
#include "invoicing/invoicing.h"
#include "organisation/organisation.h"
#include "shell/shell.h"

const QList<Subsystem>& Subsystems()
{
    static const QList<Subsystem> subsystems{
        {ShellTables, RegisterShellDialogs},
        {OrganisationTables, RegisterOrganisationDialogs},
        {AccountingTables, RegisterAccountingDialogs},
        {ChargingTables, RegisterChargingDialogs},
        {InvoicingTables, RegisterInvoicingDialogs},
        {DocumentsTables, RegisterDocumentsDialogs},
        {BudgetTables, RegisterBudgetDialogs},
    };
    return subsystems;
}

QList<db::TableDef> AllTables()
{
    QList<db::TableDef> tables;
    for (const Subsystem& subsystem : Subsystems())
        tables += subsystem.tables();
    return tables;
}

void RegisterDialogOpeners()
{
    for (const Subsystem& subsystem : Subsystems())
        subsystem.registerDialogs();
}
