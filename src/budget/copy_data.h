#pragma once
// Copying a budget plan system: the new system's header with the source's active subject lines,
// their formulas and its plan approval steps, in one transaction.

#include "platform/db/error.h"

#include <QString>

// What the user gives the copy; the rest of the header comes from the source.
struct NewSystemHeader {
    QString code;
    QString name;
    QString planWord;
    QString categoryCode; // "" when the category name matched none: stored as the empty text
    QString startDate;    // "YYYY-MM-DD"
};

// The new system as the system list shows it.
struct CopiedSystem {
    qint64 id = 0;
    QString budgetType;
    QString controlType;
    QString remark;
    QString startDate;
    bool parallel = false;
};

// Copies the stored system `sourceId`: its header (type, control, remark, 平行审批), its active
// lines in their order, numbered 序 1..n so that formulas naming lines by position still name
// the same lines, the formula of each line marked as having one, and every plan step with its
// number. Stopped lines, the profit formula and the adjustment paths are not copied. Every new
// row is stamped. Reads take a fixed number of statements whatever the size of the source.
db::Result<CopiedSystem> CopyBudgetSystem(qint64 sourceId, const NewSystemHeader& header);
