#pragma once
// Every table the program declares, subsystem by subsystem, for the demo database and the
// test fixtures. Each subsystem that lands adds its list here.

#include "platform/db/schema.h"

#include <QList>

QList<db::TableDef> AllTables();
