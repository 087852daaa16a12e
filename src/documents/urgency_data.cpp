/*
 * Runs the statements of the urgency dialogs on the shared connection gConn: reading, inserting,
 * updating, deleting and reordering urgency levels, and reading and saving the urgency periods.
 * The helper renumber writes 序 from a list of IDs and is shared by insert, delete and move. Writes
 * that touch several rows open a db::Transaction, return on the first failed statement without
 * committing, and commit only at the end. Empty position names are written as NULL in both
 * position columns.
 */
#include "documents/urgency_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// A limit as the dialog shows it: 24, not 24.00.
QString limitText(const db::Row& row, int column)
{
    // A NULL limit shows as an empty cell.
    if (row.isNull(column))
        return QString();
    // Format 'g' with 15 significant digits drops a zero fraction: 24.0 gives "24" and 1.5 gives
    // "1.5".
    return QString::number(row.toDouble(column), 'g', 15);
}

// Gives the level at index i the number i + 1; with IDs [7, 3, 9], level 7 gets 1, level 3 gets 2
// and level 9 gets 3. An ID with no row updates nothing and is not an error, because exec is used
// rather than execOne. An empty list writes nothing.
Status renumber(const QList<qint64>& order)
{
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (const Result<qint64> set = gConn.exec(QStringLiteral("UPDATE XZ紧急程度 SET 序 = ? WHERE ID = ?"),
                                                  {int(i + 1), order.at(i)});
            !set)
            return set.error();
    }
    return {};
}

QVariant namesOf(const UrgencyLevelWrite& level) { return db::TextOrNull(level.names); }
// Codes follow the names: when the names are empty the codes are stored as NULL too, whatever text
// the codes hold.
QVariant codesOf(const UrgencyLevelWrite& level) { return level.names.isEmpty() ? db::Null() : QVariant(level.codes); }

} // namespace

Result<QList<UrgencyLevel>> ReadUrgencyLevels()
{
    return gConn.query(
        QStringLiteral("SELECT ID, 紧急程度, 时限, 岗位, 岗位编号 FROM XZ紧急程度 ORDER BY 序, ID"), {},
        [](const db::Row& row) {
            return UrgencyLevel{row.toInt64(0), row.text(1), limitText(row, 2), row.text(3), row.text(4)};
        });
}

Result<qint64> InsertUrgencyLevel(const UrgencyLevelWrite& level, const QList<qint64>& before)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The levels already shown are renumbered first, so the new level's 序, the count plus one,
    // lands after all of them.
    if (const Status numbered = renumber(before); !numbered)
        return numbered.error();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("XZ紧急程度"),
        {QStringLiteral("序"), QStringLiteral("紧急程度"), QStringLiteral("时限"), QStringLiteral("岗位"),
         QStringLiteral("岗位编号")},
        {int(before.size() + 1), level.label, level.limit, namesOf(level), codesOf(level)});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return *id;
}

Status UpdateUrgencyLevel(qint64 id, const UrgencyLevelWrite& level)
{
    return gConn.execOne(QStringLiteral("UPDATE XZ紧急程度 SET 时限 = ?, 序 = ?, 岗位 = ?, 岗位编号 = ? WHERE ID = ?"),
                         {level.limit, level.order, namesOf(level), codesOf(level), id});
}

Status DeleteUrgencyLevel(qint64 id, const QList<qint64>& remaining)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // execOne fails when no row was deleted, so a level that is already gone stops here, before
    // anything is renumbered.
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM XZ紧急程度 WHERE ID = ?"), {id}); !deleted)
        return deleted;
    if (const Status numbered = renumber(remaining); !numbered)
        return numbered;
    return transaction.commit();
}

Status RenumberUrgencyLevels(const QList<qint64>& order)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    if (const Status numbered = renumber(order); !numbered)
        return numbered;
    return transaction.commit();
}

Result<QList<UrgencyPeriod>> ReadUrgencyPeriods()
{
    return gConn.query(QStringLiteral("SELECT 紧急程度时间段设置.名称, 紧急程度时间段设置.时间长度, 紧急程度时间段设置.岗位,"
                                      " 岗位信息new.岗位名称 FROM 紧急程度时间段设置"
                                      " LEFT JOIN 岗位信息new ON 紧急程度时间段设置.岗位 = 岗位信息new.岗位代号"
                                      " ORDER BY 紧急程度时间段设置.名称"),
                       {}, [](const db::Row& row) {
                           return UrgencyPeriod{row.text(0), row.text(1), row.text(2), row.text(3)};
                       });
}

Status SaveUrgencyPeriods(const QList<UrgencyPeriodWrite>& periods)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    const QString update = QStringLiteral("UPDATE 紧急程度时间段设置 SET 时间长度 = ?, 岗位 = ? WHERE 名称 = ?");
    for (const UrgencyPeriodWrite& period : periods) {
        const QVariant position = db::TextOrNull(period.positionCode);
        // A row the dialog read must still exist: execOne fails when the update matches no row.
        if (period.stored) {
            if (const Status written = gConn.execOne(update, {period.hours, position, period.name}); !written)
                return written;
            continue;
        }
        // A period that was not read is updated by name, and a row is inserted only when no row
        // has that name. For a 紧急 row that does not exist yet, the update changes 0 rows and the
        // insert runs.
        const Result<qint64> changed = gConn.exec(update, {period.hours, position, period.name});
        if (!changed)
            return changed.error();
        if (*changed > 0)
            continue;
        if (const Result<qint64> added = gConn.exec(
                QStringLiteral("INSERT INTO 紧急程度时间段设置 (名称, 时间长度, 岗位) VALUES (?, ?, ?)"),
                {period.name, period.hours, position});
            !added)
            return added.error();
    }
    return transaction.commit();
}
