#pragma once
// The privilege data that the group dialog maintains: the groups ([Group]), the modules and
// menu items that rights can name (ApplicationModule), the rights of a group on them
// (GroupPrivilege, read by the main window's permission gate) and the positions a group is
// given to (岗位权限设置).
//
// Every change that takes more than one statement runs in one transaction: it happens whole or
// not at all.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// ---- groups

struct GroupLine {
    qint64 uniqueId = 0;
    QString groupId;
    QString groupName;
};
// Every group, in the order they were added.
db::Result<QList<GroupLine>> ReadGroups();

struct GroupRecord {
    QString groupId;
    QString groupName;
    QString memo;         // empty when null
    double fileLevel = 0; // 0 when null
};
// The group with that identity; nullopt when there is none.
db::Result<std::optional<GroupRecord>> ReadGroup(qint64 uniqueId);

struct GroupValues {
    QString groupId;
    QString groupName;
    QString memo;
    int fileLevel = 1;
    QString operatorCode; // CzyDH; the row's Updatedate is the operator stamp of the write
};
// Adds a group; its UniqueID.
db::Result<qint64> AddGroup(const GroupValues& values);
// Rewrites the group with the code `groupId`; Error::isRowNotFound when it has gone.
db::Status UpdateGroup(const QString& groupId, const GroupValues& values);
// Deletes the group with its rights and its positions, all or nothing, so that a group made
// later with the same code starts without any. A group that has gone is Error::isRowNotFound.
db::Status DeleteGroup(const QString& groupId);

// ---- modules and menu items

struct ModuleRow {
    qint64 uniqueId = 0;
    QString applicationModuleId; // the node's text
    QString name;                // FormName of the rights; a child's parent is found by it
    QString memo;                // the module's name; empty when null
    QString superior;            // the parent's name; empty for a module
};
// The modules (no parent), by ApplicationModuleID.
db::Result<QList<ModuleRow>> ReadModules();
// The menu items (with a parent), by Name.
db::Result<QList<ModuleRow>> ReadMenuItems();

// The row a menu item is added under: its UniqueID and its name.
struct ModuleSuperior {
    qint64 uniqueId = 0;
    QString name;
};
// Adds a row whose ApplicationModuleID and Name are both `name`; no superior for a module. Its
// UniqueID. A superior row that has gone is Error::isRowNotFound, and nothing is written.
db::Result<qint64> AddModuleRow(const QString& name, const QString& memo, const std::optional<ModuleSuperior>& superior);
// Gives the row a new name (ApplicationModuleID and Name alike). The module rows below fail
// with Error::isRowNotFound when the row has gone.
db::Status RenameModuleRow(qint64 uniqueId, const QString& name);
// Deletes the row and, unless another row of the same name stays in the same module, the
// rights that name it, all or nothing.
db::Status DeleteModuleRow(qint64 uniqueId);

// ---- rights

struct GroupRight {
    QString formName;
    QString memo;
    bool granted = false; // a null reads as not granted
};
// The rights of a group whose Memo is not null; refusals before grants, so that where one
// right is stored twice the grant is shown last, as the permission gate applies it.
db::Result<QList<GroupRight>> ReadGroupRights(const QString& groupId);
// Writes one right of a group: every stored row of (group, memo, form name) gets the value, or
// a row is added when there is none. This and the save of the positions write nothing and fail
// with Error::isRowNotFound when the group has gone.
db::Status SavePrivilege(const QString& groupId, const QString& formName, const QString& memo, bool granted,
                         const QString& operatorCode);

// ---- positions of a group

struct GroupPosition {
    QString positionCode;
    QString positionName;
    QString deptCode;
    QString deptName;
    std::optional<QString> holderName; // nullopt: the position has no holder
};
// The positions the group is given to (授权 = 1) whose position and department still exist,
// ended ones included, in the order the links were stored.
db::Result<QList<GroupPosition>> ReadGroupPositions(const QString& groupId);
// Replaces the group's positions by these, all or nothing.
db::Status SaveGroupPositions(const QString& groupId, const QStringList& positionCodes);
