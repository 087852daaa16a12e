#include "app/subsystems.h"

#include "accounting/accounting.h"
#include "approval/approval.h"
#include "budget/budget.h"
#include "charging/charging.h"
#include "contracts/contracts.h"
#include "documents/documents.h"
#include "invoicing/invoicing.h"
#include "organisation/organisation.h"
#include "shell/shell.h"
#include "suppliers/suppliers.h"

const QList<Subsystem>& Subsystems()
{
    static const QList<Subsystem> subsystems{
        // clang-format off
        {ShellTables, RegisterShellDialogs},
        {OrganisationTables, RegisterOrganisationDialogs},
        {AccountingTables, RegisterAccountingDialogs},
        {ChargingTables, RegisterChargingDialogs},
        {InvoicingTables, RegisterInvoicingDialogs},
        {DocumentsTables, RegisterDocumentsDialogs},
        {ContractTables, RegisterContractDialogs},
        {SupplierTables, RegisterSupplierDialogs},
        {BudgetTables, RegisterBudgetDialogs},
        {ApprovalTables, RegisterApprovalDialogs},
        // clang-format on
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
