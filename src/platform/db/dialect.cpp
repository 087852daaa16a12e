#include "platform/db/dialect.h"

namespace db {

QString Dialect::selectFirst(int n, const QString& rest) const
{
    if (m_backend == Backend::SqlServer) {
        // TOP follows DISTINCT: "SELECT TOP 1 DISTINCT" is a syntax error on SQL Server.
        static const QLatin1String distinct("DISTINCT ");
        if (rest.startsWith(distinct, Qt::CaseInsensitive))
            return QStringLiteral("SELECT DISTINCT TOP %1 %2").arg(n).arg(rest.mid(distinct.size()));
        return QStringLiteral("SELECT TOP %1 %2").arg(n).arg(rest);
    }
    return QStringLiteral("SELECT %1 LIMIT %2").arg(rest).arg(n);
}

QString Dialect::insertReturningIdentity(const QString& insertSql) const
{
    // SCOPE_IDENTITY() only sees inserts of its own batch (the driver runs a statement with
    // parameters as one sp_executesql batch), not rows a trigger adds elsewhere; NOCOUNT keeps
    // the INSERT's row count from arriving as a result of its own ahead of the SELECT.
    // @@ROWCOUNT is still the INSERT's: 0 when it failed, for a driver that lets the batch run
    // on to the SELECT without reporting the INSERT's error.
    if (m_backend == Backend::SqlServer)
        return QStringLiteral("SET NOCOUNT ON; %1; SELECT CAST(SCOPE_IDENTITY() AS BIGINT), @@ROWCOUNT").arg(insertSql);
    return QString();
}

QString Dialect::lastIdentityQuery() const
{
    // Only SQLite gets here: SQL Server reads its identity in the insert's own batch, and a
    // separate @@IDENTITY would also count rows a trigger inserted elsewhere.
    return QStringLiteral("SELECT last_insert_rowid()");
}

QString Dialect::quote(const QString& identifier)
{
    // Both back ends accept double-quoted identifiers (SQL Server with QUOTED_IDENTIFIER on,
    // which ODBC drivers set); square brackets would also do but cannot be escaped in SQLite.
    QString quoted = identifier;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace db
