/*
 * Runs the budget subsystem's SQL: it reads, inserts, updates, stops and deletes budget plan
 * systems, their subject lines, formulas and plan approval steps, and it also does generic
 * look-ups and fills combo boxes. Every statement goes through the shared connection gConn. Most
 * calls show a failure with ShowBudgetError and then return false, 0, an empty string or nullopt;
 * ReadBudgetSystems and SetSystemStopDate instead return the result to their caller. Each write
 * appends the operator stamp columns. cmdlYSTX::wrote records in m_rowGone whether the last write
 * found its row missing. Multi-step writes run inside a db::Transaction that is committed only
 * after every step succeeds.
 */
#include "budget/budget_data.h"

#include "platform/db/connection.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDate>
#include <QDateTime>

using db::Dialect;
using db::Result;
using db::Status;
using db::TextOrNull;

namespace {

const QString kBudgetTitle = QStringLiteral("系统提示");
// These table names feed the generic insert and update helpers; the hand-written statements below
// spell the names inline.
const QString kSystems = QStringLiteral("预算体系索引");
const QString kLines = QStringLiteral("预算体系明细表");
const QString kFormulas = QStringLiteral("公式表");
const QString kSteps = QStringLiteral("预算审核路径设置");

// Table and column names are spliced into SQL text, so they are quoted by the dialect; values
// always travel as ? parameters.
QString q(const QString& identifier) { return Dialect::quote(identifier); }

// Gives the same YYYY-MM-DD text form that user-typed text date columns hold, such as 终止日期 of
// 预算体系索引.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The operator stampOperator's two columns, appended to a write's columns and values.
void stampOperator(QStringList& columns, QVariantList& values)
{
    // Both lists grow at their ends, so columns and values stay paired only if the caller passed
    // lists of equal length.
    columns << QStringLiteral("updatedate") << QStringLiteral("CzyDH");
    values << OperatorStamp() << LoginSession.gUserCode;
}

// True (after its box) when the call failed.
template <class T>
bool failed(const Result<T>& result)
{
    // A successful result shows nothing; on failure only the error's description reaches the user.
    if (result)
        return false;
    ShowBudgetError(result.error());
    return true;
}

// An empty result stays an engaged, empty Rows; only a failure gives nullopt, so callers can tell
// "no rows" from "query failed".
std::optional<db::Rows> rowsOrNone(const Result<db::Rows>& rows)
{
    if (failed(rows))
        return std::nullopt;
    return *rows;
}

// An existence test: true when the query counts a row, and after a failure.
bool exists(QString sql, QVariantList params, qint64 excludedId)
{
    // excludedId lets an edit skip its own row. For example, checking code A1 for row 7 counts
    // only other rows holding A1. Zero means a new row, with no exclusion.
    if (excludedId != 0) {
        sql += QStringLiteral(" AND ID <> ?");
        params << excludedId;
    }
    const Result<qint64> found = gConn.count(sql, params);
    if (failed(found))
        return true;
    return *found > 0;
}

// Returns the new row's ID, or 0 after a failure box; callers treat 0 as failure.
qint64 insertRow(const QString& table, QStringList columns, QVariantList values)
{
    stampOperator(columns, values);
    const Result<qint64> id = gConn.insert(table, columns, values);
    return failed(id) ? 0 : *id;
}

// UPDATE table SET columns = values (stamped) WHERE ID = id; a missing row is an error.
Status updateRow(const QString& table, qint64 id, QStringList columns, QVariantList values)
{
    stampOperator(columns, values);
    // The stamped columns get assignments too, and id goes last to bind the WHERE placeholder. For
    // example, {终止日期} becomes SET 终止日期 = ?, updatedate = ?, CzyDH = ? with values {date, stamp,
    // user, id}.
    QStringList assignments;
    for (const QString& column : columns)
        assignments << q(column) + QStringLiteral(" = ?");
    values << id;
    return gConn.execOne(
        QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(q(table), assignments.join(QStringLiteral(", "))), values);
}

// Used with exec statements where zero changed rows is fine; only a failure counts, and the
// changed count is ignored.
bool written(const Result<qint64>& changed) { return !failed(changed); }

// Must match systemValues position by position; 预算计划字 sits third here, so planWord, the last
// parameter of systemValues, is placed third in its list.
const QStringList kSystemColumns{"体系编号", "体系名称", "预算计划字", "部门类别代号",
                                 "预算类型", "预算控制", "备注",       "起始日期"};

QVariantList systemValues(const QString& code, const QString& name, const QString& categoryCode,
                          const QString& budgetType, const QString& controlType, const QString& startDate,
                          const QString& remark, const QString& planWord)
{
    // The start date is written as given: an empty text stays an empty text.
    return {TextOrNull(code),       TextOrNull(name),        TextOrNull(planWord), TextOrNull(categoryCode),
            TextOrNull(budgetType), TextOrNull(controlType), TextOrNull(remark),   startDate};
}

// Paired by position with lineValues; 对应数据名称 precedes 对应数据代号 here, so lineValues puts dataName
// before dataCode.
const QStringList kLineColumns{"明细科目代号", "科目名称",         "是否有公式", "数据来源", "对应数据名称",
                               "对应数据代号", "月度预算输入方式", "备注",       "起始日期"};

QVariantList lineValues(int hasFormula, const QString& subjectCode, const QString& subjectName,
                        const QString& dataSource, const QString& dataCode, const QString& dataName,
                        const QString& monthlyMode, const QString& startDate, const QString& remark)
{
    // hasFormula is normalised for the Bit column: 2 or -1 both store 1, and only 0 stores 0.
    return {TextOrNull(subjectCode), TextOrNull(subjectName), hasFormula != 0 ? 1 : 0,
            TextOrNull(dataSource),  TextOrNull(dataName),    TextOrNull(dataCode),
            TextOrNull(monthlyMode), TextOrNull(remark),      startDate};
}

// Paired with stepValues, which always writes the current date into 起始日期, so UpdateYSSH also
// restamps a step's start date.
const QStringList kStepColumns{"环节序号", "部门编号", "岗位编号", "起始日期", "备注"};

QVariantList stepValues(const QString& number, const QString& deptCode, const QString& positionCode, const QString& remark)
{
    return {TextOrNull(number), TextOrNull(deptCode), TextOrNull(positionCode), QDate::currentDate(), TextOrNull(remark)};
}

QString firstValue(const QString& table, const QString& keyColumn, const QString& value, const QString& resultColumn)
{
    // "The first row" is the first by the table's key, so both back ends agree.
    const Result<db::Rows> rows = gConn.query(
        gConn.dialect().selectFirst(
            1, QStringLiteral("%1 FROM %2 WHERE %3 = ? ORDER BY ID").arg(q(resultColumn), q(table), q(keyColumn))),
        {value});
    // A failed query and a missing match both give an empty string; only the failure shows a box.
    if (failed(rows) || rows->isEmpty())
        return QString();
    // A matching row whose result column is NULL shows a driver-failure box with the message 无效使用
    // Null and still returns empty text, the same as no match.
    if (rows->first().isNull(0)) {
        ShowBudgetError(db::Error{db::Error::kDriverFailure, QStringLiteral("无效使用 Null")});
        return QString();
    }
    return rows->first().text(0);
}

// Replaces a row-not-found from a hold with BudgetSystemGone, whose message tells the user the
// system no longer exists; any other status passes through unchanged.
Status mapSystemGone(const Status& held)
{
    if (!held && held.error().isRowNotFound())
        return BudgetSystemGone();
    return held;
}

} // namespace

