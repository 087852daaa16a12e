#pragma once
// The per-user settings the suite's programs share: the database settings (group "DBConfig",
// read only: other programs of the suite write them) and the service account (group
// "Security"). On Windows they live in the registry where the suite's other programs keep
// them; elsewhere in the file 澜栖2011.conf in the user's configuration folder, an INI file in
// UTF-8 read as written by hand: values are taken literally, without escapes or quoting. There,
// a store that is no regular file or is larger than a mebibyte is not read and reads as empty.

#include <QString>

// Where the settings store of application "澜栖2011" lives, for messages: the registry key or the file's path.
QString SettingsStoreLocation();

// Group "DBConfig". A key that does not exist reads as empty text.
struct DbSettings {
    QString svr;      // "Svr": the server, or with Provider=SQLite the database file's path
    QString uid;      // "UID": the login name
    QString pwd;      // "PWD": its password
    QString dbName;   // "DBname": the database
    QString provider; // "Provider": empty means SQL Server through SQLOLEDB
    // Why the store was there but was not read (not a regular file, too large, a read that
    // failed), for the user; empty when it was read or is not there.
    QString storeProblem;
};
DbSettings ReadDbSettings();

// Makes ReadDbSettings return `settings` instead of what the store holds, for the rest of the
// run (the program's --database option runs it on a file of the user's choice this way).
void OverrideDbSettings(const DbSettings& settings);
// Back to the store's settings.
void ClearDbSettingsOverride();

// Why the settings cannot name a database (a missing or blank "Svr"), saying where they were
// read from and which key to set, or why the store could not be read; empty when they can.
QString DbSettingsProblem(const DbSettings& settings);

// The connection string the settings describe, in the suite's form:
// "Provider=SQLOLEDB.1;Password=<PWD>;Persist Security Info=False;User ID=<UID>;
//  Initial Catalog='<DBname>';Data Source='<Svr>'" (pieces joined as they stand), or for
// Provider=SQLite "Provider=SQLite;Data Source=<Svr>".
QString BuildConnectionString(const DbSettings& settings);

// Group "Security": the service account that logs in without the employee check.
QString ServiceUser();
QString ServicePassword();

// Group "Contact", key "Address": the vendor's contact page that the menu item 联系我们
// opens; empty (the default) when there is none.
QString ContactAddress();
