/*
 * Implements the group-privilege data over the shared connection gConn: reads map rows into the
 * header's structs, and every value in a statement is bound. Writes that must not race another
 * user's deletion first take a hold on the group or module row with gConn.hold inside a
 * transaction, so a row that has gone fails before anything is written. Multi-statement writes
 * return before transaction.commit() on the first failing step, so they commit only when every
 * statement succeeded.
 */
#include "organisation/role_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

namespace {

ModuleRow moduleRow(const db::Row& row)
{
    // Columns are read by name, so both ReadModules and ReadMenuItems can use this, since they
    // select the same five columns.
    return ModuleRow{row.toInt64(QStringLiteral("UniqueID")), row.text(QStringLiteral("ApplicationModuleID")),
                     row.text(QStringLiteral("Name")), row.text(QStringLiteral("Memo")),
                     row.text(QStringLiteral("SuperiorModuleID"))};
}

QVariantList groupParams(const GroupValues& v)
{
    // The order matches both AddGroup's column list and UpdateGroup's SET list: GroupID,
    // GroupName, Memo, FileLevel, CzyDH, Updatedate. The stamp is taken at each call.
    return {v.groupId, v.groupName, v.memo, v.fileLevel, v.operatorCode, OperatorStamp()};
}

// Holds the group until the commit (db::Connection::hold).
db::Status holdGroup(const QString& groupId)
{
    return gConn.hold(QStringLiteral("Group"), QStringLiteral("GroupName"), QStringLiteral("GroupID"), groupId);
}

// The same for the module row a menu item is added under.
db::Status holdModuleRow(qint64 uniqueId)
{
    return gConn.hold(QStringLiteral("ApplicationModule"), QStringLiteral("Name"), QStringLiteral("UniqueID"), uniqueId);
}

} // namespace

db::Result<QList<GroupLine>> ReadGroups()
{
    // Group is a reserved word in SQL, which is why the raw statements write [Group], while hold
    // and insert are given the plain table name.
    return gConn.query(QStringLiteral("SELECT UniqueID, GroupID, GroupName FROM [Group] ORDER BY UniqueID"), {},
                       [](const db::Row& row) {
                           return GroupLine{row.toInt64(0), row.text(1), row.text(2)};
                       });
}

db::Result<std::optional<GroupRecord>> ReadGroup(qint64 uniqueId)
{
    const db::Result<db::Rows> rows = gConn.query(
        QStringLiteral("SELECT GroupID, GroupName, Memo, FileLevel FROM [Group] WHERE UniqueID = ?"), {uniqueId});
    if (!rows)
        return rows.error();
    // No matching row is a successful nullopt, not an error, so a caller can tell a deleted group
    // from a failed read.
    if (rows->isEmpty())
        return std::optional<GroupRecord>();
    const db::Row& row = rows->first();
    return std::optional<GroupRecord>(GroupRecord{row.text(0), row.text(1), row.text(2), row.toDouble(3)});
}

db::Result<qint64> AddGroup(const GroupValues& values)
{
    return gConn.insert(QStringLiteral("Group"),
                        {QStringLiteral("GroupID"), QStringLiteral("GroupName"), QStringLiteral("Memo"),
                         QStringLiteral("FileLevel"), QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
                        groupParams(values));
}

db::Status UpdateGroup(const QString& groupId, const GroupValues& values)
{
    QVariantList params = groupParams(values);
    // The old code is appended after the six SET values and bound in the WHERE, so a group can
    // take a new GroupID in the same statement. For example, renaming G1 to G2 binds G2 first and
    // G1 last.
    params.append(groupId);
    return gConn.execOne(QStringLiteral("UPDATE [Group] SET GroupID = ?, GroupName = ?, Memo = ?, FileLevel = ?, CzyDH = ?,"
                                     " Updatedate = ? WHERE GroupID = ?"),
                      params);
}

db::Status DeleteGroup(const QString& groupId)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The group row is deleted first with execOne, so a group that has gone fails before its
    // rights and positions are touched. Those two deletes use exec, which accepts zero rows.
    if (const db::Status deleted = gConn.execOne(QStringLiteral("DELETE FROM [Group] WHERE GroupID = ?"), {groupId});
        !deleted)
        return deleted;
    // A group may have no rights and no positions.
    for (const QString& sql : {QStringLiteral("DELETE FROM GroupPrivilege WHERE GroupID = ?"),
                               QStringLiteral("DELETE FROM 岗位权限设置 WHERE 组代号 = ?")}) {
        if (const db::Result<qint64> deleted = gConn.exec(sql, {groupId}); !deleted)
            return deleted.error();
    }
    return transaction.commit();
}

