#pragma once
// One database connection: a thin object over a QSqlDatabase with a name of its own.
//
// Every value reaches the database bound to a '?' placeholder; SQL text comes from code only.
// Dates are bound as QDate/QDateTime (stored on SQLite as "YYYY-MM-DD HH:MM:SS"), bools as 0/1,
// QByteArray as a blob, a QString as text (a null QString binds as the empty text; bind
// db::Null() for NULL). Reading is forward-only; rows come back in memory (rows.h).
//
// The connection string is never logged, and no error text carries the password.

#include "platform/db/connection_string.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/rows.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <type_traits>

class QSqlQuery;

namespace db {

// A NULL to bind into any column but a binary one (on SQL Server it travels as a NULL of
// character type); NullBytes() is the NULL that SQL Server accepts for a binary column.
inline QVariant Null() { return QVariant(); }
inline QVariant NullBytes() { return QVariant(QMetaType::fromType<QByteArray>()); }
// An optional text column: the empty text is stored as NULL.
inline QVariant TextOrNull(const QString& text) { return text.isEmpty() ? Null() : QVariant(text); }

struct Statement {
    QString sql;
    QVariantList params;
};

// Whether opening an SQLite file may create it.
enum class FileMode { MustExist, CreateIfMissing };

// Told when a statement starts waiting for another program that holds the database (true) and
// when that wait is over (false), so that the user sees the hourglass meanwhile. One for the
// whole program; null (the default) tells nobody. While a statement waits, the thread's event
// loop runs for everything but user input (windows repaint, timers fire); a statement that
// code run meanwhile sends over the same connection is refused at once as a busy database.
using BusyWaitHook = void (*)(bool waiting);
void SetBusyWaitHook(BusyWaitHook hook);

// Whether a statement is waiting for another program that holds the database now. Code that
// the event loop runs meanwhile (a window the window manager activates, say) must not read or
// write: it hands its work to AfterLockWait instead.
bool LockWaitInProgress();
// Runs `work` once no statement waits any more: from the event loop, after the wait has ended,
// in the order given. At once when no statement waits.
void AfterLockWait(std::function<void()> work);

class Connection;
// Told when a connection has opened an SQLite file and accepted it as this program's, and just
// before it closes it, while SQLite should still hold its locks on it; the tests check them
// there. `path` names the file as SQLite does (absolute, links resolved). One pair for the whole
// program; null members (the default) tell nobody.
struct SqliteFileHooks {
    void (*opened)(Connection& connection, const QString& path) = nullptr;
    void (*closing)(Connection& connection, const QString& path) = nullptr;
};
void SetSqliteFileHooks(SqliteFileHooks hooks);

// How long a statement waits for another program that holds an SQLite database before it gives
// up with a "database is locked" error.
inline constexpr int kDefaultBusyTimeoutMs = 30000;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database an ADO-style connection string names (connection_string.h), after
    // closing whatever this object had open. An SQLite file must exist unless `mode` says
    // otherwise; a file that holds tables must hold `requiredTables` (the tables that make it
    // this program's database), else it is refused before anything in it is changed.
    // Connect timeout 30 s; no command timeout.
    Status open(const QString& connectionString, FileMode mode = FileMode::MustExist,
                const QStringList& requiredTables = {});
    // Opens a data source through any ODBC driver with a ready ODBC connection string;
    // `backend` names the SQL dialect it speaks.
    Status openOdbc(const QString& odbcConnectionString, Backend backend);
    void close();

    bool isOpen() const;
    // Open and answering a trivial query: a cheap test for a lost connection.
    bool isAlive() const;

    Backend backend() const { return m_dialect.backend(); }
    const Dialect& dialect() const { return m_dialect; }

