#include "app/all_tables.h"

#include "organisation/organisation_schema.h"
#include "shell/shell_schema.h"

QList<db::TableDef> AllTables()
{
    QList<db::TableDef> tables;
    tables += ShellTables();
    tables += OrganisationTables();
    return tables;
}
