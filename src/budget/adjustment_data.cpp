/*
 * Holds the SQL for the budget-adjustment categories, approval paths and their steps, run on the
 * shared connection gConn. Each function returns a db::Result or db::Status instead of throwing,
 * and the callers show the error. Writes that need more than one statement run inside a
 * db::Transaction and return before commit on any failure, so only a full sequence is committed.
 * Categories and single path or step rows are addressed by ID; stopping and deleting paths go by
 * path code. A path's steps are ordered by 审批序号, which adding keeps one above the highest and
 * deleting closes up.
 */
#include "budget/adjustment_data.h"
#include "budget/budget_data.h"

#include "platform/db/connection.h"
#include "platform/vb/dates.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;
using db::TextOrNull;

namespace {

// A stored date as the tab shows it, "YYYY-MM-DD"; a text another program wrote in a form
// that is no date stays as it is.
QString dayText(const db::Row& row, int column)
{
    // A NULL date shows as empty text.
    if (row.isNull(column))
        return QString();
    // A value the driver reads as a date is formatted directly; otherwise the stored text is tried
    // with vb::ParseDate before being returned unchanged.
    if (const QDate day = row.date(column); day.isValid())
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString text = row.text(column);
    if (const std::optional<QDateTime> parsed = vb::ParseDate(text))
        return parsed->date().toString(QStringLiteral("yyyy-MM-dd"));
    return text;
}

std::optional<double> numberOrNone(const db::Row& row, int column)
{
    // A NULL bound becomes no value, which the tab shows as empty text rather than 0.
    if (row.isNull(column))
        return std::nullopt;
    return row.toDouble(column);
}

// Holds the path until the commit (db::Connection::hold), by its code as the steps under it name
// it; a path gone is Error::isRowNotFound.
Status holdPath(const QString& pathCode)
{
    // Table, key column, column matched and value of the hold; HoldRows::Some covers the rows that
    // carry the code.
    return gConn.hold(QStringLiteral("预算调整审批路径设置"), QStringLiteral("审批路径编号"),
                      QStringLiteral("审批路径编号"), pathCode, db::Connection::HoldRows::Some);
}

} // namespace

// --- categories ----------------------------------------------------------------------------------

Result<QList<AdjustmentCategory>> ReadAdjustmentCategories()
{
    // Ordered by ID, so the dialog lists categories in ID order.
    return gConn.query(QStringLiteral("SELECT ID, 科目类别, 说明 FROM 预算调整科目类别 ORDER BY ID"), {},
                       [](const db::Row& row) {
                           return AdjustmentCategory{row.toInt64(0), row.text(1), row.text(2)};
                       });
}

Result<bool> AdjustmentCategoryExists(const QString& name)
{
    // Counts exact matches of the name; any count above zero means taken.
    const Result<qint64> found = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 预算调整科目类别 WHERE 科目类别 = ?"),
                                             {name});
    if (!found)
        return found.error();
    return *found > 0;
}

Result<qint64> AddAdjustmentCategory(const QString& name, const QString& description)
{
    return gConn.insert(QStringLiteral("预算调整科目类别"), {QStringLiteral("科目类别"), QStringLiteral("说明")},
                        {name, TextOrNull(description)});
}

Status UpdateAdjustmentCategory(qint64 id, const QString& name, const QString& description)
{
    // The dialog treats a failure of this write with isRowNotFound as the category having gone and
    // reloads.
    return gConn.execOne(QStringLiteral("UPDATE 预算调整科目类别 SET 科目类别 = ?, 说明 = ? WHERE ID = ?"),
                         {name, TextOrNull(description), id});
}

Status DeleteAdjustmentCategory(qint64 id)
{
    // As with the update, a failure the dialog sees as isRowNotFound makes it reload the list.
    return gConn.execOne(QStringLiteral("DELETE FROM 预算调整科目类别 WHERE ID = ?"), {id});
}

// --- paths -----------------------------------------------------------------------------------------

Result<QList<AdjustmentPath>> ReadAdjustmentPaths(const QString& systemCode)
{
    // Bounds go through numberOrNone and both dates through dayText, so NULLs become no value or
    // empty text.
    return gConn.query(QStringLiteral("SELECT ID, 审批路径编号, 审批路径名称, 上限, 下限, 科目类别, 设置日期, 终止日期, 说明"
                                      " FROM 预算调整审批路径设置 WHERE 体系编号 = ? ORDER BY ID"),
                       {systemCode}, [](const db::Row& row) {
                           return AdjustmentPath{row.toInt64(0),       row.text(1),          row.text(2),
                                                 numberOrNone(row, 3), numberOrNone(row, 4), row.text(5),
                                                 dayText(row, 6),      dayText(row, 7),      row.text(8)};
                       });
}

Result<bool> AdjustmentPathExists(const QString& code)
{
    // No system filter: a code is taken if any system uses it.
    const Result<qint64> found = gConn.count(
        QStringLiteral("SELECT COUNT(*) FROM 预算调整审批路径设置 WHERE 审批路径编号 = ?"), {code});
    if (!found)
        return found.error();
    return *found > 0;
}

