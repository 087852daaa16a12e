/*
 * Runs the contract handler statements on the shared connection gConn. One read joins each handler
 * to its department, position and holder; another lists a department's positions whose category
 * carries one of the given attributes. Single-row statements insert, update, stop and restore a
 * handler. Stop and restore only set or clear 终止日期, and the read turns that date into the stopped
 * flag and filters on it.
 */
#include "contracts/handlers_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

#include <QDate>

using db::Result;
using db::Status;

Result<QList<ContractHandler>> ReadContractHandlers(bool withStopped)
{
    QString sql = QStringLiteral(
        "SELECT H.ID, H.部门, H.岗位, H.起草, H.查看, H.终止日期, 职能部门new.职能部门名称, 岗位信息new.岗位名称,"
        " 员工档案.姓名, 员工档案.工号 FROM 合同事务处理人 H"
        " INNER JOIN 职能部门new ON H.部门 = 职能部门new.职能部门编号"
        " INNER JOIN 岗位信息new ON H.岗位 = 岗位信息new.岗位代号"
        " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号");
    if (!withStopped)
        sql += QStringLiteral(" WHERE H.终止日期 IS NULL");
    sql += QStringLiteral(" ORDER BY H.部门, H.ID");
    // The inner joins drop handlers whose department or position row is missing. The left join
    // keeps positions without an archived holder, where the name is NULL and hasHolder is false.
    return gConn.query(sql, {}, [](const db::Row& row) {
        ContractHandler h;
        h.id = row.toInt64(0);
        h.dept = row.text(1);
        h.position = row.text(2);
        // Any nonzero flag counts as ticked.
        h.draft = row.toInt(3) != 0;
        h.view = row.toInt(4) != 0;
        h.stopped = !row.isNull(5);
        h.deptName = row.text(6);
        h.positionName = row.text(7);
        h.hasHolder = !row.isNull(8);
        h.holderName = row.text(8);
        h.holderNo = row.text(9);
        return h;
    });
}

Result<QList<HandlerPosition>> ReadFilteredPositions(const QStringList& attributeCodes, const QString& dept)
{
    // An empty list returns no rows without querying, since IN () is not valid SQL.
    if (attributeCodes.isEmpty())
        return QList<HandlerPosition>{};
    QStringList marks;
    QVariantList params;
    for (const QString& code : attributeCodes) {
        marks << QStringLiteral("?");
        params << code;
    }
    // The department is bound last to match the order of the placeholders. For example, two codes
    // give IN (?,?) with parameters code1, code2, dept.
    params << dept;
    return gConn.query(QStringLiteral("SELECT 员工档案.工号, 员工档案.姓名, 岗位信息new.岗位代号, 岗位信息new.岗位名称"
                                      " FROM 岗位属性"
                                      " INNER JOIN 岗位类别 ON 岗位属性.岗位属性 = 岗位类别.岗位属性"
                                      " INNER JOIN 岗位信息new ON 岗位类别.岗位类别编号 = 岗位信息new.岗位类别代号"
                                      " INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                      " WHERE 岗位属性.岗位属性 IN (%1) AND 岗位信息new.职能部门代号 = ?"
                                      " ORDER BY 岗位信息new.岗位代号")
                           .arg(marks.join(u',')),
                       params, [](const db::Row& row) {
                           return HandlerPosition{row.text(0), row.text(1), row.text(2), row.text(3)};
                       });
}

Result<qint64> InsertContractHandler(const HandlerWrite& handler)
{
    // The flags are stored as 1 or 0, and the start date is today's.
    return gConn.insert(
        QStringLiteral("合同事务处理人"), {"部门", "岗位", "起草", "查看", "开始日期"},
        {handler.dept, handler.position, handler.draft ? 1 : 0, handler.view ? 1 : 0, QDate::currentDate()});
}

Status UpdateContractHandler(qint64 id, const HandlerWrite& handler)
{
    return gConn.execOne(QStringLiteral("UPDATE 合同事务处理人 SET 部门 = ?, 岗位 = ?, 起草 = ?, 查看 = ? WHERE ID = ?"),
                         {handler.dept, handler.position, handler.draft ? 1 : 0, handler.view ? 1 : 0, id});
}

Status StopContractHandler(qint64 id)
{
    return gConn.execOne(QStringLiteral("UPDATE 合同事务处理人 SET 终止日期 = ? WHERE ID = ?"), {QDate::currentDate(), id});
}

Status RestoreContractHandler(qint64 id)
{
    // Clearing the date makes the handler show as active again in ReadContractHandlers.
    return gConn.execOne(QStringLiteral("UPDATE 合同事务处理人 SET 终止日期 = NULL WHERE ID = ?"), {id});
}
