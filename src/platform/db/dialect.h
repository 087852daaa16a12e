#pragma once
// The few places where SQLite and SQL Server need different SQL text. Data modules write
// portable SQL and ask the dialect only for these.

#include <QString>

namespace db {

enum class Backend { Sqlite, SqlServer };

class Dialect {
public:
    explicit Dialect(Backend backend = Backend::Sqlite) : m_backend(backend) {}

    Backend backend() const { return m_backend; }

    // A SELECT limited to the first n rows. `rest` is everything after the word SELECT, for
    // example "ID FROM t ORDER BY ID".
    QString selectFirst(int n, const QString& rest) const;

    // The statement that runs an INSERT and yields one row: the new identity (NULL for a
    // table without one) and the number of rows the INSERT wrote, when the back end can do it
    // in the same batch; empty otherwise.
    QString insertReturningIdentity(const QString& insertSql) const;
    // The statement that reads the identity of the last insert on the connection, run right
    // after the insert, for the back end without insertReturningIdentity() (SQLite).
    QString lastIdentityQuery() const;

    // An identifier (table or column name from code) quoted for this back end.
    static QString quote(const QString& identifier);

private:
    Backend m_backend;
};

} // namespace db
