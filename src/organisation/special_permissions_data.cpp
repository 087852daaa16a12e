#include "organisation/special_permissions_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

Result<QStringList> ReadSpecialPermissionTypes()
{
    return gConn.query(QStringLiteral("SELECT DISTINCT 类型 FROM 专项审核权限表 WHERE 类型 IS NOT NULL ORDER BY 类型"),
                       {}, [](const db::Row& row) { return row.text(0); });
}

Result<QList<SpecialGrant>> ReadSpecialGrants(const QString& type)
{
    return gConn.query(QStringLiteral("SELECT 专项审核权限表.ID, 专项审核权限表.部门代号, 职能部门new.职能部门名称, "
                                      "专项审核权限表.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 "
                                      "FROM 专项审核权限表 "
                                      "INNER JOIN 职能部门new ON 专项审核权限表.部门代号 = 职能部门new.职能部门编号 "
                                      "INNER JOIN 岗位信息new ON 专项审核权限表.岗位代号 = 岗位信息new.岗位代号 "
                                      "LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号 "
                                      "WHERE 专项审核权限表.类型 = ? "
                                      "ORDER BY 专项审核权限表.岗位代号, 专项审核权限表.ID"),
                       {type}, [](const db::Row& row) {
                           return SpecialGrant{row.toInt64(0), row.text(1), row.text(2),
                                               row.text(3),    row.text(4), row.text(5)};
                       });
}

Result<QList<DepartmentPosition>> ReadPositionsValidOn(const QString& deptCode, const QDate& day)
{
    return gConn.query(QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 "
                                      "FROM 岗位信息new LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号 "
                                      "WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.起始日期 <= ? "
                                      "AND (岗位信息new.终止日期 IS NULL OR 岗位信息new.终止日期 > ?) "
                                      "ORDER BY 岗位信息new.岗位代号"),
                       {deptCode, day, day}, [](const db::Row& row) {
                           return DepartmentPosition{row.text(0), row.text(1), row.text(2)};
                       });
}

Result<qint64> SaveSpecialGrant(qint64 id, const QString& type, const QString& deptCode, const QString& positionCode)
{
    // A grant deleted meanwhile is not made again under a new ID.
    if (id != 0) {
        const Status changed = gConn.execOne(
            QStringLiteral("UPDATE 专项审核权限表 SET 类型 = ?, 部门代号 = ?, 岗位代号 = ? WHERE ID = ?"),
            {type, deptCode, positionCode, id});
        if (!changed)
            return changed.error();
        return id;
    }
    return gConn.insert(QStringLiteral("专项审核权限表"),
                        {QStringLiteral("类型"), QStringLiteral("部门代号"), QStringLiteral("岗位代号")},
                        {type, deptCode, positionCode});
}

Status DeleteSpecialGrant(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 专项审核权限表 WHERE ID = ?"), {id});
}
