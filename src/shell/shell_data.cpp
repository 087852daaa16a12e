#include "shell/shell_data.h"

#include "platform/db/connection.h"
#include "platform/vb/strings.h"
#include "shell/shared_connection.h"

namespace {

// VB's number and text for using an empty value where a text or a truth value is needed.
db::Error invalidUseOfNull() { return db::Error{94, QStringLiteral("无效使用 Null")}; }

} // namespace

db::Result<bool> EmployeeCredentialsMatch(const QString& userText, const QString& passwordText)
{
    const db::Result<db::Rows> rows = gConn.query(
        QStringLiteral("SELECT 工号 FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"), {userText, vb::Trim(passwordText)});
    if (!rows)
        return rows.error();
    return !rows->isEmpty();
}

db::Result<QList<EmployeePost>> ReadCurrentPosts(const QString& userText)
{
    const db::Result<db::Rows> rows = gConn.query(
        QStringLiteral("SELECT 员工档案.姓名, 职能部门类别.部门类别代号, 职能部门类别.部门类别名称, 岗位类别.岗位类别编号,"
                       " 岗位类别.岗位类别名称, 职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号,"
                       " 岗位信息new.岗位名称, 岗位员工new.主要岗位"
                       " FROM 岗位员工new"
                       " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                       " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                       " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
                       " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
                       " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                       " WHERE 岗位员工new.员工代号 = ? AND 员工档案.离职日期 IS NULL AND 岗位员工new.离岗日期 IS NULL"
                       " ORDER BY 岗位员工new.岗位代号"),
        {userText});
    if (!rows)
        return rows.error();
    QList<EmployeePost> posts;
    for (const db::Row& row : *rows) {
        for (int column = 0; column < row.columnCount(); ++column) {
            if (row.isNull(column))
                return invalidUseOfNull();
        }
        posts.append(EmployeePost{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                                  row.text(6), row.text(7), row.text(8), row.toBool(9)});
    }
    return posts;
}

db::Result<QList<MenuRight>> ReadMenuRights(const QString& positionCode, const QString& module)
{
    const db::Result<db::Rows> rows = gConn.query(
        QStringLiteral("SELECT DISTINCT 岗位权限设置.ID, 岗位权限设置.组代号, 岗位权限设置.岗位代号, 岗位权限设置.授权,"
                       " GroupPrivilege.FormName, GroupPrivilege.Popedom"
                       " FROM 岗位权限设置 INNER JOIN GroupPrivilege ON 岗位权限设置.组代号 = GroupPrivilege.GroupID"
                       " WHERE 岗位权限设置.授权 = 1 AND 岗位权限设置.岗位代号 = ? AND GroupPrivilege.Memo = ?"
                       " ORDER BY GroupPrivilege.Popedom"),
        {positionCode, module});
    if (!rows)
        return rows.error();
    QList<MenuRight> rights;
    for (const db::Row& row : *rows) {
        if (row.isNull(5))
            return invalidUseOfNull();
        rights.append(MenuRight{row.text(4), row.toBool(5)});
    }
    return rights;
}
