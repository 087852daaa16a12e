#pragma once
// The statements of the plan approval path of the budget plan window ("计划审批路径设置"): the
// steps of a system (预算审核路径设置), the departments and positions a step may name, and the
// system's parallel-approval flag. Every value is bound; none of these writes an operator stamp.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>

struct PlanStep {
    qint64 id = 0;
    QString number;       // 环节序号 as text; NULL reads ""
    QString deptCode;     // 部门编号
    QString deptName;     // 职能部门new.职能部门名称
    QString positionCode; // 岗位编号
    QString positionName; // 岗位信息new.岗位名称
    QString remark;       // 备注; NULL reads ""
};

// The system's steps whose department and position rows exist, by 环节序号 (ties by ID).
db::Result<QList<PlanStep>> ReadPlanSteps(qint64 systemId);
// Every department, stopped ones included, by 职能部门编号.
db::Result<QList<CodeName>> ReadPlanDepartments();
// Every position of the department, stopped ones included, by 岗位代号.
db::Result<QList<CodeName>> ReadPlanPositions(const QString& deptCode);

// The number a new step of the system takes: one above the highest stored number, counting
// the steps the list cannot show.
db::Result<int> NextPlanStepNumber(qint64 systemId);

struct AddedPlanStep {
    qint64 id = 0;
    int number = 0;
};
// Adds a step numbered one above the system's highest number (read in the same transaction),
// dated today; an empty remark is stored as NULL. A system that has gone is Error::isRowNotFound
// with the text "该体系已不存在。", and nothing is written.
db::Result<AddedPlanStep> AddPlanStep(qint64 systemId, const QString& deptCode, const QString& positionCode,
                                      const QString& remark);
// Deletes the step and lowers by one every higher number of its system, in one transaction. A
// step that is gone already changes nothing.
db::Status DeletePlanStep(qint64 stepId);
// Exchanges the stored numbers of two neighbouring steps, the one shown above (at row
// `upperPosition`) and the one below it, in one transaction. Where they hold the same number or
// none, they take the rows they move to: the upper one upperPosition + 1, the lower one
// upperPosition. The numbers the two rows show afterwards.
struct MovedNumbers {
    QString upperRow; // the number of the step that moved up
    QString lowerRow; // the number of the step that moved down
};
db::Result<MovedNumbers> SwapPlanSteps(qint64 upperId, qint64 lowerId, int upperPosition);

// Writes the system's 平行审批 flag; a system that no longer exists is an error.
db::Status SetParallelApproval(qint64 systemId, bool parallel);
