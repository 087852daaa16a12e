#include "platform/db/error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace db {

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

} // namespace

bool Error::isUniqueViolation() const
{
    switch (number) {
    case 2067: // SQLITE_CONSTRAINT_UNIQUE
    case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
    case 2627: // SQL Server: violation of a PRIMARY KEY or UNIQUE constraint
    case 2601: // SQL Server: duplicate key row in a unique index
        return true;
    default:
        break;
    }
    // SQLite reached through a driver that only passes the primary result code.
    return description.contains(QLatin1String("UNIQUE constraint failed"))
        || description.contains(QLatin1String("PRIMARY KEY constraint failed"))
        || description.contains(QLatin1String("Violation of UNIQUE KEY constraint"))
        || description.contains(QLatin1String("Violation of PRIMARY KEY constraint"))
        || description.contains(QLatin1String("Cannot insert duplicate key"));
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
    return result;
}

} // namespace db
