// The connection counts every statement it sends to the database: what a user action costs in
// round trips, which the scale benchmark reports.

#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QTemporaryDir>
#include <QTest>

using namespace db;

class TestStatementCount : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Every test function shares this connection and its file. Rows left by earlier cases (the
    // inserts, the batch) stay in the table, which is why each case resets the count before it
    // acts.
    Connection m_conn;

private slots:
    void initTestCase()
    {
        // The open and the table creation are sent before any case resets the count, so they never
        // reach a comparison.
        QVERIFY(m_conn
                    .open(QStringLiteral("Provider=SQLite;Data Source=") + m_dir.filePath("count.sqlite"),
                          FileMode::CreateIfMissing)
                    .ok());
        // The ID identity column is what the insert case reads back after its row, its second
        // counted statement.
        const TableDef people{QStringLiteral("人员"), {Identity(QStringLiteral("ID")), Text(QStringLiteral("姓名"), 50)}};
        QVERIFY(CreateTables(m_conn, {people}).ok());
    }

    void countsWhatIsSent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("statements");
        QTest::newRow("query") << "query" << qint64(1);
        QTest::newRow("scalar") << "scalar" << qint64(1);
        QTest::newRow("exec") << "exec" << qint64(1);
        // The row, then its identity read back.
        QTest::newRow("insert") << "insert" << qint64(2);
        // Begin, two statements, commit.
        QTest::newRow("batch") << "batch" << qint64(4);
        // Begin, the statement, rollback.
        QTest::newRow("transaction rolled back") << "rollback" << qint64(3);
        // Only the outer transaction begins and commits.
        QTest::newRow("nested transactions") << "nested" << qint64(3);
        // A statement the database refuses was still sent.
        QTest::newRow("failing statement") << "failing" << qint64(1);
        QTest::newRow("liveness probe") << "alive" << qint64(1);
    }

    void countsWhatIsSent()
    {
        QFETCH(QString, action);
        QFETCH(qint64, statements);
        // Resetting first makes each data row count from zero, whatever the earlier rows or
        // initTestCase sent.
        m_conn.resetStatementCount();
        QCOMPARE(m_conn.statementCount(), qint64(0));
        const QString insert = QStringLiteral("INSERT INTO 人员 (姓名) VALUES (?)");
        if (action == "query") {
            QVERIFY(m_conn.query(QStringLiteral("SELECT 姓名 FROM 人员")).ok());
        } else if (action == "scalar") {
            QVERIFY(m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM 人员")).ok());
        } else if (action == "exec") {
            // The statement is counted once, whether or not its WHERE matches a row.
            QVERIFY(m_conn.exec(QStringLiteral("UPDATE 人员 SET 姓名 = ? WHERE ID = 0"), {"甲"}).ok());
        } else if (action == "insert") {
            QVERIFY(m_conn.insert(QStringLiteral("人员"), {QStringLiteral("姓名")}, {"O'Brien"}).ok());
        } else if (action == "batch") {
            QVERIFY(m_conn.batch({{insert, {"乙"}}, {insert, {"丙"}}}).ok());
        } else if (action == "rollback") {
            // The transaction is never committed. Its destructor runs when this branch's scope
            // closes, before the comparison below, so the rollback it sends is already in the
            // count: 1 + 1 + 1 = 3.
            Transaction transaction(m_conn);
            QVERIFY(transaction.ok());
            QVERIFY(m_conn.exec(insert, {"丁"}).ok());
        } else if (action == "nested") {
            Transaction outer(m_conn);
            {
                // The inner transaction adds no statement of its own, neither on creation nor on
                // commit. The total is the outer begin, the insert and the outer commit.
                Transaction inner(m_conn);
                QVERIFY(m_conn.exec(insert, {"戊"}).ok());
                QVERIFY(inner.commit().ok());
            }
            QVERIFY(outer.commit().ok());
        } else if (action == "failing") {
            QVERIFY(!m_conn.query(QStringLiteral("SELECT 没有的列 FROM 人员")).ok());
        } else if (action == "alive") {
            // The probe is counted like any other statement.
            QVERIFY(m_conn.isAlive());
        }
        QCOMPARE(m_conn.statementCount(), statements);
    }

    // The counter only grows between resets. Three SELECT 1 give 3, and only resetStatementCount
    // brings it back to 0.
    void keepsCountingUntilReset()
    {
        m_conn.resetStatementCount();
        // Each query adds exactly one, so the total equals the loop count.
        for (int i = 0; i < 3; ++i)
            QVERIFY(m_conn.query(QStringLiteral("SELECT 1")).ok());
        QCOMPARE(m_conn.statementCount(), qint64(3));
        m_conn.resetStatementCount();
        QCOMPARE(m_conn.statementCount(), qint64(0));
    }
};

// These cases need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStatementCount)
#include "test_statement_count.moc"
