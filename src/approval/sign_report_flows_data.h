#pragma once
// The statements of frm签报流程设置: the sign-report flows (签报流程) with the department
// categories they are chosen from, and the ordered nodes of a flow (签报流程设置), each a
// position of a department. A flow's nodes are linked to it by its code. Every value is bound; a
// function that runs several statements runs them in one transaction. NULL text reads as the
// empty text.

#include "approval/numbered_steps_data.h"
#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QDate>
#include <QList>
#include <QString>

// The three sign-report types, in the order the type list offers them; a flow stores its type's
// text exactly so.
const QStringList& SignReportTypes();

// The active department categories, by code.
db::Result<QList<CodeName>> ReadActiveDeptCategories();

// --- flows -----------------------------------------------------------------------------------------

struct SignFlow {
    qint64 id = 0;
    QString code;         // 流程代号
    QString name;         // 流程名称
    QString categoryCode; // 部门类别
    QDate setDate;        // 设置日期
    QDate endDate;        // 终止日期, null while active
};

// The type's active flows, by code.
db::Result<QList<SignFlow>> ReadActiveFlows(const QString& type);

struct NewFlow {
    QString code;
    QString name;
    QString type;
    QString categoryCode;
    QDate setDate;
};

struct AddedFlow {
    bool codeTaken = false; // some flow, of any type, stopped or not, holds the code
    qint64 id = 0;
};
// Inserts the flow unless any flow holds its code: one transaction.
db::Result<AddedFlow> AddFlow(const NewFlow& flow);
// Rewrites the name and set date of the flow with this ID. A flow that is gone gives
// Error::kRowNotFound here and in the two calls below.
db::Status UpdateFlow(qint64 id, const QString& name, const QDate& setDate);
// Stops the flow with this code on the day given; its nodes stay.
db::Status StopFlow(const QString& code, const QDate& endDate);
// Deletes the flow with this code and all its nodes: one transaction.
db::Status DeleteFlow(const QString& code);

// --- nodes -----------------------------------------------------------------------------------------

// The nodes' table for the numbered-step functions: a flow's nodes by its code.
const StepTable& SignFlowNodes();

// A position offered for a node, or a node of a flow.
struct FlowPositionEntry {
    QString deptCode;
    QString deptName;
    QString positionCode;
    QString positionName;
    QString holderName; // empty when the position has no holder
    qint64 order = 0;   // a node's 顺序
    qint64 rowId = 0;   // a node's ID
};

// The active positions of the department, while the department itself is active, with the
// name of the employee whose number the position holds; shorter codes first.
db::Result<QList<FlowPositionEntry>> ReadFlowPositionChoices(const QString& deptCode);
// Every node of the flow by 顺序 (then ID), also one whose department or position row is gone
// (its name then the stored code, so the line still tells which one it was), so that the n-th
// line is the n-th node.
db::Result<QList<FlowPositionEntry>> ReadFlowNodes(const QString& flowCode);
// Appends the position as the flow's last node (MAX(顺序) + 1, read in the same transaction).
// Returns the node with its ID and number. A flow that has gone is Error::isRowNotFound, and
// nothing is written.
db::Result<FlowPositionEntry> AddFlowNode(const QString& flowCode, const QString& type, const FlowPositionEntry& position);
// Writes 1..n in the order of the IDs given, in one transaction.
db::Status WriteNodeOrder(const QList<qint64>& nodeIds);
