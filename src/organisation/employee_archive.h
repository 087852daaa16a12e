#pragma once
// cmdlYGDA: data access of the employee archive. It fills or empties the work history,
// education history and social relations of one employee, keeps the edit-list entries,
// replaces or removes an employee's photo, and reads employees and photos.
//
// No dialog of this program uses it; it is offered to whoever needs it. An instance holds no
// state. Each method reports its own failure as its description in a message box (information
// icon, the application's title) unless it is one of the silent ones, and also returns whether
// it succeeded. The photo replacement is one transaction: a failed insert keeps the old photo.

#include "platform/db/rows.h"

#include <QString>
#include <optional>

class QIODevice;

// The employee whose history rows the history methods change. Nothing in the program assigns
// it: a user of cmdlYGDA sets it before calling them.
extern QString gArchiveEmployeeCode;

class cmdlYGDA {
public:
    // Work history: fill or empty the columns of every row of the employee.
    bool InsertGZJL(const QString& 工作时间, const QString& 公司名称, const QString& 职位描述, const QString& 离职原因,
                    const QString& 证明人);
    bool DeleteGZJL();
    // Education history.
    bool InsertJYJL(const QString& 学习时间, const QString& 毕业学校, const QString& 专业, const QString& 学历);
    bool DeleteJYJL();
    // Social relations.
    bool InsertSHGX(const QString& 姓名, const QString& 关系, const QString& 职业, const QString& 联系电话,
                    const QString& 工作单位, const QString& 家庭地址);
    bool DeleteSHGX();

    // Edit-list entries. Insert and delete fail silently.
    bool InsertBJLBXX(const QString& NewAdd_Text, const QString& Index_Text);
    bool UpdateBJLBXX(qint64 ID, const QString& NewAdd_Text, const QString& Index_Text);
    bool DeleteBJLBXX(qint64 ID);

    // The employee with that ID, or every employee for an ID of 0 or below, by the length of
    // 工号 and then 工号. nullopt on failure (silent).
    std::optional<db::Rows> GetGYDAInfo(qint64 ID);

    // Replaces the employee's photos by one holding everything the stream has from its current
    // position on. The stream stays the caller's. A stream of more than 64 MB is no photo: the
    // photos stay and it says so.
    bool InsertYGZP(const QString& 工号, QIODevice& photo);
    bool DeleteYGZP(const QString& 工号);
    // The employee's photos, or every photo for an empty number, by ID. nullopt on failure
    // (silent).
    std::optional<db::Rows> GetGYZPInfo(const QString& 工号);
};
