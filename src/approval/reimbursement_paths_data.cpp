/*
 * Builds and runs the statements of the reimbursement path form on the shared connection. Path
 * reads join the department category table, so a path whose category row is gone is neither listed
 * nor read. Writes convert the typed bounds to numbers before any transaction opens, then check
 * the code and write inside one transaction. Steps are described by ReimbursementSteps(), so
 * numbering, deleting and renumbering go through the shared numbered-step functions; the step
 * reads and writes particular to this table are here.
 */
#include "approval/reimbursement_paths_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

using db::Result;
using db::Status;
using db::TextOrNull;

namespace {

// pathOf reads these columns by position, so adding or reordering one means changing its indices
// there.
const QString kPathColumns = QStringLiteral(
    "SELECT P.ID, P.审批路径代号, P.审批路径名称, P.报销部门类别代号, 职能部门类别.部门类别名称, P.报销类别,"
    " P.金额下限, P.金额上限, P.本部门主管审批, P.本部门审批岗位, P.层次, P.备注"
    " FROM 报销审批路径设置 P INNER JOIN 职能部门类别 ON P.报销部门类别代号 = 职能部门类别.部门类别代号");

// A NULL bound stays empty instead of reading as 0, so the form can show it blank.
std::optional<double> numberOrNone(const db::Row& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return row.toDouble(column);
}

ReimbursementPath pathOf(const db::Row& row)
{
    return ReimbursementPath{
        row.toInt64(0),       row.text(1),          row.text(2),
        row.text(3),          row.text(4),          row.text(5),
        numberOrNone(row, 6), numberOrNone(row, 7), row.isNull(8) ? std::nullopt : std::optional<int>(row.toInt(8)),
        row.text(10),         row.text(11)};
}

// A bound as SQL Server converts text into its decimal(18,2) column: blanks around an optional
// sign and decimal digits with at most one point. Anything else fails there with 8114, a
// figure too large with 8115; SQLite would store the text, so both are refused here.
Result<double> boundOf(const QString& text)
{
    // Examples: " -12.5 ", "5." and ".5" match; "1e3", "1,000" and "." do not. The pattern is
    // static, so it is compiled once.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!decimal.match(text).hasMatch())
        return db::Error{8114, QStringLiteral("从数据类型 varchar 转换为 numeric 时出错。")};
    const double value = text.trimmed().toDouble();
    // decimal(18,2) leaves 16 digits before the point, so 9999999999999999 passes and 1e16, which
    // has 17 digits, is refused.
    if (!std::isfinite(value) || std::fabs(value) >= 1e16)
        return db::Error{8115, QStringLiteral("将 varchar 转换为数据类型 numeric 时出现算术溢出错误。")};
    return value;
}

// pathWriteValues gives its values in exactly this order, and UpdatePath builds its SET list from
// these names, so both must change together.
const QStringList kPathWriteColumns{
    QStringLiteral("审批路径代号"), QStringLiteral("审批路径名称"),   QStringLiteral("报销部门类别代号"),
    QStringLiteral("报销类别"),     QStringLiteral("金额下限"),       QStringLiteral("金额上限"),
    QStringLiteral("起始日期"),     QStringLiteral("本部门主管审批"), QStringLiteral("层次"),
    QStringLiteral("备注"),         QStringLiteral("CzyDH"),          QStringLiteral("Updatedate")};

// The values of kPathWriteColumns, or the conversion error of a bound.
Result<QVariantList> pathWriteValues(const PathValues& v)
{
    // Both bounds are converted here, before the caller opens a transaction, so a bad bound
    // returns before any statement runs.
    const Result<double> lower = boundOf(v.lowerText);
    if (!lower)
        return lower.error();
    const Result<double> upper = boundOf(v.upperText);
    if (!upper)
        return upper.error();
    return QVariantList{v.code,
                        v.name,
                        v.deptCategoryCode,
                        v.expenseCategory,
                        *lower,
                        *upper,
                        QDate::currentDate(),
                        v.headApproves ? 1 : 0,
                        TextOrNull(v.level),
                        v.remark,
                        LoginSession.gUserCode,
                        OperatorStamp()};
}

// Whether an active path other than `exceptId` holds the code.
Result<bool> codeTaken(const QString& code, qint64 exceptId)
{
    // Only active paths count, so the code of a stopped path may be used again. AddPath passes 0
    // as exceptId.
    const Result<qint64> found = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 报销审批路径设置"
                                                            " WHERE 审批路径代号 = ? AND 终止日期 IS NULL AND ID <> ?"),
                                             {code, exceptId});
    if (!found)
        return found.error();
    return *found > 0;
}

