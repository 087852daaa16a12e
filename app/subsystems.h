#pragma once
// The subsystems the program is made of, in the order they build on one another. A new
// subsystem is its folder under src/ and one entry in Subsystems() (subsystems.cpp).

#include "platform/db/schema.h"

#include <QList>

struct Subsystem {
    // The tables the subsystem declares (the demo database and the tests create them).
    QList<db::TableDef> (*tables)();
    // Registers the dialogs the main menu opens with the shell's opener registry.
    void (*registerDialogs)();
};

const QList<Subsystem>& Subsystems();

// Every subsystem's tables, in that order.
QList<db::TableDef> AllTables();
// Every subsystem's dialogs, registered before the first window shows; a menu item whose
// dialog is not registered tells the user that it is not available yet.
void RegisterDialogOpeners();
