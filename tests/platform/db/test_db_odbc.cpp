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

// Text (Chinese and quote-laden, and one value long enough to be read in pieces), a date with
// milliseconds the column does not keep, a bit, a decimal, a blob far past 8000 bytes, NULLs of
// several kinds, then the identities of two inserts and a duplicate key. The columns are
// read in one row in their order, the long ones among the short ones.
void writeAndReadBack(Connection& c, const QString& table, int duplicateKeyNumber)
{
    const QString nasty = QStringLiteral("O'Brien 张三 堃镕 x' or '1'='1; --");
    QString memo;
    // The loop stops once memo reaches 70000 characters, and each piece carries the length so far,
    // so the text does not repeat and a value read back in pieces can only match if the pieces
    // come back in order.
    while (memo.size() < 70000)
        memo += QStringLiteral("长文本 line %1；").arg(memo.size());
    // The explicit size of 5 keeps the leading zero byte, which a plain C-string constructor would
    // treat as the end.
    QByteArray bytes = QByteArray("\x00\x01\x02\xfe\xff", 5);
    // The array is padded to at least 100 KiB with the pattern i*7 mod 256, so every byte value
    // appears many times in changing order.
    for (int i = 0; bytes.size() < 100 * 1024; ++i)
        bytes.append(char(i * 7 % 256));
    // The time is whole seconds; the insert adds 789 ms, and the later checks expect them dropped
    // on the way back.
    const QDateTime when(QDate(2019, 12, 31), QTime(23, 59, 58));

    // Note gets a typed NullBytes and Born is left out, so the row holds two NULLs that reach the
    // table in different ways.
    const Result<qint64> first = c.insert(
        table, {"Name", "Memo", "Stamp", "Flag", "Amount", "Data", "Note", "Code"},
        {nasty, memo, when.addMSecs(789), true, 12.5, bytes, NullBytes(), QStringLiteral("A01")});
    QVERIFY2(first.ok(), qPrintable(first ? QString() : first.error().description));
    // This row sends Null for a date, a decimal and a date column, and its Code differs from the
    // first row so both inserts succeed.
    const Result<qint64> second = c.insert(table, {"Name", "Stamp", "Amount", "Born", "Code"},
                                           {QStringLiteral("二"), Null(), Null(), Null(), QStringLiteral("A02")});
    QVERIFY2(second.ok(), qPrintable(second ? QString() : second.error().description));
    QVERIFY(*first > 0);
    // The identities must be consecutive, so insert has to return the key of this row and not of
    // some other insert.
    QCOMPARE(*second, *first + 1);

    // The nasty text is passed as a parameter; finding exactly one row shows its quotes were
    // neither altered nor run as SQL.
    const Result<Rows> rows = c.query(
        QStringLiteral("SELECT ID, Name, Memo, Stamp, Flag, Amount, Data, Note, Born FROM %1 WHERE Name = ?").arg(table),
        {nasty});
    QVERIFY2(rows.ok(), qPrintable(rows ? QString() : rows.error().description));
    QCOMPARE(rows->size(), 1);
    const Row& r = rows->first();
    QCOMPARE(r.toInt64("ID"), *first);
    QCOMPARE(r.text("Name"), nasty);
    QCOMPARE(r.text("Memo"), memo);
    QCOMPARE(r.dateTime("Stamp"), when);
    // Both the typed and the text read of Stamp must show the seconds without the added
    // milliseconds.
    QCOMPARE(r.text("Stamp"), QStringLiteral("2019-12-31 23:59:58"));
    QCOMPARE(r.toBool("Flag"), true);
    QCOMPARE(r.text("Flag"), QStringLiteral("1"));
    QCOMPARE(r.toDouble("Amount"), 12.5);
    // The text form is "12.5", not the column's two-decimal form.
    QCOMPARE(r.text("Amount"), QStringLiteral("12.5"));
    QCOMPARE(r.bytes("Data"), bytes);
    QVERIFY(r.isNull("Note"));
    // Reading a NULL as text gives an empty QString rather than failing.
    QCOMPARE(r.text("Note"), QString());
    QVERIFY(r.isNull("Born"));

    const Result<Rows> nulls = c.query(QStringLiteral("SELECT Stamp, Amount, Born FROM %1 WHERE ID = ?").arg(table),
                                       {*second});
    QVERIFY(nulls.ok() && nulls->size() == 1);
    QVERIFY(nulls->first().isNull("Stamp") && nulls->first().isNull("Amount") && nulls->first().isNull("Born"));

    const Result<qint64> changed = c.exec(QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = ?").arg(table),
                                          {QStringLiteral("三"), *second});
    QVERIFY(changed.ok());
    // exec returns the count of rows the statement changed.
    QCOMPARE(*changed, qint64(1));

    // Code "A01" is already held by the first row, so the UNIQUE column must reject this insert.
    const Result<qint64> duplicate = c.insert(table, {"Name", "Code"}, {QStringLiteral("四"), QStringLiteral("A01")});
    QVERIFY(!duplicate.ok());
    QVERIFY2(duplicate.error().isUniqueViolation(), qPrintable(duplicate.error().description));
    // A zero duplicateKeyNumber skips the number check and leaves only isUniqueViolation.
    if (duplicateKeyNumber != 0)
        QCOMPARE(duplicate.error().number, duplicateKeyNumber);
}

} // namespace

