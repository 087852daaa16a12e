/*
 * Reads offices, active charge items and each office's tax-control items, and writes items, copies
 * and export numbering through gConn. Every write opens a db::Transaction and returns on the first
 * failed statement before commit. Item writes first hold the office row, so an office that has
 * gone fails the whole save. StoreOfficeNumbering runs its prefix and start checks inside the same
 * transaction as its update.
 */
#include "invoicing/invoicing_items_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

namespace {

// A rate as the user typed it, whatever the back end's decimal scale ("6.0000" shows as "6").
QString rateText(const QVariant& value)
{
    // NULL or invalid values show as empty text.
    if (value.isNull() || !value.isValid())
        return QString();
    bool number = false;
    // A value that is not a number is returned as it stands.
    const double rate = value.toString().toDouble(&number);
    if (!number)
        return value.toString();
    // "6.0000" becomes 6.0, then "6.0000", then "6." once the zeros are chopped, then "6";
    // "6.5000" ends as "6.5".
    QString text = QString::number(rate, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString subjectText(const db::Row& row, int codeColumn, int joinedColumn, int nameColumn)
{
    // A NULL code shows as empty. A code with no matching 财务科目 row shows alone; otherwise the
    // result is code, one blank, name.
    if (row.isNull(codeColumn))
        return QString();
    if (row.isNull(joinedColumn))
        return row.text(codeColumn);
    return row.text(joinedColumn) + QLatin1Char(' ') + row.text(nameColumn);
}

const QString kInsert = QStringLiteral(
    "INSERT INTO 税控盘收费项目设置 (管理处, DH, 应税科目, SKDH, SKXM, 税率) VALUES (?, ?, ?, ?, ?, ?)");

db::Statement insertOf(const QString& officeCode, const OfficeItemSave& row)
{
    // TextOrNull turns an empty subject code into NULL.
    return {kInsert, {officeCode, row.itemCode, db::TextOrNull(row.subjectCode), row.number, row.name, row.rate}};
}

// Holds the office until the commit (db::Connection::hold).
db::Status holdOffice(const QString& officeCode)
{
    return gConn.hold(QStringLiteral("设置管理处"), QStringLiteral("GYD_Name"), QStringLiteral("GYD_DH"), officeCode);
}

} // namespace

db::Result<QList<CodeName>> ReadInvoicingOffices()
{
    return gConn.query(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 ORDER BY GYD_ID"), {}, CodeNameOf);
}

db::Result<QList<InvoicingChargeItem>> ReadActiveChargeItems()
{
    return gConn.query(QStringLiteral("SELECT SetupSFXM.DH, SetupSFXM.XM, SetupSFXM.显示名称, 财务科目.科目代号, 财务科目.科目名称 "
                                      "FROM SetupSFXM LEFT JOIN 财务科目 ON SetupSFXM.应税科目 = 财务科目.科目代号 "
                                      "WHERE SetupSFXM.终止日期 IS NULL ORDER BY SetupSFXM.ID"),
                       {}, [](const db::Row& row) {
                           // subject stays empty when the item's 应税科目 matches no 财务科目 row.
                           InvoicingChargeItem item{row.text(0), row.text(1), row.text(2), QString()};
                           if (!row.isNull(3))
                               item.subject = row.text(3) + QLatin1Char(' ') + row.text(4);
                           return item;
                       });
}

db::Result<QList<OfficeItem>> ReadOfficeItems(const QString& officeCode)
{
    return gConn.query(
        QStringLiteral("SELECT 税控盘收费项目设置.ID, 税控盘收费项目设置.DH, 税控盘收费项目设置.SKDH, 税控盘收费项目设置.SKXM, "
                       "税控盘收费项目设置.税率, 税控盘收费项目设置.应税科目, 财务科目.科目代号, 财务科目.科目名称 "
                       "FROM 税控盘收费项目设置 LEFT JOIN 财务科目 ON 税控盘收费项目设置.应税科目 = 财务科目.科目代号 "
                       "WHERE 税控盘收费项目设置.管理处 = ? ORDER BY 税控盘收费项目设置.ID"),
        {officeCode}, [](const db::Row& row) {
            return OfficeItem{row.toInt64(0),           row.text(1), row.text(2), row.text(3), rateText(row.value(4)),
                              subjectText(row, 5, 6, 7)};
        });
}

db::Status SaveOfficeItems(const QString& officeCode, const QList<OfficeItemSave>& rows)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // Holding the office before any write makes a vanished office fail before a row is touched.
    if (const db::Status held = holdOffice(officeCode); !held)
        return held;
    for (const OfficeItemSave& row : rows) {
        // A row with an ID is updated by that ID, and execOne fails when it has gone; a row
        // without one is inserted.
        if (row.id) {
            if (const db::Status updated = gConn.execOne(
                    QStringLiteral("UPDATE 税控盘收费项目设置 SET 应税科目 = ?, SKDH = ?, SKXM = ?, 税率 = ? WHERE ID = ?"),
                    {db::TextOrNull(row.subjectCode), row.number, row.name, row.rate, *row.id});
                !updated)
                return updated;
        } else {
            const db::Statement insert = insertOf(officeCode, row);
            if (const db::Result<qint64> inserted = gConn.exec(insert.sql, insert.params); !inserted)
                return inserted.error();
        }
    }
    return transaction.commit();
}

db::Status CopyOfficeItems(const QStringList& targetOffices, const QList<OfficeItemSave>& rows)
{
    // An empty list returns success without touching any target, so copying nothing leaves the
    // targets' rows in place.
    if (rows.isEmpty())
        return {};
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    for (const QString& target : targetOffices) {
        if (const db::Status held = holdOffice(target); !held)
            return held;
        // Each target's rows are deleted, then re-inserted from rows in one batch; the rows' ids
        // are not used.
        QList<db::Statement> statements{{QStringLiteral("DELETE FROM 税控盘收费项目设置 WHERE 管理处 = ?"), {target}}};
        for (const OfficeItemSave& row : rows)
            statements.append(insertOf(target, row));
        if (const db::Status written = gConn.batch(statements); !written)
            return written;
    }
    return transaction.commit();
}

db::Result<std::optional<OfficeNumbering>> ReadOfficeNumbering(const QString& officeCode)
{
    // Several offices with the same code yield the first by GYD_ID.
    const db::Result<QList<OfficeNumbering>> rows = gConn.query(
        QStringLiteral("SELECT 编号字, 起始编号 FROM 设置管理处 WHERE GYD_DH = ? ORDER BY GYD_ID"), {officeCode},
        [](const db::Row& row) {
            OfficeNumbering numbering;
            if (!row.isNull(0))
                numbering.prefix = row.toInt64(0);
            if (!row.isNull(1))
                numbering.start = row.toInt64(1);
            return numbering;
        });
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<OfficeNumbering>();
    return std::optional<OfficeNumbering>(rows->first());
}

db::Result<NumberingResult> StoreOfficeNumbering(const QString& officeCode, qint64 prefix, qint64 start)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // Counts other offices already using this prefix; any match refuses before the office is read.
    const db::Result<qint64> others = gConn.count(
        QStringLiteral("SELECT COUNT(*) FROM 设置管理处 WHERE GYD_DH <> ? AND 编号字 = ?"), {officeCode, prefix});
    if (!others)
        return others.error();
    if (*others > 0)
        return NumberingResult{NumberingOutcome::PrefixTaken, 1};
    const db::Result<std::optional<OfficeNumbering>> own = ReadOfficeNumbering(officeCode);
    if (!own)
        return own.error();
    if (!*own)
        return NumberingResult{NumberingOutcome::NoOffice, 1};
    const OfficeNumbering& stored = **own;
    // A NULL stored start counts as 1. The floor applies only while the prefix is unchanged: with
    // stored prefix 3 and start 100, a request of 3 and 50 gives StartTooLow with 100, while 4 and
    // 50 is stored.
    const qint64 lowest = stored.start.value_or(1);
    if (stored.prefix && *stored.prefix == prefix && start < lowest)
        return NumberingResult{NumberingOutcome::StartTooLow, lowest};
    // The office read above may have gone since: on SQL Server the read held no lock.
    if (const db::Status updated = gConn.execOne(
            QStringLiteral("UPDATE 设置管理处 SET 编号字 = ?, 起始编号 = ? WHERE GYD_DH = ?"), {prefix, start, officeCode});
        !updated) {
        if (updated.error().isRowNotFound())
            return NumberingResult{NumberingOutcome::NoOffice, 1};
        return updated.error();
    }
    if (const db::Status committed = transaction.commit(); !committed)
        return committed.error();
    // The default result is Stored with lowestStart 1.
    return NumberingResult{};
}
