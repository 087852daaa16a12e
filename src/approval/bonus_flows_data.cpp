/*
 * Runs the bonus-flow statements on the shared connection gConn: it reads, numbers, adds and
 * deletes flows, and it reads, adds, updates and renumbers a flow's steps. Departments are stored
 * as one text with a bar before each entry. StoredDepartments writes that text and ReadBonusFlows
 * splits it back. Functions that run several statements open a db::Transaction first and return on
 * the first failure, before the commit. Step numbering goes through the shared numbered-step
 * functions, using the table description from BonusSteps.
 */
#include "approval/bonus_flows_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// Holds the flow until the commit (db::Connection::hold).
Status holdBonusFlow(const QString& code)
{
    // Both key columns are 编号, so this holds the flow whose code matches. AddBonusStep calls it
    // first, so a flow deleted meanwhile stops the add before any step number is read.
    return gConn.hold(QStringLiteral("奖金类审批流程设置"), QStringLiteral("编号"), QStringLiteral("编号"), code,
                      db::Connection::HoldRows::Some);
}

} // namespace

Result<QList<BonusFlow>> ReadBonusFlows()
{
    return gConn.query(QStringLiteral("SELECT ID, 编号, 提交部门 FROM 奖金类审批流程设置 ORDER BY ID"), {},
                       [](const db::Row& row) {
                           // The stored text starts with a bar, so "|001 A|002 B" splits into an
                           // empty first entry, "001 A" and "002 B". NULL reads as empty text,
                           // which splits into one empty entry and so leaves an empty list.
                           QStringList departments = row.text(2).split(u'|');
                           departments.removeFirst(); // before the leading bar
                           return BonusFlow{row.toInt64(0), row.text(1), departments};
                       });
}

// The width is a minimum: serial 42 gives JL-000042, and serial 1234567 gives JL-1234567.
QString BonusFlowCode(qint64 serial) { return QStringLiteral("JL-%1").arg(serial, 6, 10, QLatin1Char('0')); }

QVariant StoredDepartments(const QStringList& departments)
{
    // This is the inverse of the split in ReadBonusFlows: ["001 A", "002 B"] becomes "|001 A|002
    // B".
    return db::TextOrNull(departments.isEmpty() ? QString() : u'|' + departments.join(u'|'));
}

Result<QString> AddBonusFlow(const QStringList& departments)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // MAX over a table with no flows is NULL, which is read as 0, so the first flow gets serial 1.
    const Result<QList<qint64>> highest = gConn.query(
        QStringLiteral("SELECT MAX(流水号) FROM 奖金类审批流程设置"), {},
        [](const db::Row& row) { return row.isNull(0) ? qint64(0) : row.toInt64(0); });
    if (!highest)
        return highest.error();
    qint64 serial = (highest->isEmpty() ? 0 : highest->first()) + 1;
    // The code after the highest serial may already be taken, so serials are tried upward until
    // COUNT finds no row with that code. All of this runs inside the transaction.
    for (;;) {
        const Result<qint64> holders = gConn.count(
            QStringLiteral("SELECT COUNT(*) FROM 奖金类审批流程设置 WHERE 编号 = ?"), {BonusFlowCode(serial)});
        if (!holders)
            return holders.error();
        if (*holders == 0)
            break;
        ++serial;
    }
    const QString code = BonusFlowCode(serial);
    const Result<qint64> id = gConn.insert(QStringLiteral("奖金类审批流程设置"),
                                           {QStringLiteral("编号"), QStringLiteral("提交部门"), QStringLiteral("流水号")},
                                           {code, StoredDepartments(departments), serial});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return code;
}

Status SaveBonusFlowDepartments(const QString& code, const QStringList& departments)
{
    return gConn.execSome(QStringLiteral("UPDATE 奖金类审批流程设置 SET 提交部门 = ? WHERE 编号 = ?"),
                          {StoredDepartments(departments), code});
}

