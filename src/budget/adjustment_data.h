#pragma once
// The statements of the budget-adjustment approval paths, their steps and the adjustment
// subject categories: tab "预算调整审批路径设置" of the budget plan window and the category
// dialog frm预算调整科目类别设置. Every value is bound; none of these writes an operator stamp.

#include "platform/db/error.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// --- categories (预算调整科目类别) -----------------------------------------------------------------

struct AdjustmentCategory {
    qint64 id = 0;
    QString name;        // 科目类别
    QString description; // 说明; NULL reads ""
};

// Every category, by ID.
db::Result<QList<AdjustmentCategory>> ReadAdjustmentCategories();
// Whether a category has exactly this name (the database's text comparison).
db::Result<bool> AdjustmentCategoryExists(const QString& name);
// The new row's ID; an empty description is stored as NULL.
db::Result<qint64> AddAdjustmentCategory(const QString& name, const QString& description);
db::Status UpdateAdjustmentCategory(qint64 id, const QString& name, const QString& description);
db::Status DeleteAdjustmentCategory(qint64 id);

// --- paths (预算调整审批路径设置) ------------------------------------------------------------------

struct AdjustmentPath {
    qint64 id = 0;
    QString code;                // 审批路径编号
    QString name;                // 审批路径名称
    std::optional<double> upper; // 上限; none when NULL
    std::optional<double> lower; // 下限
    QString category;            // 科目类别
    QString setDate;             // 设置日期 as "YYYY-MM-DD"; "" when NULL
    QString stopDate;            // 终止日期 as "YYYY-MM-DD" (other text as stored); "" when NULL
    QString remark;              // 说明; NULL reads ""
};

// The paths of the system with this code, stopped ones included, by ID.
db::Result<QList<AdjustmentPath>> ReadAdjustmentPaths(const QString& systemCode);
// Whether a path of any system has this code.
db::Result<bool> AdjustmentPathExists(const QString& code);
// Inserts the path (设置日期 today) and returns its ID. A system that has gone is
// Error::isRowNotFound with the text "该体系已不存在。", and nothing is written.
db::Result<qint64> AddAdjustmentPath(const QString& systemCode, const QString& code, const QString& name, double upper,
                                     double lower, const QString& remark, const QString& category);
// Rewrites name, bounds, remark and category of the row with this ID; the code stays.
db::Status UpdateAdjustmentPath(qint64 id, const QString& name, double upper, double lower, const QString& remark,
                                const QString& category);
// Dates the paths with this code stopped as of `day`.
db::Status StopAdjustmentPath(const QString& code, const QDate& day);
// Deletes the paths with this code; their steps stay.
db::Status DeleteAdjustmentPath(const QString& code);

// --- steps (预算调整审批路径) ----------------------------------------------------------------------

struct AdjustmentStep {
    qint64 id = 0;
    QString deptCode;     // 部门编号
    QString deptName;     // 职能部门new.职能部门名称
    QString positionCode; // 岗位编号
    QString positionName; // 岗位信息new.岗位名称
};

// The steps of the path whose department and position rows exist, by 审批序号.
db::Result<QList<AdjustmentStep>> ReadAdjustmentSteps(const QString& pathCode);
// Adds a step numbered one above the path's highest number (steps the list does not show
// count too), in one transaction; the new row's ID. A path that has gone is
// Error::isRowNotFound, and nothing is written.
db::Result<qint64> AddAdjustmentStep(const QString& pathCode, const QString& deptCode, const QString& positionCode);
// Rewrites department and position; the number and the path stay.
db::Status UpdateAdjustmentStep(qint64 id, const QString& deptCode, const QString& positionCode);
// Deletes the step and lowers by one the number of every later step of its path, in one
// transaction.
db::Status DeleteAdjustmentStep(qint64 id);