// Holds the path until the commit (db::Connection::hold).
Status holdPath(qint64 pathId)
{
    return gConn.hold(QStringLiteral("报销审批路径设置"), QStringLiteral("审批路径代号"), QStringLiteral("ID"), pathId);
}

} // namespace

// --- categories --------------------------------------------------------------------------------------

Result<QList<CodeName>> ReadDeptCategories()
{
    return gConn.query(QStringLiteral("SELECT 部门类别代号, 部门类别名称 FROM 职能部门类别 ORDER BY 部门类别代号"), {},
                       CodeNameOf);
}

Result<QList<CodeName>> ReadExpenseCategories()
{
    // The code field carries the category name and data carries the ID, which is how the form
    // fills its expense box.
    return gConn.query(QStringLiteral("SELECT 类别, ID FROM 科目类别 ORDER BY ID"), {}, [](const db::Row& row) {
        return CodeName{row.text(0), QString(), row.text(1)};
    });
}

// --- paths -------------------------------------------------------------------------------------------

Result<QList<ReimbursementPath>> ReadActivePaths()
{
    // The rows are ordered by category code so that the form can band the neighbouring rows of one
    // category.
    return gConn.query(kPathColumns
                           + QStringLiteral(" WHERE P.终止日期 IS NULL"
                                            " ORDER BY P.报销部门类别代号, P.ID"),
                       {}, pathOf);
}

Result<std::optional<ReimbursementPath>> ReadPath(qint64 id)
{
    const Result<QList<ReimbursementPath>> paths = gConn.query(kPathColumns + QStringLiteral(" WHERE P.ID = ?"), {id},
                                                               pathOf);
    if (!paths)
        return paths.error();
    // No row is not an error: the caller gets an empty optional.
    if (paths->isEmpty())
        return std::optional<ReimbursementPath>();
    return std::optional<ReimbursementPath>(paths->first());
}

Result<SavedPath> AddPath(const PathValues& values)
{
    const Result<QVariantList> written = pathWriteValues(values);
    if (!written)
        return written.error();
    // The code check and the insert run inside this one transaction, after the bounds have passed.
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const Result<bool> taken = codeTaken(values.code, 0);
    if (!taken)
        return taken.error();
    // A taken code is an outcome, not an error, so the caller shows its own message.
    if (*taken)
        return SavedPath{PathSave::CodeTaken, 0};
    const Result<qint64> id = gConn.insert(QStringLiteral("报销审批路径设置"), kPathWriteColumns, *written);
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return SavedPath{PathSave::Saved, *id};
}

Result<SavedPath> UpdatePath(qint64 id, const PathValues& values)
{
    const Result<QVariantList> written = pathWriteValues(values);
    if (!written)
        return written.error();
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const Result<bool> taken = codeTaken(values.code, id);
    if (!taken)
        return taken.error();
    if (*taken)
        return SavedPath{PathSave::CodeTaken, id};
    QString assignments;
    // Example: the names a, b and c give "a = ?, b = ?, c = ?". The ID is bound last, for WHERE ID
    // = ?.
    for (const QString& column : kPathWriteColumns)
        assignments += (assignments.isEmpty() ? QString() : QStringLiteral(", ")) + column + QStringLiteral(" = ?");
    if (const Status changed = gConn.execOne(QStringLiteral("UPDATE 报销审批路径设置 SET ") + assignments
                                                 + QStringLiteral(" WHERE ID = ?"),
                                             *written + QVariantList{id});
        !changed) {
        // Row not found here means the path was deleted meanwhile; it becomes the Gone outcome
        // instead of an error.
        if (changed.error().isRowNotFound())
            return SavedPath{PathSave::Gone, id};
        return changed.error();
    }
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return SavedPath{PathSave::Saved, id};
}

Result<qint64> CountActiveSteps(qint64 pathId)
{
    return gConn.count(QStringLiteral("SELECT COUNT(*) FROM 报销审批路径 WHERE 报销审批ID = ? AND 终止日期 IS NULL"),
                       {pathId});
}