// Keeps the kRowNotFound kind, so wrote() still sets m_rowGone for it.
db::Error BudgetSystemGone() { return db::Error{db::Error::kRowNotFound, QStringLiteral("该体系已不存在。")}; }

// Holds the system's row by its ID; InsertYSJHTXInfo calls this inside its transaction before
// adding a line.
Status HoldBudgetSystem(qint64 id)
{
    return mapSystemGone(gConn.hold(QStringLiteral("预算体系索引"), QStringLiteral("体系编号"), QStringLiteral("ID"), id));
}

Status HoldBudgetSystemByCode(const QString& code)
{
    return mapSystemGone(gConn.hold(QStringLiteral("预算体系索引"), QStringLiteral("体系编号"),
                                    QStringLiteral("体系编号"), code, db::Connection::HoldRows::Some));
}

void ShowBudgetError(const db::Error& error)
{
    ui::MsgBox(error.description, ui::vbOKOnly + ui::vbInformation, kBudgetTitle);
}

// --- systems ---------------------------------------------------------------------------------

std::optional<db::Rows> cmdlYSTX::GetYSTXInfo(qint64 id)
{
    // The inner join drops systems whose 部门类别代号 has no row in 职能部门类别. An id of 0 or less lists
    // every system; a positive id narrows the list to that system.
    QString sql = QStringLiteral("SELECT A.*, B.部门类别名称 FROM 预算体系索引 A"
                                 " INNER JOIN 职能部门类别 B ON A.部门类别代号 = B.部门类别代号");
    QVariantList params;
    if (id > 0) {
        sql += QStringLiteral(" WHERE A.ID = ?");
        params << id;
    }
    return rowsOrNone(gConn.query(sql + QStringLiteral(" ORDER BY A.ID"), params));
}

