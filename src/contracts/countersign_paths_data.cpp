/*
 * Runs the countersign-path statements on gConn for one contract type. They list a type's paths,
 * probe and generate path numbers, insert, edit, stop and restore a path, and read or write a
 * path's linked administrative document. An insert holds the type's row in a transaction, through
 * the commit, while it finds the next serial; every other write is one statement. Stopping and
 * restoring stamp 修改日期 and 修改人 with today and the given user.
 */
#include "contracts/countersign_paths_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

#include <QDate>

using db::Result;
using db::Status;

namespace {

// Holds the contract type until the commit (db::Connection::hold).
Status holdPathsType(const QString& typeCode)
{
    return gConn.hold(QStringLiteral("合同类型"), QStringLiteral("合同类型编号"), QStringLiteral("合同类型编号"),
                      typeCode, db::Connection::HoldRows::Some);
}

} // namespace

Result<QList<CountersignPath>> ReadCountersignPaths(const QString& typeCode, bool withStopped)
{
    QString sql = QStringLiteral("SELECT ID, 路径编号, 路径名称, 路径说明, 单级流转, 主管, 终止日期, 印章名称,"
                                 " 对应行政文件编号 FROM 合同会签路径设置 WHERE 合同类型编号 = ?");
    // Without withStopped, only paths with no 终止日期 are listed, so a stopped path is hidden.
    if (!withStopped)
        sql += QStringLiteral(" AND 终止日期 IS NULL");
    sql += QStringLiteral(" ORDER BY 路径编号, ID");
    return gConn.query(sql, {typeCode}, [](const db::Row& row) {
        // The last three fields only tell whether 终止日期, 印章名称 and 对应行政文件编号 are set; their values
        // are not read.
        return CountersignPath{row.toInt64(0), row.text(1),    row.text(2),    row.text(3),   row.toBool(4),
                               row.toBool(5),  !row.isNull(6), !row.isNull(7), !row.isNull(8)};
    });
}

Result<bool> PathNumberTaken(const QString& number)
{
    const Result<qint64> rows = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 合同会签路径设置 WHERE 路径编号 = ?"),
                                            {number});
    if (!rows)
        return rows.error();
    return *rows > 0;
}

QString GeneratedPathNumber(const QString& typeCode, int serial)
{
    // The serial is zero-padded to four digits after the type code and a hyphen: code HT with
    // serial 7 gives HT-0007. Past 9999 the number just grows longer.
    return typeCode + u'-' + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

Result<std::optional<NewPath>> InsertCountersignPath(const PathWrite& path)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdPathsType(path.typeCode); !held)
        return held.error();
    NewPath added;
    if (path.number.isEmpty()) {
        const Result<qint64> largest = gConn.count(
            QStringLiteral("SELECT MAX(LSH) FROM 合同会签路径设置 WHERE 合同类型编号 = ?"), {path.typeCode});
        if (!largest)
            return largest.error();
        // The next serial is one above the type's largest LSH. While that number is taken the
        // serial rises: with largest 3 and HT-0004 taken, the path gets serial 5 and HT-0005.
        added.serial = int(*largest) + 1;
        for (;;) {
            added.number = GeneratedPathNumber(path.typeCode, added.serial);
            const Result<bool> taken = PathNumberTaken(added.number);
            if (!taken)
                return taken.error();
            if (!*taken)
                break;
            ++added.serial;
        }
    } else {
        // A given number is used without a probe, so a clash surfaces as the insert's unique
        // violation.
        added.number = path.number;
    }
    const QDate today = QDate::currentDate();
    const Result<qint64> id = gConn.insert(QStringLiteral("合同会签路径设置"),
                                           {"路径编号", "路径名称", "合同类型编号", "路径说明", "单级流转", "开始日期",
                                            "修改日期", "修改人", "主管", "LSH"},
                                           {added.number, path.name, path.typeCode, path.note, path.singleLevel ? 1 : 0,
                                            today, today, path.user, path.headApproval ? 1 : 0, added.serial});
    // A unique violation on a given number yields an empty optional, not an error; for a generated
    // number it stays an error.
    if (!id) {
        if (id.error().isUniqueViolation() && !path.number.isEmpty())
            return std::optional<NewPath>();
        return id.error();
    }
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    // The ID is set only once the commit succeeds.
    added.id = *id;
    return std::optional<NewPath>(added);
}

Status UpdateCountersignPath(qint64 id, const PathWrite& path)
{
    // Only the name, note and the two flags change; the number, type and serial are kept. A blank
    // note is stored as NULL.
    return gConn.execOne(QStringLiteral("UPDATE 合同会签路径设置 SET 路径名称 = ?, 路径说明 = ?, 单级流转 = ?, 主管 = ?"
                                        " WHERE ID = ?"),
                         {path.name.trimmed(), path.note.trimmed().isEmpty() ? db::Null() : QVariant(path.note),
                          path.singleLevel ? 1 : 0, path.headApproval ? 1 : 0, id});
}

Status StopCountersignPath(qint64 id, const QString& user)
{
    const QDate today = QDate::currentDate();
    return gConn.execOne(QStringLiteral("UPDATE 合同会签路径设置 SET 终止日期 = ?, 修改日期 = ?, 修改人 = ? WHERE ID = ?"),
                         {today, today, user, id});
}

Status RestoreCountersignPath(qint64 id, const QString& user)
{
    return gConn.execOne(QStringLiteral("UPDATE 合同会签路径设置 SET 终止日期 = NULL, 修改日期 = ?, 修改人 = ? WHERE ID = ?"),
                         {QDate::currentDate(), user, id});
}

Result<QList<CodeName>> ReadLinkableDocuments()
{
    // Lists documents with no 撤消日期 whose type exists in XZ文件类型, ordered by number.
    return gConn.query(QStringLiteral("SELECT XZ文件名称.文件编号, XZ文件名称.文件名称 FROM XZ文件名称"
                                      " INNER JOIN XZ文件类型 ON XZ文件类型.类型编号 = XZ文件名称.文件类型"
                                      " WHERE 撤消日期 IS NULL ORDER BY XZ文件名称.文件编号, XZ文件名称.ID"),
                       {}, CodeNameOf);
}

Result<std::optional<PathDocument>> ReadPathDocument(const QString& pathNumber)
{
    const Result<QList<PathDocument>> rows = gConn.query(
        QStringLiteral("SELECT 对应行政文件编号, 对应行政文件名称 FROM 合同会签路径设置 WHERE 路径编号 = ?"
                       " ORDER BY ID"),
        {pathNumber}, [](const db::Row& row) {
            return PathDocument{row.text(0), row.text(1)};
        });
    if (!rows)
        return rows.error();
    // No path with that number gives an empty optional; with several, the lowest ID wins.
    if (rows->isEmpty())
        return std::optional<PathDocument>();
    return std::optional<PathDocument>(rows->first());
}

Status WritePathDocument(qint64 id, const QString& number, const QString& name)
{
    return gConn.execOne(QStringLiteral("UPDATE 合同会签路径设置 SET 对应行政文件编号 = ?, 对应行政文件名称 = ? WHERE ID = ?"),
                         {db::TextOrNull(number), db::TextOrNull(name), id});
}