Result<qint64> AddAdjustmentPath(const QString& systemCode, const QString& code, const QString& name, double upper,
                                 double lower, const QString& remark, const QString& category)
{
    // The system check and the insert share one transaction.
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The system row is held before the insert, so a system that has gone ends the call before
    // anything is written.
    if (const Status held = HoldBudgetSystemByCode(systemCode); !held)
        return held.error();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("预算调整审批路径设置"),
        {QStringLiteral("审批路径编号"), QStringLiteral("审批路径名称"), QStringLiteral("上限"), QStringLiteral("下限"),
         QStringLiteral("说明"), QStringLiteral("设置日期"), QStringLiteral("体系编号"), QStringLiteral("科目类别")},
        {code, name, upper, lower, TextOrNull(remark), QDate::currentDate(), systemCode, category});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    // The ID is returned only after a successful commit.
    return id;
}

Status UpdateAdjustmentPath(qint64 id, const QString& name, double upper, double lower, const QString& remark,
                            const QString& category)
{
    // The code is not rewritten, so steps and stop or delete calls that go by code still reach
    // this path.
    return gConn.execOne(QStringLiteral("UPDATE 预算调整审批路径设置 SET 审批路径名称 = ?, 上限 = ?, 下限 = ?, 说明 = ?,"
                                        " 科目类别 = ? WHERE ID = ?"),
                         {name, upper, lower, TextOrNull(remark), category, id});
}

Status StopAdjustmentPath(const QString& code, const QDate& day)
{
    // By its code, which names the path in every row that carries it.
    return gConn.execSome(QStringLiteral("UPDATE 预算调整审批路径设置 SET 终止日期 = ? WHERE 审批路径编号 = ?"), {day, code});
}

Status DeleteAdjustmentPath(const QString& code)
{
    // Only the path table is touched; rows in 预算调整审批路径 with this code are left.
    return gConn.execSome(QStringLiteral("DELETE FROM 预算调整审批路径设置 WHERE 审批路径编号 = ?"), {code});
}

// --- steps -------------------------------------------------------------------------------------------

Result<QList<AdjustmentStep>> ReadAdjustmentSteps(const QString& pathCode)
{
    // The inner joins drop steps whose department or position row is missing; equal numbers fall
    // back to ID order.
    return gConn.query(QStringLiteral("SELECT 预算调整审批路径.ID, 预算调整审批路径.部门编号, 职能部门new.职能部门名称,"
                                      " 预算调整审批路径.岗位编号, 岗位信息new.岗位名称 FROM 预算调整审批路径"
                                      " INNER JOIN 职能部门new ON 预算调整审批路径.部门编号 = 职能部门new.职能部门编号"
                                      " INNER JOIN 岗位信息new ON 预算调整审批路径.岗位编号 = 岗位信息new.岗位代号"
                                      " WHERE 预算调整审批路径.审批路径编号 = ?"
                                      " ORDER BY 预算调整审批路径.审批序号, 预算调整审批路径.ID"),
                       {pathCode}, [](const db::Row& row) {
                           return AdjustmentStep{row.toInt64(0), row.text(1), row.text(2), row.text(3), row.text(4)};
                       });
}

Result<qint64> AddAdjustmentStep(const QString& pathCode, const QString& deptCode, const QString& positionCode)
{
    // The path hold, kept until commit, is taken before the highest number is read, and the insert
    // follows in the same transaction.
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdPath(pathCode); !held)
        return held.error();
    // The new number is the highest plus one, so gaps stay: with steps numbered 1, 2 and 5 the new
    // step is 6.
    const Result<qint64> highest = gConn.count(
        QStringLiteral("SELECT MAX(审批序号) FROM 预算调整审批路径 WHERE 审批路径编号 = ?"), {pathCode});
    if (!highest)
        return highest.error();
    const Result<qint64> id = gConn.insert(QStringLiteral("预算调整审批路径"),
                                           {QStringLiteral("审批路径编号"), QStringLiteral("审批序号"),
                                            QStringLiteral("部门编号"), QStringLiteral("岗位编号")},
                                           {pathCode, *highest + 1, deptCode, positionCode});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status UpdateAdjustmentStep(qint64 id, const QString& deptCode, const QString& positionCode)
{
    return gConn.execOne(QStringLiteral("UPDATE 预算调整审批路径 SET 部门编号 = ?, 岗位编号 = ? WHERE ID = ?"),
                         {deptCode, positionCode, id});
}

Status DeleteAdjustmentStep(qint64 id)
{
    db::Transaction transaction(gConn);
    // A Status is returned here, so a failed start is passed on as it is.
    if (!transaction)
        return transaction.status();
    // The step's path code and number are read before the delete, since the renumbering below
    // needs them.
    const Result<db::Rows> step = gConn.query(
        QStringLiteral("SELECT 审批路径编号, 审批序号 FROM 预算调整审批路径 WHERE ID = ?"), {id});
    if (!step)
        return step.error();
    // An ID with no row is reported as rowNotFound, not as success.
    if (step->isEmpty())
        return db::Error::rowNotFound();
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM 预算调整审批路径 WHERE ID = ?"), {id}); !deleted)
        return deleted;
    const db::Row& row = step->first();
    // A step without a number leaves the others as they are.
    if (!row.isNull(1)) {
        // Later steps of the same path move down one: deleting step 2 of 1 to 4 turns 3 and 4 into
        // 2 and 3.
        const Result<qint64> lowered = gConn.exec(QStringLiteral("UPDATE 预算调整审批路径 SET 审批序号 = 审批序号 - 1"
                                                                 " WHERE 审批路径编号 = ? AND 审批序号 > ?"),
                                                  {row.value(0), row.value(1)});
        if (!lowered)
            return lowered.error();
    }
    // The commit's status is the result; a failure before it returns without committing.
    return transaction.commit();
}
