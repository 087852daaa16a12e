#include "platform/db/connection.h"

#include "platform/db/database_file.h"
#include "platform/db/open_guard.h"
#include "platform/db/sqlite_semantics.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/statvfs.h>
#else
#include <QStorageInfo>
#endif

namespace db {

// One row, filled anew for each row a statement gives, so that reading a row allocates nothing
// of its own unless a reader keeps a copy of it.
class RowReader {
public:
    RowReader(QSharedPointer<const QStringList> names, int columns)
        : m_columns(columns), m_row(std::move(names), QVariantList(columns))
    {
    }
    // The values to overwrite with the next row's; fresh ones when a reader kept the last row.
    QVariantList& next()
    {
        if (!m_row.m_values.isDetached())
            m_row.m_values = QVariantList(m_columns);
        return m_row.m_values;
    }
    const Row& row() const { return m_row; }

private:
    int m_columns;
    Row m_row;
};

namespace {

BusyWaitHook g_busyWaitHook = nullptr;
SqliteFileHooks g_sqliteFileHooks;

// Statements waiting for another program now, and the work put off until none does.
int g_lockWaits = 0;
std::vector<std::function<void()>> g_afterLockWait;
bool g_afterLockWaitPosted = false;

void runAfterLockWait()
{
    g_afterLockWaitPosted = false;
    // Another statement began to wait before this ran: its end posts the work again.
    if (g_lockWaits > 0)
        return;
    const std::vector<std::function<void()>> work = std::exchange(g_afterLockWait, {});
    for (const std::function<void()>& piece : work)
        piece();
}

// From the event loop, not from the end of the statement itself: the code that sent the
// statement goes on first (the rest of its transaction, say).
void postAfterLockWait()
{
    if (g_afterLockWaitPosted || g_afterLockWait.empty())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        runAfterLockWait();
        return;
    }
    g_afterLockWaitPosted = true;
    QMetaObject::invokeMethod(application, &runAfterLockWait, Qt::QueuedConnection);
}

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("shuheng-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Driver texts should never carry a password, but a driver that echoes its connection string
// must not leak it either. Very short passwords are left alone: replacing them would garble
// the whole text.
QString withoutSecret(QString text, const QString& secret)
{
    if (secret.size() >= 3)
        text.replace(secret, QStringLiteral("***"));
    return text;
}

// True when `file`, or the folder it would be made in, is on a file system that takes no writes.
bool onReadOnlyFileSystem(const QString& file)
{
#ifdef Q_OS_UNIX
    struct statvfs place {};
    if (::statvfs(QFile::encodeName(file).constData(), &place) != 0
        && (errno != ENOENT || ::statvfs(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &place) != 0))
        return false;
    return (place.f_flag & ST_RDONLY) != 0;
#else
    const QStorageInfo place(QFileInfo(file).absolutePath());
    return place.isValid() && place.isReadOnly();
#endif
}

// `error`, of a database file SQLite could not write or could not make its own files beside,
// said as it is when the file is on a file system that takes no writes (a share mounted
// read-only, read-only media): SQLite says no more there than that it cannot open (the "-wal"
// it would make), with the system's reason of its last try, a "-wal" that is not there, or it
// finds the file read-only, as for a want of permission. The number stays as it came.
Error unwritableOnReadOnlyFileSystem(const OpenPlan& plan, const QString& file, Error error)
{
    if (!onReadOnlyFileSystem(file))
        return error;
    error.description =
        QStringLiteral("%1不能写入：它在只读的文件系统上（如以只读方式挂载的共享文件夹或只读介质）。").arg(plan.target);
    error.systemError = EROFS;
    return error;
}

Error openFailure(const OpenPlan& plan, const QSqlError& sqlError)
{
    Error error = Error::fromSql(sqlError);
    const QString detail = withoutSecret(error.description, plan.secret);
    const QString native = sqlError.nativeErrorCode();
    QString what;
    if (plan.qtDriver == QLatin1String("QODBC")
        && (detail.contains(QLatin1String("IM002")) || detail.contains(QLatin1String("Can't open lib"))
            || detail.contains(QLatin1String("Data source name not found")))) {
        what = QStringLiteral("找不到所需的 ODBC 驱动程序，无法打开%1").arg(plan.target);
    } else if (error.number == 18456 || native.contains(QLatin1String("28000"))
               || detail.contains(QLatin1String("Login failed"), Qt::CaseInsensitive)) {
        what = QStringLiteral("数据库服务器拒绝了登录，无法打开%1").arg(plan.target);
    } else {
        what = QStringLiteral("无法连接%1").arg(plan.target);
    }
    QString said = detail;
    // SQLite's words about the file (it cannot be opened, is no database) in Chinese; by now
    // the driver has let go of the connection, and with it of the system's reason.
    if (plan.qtDriver == QLatin1String("QSQLITE")) {
        if (const QString text = Error::sqliteFileFailureText(error.number, 0); !text.isEmpty())
            said = text;
    }
    error.description = said.isEmpty() ? what + QStringLiteral("。") : what + QStringLiteral("：") + said;
    if (error.number == Error::kDriverFailure)
        error.number = Error::kConnectionFailed;
    if (plan.qtDriver == QLatin1String("QSQLITE") && (error.number & 0xFF) == SQLITE_CANTOPEN)
        return unwritableOnReadOnlyFileSystem(plan, plan.databaseName, error);
    return error;
}

// SQLite's own opens and removals of the database and its companions (and the folders its
// VFS may make for them) go past the open guard (open_guard.h); every other such call in the
// process is refused, those beside any SQLite database included. The unix VFS family shares
// one table of system calls, so this covers every connection, Qt's driver's and the SQLite ODBC
// driver's; it is done as the program starts, so that a connection opened before ours passes too.
void letSqlitePassTheGuard()
{
#ifndef Q_OS_WIN
    static std::once_flag done;
    std::call_once(done, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall)
            return;
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&detail::OpenPastTheGuard));
        vfs->xSetSystemCall(vfs, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&detail::UnlinkPastTheGuard));
        vfs->xSetSystemCall(vfs, "mkdir", reinterpret_cast<sqlite3_syscall_ptr>(&detail::MkdirPastTheGuard));
        vfs->xSetSystemCall(vfs, "rmdir", reinterpret_cast<sqlite3_syscall_ptr>(&detail::RmdirPastTheGuard));
    });
