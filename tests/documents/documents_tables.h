#pragma once
// The tables a documents test's database needs: the shell's, under the documents'.

#include "documents/documents.h"
#include "shell/shell.h"

inline QList<db::TableDef> DocumentsTestTables() { return ShellTables() + DocumentsTables(); }