db::Result<QList<ModuleRow>> ReadModules()
{
    return gConn.query(QStringLiteral("SELECT UniqueID, ApplicationModuleID, Name, Memo, SuperiorModuleID"
                                      " FROM ApplicationModule WHERE SuperiorModuleID IS NULL"
                                      " ORDER BY ApplicationModuleID, UniqueID"),
                       {}, moduleRow);
}

db::Result<QList<ModuleRow>> ReadMenuItems()
{
    return gConn.query(QStringLiteral("SELECT UniqueID, ApplicationModuleID, Name, Memo, SuperiorModuleID"
                                      " FROM ApplicationModule WHERE SuperiorModuleID IS NOT NULL"
                                      " ORDER BY Name, UniqueID"),
                       {}, moduleRow);
}

db::Result<qint64> AddModuleRow(const QString& name, const QString& memo, const std::optional<ModuleSuperior>& superior)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // Only a menu item holds its superior, so a superior deleted meanwhile fails the add before
    // the insert.
    if (superior) {
        if (const db::Status held = holdModuleRow(superior->uniqueId); !held)
            return held.error();
    }
    const db::Result<qint64> id = gConn.insert(QStringLiteral("ApplicationModule"),
                                               {QStringLiteral("ApplicationModuleID"), QStringLiteral("Name"),
                                                QStringLiteral("Memo"), QStringLiteral("SuperiorModuleID")},
                                               {name, name, memo, superior ? QVariant(superior->name) : db::Null()});
    if (!id)
        return id.error();
    if (const db::Status committed = transaction.commit(); !committed)
        return committed.error();
    // The new UniqueID is returned only after the commit succeeded.
    return id;
}

db::Status RenameModuleRow(qint64 uniqueId, const QString& name)
{
    return gConn.execOne(
        QStringLiteral("UPDATE ApplicationModule SET Name = ?, ApplicationModuleID = ? WHERE UniqueID = ?"),
        {name, name, uniqueId});
}

db::Status DeleteModuleRow(qint64 uniqueId)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // Name and Memo are read inside the transaction before the delete, because the rights cleanup
    // needs them afterwards. A missing row becomes rowNotFound.
    const db::Result<db::Rows> rows = gConn.query(
        QStringLiteral("SELECT Name, Memo FROM ApplicationModule WHERE UniqueID = ?"), {uniqueId});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return db::Error::rowNotFound();
    const db::Row& row = rows->first();
    // A row whose Name is NULL names no rights, so only named rows lead to the rights check.
    const bool named = !row.isNull(0);
    const QString name = row.text(0);
    const QString memo = row.text(1); // the rights of a row without Memo are stored under ""

    if (const db::Status deleted = gConn.execOne(QStringLiteral("DELETE FROM ApplicationModule WHERE UniqueID = ?"),
                                                 {uniqueId});
        !deleted)
        return deleted;
    // Rights are keyed by FormName and Memo alone, and COALESCE matches a NULL Memo to the ""
    // under which such rights are stored. For example, deleting one of two rows named X with memo
    // M counts 1 and keeps the rights, while deleting the last counts 0 and removes them.
    if (named) {
        const db::Result<qint64> others = gConn.count(
            QStringLiteral("SELECT COUNT(*) FROM ApplicationModule WHERE Name = ? AND COALESCE(Memo, '') = ?"),
            {name, memo});
        if (!others)
            return others.error();
        if (*others == 0) {
            if (const db::Result<qint64> rights = gConn.exec(
                    QStringLiteral("DELETE FROM GroupPrivilege WHERE FormName = ? AND Memo = ?"), {name, memo});
                !rights)
                return rights.error();
        }
    }
    return transaction.commit();
}