// m_rowGone is rewritten on every call, so it describes only the last write; a row-not-found
// failure still shows its box and returns false.
bool cmdlYSTX::wrote(const Status& status)
{
    m_rowGone = !status && status.error().isRowNotFound();
    return !failed(status);
}

bool cmdlYSTX::DeleteYSTX(qint64 id)
{
    // execOne turns a row that is already gone into row-not-found, which wrote then records in
    // m_rowGone.
    return wrote(gConn.execOne(QStringLiteral("DELETE FROM 预算体系索引 WHERE ID = ?"), {id}));
}

bool cmdlYSTX::IsExistByTYBH(const QString& code, qint64 id)
{
    // Pass 0 as id for a new system; pass the edited system's ID to ignore its own code.
    return exists(QStringLiteral("SELECT COUNT(*) FROM 预算体系索引 WHERE 体系编号 = ?"), {code}, id);
}

bool cmdlYSTX::IsExistByTYMC(const QString& name, qint64 id)
{
    return exists(QStringLiteral("SELECT COUNT(*) FROM 预算体系索引 WHERE 体系名称 = ?"), {name}, id);
}

qint64 cmdlYSTX::InsertYSTXInfo(const QString& code, const QString& name, const QString& categoryCode,
                                const QString& budgetType, const QString& controlType, const QString& startDate,
                                const QString& remark, const QString& planWord)
{
    return insertRow(kSystems, kSystemColumns,
                     systemValues(code, name, categoryCode, budgetType, controlType, startDate, remark, planWord));
}

bool cmdlYSTX::UpdateYSTXInfo(qint64 id, const QString& code, const QString& name, const QString& categoryCode,
                              const QString& budgetType, const QString& controlType, const QString& startDate,
                              const QString& remark, const QString& planWord)
{
    // Reset first, because the early returns on transaction or SELECT failure never reach wrote
    // and would otherwise leave a stale value.
    m_rowGone = false;
    db::Transaction transaction(gConn);
    if (failed(transaction.status()))
        return false;
    // Adjustment paths name their system by code: they follow a change of it.
    const Result<db::Rows> before = gConn.query(QStringLiteral("SELECT 体系编号 FROM 预算体系索引 WHERE ID = ?"), {id});
    if (failed(before))
        return false;
    // The system was deleted after it was listed; this is reported as BudgetSystemGone, which sets
    // m_rowGone.
    if (before->isEmpty())
        return wrote(BudgetSystemGone());
    // Read before the update so the paths can still be found by the old code. For example,
    // renaming T01 to T02 moves every path row holding T01 to T02 in the same transaction.
    const QString oldCode = before->first().text(0);
    if (!wrote(updateRow(kSystems, id, kSystemColumns,
                         systemValues(code, name, categoryCode, budgetType, controlType, startDate, remark, planWord))))
        return false;
    // The paths of a system may be none: no row to check.
    if (!oldCode.isEmpty() && oldCode != code) {
        if (!written(gConn.exec(QStringLiteral("UPDATE 预算调整审批路径设置 SET 体系编号 = ? WHERE 体系编号 = ?"),
                                {TextOrNull(code), oldCode})))
            return false;
    }
    // Reached only after every step succeeded; the commit can still fail, and then the method
    // returns false.
    return !failed(transaction.commit());
}

