#pragma once
// The statements of frm报销审批路径设置: the reimbursement approval paths (报销审批路径设置)
// with the categories they are chosen from, and the ordered steps of a path (报销审批路径).
// Every value is bound; a function that runs several statements runs them in one transaction.
// NULL text reads as the empty text.

#include "approval/numbered_steps_data.h"
#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>

#include <optional>

// --- the categories a path is chosen from --------------------------------------------------------

// Every department category, ended ones too, by code.
db::Result<QList<CodeName>> ReadDeptCategories();
// Every expense category (科目类别), stopped ones too, by ID: the name, with the ID as data.
db::Result<QList<CodeName>> ReadExpenseCategories();

// --- paths -----------------------------------------------------------------------------------------

struct ReimbursementPath {
    qint64 id = 0;
    QString code;             // 审批路径代号
    QString name;             // 审批路径名称
    QString deptCategoryCode; // 报销部门类别代号
    QString deptCategoryName; // 职能部门类别.部门类别名称
    QString expenseCategory;  // 报销类别
    std::optional<double> lower;
    std::optional<double> upper;
    std::optional<int> headApproves; // 本部门主管审批
    QString level;                   // 层次
    QString remark;                  // 备注
};

// The active paths whose department category exists, by category code (then ID).
db::Result<QList<ReimbursementPath>> ReadActivePaths();
// The path with this ID (active or not) whose department category exists; none when gone.
db::Result<std::optional<ReimbursementPath>> ReadPath(qint64 id);

// What a save writes. The bounds are the texts as typed; a bound that is not a decimal number
// is refused with the conversion error SQL Server gives, on every back end.
struct PathValues {
    QString code;
    QString name;
    QString deptCategoryCode;
    QString expenseCategory;
    QString lowerText;
    QString upperText;
    bool headApproves = false;
    QString level; // stored as NULL when empty
    QString remark;
};

enum class PathSave { Saved, CodeTaken, Gone };

struct SavedPath {
    PathSave outcome = PathSave::Saved;
    qint64 id = 0;
};

// Inserts the path (起始日期 today, stamped) unless an active path holds its code: one
// transaction.
db::Result<SavedPath> AddPath(const PathValues& values);
// Rewrites the path with this ID (起始日期 today, stamped) unless another active path holds the
// code, or the row is gone: one transaction.
db::Result<SavedPath> UpdatePath(qint64 id, const PathValues& values);

// How many active steps the path has.
db::Result<qint64> CountActiveSteps(qint64 pathId);
// Deletes the path unless it has an active step, in one transaction; false when it has one.
// Its stopped steps stay. Error::kRowNotFound when the path is gone.
db::Result<bool> DeletePath(qint64 pathId);

// --- steps -----------------------------------------------------------------------------------------

// The level name that marks the step holding the auxiliary-ledger right in the outside
// accounting product; the suite's programs read it exactly so.
inline const QString kAuxiliaryLedgerLevel = QStringLiteral("金蝶辅助账");

// The steps' table for the numbered-step functions.
const StepTable& ReimbursementSteps();

struct ReimbursementStep {
    qint64 id = 0;
    qint64 number = 0; // 审批环节序号
    QString level;     // 层次
    QString deptCode;
    QString deptName; // empty when the department row is gone
    QString positionCode;
    QString positionName; // empty when the position row is gone
    QString holder;       // empty when the position has no holder
};

// Every active step of the path, by number (then ID), whether or not its department, position
// and holder still exist, so that the n-th row is step n.
db::Result<QList<ReimbursementStep>> ReadActiveSteps(qint64 pathId);

struct PositionChoice {
    QString code;
    QString name;
    QString holder;
};
// The department's active positions that have a holder, by position code.
db::Result<QList<PositionChoice>> ReadPositionChoices(const QString& deptCode);

struct StepValues {
    QString level; // stored as NULL when empty
    QString deptCode;
    QString positionCode;
};

struct AddedStep {
    qint64 id = 0;
    qint64 number = 0;
};
// Appends a step to the path with the next number, read in the same transaction, so the path's
// active steps stay numbered 1..n whatever number was proposed earlier. A path that has gone is
// Error::isRowNotFound, and nothing is written.
db::Result<AddedStep> AddStep(qint64 pathId, const StepValues& values);
// Rewrites level, department and position of the active step with this ID (起始日期 today,
// 备注 emptied, stamped); its number stays. Error::kRowNotFound when no active step has the ID.
db::Status UpdateStep(qint64 id, const StepValues& values);