    // Rows of a query.
    Result<Rows> query(const QString& sql, const QVariantList& params = {}) const;
    // Rows of a query made into records, one per row, by `toRecord(const Row&)`:
    //     gConn.query(sql, {code}, [](const db::Row& row) { return Office{row.text(0), row.text(1)}; })
    template <class ToRecord>
    auto query(const QString& sql, const QVariantList& params, ToRecord toRecord) const
        -> Result<QList<std::decay_t<std::invoke_result_t<ToRecord&, const Row&>>>>;
    // Hands every row to `sink(context, row)` as it is read, so that a long list is never held
    // twice (as rows, then as records). The row is valid only during the call; the sink must
    // not send statements over this connection.
    using RowSink = void (*)(void* context, const Row& row);
    Status readEach(const QString& sql, const QVariantList& params, RowSink sink, void* context) const;
    // The first column of the first row; an invalid QVariant when there is no row.
    Result<QVariant> scalar(const QString& sql, const QVariantList& params = {}) const;
    // The first column of the first row as a whole number (a COUNT, a MAX); 0 when there is
    // no row or the value is NULL.
    Result<qint64> count(const QString& sql, const QVariantList& params = {}) const;
    // Runs a statement; the number of rows it changed.
    Result<qint64> exec(const QString& sql, const QVariantList& params = {});
    // Runs a write meant for rows the user chose by their key. No row changed is the error
    // Error::kRowNotFound (the row has gone meanwhile). execOne also refuses to change more
    // than one row (Error::kTooManyRows): it runs inside a transaction of its own when the
    // caller has none, so that such a write is undone; inside the caller's transaction either
    // error makes the whole transaction roll back.
    Status execOne(const QString& sql, const QVariantList& params = {});
    Status execSome(const QString& sql, const QVariantList& params = {});
    // How many rows a hold's key names: exactly one (execOne), or one or more (execSome).
    enum class HoldRows { One, Some };
    // Inside the caller's transaction: keeps the rows of `table` whose `keyColumn` is `key` from
    // going until the commit, and fails with Error::kRowNotFound when they have gone already.
    // For a write under a row the user chose. It is an update that sets `column` to itself: a
    // write rather than a read, because on SQL Server a read holds no lock and another user's
    // delete could still come between it and the rows written under the held ones. The table
    // and column names come from the program, never from input; the key is bound. Outside a
    // transaction it sends nothing and fails with Error::kHoldOutsideTransaction: a hold that
    // commits alone keeps nothing, and the write under it would look safe without being so.
    // With `columnIs`, only rows whose `column` has that value count (a row that has lost the
    // mark the write relies on has gone as far as the write is concerned).
    Status hold(const QString& table, const QString& column, const QString& keyColumn, const QVariant& key,
                HoldRows rows = HoldRows::One, const QVariant& columnIs = QVariant());
    // Inserts one row and returns the identity the database gave it (0 when the back end
    // reports none).
    Result<qint64> insert(const QString& table, const QStringList& columns, const QVariantList& values);
    Result<qint64> insert(const QString& insertSql, const QVariantList& params);
    // Runs the statements in one transaction: all of them or none.
    Status batch(const QList<Statement>& statements);

    bool inTransaction() const { return m_transactionDepth > 0; }

    // SQLite: moves what the "-wal" holds into the database file and empties the "-wal", so that
    // the file alone holds every committed row (as before it takes another name, where its
    // "-wal" would not follow it). The close does the same but cannot fail: a write refused there
    // (a full disk, the file-size limit) would leave those rows in the "-wal" without a word.
    // Nothing to do on another back end.
    Status checkpoint();

    // SQLite: how long one statement waits for a lock another program holds; each statement
    // waits at most this long, once.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Statements sent to the database since this object was made or the count was reset:
    // queries, commands, the identity read-back of an insert, the liveness probe, and the
    // begin, commit and rollback of a transaction. Each is a round trip to a server, so this
    // is what a benchmark counts per user action.
    qint64 statementCount() const { return m_statementCount; }
    void resetStatementCount() { m_statementCount = 0; }
    // For tests and the odd driver-specific need.
    QSqlDatabase database() const { return m_db; }

private:
    friend class Transaction;
    Status openPlan(const OpenPlan& plan, FileMode mode, const QStringList& requiredTables);
    Status beginTransaction();
    Status commitTransaction();
    void rollbackTransaction();
    Error notOpen() const;
    Status run(QSqlQuery& q, const QString& sql, const QVariantList& params) const;
    Status prepareSqliteFile(const OpenPlan& plan, FileMode mode, const QStringList& requiredTables);
    static int sqliteBusy(void* self, int count);
    void endBusyWait() const;
    friend class StatementScope;

    QString m_name;
    QSqlDatabase m_db;
    Dialect m_dialect;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
    mutable qint64 m_statementCount = 0;
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
    mutable qint64 m_busySince = -1;   // ms since the epoch when the current statement began to wait
    mutable bool m_inBusyWait = false; // events are being handled while a statement waits
    QString m_sqliteFile;              // the SQLite file open, as SQLite names it
    quint64 m_sqliteGuard = 0;         // its entry in the open guard, so that nothing else reaches it
    bool m_sqliteAccepted = false;     // and found to be this program's
};

template <class ToRecord>
auto Connection::query(const QString& sql, const QVariantList& params, ToRecord toRecord) const
    -> Result<QList<std::decay_t<std::invoke_result_t<ToRecord&, const Row&>>>>
{
    using Record = std::decay_t<std::invoke_result_t<ToRecord&, const Row&>>;
    struct Reading {
        ToRecord& toRecord;
        QList<Record> records;
    } reading{toRecord, {}};
    const Status read = readEach(
        sql, params,
        [](void* context, const Row& row) {
            auto* state = static_cast<Reading*>(context);
            state->records.append(state->toRecord(row));
        },
        &reading);
    if (!read)
        return read.error();
    return std::move(reading.records);
}

// Runs while it lives inside one transaction; rolls back unless committed. Transactions
// nest: an inner guard that is not committed makes the outer commit fail and roll back.
class [[nodiscard]] Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the transaction began.
    bool ok() const { return m_status.ok(); }
    explicit operator bool() const { return ok(); }
    const Status& status() const { return m_status; }

    Status commit();

private:
    Connection* m_connection;
    Status m_status;
    bool m_active = false;
};

} // namespace db