// A system's 终止日期 is a text column, so it gets today's YYYY-MM-DD text, while StopYSJHTX writes a
// date-time into the line table's DateTime column.
bool cmdlYSTX::StopYSTX(qint64 id) { return wrote(updateRow(kSystems, id, {QStringLiteral("终止日期")}, {today()})); }

// --- look-ups and combo boxes ------------------------------------------------------------------

QString cmdlYSTX::GetNumByName(const QString& table, const QString& keyColumn, const QString& value,
                               const QString& resultColumn)
{
    return firstValue(table, keyColumn, value, resultColumn);
}

QString cmdlYSTX::GetNameByNum(const QString& table, const QString& keyColumn, const QString& value,
                               const QString& resultColumn)
{
    return firstValue(table, keyColumn, value, resultColumn);
}

void cmdlYSTX::FillComboBoxFromSQL(ComboBox& combo, const QString& table, const QString& valueColumn,
                                   const QString& orderColumn, const QString& filter)
{
    // Cleared first, so a failed query leaves the box empty rather than holding stale items.
    combo.Clear();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(q(valueColumn), q(table));
    QVariantList params;
    if (!filter.isEmpty()) {
        // The filter compares against a column named index_text, so filtering works only on tables
        // that have that column.
        sql += QStringLiteral(" WHERE index_text = ?");
        params << filter;
    }
    const Result<QStringList> texts = gConn.query(sql + QStringLiteral(" ORDER BY ") + q(orderColumn), params,
                                                  [](const db::Row& row) { return row.text(0); });
    if (failed(texts))
        return;
    combo.AddItems(*texts);
}

void cmdlYSTX::SetComboValue(ComboBox& combo, const QString& value)
{
    // Deselects first, so an empty value or one not in the list leaves nothing selected; when
    // items repeat, the first exact match wins.
    combo.SetListIndex(-1);
    if (value.isEmpty())
        return;
    for (int i = 0; i < combo.ListCount(); ++i) {
        if (combo.List(i) == value) {
            combo.SetListIndex(i);
            return;
        }
    }
}

// --- subject lines and formulas ------------------------------------------------------------------

std::optional<db::Rows> cmdlYSTX::GetYSJHTXInfo(qint64 systemId, qint64 lineId)
{
    // The lines of one system, stopped lines included; a positive lineId narrows the result to
    // that line.
    QString sql = QStringLiteral("SELECT * FROM 预算体系明细表 WHERE 体系ID = ?");
    QVariantList params{systemId};
    if (lineId > 0) {
        sql += QStringLiteral(" AND ID = ?");
        params << lineId;
    }
    return rowsOrNone(gConn.query(sql + QStringLiteral(" ORDER BY ID"), params));
}

bool cmdlYSTX::DeleteYSJHTX(qint64 id)
{
    return wrote(gConn.execOne(QStringLiteral("DELETE FROM 预算体系明细表 WHERE ID = ?"), {id}));
}

bool cmdlYSTX::StopYSJHTX(qint64 id)
{
    return wrote(updateRow(kLines, id, {QStringLiteral("终止日期")}, {QDateTime::currentDateTime()}));
}