// Runs the shared write-and-read check on two ODBC setups, the second only when SHUHENG_TEST_MSSQL
// is set.
class TestDbOdbc : public QObject {
    Q_OBJECT

private slots:
    void sqliteThroughOdbc()
    {
        // A missing ODBC driver fails the test instead of skipping it, so the ODBC path cannot
        // pass untested.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QFAIL("Qt's ODBC driver (libqt6sql6-odbc) is not installed");
        // The temporary directory, with the database file inside it, is deleted when dir leaves
        // scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odbc.sqlite"));
        Connection c;
        // openOdbc takes a raw ODBC string and is told the backend directly.
        const Status opened = c.openOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + path, Backend::Sqlite);
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().description));
        QVERIFY(c.isAlive());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Memo TEXT, "
                                      "Stamp TEXT, Flag INTEGER, Amount DECIMAL(18,2), Data BLOB, Note BLOB, "
                                      "Born TEXT, Code TEXT UNIQUE)"))
                    .ok());
        // No error number is checked here; only isUniqueViolation must hold.
        writeAndReadBack(c, QStringLiteral("t"), 0);
    }

    void sqlServerWhenConfigured()
    {
        const QString connectionString = qEnvironmentVariable("SHUHENG_TEST_MSSQL");
        if (connectionString.isEmpty())
            QSKIP("SHUHENG_TEST_MSSQL is not set");
        Connection c;
        const Status opened = c.open(connectionString);
        QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().description));
        // open is given only the ADO string and must work out from it that the backend is SQL
        // Server.
        QCOMPARE(c.backend(), Backend::SqlServer);
        // The millisecond suffix gives each run its own table name.
        const QString table = QStringLiteral("shuheng_odbc_test_%1").arg(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE %1 (ID INT IDENTITY(1,1) PRIMARY KEY, Name NVARCHAR(100), "
                                      "Memo NVARCHAR(MAX), Stamp DATETIME, Flag BIT, Amount DECIMAL(18,2), "
                                      "Data VARBINARY(MAX), Note VARBINARY(MAX), Born DATE, Code NVARCHAR(20) UNIQUE)")
                           .arg(table))
                    .ok());
        // The duplicate insert must also report error number 2627.
        writeAndReadBack(c, table, 2627);
        // An insert into a table without an identity yields 0, not a number from elsewhere.
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE %1_plain (Code NVARCHAR(20))").arg(table)).ok());
        const Result<qint64> plain = c.insert(table + QStringLiteral("_plain"), {"Code"}, {QStringLiteral("x")});
        // The table is dropped before plain is checked, since a failed QVERIFY returns from the
        // slot at once.
        QVERIFY(c.exec(QStringLiteral("DROP TABLE %1_plain").arg(table)).ok());
        QVERIFY2(plain.ok(), qPrintable(plain ? QString() : plain.error().description));
        QCOMPARE(*plain, qint64(0));
        // SQL Server's len ignores trailing spaces, so "ab  " counts as 2.
        const Result<QVariant> len = c.scalar(QStringLiteral("SELECT len(?)"), {QStringLiteral("ab  ")});
        QVERIFY(len.ok());
        QCOMPARE(len->toInt(), 2);
        QVERIFY(c.exec(QStringLiteral("DROP TABLE %1").arg(table)).ok());
    }
};

QTEST_GUILESS_MAIN(TestDbOdbc)
#include "test_db_odbc.moc"
