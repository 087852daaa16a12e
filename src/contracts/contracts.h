#pragma once
// Contracts as the program sees them: the tables they own, and the dialogs they register with
// the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// Contract types with their usage departments, the countersign paths of each type with their
// steps and the departments they cover, the contract handlers with the departments and types
// they handle, the subject-matter templates of each type, and the suite's contract records,
// which this program only probes.
QList<db::TableDef> ContractTables();

// The dialogs the main menu opens (the contract types, the contract handlers, the subject-matter
// templates) and the subject browser's hand-back into the types. The types open their usage
// departments and countersign paths, the paths their steps, coverage and seal assignment, the
// handlers their departments, contract types and the position categories, each modally.
void RegisterContractDialogs();