qint64 cmdlYSTX::InsertYSJHTXInfo(qint64 systemId, int hasFormula, const QString& subjectCode, const QString& subjectName,
                                  const QString& dataSource, const QString& dataCode, const QString& dataName,
                                  const QString& monthlyMode, const QString& startDate, const QString& remark)
{
    // Reset for the same reason as in UpdateYSTXInfo: the early transaction failure never reaches
    // wrote.
    m_rowGone = false;
    db::Transaction transaction(gConn);
    if (failed(transaction.status()))
        return 0;
    // If the system has gone, the insert fails with BudgetSystemGone instead of adding a line
    // under a missing 体系ID.
    if (!wrote(HoldBudgetSystem(systemId)))
        return 0;
    // 体系ID leads both the column list and the value list, which keeps them paired.
    const qint64 id = insertRow(kLines, QStringList{QStringLiteral("体系ID")} + kLineColumns,
                                QVariantList{systemId}
                                    + lineValues(hasFormula, subjectCode, subjectName, dataSource, dataCode, dataName,
                                                 monthlyMode, startDate, remark));
    // A zero id means insertRow has already shown its box; returning here skips the commit.
    if (id == 0 || failed(transaction.commit()))
        return 0;
    return id;
}

bool cmdlYSTX::UpdateYSJHTXInfo(qint64 lineId, int hasFormula, const QString& subjectCode, const QString& subjectName,
                                const QString& dataSource, const QString& dataCode, const QString& dataName,
                                const QString& monthlyMode, const QString& startDate, const QString& remark)
{
    return wrote(updateRow(kLines, lineId, kLineColumns,
                           lineValues(hasFormula, subjectCode, subjectName, dataSource, dataCode, dataName, monthlyMode,
                                      startDate, remark)));
}

bool cmdlYSTX::InsertFormula(qint64 lineId, const QString& formula)
{
    // Deleting and inserting apart would leave the line without a formula when the insert fails.
    m_rowGone = false;
    db::Transaction transaction(gConn);
    if (failed(transaction.status()))
        return false;
    // The formula belongs to a listed line: one that has gone takes none.
    const Result<qint64> line = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 预算体系明细表 WHERE ID = ?"), {lineId});
    if (failed(line))
        return false;
    // A vanished line is reported as row-not-found, so m_rowGone is set as for any other write.
    if (*line == 0)
        return wrote(db::Error::rowNotFound());
    // A line without a formula yet has no row to delete.
    if (!written(gConn.exec(QStringLiteral("DELETE FROM 公式表 WHERE 体系明细ID = ?"), {lineId})))
        return false;
    // The new row replaces any earlier formula of the line, which keeps one formula per line; 起始日期
    // is today's text date.
    if (insertRow(kFormulas, {QStringLiteral("体系明细ID"), QStringLiteral("公式"), QStringLiteral("起始日期")},
                  {lineId, TextOrNull(formula), today()})
        == 0)
        return false;
    return !failed(transaction.commit());
}

std::optional<db::Rows> cmdlYSTX::GetFormulaByID(qint64 lineId)
{
    // A lineId of 0 or less lists every formula of every line.
    QString sql = QStringLiteral("SELECT * FROM 公式表");
    QVariantList params;
    if (lineId > 0) {
        sql += QStringLiteral(" WHERE 体系明细ID = ?");
        params << lineId;
    }
    return rowsOrNone(gConn.query(sql + QStringLiteral(" ORDER BY ID"), params));
}

// --- plan approval steps -------------------------------------------------------------------------

std::optional<db::Rows> cmdlYSTX::GetYSSH(qint64 systemId, qint64 stepId)
{
    // The inner joins with 职能部门new and 岗位信息new drop steps whose department or position code has no
    // match there; rows come back in step order.
    QString sql = QStringLiteral("SELECT A.*, B.职能部门名称, C.岗位代号, C.岗位名称 FROM 预算审核路径设置 A"
                                 " INNER JOIN 职能部门new B ON A.部门编号 = B.职能部门编号"
                                 " INNER JOIN 岗位信息new C ON A.岗位编号 = C.岗位代号 WHERE A.体系ID = ?");
    QVariantList params{systemId};
    if (stepId > 0) {
        sql += QStringLiteral(" AND A.ID = ?");
        params << stepId;
    }
    return rowsOrNone(gConn.query(sql + QStringLiteral(" ORDER BY A.环节序号"), params));
}

