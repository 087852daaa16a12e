/*
 * Runs every database statement behind the sign-report flow dialog through the shared connection
 * gConn, with bound values. Flows in 签报流程 are read by type, added after a code check, renamed,
 * stopped or deleted. Their nodes in 签报流程设置 are read with department, position and holder names,
 * appended and renumbered. Nodes reach their flow only by its code, so deleting a flow removes its
 * nodes by that code in the same transaction. Appending a node holds the flow row, reads the next
 * number and inserts, all under one transaction.
 */
#include "approval/sign_report_flows_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// flowOf reads these columns by position: 0 ID, 1 code, 2 name, 3 category, 4 set date, 5 end
// date. Callers append their own WHERE and ORDER BY.
const QString kFlowColumns = QStringLiteral("SELECT ID, 流程代号, 流程名称, 部门类别, 设置日期, 终止日期 FROM 签报流程");

// A stored date, or the date at the head of a stored text that reads as something more (the
// embedded database keeps dates as text). The row's own reading comes first: it reads ISO text
// without a format parser, which on a long list costs more than the query.
QDate dateOf(const db::Row& row, int column)
{
    if (const QDate date = row.date(column); date.isValid())
        return date;
    // Only text falls back. Its first ten characters are parsed as yyyy-MM-dd, so a date followed
    // by a time reads as the date, and text that does not match gives an invalid date.
    const QVariant value = row.value(column);
    if (value.typeId() == QMetaType::QString)
        return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    // NULL and any other type give a null date; for the end date, that is how an active flow
    // reads.
    return QDate();
}

SignFlow flowOf(const db::Row& row)
{
    return SignFlow{row.toInt64(0), row.text(1), row.text(2), row.text(3), dateOf(row, 4), dateOf(row, 5)};
}

// Holds the flow until the commit (db::Connection::hold).
Status holdSignReportFlow(const QString& code)
{
    // AddFlowNode calls this first inside its transaction. When no flow holds the code it fails,
    // and the node is neither numbered nor inserted.
    return gConn.hold(QStringLiteral("签报流程"), QStringLiteral("流程代号"), QStringLiteral("流程代号"), code,
                      db::Connection::HoldRows::Some);
}

} // namespace

const QStringList& SignReportTypes()
{
    // Built once, on first use. The dialog's type combo is filled from it in this order, and that
    // combo's text is what flows are filtered and stored by.
    static const QStringList types{QStringLiteral("减免签报"), QStringLiteral("收费标准调整签报"),
                                   QStringLiteral("更名签报")};
    return types;
}

Result<QList<CodeName>> ReadActiveDeptCategories()
{
    // A category is active while its end date is NULL; CodeNameOf maps each row to a code and a
    // name.
    return gConn.query(QStringLiteral("SELECT 部门类别代号, 部门类别名称 FROM 职能部门类别"
                                      " WHERE 终止日期 IS NULL ORDER BY 部门类别代号"),
                       {}, CodeNameOf);
}

Result<QList<SignFlow>> ReadActiveFlows(const QString& type)
{
    // Flows with an end date are left out, so a stopped flow drops out the next time its type is
    // read.
    return gConn.query(kFlowColumns + QStringLiteral(" WHERE 签报类别 = ? AND 终止日期 IS NULL ORDER BY 流程代号"),
                       {type}, flowOf);
}

Result<AddedFlow> AddFlow(const NewFlow& flow)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // Counts across all types and end dates, so a stopped flow, or one of another type, still
    // blocks the code.
    const Result<qint64> holders = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 签报流程 WHERE 流程代号 = ?"),
                                               {flow.code});
    if (!holders)
        return holders.error();
    // A taken code is a result, not an error: codeTaken is true, id stays 0 and nothing is
    // inserted.
    if (*holders > 0)
        return AddedFlow{true, 0};
    // ID is not among the columns; insert returns the one the database assigns.
    const Result<qint64> id = gConn.insert(QStringLiteral("签报流程"),
                                           {QStringLiteral("流程代号"), QStringLiteral("流程名称"),
                                            QStringLiteral("签报类别"), QStringLiteral("部门类别"),
                                            QStringLiteral("设置日期")},
                                           {flow.code, flow.name, flow.type, flow.categoryCode, flow.setDate});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return AddedFlow{false, *id};
}

Status UpdateFlow(qint64 id, const QString& name, const QDate& setDate)
{
    // Matched by ID, so the code, type and category are never changed here.
    return gConn.execOne(QStringLiteral("UPDATE 签报流程 SET 流程名称 = ?, 设置日期 = ? WHERE ID = ?"),
                         {name, setDate, id});
}

Status StopFlow(const QString& code, const QDate& endDate)
{
    // Every row with the code gets the end date; the nodes in 签报流程设置 are not touched.
    return gConn.execSome(QStringLiteral("UPDATE 签报流程 SET 终止日期 = ? WHERE 流程代号 = ?"), {endDate, code});
}

