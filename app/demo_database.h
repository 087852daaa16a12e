#pragma once
// The demo database: the whole declared schema in a new SQLite file and a small organisation
// in it, so that a new user can log in and reach every dialog.

#include "platform/db/error.h"

#include <QList>
#include <QString>

#include <functional>

struct DemoLogin {
    QString employeeNumber;
    QString password;
    QString name;
    QString about; // what the login shows off
};

// Creates the file; refuses a path where a file exists. On failure nothing is left behind.
db::Result<QList<DemoLogin>> CreateDemoDatabase(const QString& path);

// Makes a new database file at `path` (never over an existing file): `write` fills a file of a
// temporary name beside it (made here, empty), which takes the name `path` only once it is
// complete, so a run that stops half-way leaves nothing under `path`. What a stopped run left
// under the temporary name is cleared by the next one, and a failed run clears it itself, with
// the files SQLite keeps beside it. A folder that takes no new file, and a write the file system
// refuses (db::Error::systemError, or a disk SQLite finds full), are told of `path` with the
// system's reason in Chinese.
db::Status CreateDatabaseFile(const QString& path, const std::function<db::Status(const QString& file)>& write);

// The demo database's schema and rows, written into the new file `file`.
db::Status WriteDemoDatabase(const QString& file);

// The logins the demo database offers.
QList<DemoLogin> DemoLogins();
