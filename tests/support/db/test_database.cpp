#include "test_database.h"

#include "shell/shared_connection.h"
#include "shell/shell.h"

#include <QTest>

namespace {

bool check(const db::Status& status, const char* what)
{
    if (status.ok())
        return true;
    QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), status.error().description)),
                 __FILE__, __LINE__);
    return false;
}

} // namespace

TestDatabase::TestDatabase() : TestDatabase(ShellTables()) {}

TestDatabase::TestDatabase(const QList<db::TableDef>& tables)
{
    m_path = m_dir.filePath(QStringLiteral("test.sqlite"));
    gConnString = connectionString();
    m_ok = check(gConn.open(gConnString, db::FileMode::CreateIfMissing), "opening the test database")
        && check(db::CreateTables(gConn, tables), "creating the test schema");
}

TestDatabase::~TestDatabase()
{
    gConn.close();
    gConnString.clear();
}

db::Connection& TestDatabase::conn() const { return gConn; }

QString TestDatabase::connectionString() const
{
    return QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(QString(m_path).replace(u'"', QLatin1String("\"\"")));
}

bool TestDatabase::exec(const QString& sql, const QVariantList& params)
{
    const db::Result<qint64> done = gConn.exec(sql, params);
    return check(done.status(), qPrintable(sql));
}

bool TestDatabase::insert(const QString& table, const QStringList& columns, const QVariantList& values)
{
    const db::Result<qint64> done = gConn.insert(table, columns, values);
    return check(done.status(), qPrintable(table));
}

QStringList TestDatabase::rows(const QString& sql, const QVariantList& params) { return QueryRows(sql, params); }

QStringList QueryRows(const QString& sql, const QVariantList& params)
{
    QStringList out;
    const db::Result<db::Rows> rows = gConn.query(sql, params);
    if (!check(rows.status(), qPrintable(sql)))
        return out;
    for (const db::Row& row : *rows) {
        QStringList cells;
        for (int i = 0; i < row.columnCount(); ++i)
            cells.append(row.text(i));
        out.append(cells.join(u'|'));
    }
    return out;
}
