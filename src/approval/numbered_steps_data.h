#pragma once
// Ordered steps: rows that belong to an owner (an approval path, a flow) and carry a whole
// number 1..n giving their place in the owner's order. These functions keep the numbers
// without gaps; which rows a dialog lists and counts stays with the dialog's own data module.
//
//     const StepTable steps{"报销审批路径", "报销审批ID", "审批环节序号", "终止日期 IS NULL"};
//     const db::Result<qint64> next = NextStepNumber(steps, pathId);
//
// Table and column names come from code only; owners and numbers are bound.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct StepTable {
    QString table;
    QString ownerColumn;  // the owner's key (an ID or a code)
    QString numberColumn; // the step's number, 1 for the first
    // The condition (SQL text from code) that an active step meets, for example
    // "终止日期 IS NULL"; empty when every row of the owner is an active step.
    QString activeCondition;
    QString idColumn = QStringLiteral("ID");
};

// The number a new step of the owner takes: one above its highest active number, 1 when it has
// no active step.
db::Result<qint64> NextStepNumber(const StepTable& steps, const QVariant& owner);

// Deletes the step with this ID and lowers by one the number of every later step of its owner,
// active or not, so that no gap stays; all in one transaction. A step that is already gone
// changes nothing and gives Error::kRowNotFound.
db::Status DeleteStepClosingGap(const StepTable& steps, qint64 id);

// One step's new number; with `from` the step must still hold that number.
struct StepRenumbering {
    qint64 id = 0;
    qint64 to = 0;
    std::optional<qint64> from;
};

// The error of a renumbering whose step has gone or no longer holds the number it expected.
inline constexpr int kStepsChangedError = -2147217864; // "row cannot be located for updating"
db::Error StepsChangedError();

// Gives each step its new number, in order, in one transaction. Each update must change
// exactly one row (the step, still holding `from` when given); otherwise nothing is written
// and StepsChangedError() comes back. Swapping two neighbours is two renumberings:
//     RenumberSteps(steps, {{moved, n - 1, n}, {neighbour, n, n - 1}})
db::Status RenumberSteps(const StepTable& steps, const QList<StepRenumbering>& renumberings);
