#pragma once
// The demo database: the whole declared schema in a new SQLite file and a small organisation
// in it, so that a new user can log in and reach every dialog.

#include "platform/db/error.h"

#include <QList>
#include <QString>

struct DemoLogin {
    QString employeeNumber;
    QString password;
    QString name;
    QString about; // what the login shows off
};

// Creates the file; refuses a path where a file exists. On failure nothing is left behind.
db::Result<QList<DemoLogin>> CreateDemoDatabase(const QString& path);
