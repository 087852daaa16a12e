/*
 * Builds the SQL for the charge and deposit items in SetupSFXM and runs it over the shared
 * connection gConn, passing every value as a bound parameter. orderColumn turns the sort enum into
 * a column name, and fieldsOf turns the fields struct into columns and values, so adding and
 * updating write the same columns. Reads map each row to texts, with the rate formatted. The
 * digit-string helpers let NextItemCode find the largest all-digit code by value and add one
 * without converting to an integer, so codes of any length neither overflow nor lose digits.
 */
#include "charging/charge_items_data.h"

#include "platform/db/connection.h"
#include "platform/vb/format.h"
#include "shell/shared_connection.h"

#include <QStringList>
#include <QVariantList>

using db::Result;

namespace {

// The column comes only from this switch, falling back to the code column for a value outside the
// enum, so the text spliced into ORDER BY is always one of five names.
QString orderColumn(ChargeItemOrder order)
{
    switch (order) {
    case ChargeItemOrder::Code: return QStringLiteral("DH");
    case ChargeItemOrder::Name: return QStringLiteral("XM");
    case ChargeItemOrder::Subject: return QStringLiteral("对应科目");
    case ChargeItemOrder::Category: return QStringLiteral("收费类别");
    case ChargeItemOrder::BillType: return QStringLiteral("票据类型");
    }
    return QStringLiteral("DH");
}

// The columns a save writes, with their values, in the order of the table's design.
void fieldsOf(const ChargeItemFields& f, QStringList& columns, QVariantList& values)
{
    // The fixed columns go first, each followed in values at the same position, so every value
    // binds to its column; the optional columns are added only when set.
    columns << QStringLiteral("XM") << QStringLiteral("bz") << QStringLiteral("对应科目") << QStringLiteral("显示名称");
    values << f.name << db::TextOrNull(f.remark) << f.subject << f.displayName;
    if (f.category) {
        columns << QStringLiteral("收费类别");
        values << *f.category;
    }
    if (f.billType) {
        columns << QStringLiteral("票据类型");
        values << *f.billType;
    }
    columns << QStringLiteral("税率") << QStringLiteral("应税科目");
    values << f.rate << db::TextOrNull(f.taxSubject);
    if (f.deposit) {
        columns << QStringLiteral("押金");
        values << 1;
    }
}

// Empty text, or any character outside ASCII 0 to 9, gives false.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Decimal texts without leading zeros, compared by value.
bool lessByValue(const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; }

// Adds one by carrying from the last digit: 199 becomes 200, and when every digit is 9 they all
// roll over to 0 with a 1 in front, so 99 becomes 100.
QString plusOne(QString digits)
{
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

} // namespace

Result<QList<ChargeItemRow>> ReadChargeItems(ChargeItemRows rows, ChargeItemOrder order)
{
    const QString column = orderColumn(order);
    // The columns follow the order of ChargeItemRow's fields, which the row lambda reads by index.
    QString sql = QStringLiteral("SELECT DH, XM, 显示名称, 收费类别, 对应科目, 票据类型, 税率, 应税科目, bz FROM SetupSFXM");
    if (rows == ChargeItemRows::DepositsOnly)
        sql += QStringLiteral(" WHERE 押金 = 1");
    // Sorting by length first puts the code 9 before 10; ID breaks ties in the order the rows were
    // added.
    sql += QStringLiteral(" ORDER BY len(%1), %1, ID").arg(column);
    // A NULL rate shows as 0, and any other rate with two decimals, so 6 shows as 6.00.
    return gConn.query(sql, {}, [](const db::Row& row) {
        return ChargeItemRow{row.text(0),
                             row.text(1),
                             row.text(2),
                             row.text(3),
                             row.text(4),
                             row.text(5),
                             row.isNull(6) ? QStringLiteral("0") : vb::Format(row.toDouble(6), QStringLiteral("0.00")),
                             row.text(7),
                             row.text(8)};
    });
}

Result<bool> ChargeItemCodeTaken(const QString& code)
{
    // A row with the code makes it taken, whether it is a charge item or a deposit item.
    const Result<qint64> n = gConn.count(QStringLiteral("SELECT COUNT(*) FROM SetupSFXM WHERE DH = ?"), {code});
    if (!n)
        return n.error();
    return *n > 0;
}

Result<qint64> AddChargeItem(const QString& code, const ChargeItemFields& fields)
{
    // The code leads, followed by the columns fieldsOf adds.
    QStringList columns{QStringLiteral("DH")};
    QVariantList values{code};
    fieldsOf(fields, columns, values);
    return gConn.insert(QStringLiteral("SetupSFXM"), columns, values);
}

db::Status UpdateChargeItem(const QString& code, const ChargeItemFields& fields)
{
    QStringList columns;
    QVariantList values;
    fieldsOf(fields, columns, values);
    QStringList assignments;
    // Each column becomes "column = ?", and the code is bound last to match the WHERE placeholder:
    // with no category, bill type or deposit flag that gives six assignments and seven values.
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    values << code;
    return gConn.execOne(QStringLiteral("UPDATE SetupSFXM SET ") + assignments.join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE DH = ?"),
                      values);
}

db::Status DeleteChargeItem(const QString& code)
{
    return gConn.execOne(QStringLiteral("DELETE FROM SetupSFXM WHERE DH = ?"), {code});
}

QString NextItemCode(const QList<QString>& codes)
{
    QString largest;
    for (const QString& code : codes) {
        if (!allDigits(code))
            continue;
        // Strips leading zeros but keeps the last digit, so 007 compares as 7 and 000 as 0.
        qsizetype zeros = 0;
        while (zeros + 1 < code.size() && code[zeros] == u'0')
            ++zeros;
        const QString value = code.mid(zeros);
        if (largest.isEmpty() || lessByValue(largest, value))
            largest = value;
    }
    // Codes 01, 05 and A3 give a largest value of 5 and a next value of 6, returned as 06; a
    // largest value of 99 gives 100.
    const QString next = largest.isEmpty() ? QStringLiteral("1") : plusOne(largest);
    return next.size() < 2 ? u'0' + next : next;
}

Result<QString> NextChargeItemCode()
{
    // Reads every code, deposit items included, because both kinds share one code space.
    const Result<QList<QString>> codes = gConn.query(QStringLiteral("SELECT DH FROM SetupSFXM"), {},
                                                     [](const db::Row& row) { return row.text(0); });
    if (!codes)
        return codes.error();
    return NextItemCode(*codes);
}
