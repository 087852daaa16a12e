#pragma once
// The organisation tables the login reads. Other programs of the suite maintain them; this
// program only reads them, and the declarations give tests and the demo database their shape.

#include "platform/db/schema.h"

#include <QList>

// 员工档案, 岗位员工new, 职能部门new, 职能部门类别.
QList<db::TableDef> ShellTables();