db::Result<QList<GroupRight>> ReadGroupRights(const QString& groupId)
{
    return gConn.query(QStringLiteral("SELECT FormName, Memo, Popedom FROM GroupPrivilege"
                                      " WHERE GroupID = ? AND Memo IS NOT NULL ORDER BY Popedom"),
                       {groupId}, [](const db::Row& row) {
                           return GroupRight{row.text(0), row.text(1), row.toBool(2)};
                       });
}

db::Status SavePrivilege(const QString& groupId, const QString& formName, const QString& memo, bool granted,
                         const QString& operatorCode)
{
    // The stamp is taken once, so the update and the insert carry the same value.
    const QString updated = OperatorStamp();
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    if (const db::Status held = holdGroup(groupId); !held)
        return held;
    const db::Result<qint64> changed = gConn.exec(QStringLiteral("UPDATE GroupPrivilege SET Popedom = ?, czydh = ?, updatedate = ?"
                                                                 " WHERE GroupID = ? AND Memo = ? AND FormName = ?"),
                                                  {granted, operatorCode, updated, groupId, memo, formName});
    if (!changed)
        return changed.error();
    // A row is inserted only when the UPDATE changed none. A second save of the same right
    // therefore updates the row the first save added instead of adding another.
    if (*changed == 0) {
        const db::Result<qint64> added = gConn.insert(QStringLiteral("GroupPrivilege"),
                                                      {QStringLiteral("GroupID"), QStringLiteral("FormName"),
                                                       QStringLiteral("Memo"), QStringLiteral("Popedom"),
                                                       QStringLiteral("czydh"), QStringLiteral("updatedate")},
                                                      {groupId, formName, memo, granted, operatorCode, updated});
        if (!added)
            return added.error();
    }
    return transaction.commit();
}

db::Result<QList<GroupPosition>> ReadGroupPositions(const QString& groupId)
{
    return gConn.query(
        QStringLiteral("SELECT 岗位权限设置.岗位代号, 岗位信息new.岗位名称, 职能部门new.职能部门编号, 职能部门new.职能部门名称,"
                       " 员工档案.姓名"
                       " FROM 岗位权限设置 INNER JOIN 岗位信息new ON 岗位权限设置.岗位代号 = 岗位信息new.岗位代号"
                       " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                       " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                       " WHERE 岗位权限设置.组代号 = ? AND 岗位权限设置.授权 = 1"
                       " ORDER BY 岗位权限设置.ID"),
        {groupId}, [](const db::Row& row) {
            // The LEFT JOIN keeps positions without a holder, and their null 姓名 becomes nullopt.
            // The inner joins drop links whose position or department no longer exists.
            return GroupPosition{row.text(0), row.text(1), row.text(2), row.text(3),
                                 row.isNull(4) ? std::nullopt : std::optional<QString>(row.text(4))};
        });
}

db::Status SaveGroupPositions(const QString& groupId, const QStringList& positionCodes)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    if (const db::Status held = holdGroup(groupId); !held)
        return held;
    // All the group's links are deleted, then one is inserted per code, sent as one batch after
    // the group is held. An empty list leaves the group with no positions.
    QList<db::Statement> statements;
    statements.append({QStringLiteral("DELETE FROM 岗位权限设置 WHERE 组代号 = ?"), {groupId}});
    for (const QString& code : positionCodes) {
        statements.append(
            {QStringLiteral("INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES (?, ?, 1)"), {groupId, code}});
    }
    if (const db::Status written = gConn.batch(statements); !written)
        return written;
    return transaction.commit();
}
