#pragma once
// The tables of the organisation, roles and permissions: the department links and positions
// that other programs write, the privilege data this program maintains, and the tables its
// organisation dialogs and the employee-archive class read or write.

#include "platform/db/schema.h"

#include <QList>

QList<db::TableDef> OrganisationTables();