Status DeleteBonusFlow(qint64 id, const QString& code)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The flow is deleted by ID with execOne, so a flow that is already gone returns its error
    // before the steps are touched. The steps are deleted by code with exec, which accepts zero
    // rows.
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM 奖金类审批流程设置 WHERE ID = ?"), {id}); !deleted)
        return deleted;
    // A flow may have no steps.
    if (const Result<qint64> deleted = gConn.exec(QStringLiteral("DELETE FROM 奖金类审批流程详细 WHERE 编号 = ?"), {code});
        !deleted)
        return deleted.error();
    return transaction.commit();
}

const StepTable& BonusSteps()
{
    static const StepTable steps{QStringLiteral("奖金类审批流程详细"), QStringLiteral("编号"), QStringLiteral("序"),
                                 QString()};
    return steps;
}

Result<QList<BonusStep>> ReadBonusSteps(const QString& flowCode)
{
    // The LEFT JOINs keep a step whose position, department or holder row is missing, with empty
    // texts in their place. The department name follows the position's 职能部门代号, not the step's 部门.
    return gConn.query(
        QStringLiteral("SELECT S.ID, S.序, S.部门, 职能部门new.职能部门名称, S.岗位, 岗位信息new.岗位名称, 员工档案.姓名"
                       " FROM 奖金类审批流程详细 S"
                       " LEFT JOIN 岗位信息new ON S.岗位 = 岗位信息new.岗位代号"
                       " LEFT JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                       " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                       " WHERE S.编号 = ? ORDER BY S.序, S.ID"),
        {flowCode}, [](const db::Row& row) {
            return BonusStep{row.toInt64(0), row.toInt64(1), row.text(2), row.text(3),
                             row.text(4),    row.text(5),    row.text(6)};
        });
}

Result<QStringList> ReadPositionHolders(const QString& deptCode)
{
    // Only positions without a 终止日期 and holders without a 离岗日期 are listed. Sorting by LEN first
    // puts code 9 before code 10.
    return gConn.query(
        QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名"
                       " FROM 岗位员工new INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                       " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                       " WHERE 岗位信息new.职能部门代号 = ? AND 岗位信息new.终止日期 IS NULL"
                       " AND 岗位员工new.离岗日期 IS NULL"
                       " ORDER BY LEN(岗位信息new.岗位代号), 岗位信息new.岗位代号"),
        {deptCode}, [](const db::Row& row) { return row.text(0) + u' ' + row.text(1) + u'[' + row.text(2) + u']'; });
}

Result<AddedBonusStep> AddBonusStep(const QString& flowCode, const QString& deptCode, const QString& positionCode)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The flow is held before MAX(序) is read, and the hold, the read and the insert share one
    // transaction.
    if (const Status held = holdBonusFlow(flowCode); !held)
        return held.error();
    const Result<qint64> number = NextStepNumber(BonusSteps(), flowCode);
    if (!number)
        return number.error();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("奖金类审批流程详细"),
        {QStringLiteral("编号"), QStringLiteral("序"), QStringLiteral("部门"), QStringLiteral("岗位")},
        {flowCode, *number, deptCode, positionCode});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return AddedBonusStep{*id, *number};
}

Status UpdateBonusStep(qint64 id, const QString& deptCode, const QString& positionCode)
{
    return gConn.execOne(QStringLiteral("UPDATE 奖金类审批流程详细 SET 部门 = ?, 岗位 = ? WHERE ID = ?"),
                         {deptCode, positionCode, id});
}

Status RenumberBonusSteps(const QList<qint64>& ids, qint64 first)
{
    // For example, ids [7, 9, 4] with first 2 give 7→2, 9→3 and 4→4.
    QList<StepRenumbering> renumberings;
    for (int i = 0; i < ids.size(); ++i)
        renumberings.append(StepRenumbering{ids.at(i), first + i, std::nullopt});
    // An empty list returns success without calling RenumberSteps.
    if (renumberings.isEmpty())
        return {};
    return RenumberSteps(BonusSteps(), renumberings);
}
