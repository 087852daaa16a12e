/*
 * Builds the subsystem table from the single list macro, then walks it in list order to gather
 * every table and to register every dialog.
 */
#include "app/subsystems.h"

const QList<Subsystem>& Subsystems()
{
#define SHUHENG_SUBSYSTEM_ENTRY(Name)                                                                                  \
    {Name##Tables, Register##Name##Dialogs, Write##Name##DemoRows, Write##Name##LargeRows},
    // A function-local static, built on the first call; later calls return the same list.
    static const QList<Subsystem> subsystems{SHUHENG_SUBSYSTEMS(SHUHENG_SUBSYSTEM_ENTRY)};
#undef SHUHENG_SUBSYSTEM_ENTRY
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
