#pragma once
// The suite hands connection strings around in ADO form ("Provider=...;User ID=...;
// Initial Catalog='...';Data Source='...'"). This file reads that form and maps it to what Qt's
// SQL drivers open: SQLOLEDB providers to ODBC and SQL Server, Provider=SQLite to a file.
// Nothing here logs or echoes a password.

#include "platform/db/dialect.h"
#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <utility>

namespace db {

// The key=value pairs of an ADO connection string, in their order. Keys are trimmed and
// compared without regard to case; values may be quoted with ' or " (a doubled quote inside
// stands for one quote) and then may hold ';'; an unquoted value runs to the next ';'.
class ConnectionString {
public:
    static Result<ConnectionString> parse(const QString& text);

    // The value of the first of these keys present (the last occurrence of that key wins);
    // empty when none is.
    QString value(std::initializer_list<const char*> keys) const;

private:
    QList<std::pair<QString, QString>> m_pairs;
};

// An ODBC connection-string value, wrapped in braces when ODBC needs it ('}' doubled inside).
QString OdbcValue(const QString& value);

// Which ODBC driver stands for SQL Server on this machine.
enum class OdbcFlavour {
    FreeTds,         // Linux and other Unix systems: the FreeTDS driver
    WindowsSqlServer // Windows: the system's SQL Server driver
};
OdbcFlavour NativeOdbcFlavour();

// What a connection string opens.
struct OpenPlan {
    QString qtDriver;       // "QSQLITE" or "QODBC"
    QString databaseName;   // the file path, or the ODBC connection string
    QString connectOptions; // Qt driver options (timeouts)
    Backend backend = Backend::Sqlite;
    QString target; // what is being opened, for messages; never holds the password
    QString secret; // the password, so that driver texts can be cleaned of it
};

// Maps an ADO connection string to what opens it. Unknown providers, missing server or file
// and malformed strings give an error saying which.
Result<OpenPlan> MapConnectionString(const QString& text, OdbcFlavour flavour = NativeOdbcFlavour());

// An already-formed ODBC connection string (any ODBC driver), with the SQL dialect the
// data source speaks.
OpenPlan OdbcPlan(const QString& odbcConnectionString, Backend backend);

} // namespace db