Result<bool> DeletePath(qint64 pathId)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The count runs again inside the transaction, so a step added after the form's own count
    // still blocks the delete.
    const Result<qint64> steps = CountActiveSteps(pathId);
    if (!steps)
        return steps.error();
    if (*steps > 0)
        return false;
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM 报销审批路径设置 WHERE ID = ?"), {pathId}); !deleted)
        return deleted.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return true;
}

// --- steps -------------------------------------------------------------------------------------------

const StepTable& ReimbursementSteps()
{
    // Built once, on first use. The condition makes only unstopped steps count toward the next
    // number.
    static const StepTable steps{QStringLiteral("报销审批路径"), QStringLiteral("报销审批ID"),
                                 QStringLiteral("审批环节序号"), QStringLiteral("终止日期 IS NULL")};
    return steps;
}

Result<QList<ReimbursementStep>> ReadActiveSteps(qint64 pathId)
{
    // LEFT JOINs keep the steps whose department, position or holder rows are gone. Ordering by
    // number, then ID, puts step n in row n.
    return gConn.query(
        QStringLiteral("SELECT 报销审批路径.ID, 报销审批路径.审批环节序号, 报销审批路径.层次, 报销审批路径.部门代号,"
                       " 职能部门new.职能部门名称, 报销审批路径.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名"
                       " FROM 报销审批路径"
                       " LEFT JOIN 职能部门new ON 报销审批路径.部门代号 = 职能部门new.职能部门编号"
                       " LEFT JOIN 岗位信息new ON 报销审批路径.岗位代号 = 岗位信息new.岗位代号"
                       " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                       " WHERE 报销审批路径.报销审批ID = ? AND 报销审批路径.终止日期 IS NULL"
                       " ORDER BY 报销审批路径.审批环节序号, 报销审批路径.ID"),
        {pathId}, [](const db::Row& row) {
            return ReimbursementStep{row.toInt64(0), row.toInt64(1), row.text(2), row.text(3),
                                     row.text(4),    row.text(5),    row.text(6), row.text(7)};
        });
}

Result<QList<PositionChoice>> ReadPositionChoices(const QString& deptCode)
{
    // The INNER JOIN on 员工档案 drops positions that have no holder, and the 终止日期 test drops ended
    // positions.
    return gConn.query(QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名"
                                      " FROM 岗位信息new INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                      " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                                      " ORDER BY 岗位信息new.岗位代号"),
                       {deptCode}, [](const db::Row& row) {
                           return PositionChoice{row.text(0), row.text(1), row.text(2)};
                       });
}

Result<AddedStep> AddStep(qint64 pathId, const StepValues& values)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The path is held before the number is read, so a deleted path fails here and the insert uses
    // a number read in this same transaction.
    if (const Status held = holdPath(pathId); !held)
        return held.error();
    const Result<qint64> number = NextStepNumber(ReimbursementSteps(), pathId);
    if (!number)
        return number.error();
    // 备注 is written as empty text and 起始日期 as today; an empty level goes in as NULL.
    const Result<qint64> id = gConn.insert(
        QStringLiteral("报销审批路径"),
        {QStringLiteral("报销审批ID"), QStringLiteral("审批环节序号"), QStringLiteral("层次"),
         QStringLiteral("部门代号"), QStringLiteral("岗位代号"), QStringLiteral("起始日期"), QStringLiteral("备注"),
         QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
        {pathId, *number, TextOrNull(values.level), values.deptCode, values.positionCode, QDate::currentDate(),
         QString(), LoginSession.gUserCode, OperatorStamp()});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return AddedStep{*id, *number};
}

Status UpdateStep(qint64 id, const StepValues& values)
{
    // The 终止日期 condition keeps a stopped step from being rewritten. The number column is not in
    // the SET list, so moves and deletes alone change it.
    return gConn.execOne(QStringLiteral("UPDATE 报销审批路径 SET 层次 = ?, 部门代号 = ?, 岗位代号 = ?, 起始日期 = ?, 备注 = ?,"
                                        " CzyDH = ?, Updatedate = ? WHERE ID = ? AND 终止日期 IS NULL"),
                         {TextOrNull(values.level), values.deptCode, values.positionCode, QDate::currentDate(),
                          QString(), LoginSession.gUserCode, OperatorStamp(), id});
}
