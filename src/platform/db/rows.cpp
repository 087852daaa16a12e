/*
 * Reads a query row's values by index or by column name, converting them to text, numbers,
 * booleans, dates and bytes. A name goes through require, which finds the column ignoring case and
 * warns when there is none. The -1 it then returns is out of range for every accessor, so each
 * falls back to its empty value. Dates are tried first with a hand-written ISO reader; only other
 * texts reach Qt's format parser.
 */
#include "platform/db/rows.h"

#include <QtDebug>

#include <optional>

namespace db {

namespace {

// The number written by `count` ASCII digits at `from`, or -1.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    // The callers check the text's length first, so every index read here exists. At most four
    // digits are read, so the number cannot overflow: "2024" gives 2024, and "20x4" gives -1.
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

struct IsoParts {
    QDate date;
    QTime time;
    bool valid() const { return date.isValid() && time.isValid(); }
};

// ISO text as the program writes it: "yyyy-MM-dd", optionally followed by " HH:mm" (or "T"),
// ":ss" and ".zzz". Read by hand: Qt's format parser costs tens of microseconds a call, which a
// list of a few thousand dated rows pays several times over. Anything else: nullopt.
std::optional<IsoParts> fastIso(QStringView text)
{
    const qsizetype n = text.size();
    // A length of 10 or more guarantees that positions 0 to 9 exist before the dashes and digits
    // are read.
    if (n < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    // The date may be invalid, such as "2024-13-01". It is still returned, and the caller's
    // valid() rejects it instead of trying other formats.
    const QDate date(year, month, day);
    if (n == 10)
        return IsoParts{date, QTime(0, 0)};
    // The shortest timed form is 16 characters, as in "2024-05-06 07:08".
    if (n < 16 || (text[10] != u' ' && text[10] != u'T') || text[13] != u':')
        return std::nullopt;
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2);
    int second = 0, millisecond = 0;
    // Seconds need exactly 19 characters and milliseconds exactly 23, as in "2024-05-06
    // 07:08:09.123". Lengths of 17, 18 and 20 to 22, or anything past 23, give nullopt.
    if (n > 16) {
        if (n < 19 || text[16] != u':' || (second = digitsAt(text, 17, 2)) < 0)
            return std::nullopt;
        if (n > 19 && (n != 23 || text[19] != u'.' || (millisecond = digitsAt(text, 20, 3)) < 0))
            return std::nullopt;
    }
    // Hour and minute are checked only here, after the seconds. An out-of-range hour such as 25
    // gives an invalid QTime, which valid() rejects.
    if (hour < 0 || minute < 0)
        return std::nullopt;
    return IsoParts{date, QTime(hour, minute, second, millisecond)};
}

} // namespace

QDateTime ToDateTime(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    default: break;
    }
    // Trimming lets stored text with spaces around it parse.
    const QString text = value.toString().trimmed();
    if (const std::optional<IsoParts> iso = fastIso(text))
        return iso->valid() ? QDateTime(iso->date, iso->time) : QDateTime();
    // Only texts the hand reader rejected get here. The first format that yields a valid value
    // wins.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    return QDateTime();
}

QString Row::columnName(int column) const
{
    // With no column list, or an out-of-range index, the name is an empty QString.
    if (!m_columns || column < 0 || column >= m_columns->size())
        return QString();
    return m_columns->at(column);
}

int Row::indexOf(const QString& name) const
{
    if (!m_columns)
        return -1;
    for (int i = 0; i < m_columns->size(); ++i) {
        // When two columns share a name in any case, the first one wins.
        if (m_columns->at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Row::require(const QString& name) const
{
    const int index = indexOf(name);
    // The warning does not stop the call: -1 makes value() return an invalid QVariant.
    if (index < 0)
        qWarning("db::Row: the query has no column %s", qUtf8Printable(name));
    return index;
}

QVariant Row::value(int column) const
{
    if (column < 0 || column >= m_values.size())
        return QVariant();
    return m_values.at(column);
}

QVariant Row::value(const QString& name) const { return value(require(name)); }

bool Row::isNull(int column) const
{
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

bool Row::isNull(const QString& name) const { return isNull(require(name)); }

QString Row::text(int column) const
{
    const QVariant v = value(column);
    // Null gives an empty string rather than a null QString.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("");
    switch (v.typeId()) {
    // These formats are the ones fastIso reads back.
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return v.toString();
    }
}

QString Row::text(const QString& name) const { return text(require(name)); }

int Row::toInt(int column) const
{
    const QVariant v = value(column);
    // A text column is parsed as a number and truncated, so "3.7" gives 3 and " 12 " gives 12.
    // Text that is not a number gives 0.
    if (v.typeId() == QMetaType::QString)
        return int(v.toString().trimmed().toDouble());
    return v.toInt();
}

int Row::toInt(const QString& name) const { return toInt(require(name)); }

qint64 Row::toInt64(int column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QString)
        return qint64(v.toString().trimmed().toDouble());
    return v.toLongLong();
}

qint64 Row::toInt64(const QString& name) const { return toInt64(require(name)); }

double Row::toDouble(int column) const { return value(column).toDouble(); }

double Row::toDouble(const QString& name) const { return toDouble(require(name)); }

bool Row::toBool(int column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // A text counts as true if it is "true" in any case or any non-zero number: "2" is true,
        // while "yes" and "0" are false.
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toDouble() != 0;
    }
    return v.toBool();
}

bool Row::toBool(const QString& name) const { return toBool(require(name)); }

QDate Row::date(int column) const
{
    // A stored date text needs no QDateTime (whose local-time lookup costs more than the parse).
    const QVariant& v = m_values.value(column);
    // A text value that fastIso rejects falls through to the slower ToDateTime below.
    if (v.typeId() == QMetaType::QString) {
        if (const std::optional<IsoParts> iso = fastIso(v.toString().trimmed()))
            return iso->valid() ? iso->date : QDate();
    }
    return ToDateTime(value(column)).date();
}

QDate Row::date(const QString& name) const { return date(require(name)); }

QDateTime Row::dateTime(int column) const { return ToDateTime(value(column)); }

QDateTime Row::dateTime(const QString& name) const { return dateTime(require(name)); }

QByteArray Row::bytes(int column) const
{
    const QVariant v = value(column);
    // Null or missing values give an empty array.
    if (!v.isValid() || v.isNull())
        return QByteArray();
    return v.toByteArray();
}

QByteArray Row::bytes(const QString& name) const { return bytes(require(name)); }

} // namespace db
