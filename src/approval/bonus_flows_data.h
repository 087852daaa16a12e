#pragma once
// The statements of frm奖金类审批流程设置: the bonus approval flows (奖金类审批流程设置), each with
// the departments that submit under it, and the ordered steps of a flow (奖金类审批流程详细), each
// a department and a position. Steps are linked to their flow by its code. Every value is bound;
// a function that runs several statements runs them in one transaction. NULL text reads as the
// empty text.

#include "approval/numbered_steps_data.h"
#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QStringList>

// --- flows -----------------------------------------------------------------------------------------

struct BonusFlow {
    qint64 id = 0;
    QString code;            // 编号
    QStringList departments; // the stored department texts (code, one blank, name); none when NULL
};

// Every flow, by ID.
db::Result<QList<BonusFlow>> ReadBonusFlows();

// The code a serial makes: "JL-" and the serial with at least six digits.
QString BonusFlowCode(qint64 serial);

// The stored form of the departments: "|" before each text; NULL (not '') when there is none.
QVariant StoredDepartments(const QStringList& departments);

// Numbers and inserts a new flow with these departments in one transaction: the serial after
// the highest, skipping codes already taken. Returns the new code.
db::Result<QString> AddBonusFlow(const QStringList& departments);
// Rewrites the departments of the flow with this code; Error::kRowNotFound when it is gone, as
// for the delete.
db::Status SaveBonusFlowDepartments(const QString& code, const QStringList& departments);
// Deletes the flow with this ID and every step of its code: one transaction.
db::Status DeleteBonusFlow(qint64 id, const QString& code);

// --- steps -----------------------------------------------------------------------------------------

// The steps' table for the numbered-step functions: a flow's steps by its code.
const StepTable& BonusSteps();

struct BonusStep {
    qint64 id = 0;
    qint64 number = 0; // 序
    QString deptCode;  // 部门
    QString deptName;  // the name of the position's department; empty when gone
    QString positionCode;
    QString positionName; // empty when the position row is gone
    QString holder;       // the position's recorded holder; empty when none
};

// Every step of the flow by 序 (then ID), also one whose position or department is gone, so
// that the n-th row is step n.
db::Result<QList<BonusStep>> ReadBonusSteps(const QString& flowCode);

// One line per current holder of a current position of the department: 岗位代号, one blank,
// 岗位名称, "[", the holder, "]"; shorter codes first.
db::Result<QStringList> ReadPositionHolders(const QString& deptCode);

struct AddedBonusStep {
    qint64 id = 0;
    qint64 number = 0;
};
// Appends a step with MAX(序) + 1, read in the same transaction. A flow that has gone is
// Error::isRowNotFound, and nothing is written.
db::Result<AddedBonusStep> AddBonusStep(const QString& flowCode, const QString& deptCode, const QString& positionCode);
// Rewrites department and position of the step with this ID; Error::kRowNotFound when gone.
db::Status UpdateBonusStep(qint64 id, const QString& deptCode, const QString& positionCode);
// Numbers the steps with these IDs first + 0, first + 1, ... in one transaction.
db::Status RenumberBonusSteps(const QList<qint64>& ids, qint64 first);
