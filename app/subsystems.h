#pragma once
// The subsystems the program is made of, in the order they build on one another.
//
// SHUHENG_SUBSYSTEMS is the one list: a line X(Name) per subsystem. Name is the stem of the
// subsystem's functions, each in a file of the subsystem's own:
//   <Name>Tables(), Register<Name>Dialogs()   src/<folder>/<folder>.h, the subsystem's public header
//   Write<Name>DemoRows(DemoWriter&)          app/demo/<folder>.cpp, its rows of the demo database
//   Write<Name>LargeRows(large::LargeRows&)   app/large/<folder>.cpp, its rows of the large organisation
//   Define<Name>Steps(BenchSteps&)            bench/steps/<folder>.cpp, its steps of shuheng-bench
// The program, the demo databases and the benchmark go through the list in its order.

#include "platform/db/error.h"
#include "platform/db/schema.h"

#include <QList>

// clang-format off
#define SHUHENG_SUBSYSTEMS(X) \
    X(Shell)                  \
    X(Organisation)           \
    X(Accounting)             \
    X(Charging)               \
    X(Invoicing)              \
    X(Documents)              \
    X(Contract)               \
    X(Supplier)               \
    X(Budget)                 \
    X(Approval)
// clang-format on

class DemoWriter;
namespace large {
struct LargeRows;
}

#define SHUHENG_DECLARE_SUBSYSTEM(Name)                                                                                \
    QList<db::TableDef> Name##Tables();                                                                                \
    void Register##Name##Dialogs();                                                                                    \
    void Write##Name##DemoRows(DemoWriter& w);                                                                         \
    db::Status Write##Name##LargeRows(large::LargeRows& rows);
SHUHENG_SUBSYSTEMS(SHUHENG_DECLARE_SUBSYSTEM)
#undef SHUHENG_DECLARE_SUBSYSTEM

struct Subsystem {
    // The tables the subsystem declares (the demo database and the tests create them).
    QList<db::TableDef> (*tables)();
    // Registers the dialogs the main menu opens with the shell's opener registry.
    void (*registerDialogs)();
    // Its rows of the demo database: believable rows for its dialogs, so that a demo login finds
    // something to work on.
    void (*writeDemoRows)(DemoWriter& w);
    // Its rows of the large organisation (after every subsystem's demo rows), in proportion to
    // the scale, for the benchmark's steps.
    db::Status (*writeLargeRows)(large::LargeRows& rows);
};

const QList<Subsystem>& Subsystems();

// Every subsystem's tables, in that order.
QList<db::TableDef> AllTables();
// Every subsystem's dialogs, registered before the first window shows; a menu item whose
// dialog is not registered tells the user that it is not available yet.
void RegisterDialogOpeners();
