#pragma once
// The shell's reads: the login's employee check and post list, and the rights the permission
// gate applies to the main window's menu. Typed values reach the statements bound, so quotes
// or blanks in them are compared as characters and never change a statement.

#include "platform/db/error.h"

#include <QList>
#include <QString>

// Whether an employee with this number and password exists. The number is compared as typed;
// the password without its leading and trailing blanks.
db::Result<bool> EmployeeCredentialsMatch(const QString& userText, const QString& passwordText);

// One post the employee holds now, with what the session takes from it.
struct EmployeePost {
    QString userName;             // 员工档案.姓名
    QString deptCategoryCode;     // 职能部门类别.部门类别代号
    QString deptCategoryName;     // 职能部门类别.部门类别名称
    QString positionCategoryCode; // 岗位类别.岗位类别编号
    QString positionCategoryName; // 岗位类别.岗位类别名称
    QString deptCode;             // 职能部门new.职能部门编号
    QString deptName;             // 职能部门new.职能部门名称
    QString positionCode;         // 岗位信息new.岗位代号
    QString positionName;         // 岗位信息new.岗位名称
    bool mainPost = false;        // 岗位员工new.主要岗位
};

// The employee's current posts: the employee has not left (离职日期 null) and still holds the
// post (离岗日期 null); a post whose position, department or one of their categories cannot
// be found is left out. Ordered by position code so that every back end lists them alike.
// A post with an empty (NULL) value in any of its columns fails the read: the session cannot
// be filled from it.
db::Result<QList<EmployeePost>> ReadCurrentPosts(const QString& userText);

// One right of a privilege group on a menu item.
struct MenuRight {
    QString formName; // the menu item's control name
    bool enabled = false;
};

// The rights that the groups given to the position hold for the program `module` (the
// executable's base name), refusals before grants, so that applying them in order lets a
// grant win. A right without a value (Popedom NULL) fails the read.
db::Result<QList<MenuRight>> ReadMenuRights(const QString& positionCode, const QString& module);
