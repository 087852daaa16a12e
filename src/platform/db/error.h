#pragma once
// Failures of the database layer travel as values: every call that can fail returns a
// Result<T> (or a Status) carrying either its value or an Error. Callers report the error the
// way their dialog does and stay usable.

#include <QString>
#include <optional>
#include <utility>
#include <variant>

class QSqlError;

namespace db {

struct Error {
    // The driver's native error code where it gives one (SQLite extended result code, SQL
    // Server message number); otherwise one of the fixed numbers below.
    int number = 0;
    // The driver's own text, or ours for failures that happen before the driver is reached.
    QString description;
    // The system's error number behind a file call that failed under the driver, where the
    // driver tells it (SQLite's files: EFBIG past the file-size limit, EIO, EACCES), or EROFS for
    // a database file on a file system that takes no writes; 0 for any other failure. SQLite words such a failure in English, as no more than "disk I/O error":
    // what the user reads is this number's reason (vb::SystemErrorText).
    int systemError = 0;

    // The generic failure number that the suite's programs show for a connection that could
    // not be made or a provider that cannot be used.
    static constexpr int kConnectionFailed = -2147467259; // 0x80004005
    // A statement the layer refused before it reached the driver (no open connection ...).
    static constexpr int kNotConnected = 3709;
    // The driver failed without giving a number.
    static constexpr int kDriverFailure = -2147217900; // 0x80040E14
    // A write to a row chosen by its key changed no row: another user deleted it meanwhile.
    static constexpr int kRowNotFound = -2147217864; // 0x80040E38, the "row cannot be located" of the suite's programs
    // A write meant for one row would have changed several; nothing was written.
    static constexpr int kTooManyRows = -2147217887; // 0x80040E21
    // A hold (Connection::hold) asked for outside a transaction: it would end at once and keep
    // nothing from going; nothing was written.
    static constexpr int kHoldOutsideTransaction = -2147168242; // 0x8004D00E, "no transaction"

    // The text shown where a dialog has no message of its own for a row that has gone.
    static QString rowGoneText();
    static Error rowNotFound();
    bool isRowNotFound() const { return number == kRowNotFound; }

    // What a statement says when it gave up waiting for another program that holds an SQLite
    // database (and the error of a statement refused while another one waits).
    static QString busyText();
    static Error busy();
    bool isBusy() const;

    // True for a duplicate key: SQLite UNIQUE/PRIMARY KEY constraint, SQL Server 2627 or 2601.
    bool isUniqueViolation() const;

    // SQLite's failures about its files, as the user reads them: SQLite words them in English
    // ("database or disk is full", "disk I/O error", "unable to open database file", "attempt to
    // write a readonly database", "file is not a database", "database disk image is malformed").
    // `sqliteCode` is SQLite's result code, extended or primary; `systemError` the system's
    // number behind a failed read, write or open, or 0. Empty for any other code.
    static QString sqliteFileFailureText(int sqliteCode, int systemError);
    // What SQLite says when a write finds no room, in Chinese.
    static QString diskFullText();
    // SQLite found no room for what it writes: the disk (or the file system's share of it) is full.
    bool isDiskFull() const { return description == diskFullText(); }

    // Builds an error from what Qt's driver reports.
    static Error fromSql(const QSqlError& error);
};

// Either a value or an error.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    const Error& error() const { return std::get<1>(m_state); }
    // Success or the error, without the value: for callers that only need to know it worked.
    Result<void> status() const;

private:
    std::variant<T, Error> m_state;
};

// Success or an error, for calls without a value.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

template <typename T>
Result<void> Result<T>::status() const
{
    return ok() ? Result<void>() : Result<void>(error());
}

} // namespace db