#endif
}

[[maybe_unused]] const bool g_sqlitePassesTheGuard = (letSqlitePassTheGuard(), true);

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// SQLite's failure `error` with the system's error number behind it, when a file call failed,
// and, when it is about SQLite's files, said in Chinese (Error::sqliteFileFailureText); its
// number stays as it came. Every failure of SQLite's that carries SQLite's words passes here. Told
// by SQLite's own code for the failure: Qt's driver does not always pass it on (a commit).
Error withSystemError(sqlite3* handle, Error error)
{
    if (!handle)
        return error;
    const int code = sqlite3_extended_errcode(handle);
    const int failed = code & 0xFF;
    if (failed == SQLITE_IOERR || failed == SQLITE_CANTOPEN)
        error.systemError = sqlite3_system_errno(handle);
    // The connection's code is that of its last call: the failure's own when it gave one, and
    // the one failure it can be when it gave none.
    if (error.number == code || error.number == failed || error.number == Error::kDriverFailure) {
        if (const QString text = Error::sqliteFileFailureText(code, error.systemError); !text.isEmpty())
            error.description = text;
    }
    return error;
}

QVariant bindable(const QVariant& value, Backend backend)
{
    if (!value.isValid()) {
        // Qt's ODBC driver sends an untyped NULL as a NULL varbinary, which SQL Server will not
        // convert implicitly into date, datetime2, time, float or real columns. A NULL of
        // character type converts into every column type but the binary ones, which take
        // NullBytes().
        if (backend == Backend::SqlServer)
            return QVariant(QMetaType::fromType<QString>());
        return value;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        // Qt binds a null QString as NULL; text from a control is text, even when empty.
        // With FreeTDS, Qt's ODBC driver switches its Unicode binding off: text goes as UTF-8
        // varchar and FreeTDS converts it to the database collation's code page, so Chinese
        // survives on a Chinese collation (GBK) but a character outside that code page would
        // arrive as '?'. The Windows driver binds nvarchar.
        if (static_cast<const QString*>(value.constData())->isNull())
            return QVariant(QStringLiteral(""));
        return value;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return backend == Backend::Sqlite ? QVariant() : QVariant(QMetaType::fromType<QDateTime>());
        if (backend == Backend::Sqlite)
            return date.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        return QDateTime(date, QTime(0, 0));
    }
    case QMetaType::QDateTime: {
        QDateTime stamp = value.toDateTime();
        if (!stamp.isValid())
            return backend == Backend::Sqlite ? QVariant() : QVariant(QMetaType::fromType<QDateTime>());
        if (backend == Backend::Sqlite)
            return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        stamp.setTime(QTime(stamp.time().hour(), stamp.time().minute(), stamp.time().second()));
        return stamp;
    }
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: return value;
    }
}

