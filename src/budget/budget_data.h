#pragma once
// The statements of the budget plan window (Frm预算计划体系设置).
//
// cmdlYSTX is the data class through which the window inserts, updates and deletes systems,
// subject lines, formulas and plan approval steps, tests codes and names for uniqueness, looks
// a code up by a name, and fills and positions its combo boxes. Each operation reports its own
// failure: a box with the error's description alone (information icon, OK, "系统提示"), and
// then a fallback result the caller can go on with — no rows, uniqueness tests answering
// "exists", inserts 0, look-ups "", writes false.
//
// Every value is bound. Table and column names come from the program's code only; the class
// quotes them. Empty texts of optional columns are stored as NULL; start dates are written as
// the caller gives them ("" stays ""). Writes stamp updatedate (OperatorStamp()) and CzyDH (the
// session's user code). IDs are 64-bit.

#include "platform/db/error.h"
#include "platform/db/rows.h"

#include <QList>
#include <QString>

#include <optional>

class ComboBox;

// The error box of the budget window and its data class.
void ShowBudgetError(const db::Error& error);

// "该体系已不存在。" (Error::isRowNotFound): the system a write names has gone.
db::Error BudgetSystemGone();
// Inside the caller's transaction: holds the system, named by its ID or by its code (体系编号),
// until the commit (db::Connection::hold); a system gone is BudgetSystemGone().
db::Status HoldBudgetSystem(qint64 id);
db::Status HoldBudgetSystemByCode(const QString& code);

class cmdlYSTX {
public:
    // --- systems (预算体系索引) ---------------------------------------------------------------
    // The systems joined with their category's name: the one with this ID, or all when ID <= 0.
    std::optional<db::Rows> GetYSTXInfo(qint64 id);
    bool DeleteYSTX(qint64 id);
    // True when another system (ID <> id, unless id is 0) has this code, and after a failure.
    bool IsExistByTYBH(const QString& code, qint64 id);
    // The same for the name.
    bool IsExistByTYMC(const QString& name, qint64 id);
    // The new ID; 0 after a failure.
    qint64 InsertYSTXInfo(const QString& code, const QString& name, const QString& categoryCode,
                          const QString& budgetType, const QString& controlType, const QString& startDate,
                          const QString& remark, const QString& planWord);
    // Rewrites the system's header. When the code changes, the budget-adjustment paths that
    // name the system by its old code move to the new one in the same transaction. A system
    // that no longer exists is a failure (see RowGone).
    bool UpdateYSTXInfo(qint64 id, const QString& code, const QString& name, const QString& categoryCode,
                        const QString& budgetType, const QString& controlType, const QString& startDate,
                        const QString& remark, const QString& planWord);
    // Stops the system as of today ("YYYY-MM-DD").
    bool StopYSTX(qint64 id);

    // --- look-ups and combo boxes ------------------------------------------------------------------
    // `resultColumn` of the first row (by ID) of `table` whose `keyColumn` equals `value`; ""
    // when none does, and after a failure (a NULL result is one).
    QString GetNumByName(const QString& table, const QString& keyColumn, const QString& value, const QString& resultColumn);
    QString GetNameByNum(const QString& table, const QString& keyColumn, const QString& value, const QString& resultColumn);
    // Refills the box with `valueColumn` of every row of `table` (ordered by `orderColumn`;
    // with a filter, only the rows whose index_text equals it). A NULL lists as an empty item,
    // so two lists filled from one table stay row for row.
    void FillComboBoxFromSQL(ComboBox& combo, const QString& table, const QString& valueColumn,
                             const QString& orderColumn, const QString& filter = QString());
    // No selection, then the first item whose text equals `value` exactly.
    void SetComboValue(ComboBox& combo, const QString& value);

    // --- subject lines (预算体系明细表) and formulas (公式表) -------------------------------------
    // The system's lines, or the one line with lineId when it is above 0.
    std::optional<db::Rows> GetYSJHTXInfo(qint64 systemId, qint64 lineId);
    // Deletes the line; its formula row stays.
    bool DeleteYSJHTX(qint64 id);
    // Stops the line as of now (date and time).
    bool StopYSJHTX(qint64 id);
    // The new line's ID, or 0 after its box; a system that has gone says "该体系已不存在。",
    // writes nothing and leaves RowGone() true.
    qint64 InsertYSJHTXInfo(qint64 systemId, int hasFormula, const QString& subjectCode, const QString& subjectName,
                            const QString& dataSource, const QString& dataCode, const QString& dataName,
                            const QString& monthlyMode, const QString& startDate, const QString& remark);
    bool UpdateYSJHTXInfo(qint64 lineId, int hasFormula, const QString& subjectCode, const QString& subjectName,
                          const QString& dataSource, const QString& dataCode, const QString& dataName,
                          const QString& monthlyMode, const QString& startDate, const QString& remark);
    // Replaces the line's formula (one row per line; an empty formula is stored as NULL), in
    // one transaction.
    bool InsertFormula(qint64 lineId, const QString& formula);
    // The line's formula row, or every formula when lineId <= 0.
    std::optional<db::Rows> GetFormulaByID(qint64 lineId);

    // --- plan approval steps (预算审核路径设置) --------------------------------------------------
    // The system's steps joined with department and position names, by 环节序号; only the
    // step with stepId when it is above 0.
    std::optional<db::Rows> GetYSSH(qint64 systemId, qint64 stepId);
    bool DeleteYSSH(qint64 id);
    // True when a step of any system (ID <> id, unless id is 0) has this number, and after a
    // failure.
    bool IsExistSHXH(const QString& number, qint64 id);
    qint64 InsertYSSH(qint64 systemId, const QString& number, const QString& deptCode, const QString& positionCode,
                      const QString& remark);
    bool UpdateYSSH(qint64 id, const QString& number, const QString& deptCode, const QString& positionCode,
                    const QString& remark);
    // Swaps the numbers of step `stepId` (number n) and its neighbour (n - 1 when moving up,
    // n + 1 when moving down), in one transaction. Each row changes only while it still holds
    // the number expected.
    bool UpdateHJXH(int n, qint64 stepId, qint64 neighbourId, bool up);

    // After a write answered false: whether it failed because its row had gone (another user
    // deleted it), so that the caller shows what is stored.
    bool RowGone() const { return m_rowGone; }

    // --- any table with an ID ----------------------------------------------------------------------
    // The row after (next) or before `id` in ID order; no row at either end.
    std::optional<db::Rows> GetPreviousOrNextInfo(const QString& table, qint64 id, bool next);

private:
    // True when the write succeeded; otherwise its box is shown and RowGone() says why.
    bool wrote(const db::Status& status);

    bool m_rowGone = false;
};

// One line of the system list: a system with its category's name.
struct BudgetSystem {
    qint64 id = 0;
    QString code;
    QString name;
    QString planWord;
    QString categoryName;
    QString budgetType;
    QString controlType;
    QString startDate;
    QString stopDate;
    QString remark;
    QString profitFormula;
    QString profitSubject;
    bool parallel = false; // a NULL 平行审批 reads false
};
// The systems whose category exists, by ID; only the active ones unless `all`.
db::Result<QList<BudgetSystem>> ReadBudgetSystems(bool all);

// Stops the system as of `stopDate` ("YYYY-MM-DD"), or restores it when the text is empty,
// stamping the row. A system that no longer exists is an error.
db::Status SetSystemStopDate(qint64 id, const QString& stopDate);
