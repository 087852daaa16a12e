// The demo database and the large organisation, row for row: a digest of every table's rows,
// read in key order, against the digest of the rows as they stood when each subsystem's rows
// moved into a file of its own. Nothing in either database varies from run to run (stamps and
// dates are fixed, the large organisation's names come from a seeded generator), so every
// column counts.
//
// A change to the demo rows on purpose changes the digest: the failure prints the new one, and
// the rows each table holds, to compare with a run before the change.

#include "app/demo_database.h"
#include "app/large_organisation.h"
#include "platform/db/connection.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TableDigest {
    QString table;
    qint64 rows = 0;
};

// Each value as SQLite quotes it (type and bytes: NULL, 12, 1.5, 'text', X'0A0B'), rows in the
// order of the primary key, or of every column where a table has none.
QByteArray digestOf(const QString& path, QList<TableDigest>& tables)
{
    db::Connection c;
    if (!c.open(QStringLiteral("Provider=SQLite;Data Source=") + path).ok())
        return {};
    QSqlDatabase database = c.database();
    QStringList names;
    {
        QSqlQuery q(database);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                                   " ORDER BY name")))
            return {};
        while (q.next())
            names.append(q.value(0).toString());
    }
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const QString& table : names) {
        QStringList columns;
        QMap<int, QString> key;
        QSqlQuery info(database);
        if (!info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            return {};
        while (info.next()) {
            const QString column = u'"' + info.value(1).toString() + u'"';
            columns.append(column);
            if (info.value(5).toInt() > 0)
                key.insert(info.value(5).toInt(), column);
        }
        QStringList order = key.isEmpty() ? columns : key.values();
        for (QString& column : order)
            column += QStringLiteral(" COLLATE BINARY");
        QStringList quoted;
        for (const QString& column : columns)
            quoted.append(QStringLiteral("quote(%1)").arg(column));
        QSqlQuery rows(database);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3").arg(quoted.join(u','), table, order.join(u','))))
            return {};
        all.addData(table.toUtf8() + '\n');
        TableDigest seen{table, 0};
        while (rows.next()) {
            ++seen.rows;
            for (int i = 0; i < columns.size(); ++i)
                all.addData(rows.value(i).toString().toUtf8() + '\x1f');
            all.addData("\n");
        }
        tables.append(seen);
    }
    return all.result().toHex();
}

QString describe(const QList<TableDigest>& tables)
{
    QStringList lines;
    for (const TableDigest& t : tables)
        lines.append(QStringLiteral("%1 %2").arg(t.table).arg(t.rows));
    return lines.join(u'\n');
}

} // namespace

class TestDemoDigest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void demoDatabaseRowForRow()
    {
        const QString path = m_dir.filePath(QStringLiteral("demo.sqlite"));
        QVERIFY(CreateDemoDatabase(path).ok());
        QList<TableDigest> tables;
        const QByteArray digest = digestOf(path, tables);
        QVERIFY(!digest.isEmpty());
        QVERIFY2(
            digest == "65b0a6507bd6710ca61711ee007c24d6792b6bcf996bbbbcc19e4732fcdc8952",
            qPrintable(QStringLiteral("digest %1 of the rows\n%2").arg(QString::fromLatin1(digest), describe(tables))));
    }

    void largeOrganisationRowForRow()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.sqlite"));
        const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, 1);
        QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().description));
        QList<TableDigest> tables;
        const QByteArray digest = digestOf(path, tables);
        QVERIFY(!digest.isEmpty());
        QVERIFY2(
            digest == "723b32a9809210e3f871d01d020f5a53826be6c2818c5bfcd0763e1949259801",
            qPrintable(QStringLiteral("digest %1 of the rows\n%2").arg(QString::fromLatin1(digest), describe(tables))));
    }
};

QTEST_GUILESS_MAIN(TestDemoDigest)
#include "test_demo_digest.moc"