bool cmdlYSTX::DeleteYSSH(qint64 id)
{
    return wrote(gConn.execOne(QStringLiteral("DELETE FROM 预算审核路径设置 WHERE ID = ?"), {id}));
}

bool cmdlYSTX::IsExistSHXH(const QString& number, qint64 id)
{
    return exists(QStringLiteral("SELECT COUNT(*) FROM 预算审核路径设置 WHERE 环节序号 = ?"), {number}, id);
}

qint64 cmdlYSTX::InsertYSSH(qint64 systemId, const QString& number, const QString& deptCode,
                            const QString& positionCode, const QString& remark)
{
    return insertRow(kSteps, QStringList{QStringLiteral("体系ID")} + kStepColumns,
                     QVariantList{systemId} + stepValues(number, deptCode, positionCode, remark));
}

bool cmdlYSTX::UpdateYSSH(qint64 id, const QString& number, const QString& deptCode, const QString& positionCode,
                          const QString& remark)
{
    return wrote(updateRow(kSteps, id, kStepColumns, stepValues(number, deptCode, positionCode, remark)));
}

bool cmdlYSTX::UpdateHJXH(int n, qint64 stepId, qint64 neighbourId, bool up)
{
    // Swaps step n with its neighbour. For example, moving step 3 up gives other = 2: stepId goes
    // from 3 to 2 and neighbourId from 2 to 3. Each UPDATE also requires the current 环节序号, so a
    // step already renumbered elsewhere is left unchanged.
    const int other = up ? n - 1 : n + 1;
    const QString swap = QStringLiteral("UPDATE 预算审核路径设置 SET 环节序号 = ? WHERE ID = ? AND 环节序号 = ?");
    return !failed(gConn.batch({{swap, {other, stepId, n}}, {swap, {n, neighbourId, other}}}));
}

// --- any table -----------------------------------------------------------------------------------

std::optional<db::Rows> cmdlYSTX::GetPreviousOrNextInfo(const QString& table, qint64 id, bool next)
{
    // Finds the nearest row by ID before or after id in any table, and selectFirst lets each
    // dialect express the one-row limit. At either end the result is an empty Rows, not nullopt.
    const QString rest = next ? QStringLiteral("* FROM %1 WHERE ID > ? ORDER BY ID")
                              : QStringLiteral("* FROM %1 WHERE ID < ? ORDER BY ID DESC");
    return rowsOrNone(gConn.query(gConn.dialect().selectFirst(1, rest.arg(q(table))), {id}));
}

// --- the window's own statements -----------------------------------------------------------------

Result<QList<BudgetSystem>> ReadBudgetSystems(bool all)
{
    // The column order here is the field order of the BudgetSystem built below. When all is false,
    // only systems with a NULL 终止日期 are kept.
    QString sql = QStringLiteral("SELECT A.ID, A.体系编号, A.体系名称, A.预算计划字, B.部门类别名称, A.预算类型, A.预算控制,"
                                 " A.起始日期, A.终止日期, A.备注, A.利润计算公式, A.利润计算对应科目, A.平行审批"
                                 " FROM 预算体系索引 A INNER JOIN 职能部门类别 B ON A.部门类别代号 = B.部门类别代号");
    if (!all)
        sql += QStringLiteral(" WHERE A.终止日期 IS NULL");
    return gConn.query(sql + QStringLiteral(" ORDER BY A.ID"), {}, [](const db::Row& row) {
        return BudgetSystem{row.toInt64(0), row.text(1),  row.text(2),   row.text(3), row.text(4),
                            row.text(5),    row.text(6),  row.text(7),   row.text(8), row.text(9),
                            row.text(10),   row.text(11), row.toBool(12)};
    });
}

Status SetSystemStopDate(qint64 id, const QString& stopDate)
{
    // Errors come back in the Status instead of a box, and m_rowGone is left alone; a missing row
    // becomes BudgetSystemGone, as in the hold calls.
    const Status changed = updateRow(kSystems, id, {QStringLiteral("终止日期")}, {TextOrNull(stopDate)});
    if (!changed && changed.error().isRowNotFound())
        return BudgetSystemGone();
    return changed;
}