Status DeleteFlow(const QString& code)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The flow row goes first: when no flow holds the code, this fails and the node table is not
    // touched.
    if (const Status deleted = gConn.execSome(QStringLiteral("DELETE FROM 签报流程 WHERE 流程代号 = ?"), {code}); !deleted)
        return deleted;
    // A flow may have no nodes.
    if (const Result<qint64> deleted = gConn.exec(QStringLiteral("DELETE FROM 签报流程设置 WHERE 流程代号 = ?"), {code});
        !deleted)
        return deleted.error();
    return transaction.commit();
}

const StepTable& SignFlowNodes()
{
    static const StepTable nodes{QStringLiteral("签报流程设置"), QStringLiteral("流程代号"), QStringLiteral("顺序"),
                                 QString()};
    return nodes;
}

Result<QList<FlowPositionEntry>> ReadFlowPositionChoices(const QString& deptCode)
{
    // A vacant position still lists, because the employee join is a LEFT JOIN and leaves the
    // holder empty. Sorting by LEN first orders codes by length, so '9' comes before '10', which
    // plain text order would reverse.
    return gConn.query(
        QStringLiteral("SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号,"
                       " 岗位信息new.岗位名称, 员工档案.姓名"
                       " FROM 职能部门new INNER JOIN 岗位信息new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                       " LEFT JOIN 员工档案 ON 员工档案.工号 = 岗位信息new.工号"
                       " WHERE 职能部门new.职能部门编号 = ? AND 职能部门new.终止日期 IS NULL"
                       " AND 岗位信息new.终止日期 IS NULL"
                       " ORDER BY LEN(岗位信息new.岗位代号), 岗位信息new.岗位代号"),
        {deptCode}, [](const db::Row& row) {
            return FlowPositionEntry{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)};
        });
}

Result<QList<FlowPositionEntry>> ReadFlowNodes(const QString& flowCode)
{
    // All three joins are LEFT JOINs, so a node whose department or position row is gone still
    // appears; each CASE then puts the stored code where the name would be.
    return gConn.query(QStringLiteral("SELECT 签报流程设置.部门编号,"
                                      " CASE WHEN 职能部门new.职能部门编号 IS NULL THEN 签报流程设置.部门编号"
                                      " ELSE 职能部门new.职能部门名称 END, 签报流程设置.岗位编号,"
                                      " CASE WHEN 岗位信息new.岗位代号 IS NULL THEN 签报流程设置.岗位编号"
                                      " ELSE 岗位信息new.岗位名称 END, 员工档案.姓名, 签报流程设置.顺序, 签报流程设置.ID"
                                      " FROM 签报流程设置"
                                      " LEFT JOIN 职能部门new ON 签报流程设置.部门编号 = 职能部门new.职能部门编号"
                                      " LEFT JOIN 岗位信息new ON 签报流程设置.岗位编号 = 岗位信息new.岗位代号"
                                      " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                      " WHERE 签报流程设置.流程代号 = ? ORDER BY 签报流程设置.顺序, 签报流程设置.ID"),
                       {flowCode}, [](const db::Row& row) {
                           return FlowPositionEntry{row.text(0), row.text(1),    row.text(2),   row.text(3),
                                                    row.text(4), row.toInt64(5), row.toInt64(6)};
                       });
}

Result<FlowPositionEntry> AddFlowNode(const QString& flowCode, const QString& type, const FlowPositionEntry& position)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdSignReportFlow(flowCode); !held)
        return held.error();
    // With nodes numbered 1, 2 and 3 stored for the flow, the new node gets 4.
    const Result<qint64> number = NextStepNumber(SignFlowNodes(), flowCode);
    if (!number)
        return number.error();
    const Result<qint64> id = gConn.insert(QStringLiteral("签报流程设置"),
                                           {QStringLiteral("流程代号"), QStringLiteral("签报类型名称"),
                                            QStringLiteral("部门编号"), QStringLiteral("岗位编号"), QStringLiteral("顺序")},
                                           {flowCode, type, position.deptCode, position.positionCode, *number});
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    // The returned node is the chosen position plus its new number and ID, so the caller can
    // append it without rereading.
    FlowPositionEntry node = position;
    node.order = *number;
    node.rowId = *id;
    return node;
}

Status WriteNodeOrder(const QList<qint64>& nodeIds)
{
    QList<StepRenumbering> renumberings;
    // IDs [a, b, c] become a = 1, b = 2 and c = 3.
    for (int i = 0; i < nodeIds.size(); ++i)
        renumberings.append(StepRenumbering{nodeIds.at(i), i + 1, std::nullopt});
    if (renumberings.isEmpty())
        return {};
    return RenumberSteps(SignFlowNodes(), renumberings);
}
