// The ODBC path of the database layer. CI runs it through the SQLite ODBC driver; a real SQL
// Server is used only when SHUHENG_TEST_MSSQL holds an ADO connection string for one
// (for example "Provider=SQLOLEDB.1;Password=...;User ID=sa;Initial Catalog='test';Data Source='host'").

#include "platform/db/connection.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace db;

namespace {

// Text, a date, a bit, a blob and a NULL written and read back, then the identity of an insert.
void writeAndReadBack(Connection& c, const QString& table)
{
    const QString nasty = QStringLiteral("O'Brien 张三 x' or '1'='1; --");
    const QByteArray bytes = QByteArray("\x00\x01\x02\xfe\xff", 5) + QByteArray(4100, '\x7f');
    const QDateTime when(QDate(2019, 12, 31), QTime(23, 59, 58));

    const Result<qint64> first = c.insert(table, {"Name", "Stamp", "Flag", "Data", "Note"},
                                          {nasty, when, true, bytes, NullBytes()});
    QVERIFY2(first.ok(), qPrintable(first ? QString() : first.error().description));
    const Result<qint64> second = c.insert(table, {"Name"}, {QStringLiteral("二")});
    QVERIFY2(second.ok(), qPrintable(second ? QString() : second.error().description));
    QVERIFY(*first > 0);
    QCOMPARE(*second, *first + 1);

    const Result<Rows> rows =
        c.query(QStringLiteral("SELECT ID, Name, Stamp, Flag, Data, Note FROM %1 WHERE Name = ?").arg(table), {nasty});
    QVERIFY2(rows.ok(), qPrintable(rows ? QString() : rows.error().description));
    QCOMPARE(rows->size(), 1);
    const Row& r = rows->first();
    QCOMPARE(r.toInt64("ID"), *first);
    QCOMPARE(r.text("Name"), nasty);
    QCOMPARE(r.dateTime("Stamp"), when);
    QCOMPARE(r.toBool("Flag"), true);
    QCOMPARE(r.bytes("Data"), bytes);
    QVERIFY(r.isNull("Note"));
    QCOMPARE(r.text("Note"), QString());

    const Result<qint64> changed =
        c.exec(QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = ?").arg(table), {QStringLiteral("三"), *second});
    QVERIFY(changed.ok());
    QCOMPARE(*changed, qint64(1));
}

} // namespace

class TestDbOdbc : public QObject {
    Q_OBJECT

private slots:
    void sqliteThroughOdbc()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QFAIL("Qt's ODBC driver (libqt6sql6-odbc) is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odbc.sqlite"));
        Connection c;
        const Status opened = c.openOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + path, Backend::Sqlite);
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().description));
        QVERIFY(c.isAlive());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                                      "Stamp TEXT, Flag INTEGER, Data BLOB, Note BLOB)"))
                    .ok());
        writeAndReadBack(c, QStringLiteral("t"));
    }

    void sqlServerWhenConfigured()
    {
        const QString connectionString = qEnvironmentVariable("SHUHENG_TEST_MSSQL");
        if (connectionString.isEmpty())
            QSKIP("SHUHENG_TEST_MSSQL is not set");
        Connection c;
        const Status opened = c.open(connectionString);
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().description));
        QCOMPARE(c.backend(), Backend::SqlServer);
        const QString table = QStringLiteral("shuheng_odbc_test_%1").arg(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE %1 (ID INT IDENTITY(1,1) PRIMARY KEY, Name NVARCHAR(100), "
                                      "Stamp DATETIME, Flag BIT, Data VARBINARY(MAX), Note VARBINARY(MAX))")
                           .arg(table))
                    .ok());
        writeAndReadBack(c, table);
        const Result<QVariant> len = c.scalar(QStringLiteral("SELECT len(?)"), {QStringLiteral("ab  ")});
        QVERIFY(len.ok());
        QCOMPARE(len->toInt(), 2);
        QVERIFY(c.exec(QStringLiteral("DROP TABLE %1").arg(table)).ok());
    }
};

QTEST_GUILESS_MAIN(TestDbOdbc)
#include "test_db_odbc.moc"