Status prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& params, Backend backend)
{
    if (!q.prepare(sql))
        return Error::fromSql(q.lastError());
    for (const QVariant& p : params)
        q.addBindValue(bindable(p, backend));
    if (!q.exec())
        return Error::fromSql(q.lastError());
    return {};
}

Status readEach(QSqlQuery& q, Connection::RowSink sink, void* context)
{
    const QSqlRecord record = q.record();
    const int columns = int(record.count());
    QStringList names;
    names.reserve(columns);
    for (int i = 0; i < columns; ++i)
        names.append(record.fieldName(i));
    RowReader reader(QSharedPointer<const QStringList>::create(std::move(names)), columns);
    while (q.next()) {
        QVariantList& values = reader.next();
        for (int i = 0; i < columns; ++i)
            values[i] = q.value(i);
        sink(context, reader.row());
    }
    if (q.lastError().isValid())
        return Error::fromSql(q.lastError());
    return {};
}

// Null as Qt's SQL drivers take it: no value, or a null of a type that has one.
bool isNullValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(value.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(value.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(value.constData())->isNull();
    case QMetaType::QUuid: return static_cast<const QUuid*>(value.constData())->isNull();
    default: return false;
    }
}

// Reading through QSqlQuery costs a QVariant per value twice over (the driver's row cache, then
// the copy out of it) and a virtual call or two per value; on the large trees that is as much
// as the query itself. So SQLite's rows are read straight from the statement, into the values
// the Qt driver would give (its binding and its value kinds, mirrored here): integers as
// qint64, reals as the precision policy says, text as QString, blobs as QByteArray, NULL as a
// null QString. Errors carry the same codes and texts as the driver's.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3* handle) : m_handle(handle) {}
    ~SqliteStatement() { sqlite3_finalize(m_stmt); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    Status prepare(const QString& sql)
    {
        const void* tail = nullptr;
        const int rc = sqlite3_prepare16_v2(m_handle, sql.constData(), int((sql.size() + 1) * sizeof(QChar)), &m_stmt,
                                            &tail);
        if (rc != SQLITE_OK)
            return failure(QStringLiteral("Unable to execute statement"), QSqlError::StatementError, rc);
        if (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty()) {
            sqlite3_finalize(std::exchange(m_stmt, nullptr));
            return failure(QStringLiteral("Unable to execute multiple statements at a time"), QSqlError::StatementError,
                           SQLITE_MISUSE);
        }
        return {};
    }

    Status bind(const QVariantList& params)
    {
        if (sqlite3_bind_parameter_count(m_stmt) != params.size())
            return Error::fromSql(
                QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError));
        for (int i = 0; i < int(params.size()); ++i) {
            const int rc = bindOne(i + 1, params.at(i));
            if (rc != SQLITE_OK)
                return failure(QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, rc);
        }
        return {};
    }

    Status readEach(QSql::NumericalPrecisionPolicy precision, Connection::RowSink sink, void* context)
    {
        const int columns = sqlite3_column_count(m_stmt);
        std::optional<RowReader> reader;
        for (;;) {
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_DONE)
                return {};
            if (rc != SQLITE_ROW) {
                if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT)
                    return failure(QStringLiteral("Unable to fetch row"), QSqlError::ConnectionError,
                                   sqlite3_reset(m_stmt));
                return failure(QStringLiteral("Unable to fetch row"), QSqlError::ConnectionError, rc);
            }
            if (!reader)
                reader.emplace(columnNames(columns), columns);
            QVariantList& values = reader->next();
            for (int i = 0; i < columns; ++i)
                values[i] = value(i, precision);
            sink(context, reader->row());
        }
    }

