#pragma once
// Rows read by a query, held in memory (the program's lists are small and every reader walks
// them once, front to back). Columns are found by position or by name; names compare
// without regard to case, as SQL Server's do.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class Row {
public:
    Row() = default;
    Row(QSharedPointer<const QStringList> columns, QVariantList values)
        : m_columns(std::move(columns)), m_values(std::move(values))
    {
    }

    int columnCount() const { return int(m_values.size()); }
    QString columnName(int column) const;
    // -1 when the row has no such column.
    int indexOf(const QString& name) const;

    // The raw value; an invalid QVariant for a column that does not exist.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;

    bool isNull(int column) const;
    bool isNull(const QString& name) const;

    // The value as text; NULL reads as "". Dates read as "YYYY-MM-DD HH:MM:SS" on both back
    // ends, bits as "1"/"0".
    QString text(int column) const;
    QString text(const QString& name) const;

    // NULL reads as 0 / false / an invalid date / no bytes.
    int toInt(int column) const;
    int toInt(const QString& name) const;
    qint64 toInt64(int column) const;
    qint64 toInt64(const QString& name) const;
    double toDouble(int column) const;
    double toDouble(const QString& name) const;
    bool toBool(int column) const;
    bool toBool(const QString& name) const;
    QDate date(int column) const;
    QDate date(const QString& name) const;
    QDateTime dateTime(int column) const;
    QDateTime dateTime(const QString& name) const;
    QByteArray bytes(int column) const;
    QByteArray bytes(const QString& name) const;

private:
    friend class RowReader;
    int require(const QString& name) const;

    QSharedPointer<const QStringList> m_columns;
    QVariantList m_values;
};

using Rows = QList<Row>;

// A date/time stored by either back end: a QDateTime, a QDate or ISO text
// ("YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD"). Invalid when it is none of these.
QDateTime ToDateTime(const QVariant& value);

} // namespace db
