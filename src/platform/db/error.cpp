#include "platform/db/error.h"

#include "platform/vb/system_error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace db {

QString Error::rowGoneText() { return QStringLiteral("该记录已被其他用户删除。"); }

Error Error::rowNotFound() { return Error{kRowNotFound, rowGoneText()}; }

QString Error::busyText() { return QStringLiteral("另一个程序正在使用数据库，请稍后再试。"); }

// SQLITE_BUSY: the number SQLite gives up with.
Error Error::busy() { return Error{5, busyText()}; }

bool Error::isBusy() const { return description.startsWith(busyText()); }

QString Error::diskFullText() { return QStringLiteral("数据库或磁盘已满。"); }

QString Error::sqliteFileFailureText(int sqliteCode, int systemError)
{
    // With the system's reason where SQLite tells it (sqlite3_system_errno), which says what to
    // do about it: free space, lift a limit, ask for a permission.
    const auto withReason = [systemError](const QString& what) {
        return systemError == 0 ? what + QStringLiteral("。")
                                : QStringLiteral("%1：%2。").arg(what, vb::SystemErrorText(systemError));
    };
    switch (sqliteCode & 0xFF) {
    case 8: return QStringLiteral("数据库是只读的，不能写入。");        // SQLITE_READONLY
    case 10: return withReason(QStringLiteral("读写数据库文件时出错")); // SQLITE_IOERR
    case 11: return QStringLiteral("数据库文件已损坏。");               // SQLITE_CORRUPT
    case 13: return diskFullText();                                     // SQLITE_FULL
    case 14: return withReason(QStringLiteral("无法打开数据库文件"));   // SQLITE_CANTOPEN
    case 26: return QStringLiteral("文件不是数据库。");                 // SQLITE_NOTADB
    default: return {};
    }
}

namespace {

// Drivers may report several diagnostic records; Qt joins their native codes with ';'.
QList<int> nativeCodes(const QString& text)
{
    QList<int> codes;
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    for (const QString& piece : text.split(u';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = number.match(piece.trimmed());
        if (m.hasMatch() && m.capturedStart() == 0) {
            bool ok = false;
            const int code = m.captured().toInt(&ok);
            if (ok)
                codes.append(code);
        }
    }
    return codes;
}

// SQL Server's own wording of a duplicate key, in English and in Simplified Chinese (the
// language a Chinese login gets its messages in): 2601 for a unique index, 2627 for a PRIMARY
// KEY or UNIQUE constraint; 0 when the text is neither.
int sqlServerDuplicateKeyNumber(const QString& text)
{
    if (text.contains(QLatin1String("duplicate key row"), Qt::CaseInsensitive)
        || text.contains(QStringLiteral("插入重复键的行")))
        return 2601;
    if (text.contains(QLatin1String("Violation of PRIMARY KEY constraint"))
        || text.contains(QLatin1String("Violation of UNIQUE KEY constraint"))
        || text.contains(QLatin1String("Cannot insert duplicate key"))
        || text.contains(QStringLiteral("违反了 PRIMARY KEY 约束"))
        || text.contains(QStringLiteral("违反了 UNIQUE KEY 约束")) || text.contains(QStringLiteral("插入重复键")))
        return 2627;
    return 0;
}

} // namespace

bool Error::isUniqueViolation() const
{
    switch (number) {
    case 2067: // SQLITE_CONSTRAINT_UNIQUE
    case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
    case 2627: // SQL Server: violation of a PRIMARY KEY or UNIQUE constraint
    case 2601: // SQL Server: duplicate key row in a unique index
        return true;
    default: break;
    }
    // SQLite reached through a driver that only passes the primary result code.
    return description.contains(QLatin1String("UNIQUE constraint failed"))
        || description.contains(QLatin1String("PRIMARY KEY constraint failed"))
        || sqlServerDuplicateKeyNumber(description) != 0;
}

Error Error::fromSql(const QSqlError& error)
{
    Error result;
    const QList<int> codes = nativeCodes(error.nativeErrorCode());
    result.number = kDriverFailure;
    for (int code : codes) {
        if (code != 0) {
            result.number = code;
            break;
        }
    }
    // A unique violation may hide behind a first record that only says the statement ended.
    for (int code : codes) {
        if (code == 2627 || code == 2601) {
            result.number = code;
            break;
        }
    }
    result.description = error.databaseText().trimmed();
    if (result.description.isEmpty())
        result.description = error.driverText().trimmed();
    if (result.description.isEmpty())
        result.description = error.text().trimmed();
    // SQLite gave up waiting for another program that holds the database (SQLITE_BUSY and
    // SQLITE_LOCKED with their extended codes). Its English text alone does not tell a user what
    // to do.
    if (const int primary = result.number & 0xFF;
        (primary == 5 || primary == 6) && result.description.contains(QLatin1String(" is locked"))) {
        result.description = busyText() + QStringLiteral("（%1）").arg(result.description);
        return result;
    }
    // Qt's ODBC driver before 6.5 keeps only the native code of the LAST diagnostic record, and
    // SQL Server follows a duplicate key (2627/2601) with 3621 "The statement has been
    // terminated": the number arrives as 3621 while the texts of both records are joined in
    // the description. Take the number back from SQL Server's wording of the first record.
    if (result.number != 2627 && result.number != 2601) {
        if (const int duplicate = sqlServerDuplicateKeyNumber(result.description))
            result.number = duplicate;
    }
    return result;
}

} // namespace db