private:
    Error failure(const QString& driverText, QSqlError::ErrorType type, int code) const
    {
        const auto* message = static_cast<const QChar*>(sqlite3_errmsg16(m_handle));
        return withSystemError(m_handle,
                               Error::fromSql(QSqlError(driverText, QString(message), type, QString::number(code))));
    }

    int bindOne(int slot, const QVariant& value)
    {
        if (isNullValue(value))
            return sqlite3_bind_null(m_stmt, slot);
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            return sqlite3_bind_blob(m_stmt, slot, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
        }
        case QMetaType::Int:
        case QMetaType::Bool: return sqlite3_bind_int(m_stmt, slot, value.toInt());
        case QMetaType::Double: return sqlite3_bind_double(m_stmt, slot, value.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong: return sqlite3_bind_int64(m_stmt, slot, value.toLongLong());
        case QMetaType::QDateTime: return bindText(slot, value.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime: return bindText(slot, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        case QMetaType::QString: {
            const auto* text = static_cast<const QString*>(value.constData());
            return sqlite3_bind_text16(m_stmt, slot, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
        }
        default: return bindText(slot, value.toString());
        }
    }

    int bindText(int slot, const QString& text)
    {
        return sqlite3_bind_text16(m_stmt, slot, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }

    QSharedPointer<const QStringList> columnNames(int columns) const
    {
        QStringList names;
        names.reserve(columns);
        for (int i = 0; i < columns; ++i)
            names.append(QString(static_cast<const QChar*>(sqlite3_column_name16(m_stmt, i))).remove(u'"'));
        return QSharedPointer<const QStringList>::create(std::move(names));
    }

    QVariant value(int column, QSql::NumericalPrecisionPolicy precision) const
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                              sqlite3_column_bytes(m_stmt, column));
        case SQLITE_INTEGER: return qint64(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            switch (precision) {
            case QSql::LowPrecisionInt32: return sqlite3_column_int(m_stmt, column);
            case QSql::LowPrecisionInt64: return qint64(sqlite3_column_int64(m_stmt, column));
            default: return sqlite3_column_double(m_stmt, column);
            }
        case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
        default: return text(column);
        }
    }

    // SQLite keeps text as UTF-8; Qt's decoder reads it in one pass where SQLite's own
    // conversion to UTF-16 takes two and an allocation. Text Qt's decoder would have to mend
    // (a lone surrogate that SQLite kept from the text it was given, say) goes through SQLite's
    // conversion after all, so that it reads as the driver reads it.
    QString text(int column) const
    {
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        const qsizetype bytes = sqlite3_column_bytes(m_stmt, column);
        if (utf8 && bytes > 0) {
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            QString decoded = decoder.decode(QByteArrayView(utf8, bytes));
            if (!decoder.hasError())
                return decoded;
        }
        const auto* utf16 = static_cast<const QChar*>(sqlite3_column_text16(m_stmt, column));
        return QString(utf16, sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(QChar)));
    }

    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

void SetBusyWaitHook(BusyWaitHook hook) { g_busyWaitHook = hook; }

void SetSqliteFileHooks(SqliteFileHooks hooks) { g_sqliteFileHooks = hooks; }

bool LockWaitInProgress() { return g_lockWaits > 0; }

void AfterLockWait(std::function<void()> work)
{
    if (g_lockWaits == 0) {
        work();
        return;
    }
    g_afterLockWait.push_back(std::move(work));
}

// Every statement runs inside one: code that runs while another statement of the connection
// waits (a timer, say) gets a busy database at once instead of a statement inside SQLite's
// busy handler; and the wait of the statement, when it had to wait, ends with the scope.
class StatementScope {
public:
    explicit StatementScope(const Connection& connection) : m_connection(connection) {}
    ~StatementScope()
    {
        if (!reentered())
            m_connection.endBusyWait();
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

    bool reentered() const { return m_reentered; }

private:
    const Connection& m_connection;
    const bool m_reentered = m_connection.m_inBusyWait;
};

namespace {

// Lets the thread's event loop run for `ms` milliseconds, for everything but user input, so
// that the windows repaint and timers fire while a statement waits. Without an event loop to
// run (no application, another thread), just sleeps.
void waitAlive(int ms)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        sqlite3_sleep(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// SQLite asks this whenever a lock another connection holds stops a statement. The whole
// statement waits at most the busy timeout, however many locks it meets on the way; the user
// sees the hourglass meanwhile, and the window stays drawn.
int Connection::sqliteBusy(void* self, int count)
{
    const auto* connection = static_cast<const Connection*>(self);
    const qint64 now = steadyMilliseconds();
    if (connection->m_busySince < 0) {
        connection->m_busySince = now;
        ++g_lockWaits;
        if (g_busyWaitHook)
            g_busyWaitHook(true);
    }
    // Both ends are whole milliseconds cut short, so the difference may fall up to 1 ms short of
    // the time that has passed: give up only once it is past the timeout for certain.
    const qint64 left = connection->m_busyTimeoutMs + 1 - (now - connection->m_busySince);
    if (left <= 0)
        return 0;
    // Short sleeps first: most locks are held only for a moment.
    static constexpr int kSleeps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    const int sleep = count < int(std::size(kSleeps)) ? kSleeps[count] : 100;
    connection->m_inBusyWait = true;
    waitAlive(int(std::min<qint64>(sleep, left)));
    connection->m_inBusyWait = false;
    return 1;
}

void Connection::endBusyWait() const
{
    if (m_busySince < 0)
        return;
    m_busySince = -1;
    --g_lockWaits;
    if (g_busyWaitHook)
        g_busyWaitHook(false);
    if (g_lockWaits == 0)
        postAfterLockWait();
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

Status Connection::open(const QString& connectionString, FileMode mode, const QStringList& requiredTables)
{
    if (m_inBusyWait)
        return Error::busy();
    close();
    const Result<OpenPlan> plan = MapConnectionString(connectionString);
    if (!plan)
        return plan.error();
    return openPlan(*plan, mode, requiredTables);
}

Status Connection::openOdbc(const QString& odbcConnectionString, Backend backend)
{
    if (m_inBusyWait)
        return Error::busy();
    close();
    return openPlan(OdbcPlan(odbcConnectionString, backend), FileMode::MustExist, {});
}

Status Connection::openPlan(const OpenPlan& plan, FileMode mode, const QStringList& requiredTables)
{
    if (!QSqlDatabase::isDriverAvailable(plan.qtDriver)) {
        return Error{Error::kConnectionFailed,
                     QStringLiteral("没有安装 Qt 的 %1 数据库驱动，无法打开%2。").arg(plan.qtDriver, plan.target)};
    }
    if (plan.qtDriver == QLatin1String("QSQLITE") && mode == FileMode::MustExist && !QFileInfo(plan.databaseName).isFile()) {
        return Error{Error::kConnectionFailed, QStringLiteral("%1不存在。").arg(plan.target)};
    }

    m_name = nextConnectionName();
    m_db = QSqlDatabase::addDatabase(plan.qtDriver, m_name);
    m_db.setDatabaseName(plan.databaseName);
    m_db.setConnectOptions(plan.connectOptions);
    // Decimals as numbers on both back ends, so that 12.50 reads as "12.5" everywhere.
    m_db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    m_dialect = Dialect(plan.backend);
    letSqlitePassTheGuard();
    if (!m_db.open()) {
        const Error error = openFailure(plan, m_db.lastError());
        close();
        return error;
    }
    if (plan.qtDriver == QLatin1String("QSQLITE")) {
        // The file as SQLite and the kernel resolved the name, never the name cleaned as text.
        const char* opened = sqlite3_db_filename(sqliteHandle(m_db), "main");
        m_sqliteFile = opened && *opened ? QFile::decodeName(opened) : plan.databaseName;
        m_sqliteGuard = detail::AddOpenDatabaseFile(plan.databaseName, m_sqliteFile);
    }
    if (plan.qtDriver == QLatin1String("QSQLITE") && !RegisterSqlServerSemantics(sqliteHandle(m_db))) {
        close();
        return Error{Error::kConnectionFailed,
                     QStringLiteral("无法在%1上登记文本比较规则和 len() 函数。").arg(plan.target)};
    }
    if (plan.qtDriver == QLatin1String("QSQLITE")) {
        if (Status prepared = prepareSqliteFile(plan, mode, requiredTables); !prepared) {
            close();
            return prepared;
        }
        m_sqliteAccepted = true;
        if (g_sqliteFileHooks.opened)
            g_sqliteFileHooks.opened(*this, m_sqliteFile);
    }
    return {};
}

Status Connection::prepareSqliteFile(const OpenPlan& plan, FileMode mode, const QStringList& requiredTables)
{
    sqlite3* handle = sqliteHandle(m_db);
    // A file refused below is closed without the checkpoint SQLite makes at the close of the
    // last connection, which would move another program's rows from its "-wal" into the file
    // and delete the "-wal": a refused file is left byte for byte.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The table check and the journal mode wait for another program that holds the file as
    // any statement does, and as one statement: the hourglass shows once, for at most the
    // busy timeout. A check skipped would let another program's file through.
    sqlite3_busy_handler(handle, &Connection::sqliteBusy, this);
    const StatementScope scope(*this);
    const auto unwritable = [&] {
        return unwritableOnReadOnlyFileSystem(
            plan, m_sqliteFile,
            Error{Error::kConnectionFailed,
                  QStringLiteral("%1不能写入：文件或它所在的文件夹是只读的，或者没有写入它们的权限。").arg(plan.target)});
    };
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        const Error failed = Error::fromSql(probe.lastError());
        switch (failed.number & 0xFF) {
        case SQLITE_NOTADB:
            return Error{Error::kConnectionFailed,
                         QStringLiteral("%1不是本程序的数据库：它不是 SQLite 数据库文件，或者已经损坏。").arg(plan.target)};
        // A file in WAL mode in a folder that takes no new files cannot even be read.
        case SQLITE_READONLY: return unwritable();
        // Nor on a file system that takes no writes, where SQLite says only that it cannot open.
        case SQLITE_CANTOPEN:
            return unwritableOnReadOnlyFileSystem(plan, m_sqliteFile, withSystemError(handle, failed));
        default: return withSystemError(handle, failed); // a lock that outlasted the wait gives the busy message
        }
    }
    QStringList tables;
    while (probe.next())
        tables.append(probe.value(0).toString());
    const QSqlError unread = probe.lastError();
    probe.finish();
    if (unread.isValid())
        return withSystemError(handle, Error::fromSql(unread));
    if (tables.isEmpty() && mode == FileMode::MustExist)
        return Error{Error::kConnectionFailed, QStringLiteral("%1是空的，不是本程序的数据库。").arg(plan.target)};
    // Another program's database is left exactly as it is: refused before the journal mode
    // below changes its header.
    if (!tables.isEmpty()) {
        for (const QString& required : requiredTables) {
            if (!tables.contains(required, Qt::CaseInsensitive)) {
                return Error{Error::kConnectionFailed,
                             QStringLiteral("%1不是本程序的数据库：其中没有本程序的数据表。").arg(plan.target)};
            }
        }
    }
    // SQLite opens a file it may not write for reading only, without a word.
    if (sqlite3_db_readonly(handle, "main") == 1)
        return unwritable();
    // Readers then never wait for a writer, nor a writer for readers. The mode stays with
    // the file; the "-wal" and "-shm" files beside it belong to it.
    QSqlQuery journal(m_db);
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
        && (Error::fromSql(journal.lastError()).number & 0xFF) == SQLITE_READONLY)
        return unwritable(); // the folder takes no "-wal" file
    journal.finish();
    // A page cache of up to 64 MB instead of SQLite's 2 MB, so that lookups spread over a
    // large organisation stay in memory.
    QSqlQuery pragma(m_db);
    pragma.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    // SQLite makes the "-shm" and takes its lock at a connection's first read in WAL mode; a
    // new file's first read came before WAL. One read now, so that from the open to the close
    // the connection holds every lock it will hold.
    QSqlQuery first(m_db);
    if (!first.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
        return withSystemError(handle, Error::fromSql(first.lastError()));
    first.finish();
    // Our own file: the close checkpoints it again, so that the "-wal" does not outlive us.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

void Connection::close()
{
    // A statement of this connection is waiting further up the stack; closing under it would
    // leave that statement on a closed handle.
    if (m_name.isEmpty() || m_inBusyWait)
        return;
    if (m_sqliteAccepted && g_sqliteFileHooks.closing && m_db.isOpen())
        g_sqliteFileHooks.closing(*this, m_sqliteFile);
    m_sqliteAccepted = false;
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    detail::RemoveOpenDatabaseFile(m_sqliteGuard);
    m_sqliteGuard = 0;
    m_sqliteFile.clear();
    m_transactionDepth = 0;
    m_transactionFailed = false;
}

bool Connection::isOpen() const { return !m_name.isEmpty() && m_db.isOpen(); }

bool Connection::isAlive() const
{
    if (!isOpen())
        return false;
    QSqlQuery q(m_db);
    return run(q, QStringLiteral("SELECT 1"), {}).ok() && q.next();
}

Error Connection::notOpen() const { return Error{Error::kNotConnected, QStringLiteral("数据库连接没有打开。")}; }

// Queries, commands, inserts and the liveness probe leave through here, so that each is
// counted as a round trip. The caller checks isOpen() first: a QSqlQuery made over a closed
// connection would fall back to Qt's default connection.
Status Connection::run(QSqlQuery& q, const QString& sql, const QVariantList& params) const
{
    const StatementScope scope(*this);
    if (scope.reentered())
        return Error::busy();
    q.setForwardOnly(true);
    ++m_statementCount;
    if (Status ran = prepareAndRun(q, sql, params, backend()); !ran)
        return withSystemError(sqliteHandle(m_db), ran.error());
    return {};
}

Result<Rows> Connection::query(const QString& sql, const QVariantList& params) const
{
    Rows rows;
    const Status read = readEach(
        sql, params, [](void* context, const Row& row) { static_cast<Rows*>(context)->append(row); }, &rows);
    if (!read)
        return read.error();
    return rows;
}

Status Connection::readEach(const QString& sql, const QVariantList& params, RowSink sink, void* context) const
{
    if (!isOpen())
        return notOpen();
    if (sqlite3* handle = sqliteHandle(m_db)) {
        const StatementScope scope(*this);
        if (scope.reentered())
            return Error::busy();
        ++m_statementCount;
        SqliteStatement statement(handle);
        if (Status s = statement.prepare(sql); !s)
            return s;
        QVariantList bound;
        bound.reserve(params.size());
        for (const QVariant& p : params)
            bound.append(bindable(p, backend()));
        if (Status s = statement.bind(bound); !s)
            return s;
        return statement.readEach(m_db.numericalPrecisionPolicy(), sink, context);
    }
    QSqlQuery q(m_db);
    if (Status s = run(q, sql, params); !s)
        return s;
    return db::readEach(q, sink, context);
}

Result<QVariant> Connection::scalar(const QString& sql, const QVariantList& params) const
{
    const Result<Rows> rows = query(sql, params);
    if (!rows)
        return rows.error();
    if (rows->isEmpty() || rows->first().columnCount() == 0)
        return QVariant();
    return rows->first().value(0);
}

Result<qint64> Connection::count(const QString& sql, const QVariantList& params) const
{
    const Result<QVariant> value = scalar(sql, params);
    if (!value)
        return value.error();
    return value->isNull() ? qint64(0) : value->toLongLong();
}

Result<qint64> Connection::exec(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        return notOpen();
    QSqlQuery q(m_db);
    if (Status s = run(q, sql, params); !s)
        return s.error();
    return qint64(q.numRowsAffected());
}

Status Connection::execSome(const QString& sql, const QVariantList& params)
{
    const Result<qint64> changed = exec(sql, params);
    if (!changed)
        return changed.error();
    if (*changed == 0)
        return Error::rowNotFound();
    return {};
}

Status Connection::execOne(const QString& sql, const QVariantList& params)
{
    std::optional<Transaction> own;
    if (!inTransaction()) {
        own.emplace(*this);
        if (!*own)
            return own->status();
    }
    const Result<qint64> changed = exec(sql, params);
    if (!changed)
        return changed.error();
    if (*changed != 1) {
        // The user's action failed as a whole: the caller's transaction (or ours) rolls back,
        // even where the caller would commit what went before.
        if (!own)
            m_transactionFailed = true;
        if (*changed == 0)
            return Error::rowNotFound();
        return Error{Error::kTooManyRows, QStringLiteral("这次修改会改动 %1 行，只应改动一行；没有保存。").arg(*changed)};
    }
    return own ? own->commit() : Status();
}

Status Connection::hold(const QString& table, const QString& column, const QString& keyColumn, const QVariant& key,
                        HoldRows rows, const QVariant& columnIs)
{
    // execOne would otherwise run it in a transaction of its own, committed at once.
    if (!inTransaction())
        return Error{Error::kHoldOutsideTransaction,
                     QStringLiteral("锁定上级记录须在写入下级记录的同一事务中进行；没有保存。")};
    const QString quotedColumn = Dialect::quote(column);
    QString sql = QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3 = ?")
                      .arg(Dialect::quote(table), quotedColumn, Dialect::quote(keyColumn));
    QVariantList params{key};
    if (columnIs.isValid()) {
        sql += QStringLiteral(" AND %1 = ?").arg(quotedColumn);
        params.append(columnIs);
    }
    return rows == HoldRows::One ? execOne(sql, params) : execSome(sql, params);
}

Result<qint64> Connection::insert(const QString& table, const QStringList& columns, const QVariantList& values)
{
    QStringList quoted;
    QStringList marks;
    for (const QString& column : columns) {
        quoted.append(Dialect::quote(column));
        marks.append(QStringLiteral("?"));
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Dialect::quote(table), quoted.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    return insert(sql, values);
}

Result<qint64> Connection::insert(const QString& insertSql, const QVariantList& params)
{
    if (!isOpen())
        return notOpen();
    QSqlQuery q(m_db);
    const QString combined = m_dialect.insertReturningIdentity(insertSql);
    if (Status s = run(q, combined.isEmpty() ? insertSql : combined, params); !s)
        return s.error();
    if (!combined.isEmpty()) {
        do {
            if (q.isSelect() && q.next()) {
                const QVariant identity = q.value(0);
                if (q.record().count() > 1 && q.value(1).toLongLong() == 0)
                    return Error{Error::kDriverFailure, QStringLiteral("新记录没有写入数据库。")};
                return identity.isNull() ? qint64(0) : identity.toLongLong();
            }
        } while (q.nextResult());
        // No identity row: either a result of the batch failed, or the driver could not step
        // to the SELECT. Never fall back to @@IDENTITY here: it also counts rows a trigger
        // inserted elsewhere, so it could hand back another table's number as this row's.
        if (q.lastError().isValid())
            return Error::fromSql(q.lastError());
        return Error{Error::kDriverFailure, QStringLiteral("数据库没有返回新记录的编号。")};
    }
    const Result<QVariant> id = scalar(m_dialect.lastIdentityQuery());
    if (!id)
        return id.error();
    return id->isNull() ? qint64(0) : id->toLongLong();
}

Status Connection::batch(const QList<Statement>& statements)
{
    Transaction transaction(*this);
    if (!transaction)
        return transaction.status();
    for (const Statement& statement : statements) {
        const Result<qint64> done = exec(statement.sql, statement.params);
        if (!done)
            return done.error();
    }
    return transaction.commit();
}

Status Connection::beginTransaction()
{
    if (!isOpen())
        return notOpen();
    if (m_inBusyWait)
        return Error::busy();
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return {};
    }
    if (backend() == Backend::Sqlite) {
        // A transaction that will write takes the write lock at once, waiting for another
        // writer like any statement does; a plain BEGIN would let a read come first and the
        // first write then fail at once with "database is locked".
        QSqlQuery q(m_db);
        if (Status s = run(q, QStringLiteral("BEGIN IMMEDIATE"), {}); !s)
            return s;
    } else {
        ++m_statementCount;
        if (!m_db.transaction())
            return Error::fromSql(m_db.lastError());
    }
    m_transactionDepth = 1;
    m_transactionFailed = false;
    return {};
}

Status Connection::commitTransaction()
{
    if (m_transactionDepth <= 0)
        return Error{Error::kDriverFailure, QStringLiteral("没有正在进行的事务。")};
    const StatementScope scope(*this);
    if (scope.reentered())
        return Error::busy();
    if (--m_transactionDepth > 0)
        return {};
    ++m_statementCount;
    if (m_transactionFailed) {
        m_db.rollback();
        m_transactionFailed = false;
        return Error{Error::kDriverFailure, QStringLiteral("事务中有一步没有完成，全部修改已撤销。")};
    }
    if (!m_db.commit()) {
        const Error error = withSystemError(sqliteHandle(m_db), Error::fromSql(m_db.lastError()));
        m_db.rollback();
        return error;
    }
    return {};
}

Status Connection::checkpoint()
{
    if (!isOpen())
        return notOpen();
    sqlite3* handle = sqliteHandle(m_db);
    if (!handle)
        return {};
    const StatementScope scope(*this);
    if (scope.reentered())
        return Error::busy();
    ++m_statementCount;
    const int rc = sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return {};
    const auto* message = static_cast<const QChar*>(sqlite3_errmsg16(handle));
    return withSystemError(handle, Error::fromSql(QSqlError(QStringLiteral("Unable to checkpoint"), QString(message),
                                                            QSqlError::StatementError, QString::number(rc))));
}

void Connection::rollbackTransaction()
{
    if (m_transactionDepth <= 0)
        return;
    const StatementScope scope(*this);
    if (scope.reentered())
        return;
    if (--m_transactionDepth > 0) {
        m_transactionFailed = true;
        return;
    }
    ++m_statementCount;
    m_db.rollback();
    m_transactionFailed = false;
}

Transaction::Transaction(Connection& connection) : m_connection(&connection)
{
    m_status = connection.beginTransaction();
    m_active = m_status.ok();
}

Transaction::~Transaction()
{
    if (m_active)
        m_connection->rollbackTransaction();
}

Status Transaction::commit()
{
    if (!m_active)
        return m_status.ok() ? Status(Error{Error::kDriverFailure, QStringLiteral("事务已经结束。")}) : m_status;
    m_active = false;
    return m_connection->commitTransaction();
}

} // namespace db
