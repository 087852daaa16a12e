/*
 * Runs the chart-of-accounts and expense-category statements on the shared connection gConn and
 * hands each outcome back as a Result or Status. Reads map their rows through lambdas, and taxOf
 * is shared by the subject read and the category read, so both fill the three tax fields alike.
 * Writes that must check before they change (insert, delete, category save and create) open a
 * db::Transaction first; an early return after it leaves the transaction uncommitted. Outcomes the
 * dialog must put to the user, such as a taken code or a missing category, come back as enum
 * values; database failures come back as the error itself.
 */
#include "accounting/chart_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

namespace {

// The tax columns of a row that ends with 税额科目, the tax subject's name and its code.
CategoryTax taxOf(const db::Row& row, int first)
{
    // Three columns from `first` on: the category's stored 税额科目, then the joined subject's 科目名称
    // and 科目代号. That last one is NULL under the LEFT JOIN when no subject carries the code, which
    // is how a deleted tax subject is told apart. ReadChartSubject passes 9, so columns 9, 10 and
    // 11 are read.
    CategoryTax tax;
    tax.taxCode = row.text(first);
    tax.taxName = row.text(first + 1);
    tax.taxSubjectFound = !row.isNull(first + 2);
    return tax;
}

QVariantList fieldValues(const SubjectFields& fields)
{
    // The order matches both the INSERT column list and the UPDATE SET list: name, the four flags
    // as 1/0, then the remark.
    return {fields.name,          fields.budget ? 1 : 0,  fields.nonBudget ? 1 : 0,
            fields.other ? 1 : 0, fields.expense ? 1 : 0, fields.remark};
}

// Holds the subject until the commit (db::Connection::hold).
Status holdSubject(const QString& code)
{
    return gConn.hold(QStringLiteral("财务科目"), QStringLiteral("科目名称"), QStringLiteral("科目代号"), code);
}

} // namespace

Result<std::optional<ChartSubject>> ReadChartSubject(const QString& code)
{
    // Both joins are LEFT JOINs, so the subject comes back even when its 费用类别 matches no category
    // or the category's tax code matches no subject. A name shared by several categories gives
    // several rows. ORDER BY k.终止, k.ID puts active ones (0) first and then the lowest ID, and
    // only rows->first() is kept.
    const Result<QList<ChartSubject>> rows = gConn.query(
        QStringLiteral("SELECT s.科目代号, s.科目名称, s.上级科目代号, s.预算, s.非预算, s.其他, s.支出项, s.备注,"
                       " k.类别, k.税额科目, t.科目名称, t.科目代号"
                       " FROM 财务科目 s LEFT JOIN 科目类别 k ON s.费用类别 = k.类别"
                       " LEFT JOIN 财务科目 t ON t.科目代号 = k.税额科目"
                       " WHERE s.科目代号 = ? ORDER BY k.终止, k.ID, t.ID"),
        {code}, [](const db::Row& row) {
            ChartSubject s;
            s.code = row.text(0);
            s.name = row.text(1);
            s.parentCode = row.text(2);
            s.budget = row.toBool(3);
            s.nonBudget = row.toBool(4);
            s.other = row.toBool(5);
            s.expense = row.toBool(6);
            s.remark = row.text(7);
            s.category = row.text(8);
            const CategoryTax tax = taxOf(row, 9);
            s.taxCode = tax.taxCode;
            s.taxName = tax.taxName;
            s.taxSubjectFound = tax.taxSubjectFound;
            return s;
        });
    if (!rows)
        return rows.error();
    // No stored subject is an empty optional, not an error; the dialog then leaves its boxes as
    // they are.
    if (rows->isEmpty())
        return std::optional<ChartSubject>();
    return std::optional<ChartSubject>(rows->first());
}

Result<SubjectInsert> InsertChartSubject(const QString& code, const QString& parentCode, const SubjectFields& fields)
{
    db::Transaction transaction(gConn);
    // A transaction that fails to open is reported before anything is read.
    if (!transaction)
        return transaction.status().error();
    // A top-level subject, with an empty parent code, has no parent to hold.
    if (!parentCode.isEmpty()) {
        if (const Status held = holdSubject(parentCode); !held)
            return held.error();
    }
    // Counted inside the transaction. A count above zero returns CodeTaken without committing, so
    // nothing is written.
    const Result<qint64> taken = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 财务科目 WHERE 科目代号 = ?"), {code});
    if (!taken)
        return taken.error();
    if (*taken > 0)
        return SubjectInsert::CodeTaken;
    // Eleven values for the eleven columns: code, parent (empty as NULL), the six field values, a
    // NULL 费用类别 because a new subject has no category, then the operator and the stamp.
    QVariantList values{code, db::TextOrNull(parentCode)};
    values += fieldValues(fields);
    values += QVariantList{db::Null(), LoginSession.gUserCode, OperatorStamp()};
    const Result<qint64> inserted = gConn.insert(
        QStringLiteral("财务科目"),
        {QStringLiteral("科目代号"), QStringLiteral("上级科目代号"), QStringLiteral("科目名称"), QStringLiteral("预算"),
         QStringLiteral("非预算"), QStringLiteral("其他"), QStringLiteral("支出项"), QStringLiteral("备注"),
         QStringLiteral("费用类别"), QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
        values);
    if (!inserted)
        return inserted.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return SubjectInsert::Inserted;
}

Status UpdateChartSubject(const QString& code, const SubjectFields& fields, const QString& category)
{
    // Ten values for ten placeholders: the six fields, the category, the operator and the stamp,
    // then the code last for the WHERE. This is a single statement, so no transaction is opened.
    QVariantList values = fieldValues(fields);
    values += QVariantList{db::TextOrNull(category), LoginSession.gUserCode, OperatorStamp(), code};
    return gConn.execOne(QStringLiteral("UPDATE 财务科目 SET 科目名称 = ?, 预算 = ?, 非预算 = ?, 其他 = ?, 支出项 = ?,"
                                     " 备注 = ?, 费用类别 = ?, CzyDH = ?, Updatedate = ? WHERE 科目代号 = ?"),
                      values);
}

Result<SubjectDelete> DeleteChartSubject(const QString& code)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The children are counted in the database, not taken from the dialog's tree. Children another
    // user added since the tree was loaded therefore still stop the delete.
    const Result<qint64> children = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 财务科目 WHERE 上级科目代号 = ?"),
                                                {code});
    if (!children)
        return children.error();
    if (*children > 0)
        return SubjectDelete::HasChildren;
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM 财务科目 WHERE 科目代号 = ?"), {code}); !deleted)
        return deleted.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return SubjectDelete::Deleted;
}

Result<QStringList> ReadActiveCategoryNames()
{
    // Only the name is read. A name borne by two active categories appears twice.
    const Result<QList<QString>> names = gConn.query(
        QStringLiteral("SELECT 类别 FROM 科目类别 WHERE 终止 = 0 ORDER BY 类别, ID"), {},
        [](const db::Row& row) { return row.text(0); });
    if (!names)
        return names.error();
    return QStringList(*names);
}

Result<std::optional<CategoryTax>> ReadCategoryTax(const QString& category)
{
    // The same joins and ordering as ReadChartSubject, so a name shared by several categories
    // resolves to the same row in both reads.
    const Result<QList<CategoryTax>> rows = gConn.query(QStringLiteral("SELECT k.税额科目, t.科目名称, t.科目代号 FROM 科目类别 k"
                                                                       " LEFT JOIN 财务科目 t ON t.科目代号 = k.税额科目"
                                                                       " WHERE k.类别 = ? ORDER BY k.终止, k.ID, t.ID"),
                                                        {category}, [](const db::Row& row) { return taxOf(row, 0); });
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<CategoryTax>();
    return std::optional<CategoryTax>(rows->first());
}

namespace {

Status linkSubject(const QString& category, const QString& subjectCode)
{
    // 费用类别 stores the category's name, not its ID. This is called only inside the transactions of
    // SaveCategoryTax and CreateCategory.
    return gConn.execOne(QStringLiteral("UPDATE 财务科目 SET 费用类别 = ? WHERE 科目代号 = ?"), {category, subjectCode});
}

} // namespace

Result<CategorySave> SaveCategoryTax(const QString& category, const QString& taxCode, const QString& subjectCode, bool link)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // The same order as the reads, so the row updated is the row the dialog was shown.
    const Result<QList<qint64>> ids = gConn.query(QStringLiteral("SELECT ID FROM 科目类别 WHERE 类别 = ? ORDER BY 终止, ID"),
                                                  {category}, [](const db::Row& row) { return row.toInt64(0); });
    if (!ids)
        return ids.error();
    if (ids->isEmpty())
        return CategorySave::CategoryMissing;
    // On SQL Server the read above holds no lock: a category deleted after it is missing too.
    if (const Status updated = gConn.execOne(QStringLiteral("UPDATE 科目类别 SET 税额科目 = ? WHERE ID = ?"),
                                             {db::TextOrNull(taxCode), ids->first()});
        !updated) {
        if (updated.error().isRowNotFound())
            return CategorySave::CategoryMissing;
        return updated.error();
    }
    // The tax subject is written either way; the subject's own category is written only when the
    // caller asks for it.
    if (link) {
        if (const Status linked = linkSubject(category, subjectCode); !linked)
            return linked.error();
    }
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return CategorySave::Saved;
}

Result<CategorySave> CreateCategory(const QString& category, const QString& taxCode, const QString& subjectCode, bool link)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    // Stopped categories are counted too, so the name of a stopped category cannot be reused.
    const Result<qint64> namesakes = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 科目类别 WHERE 类别 = ?"),
                                                 {category});
    if (!namesakes)
        return namesakes.error();
    if (*namesakes > 0)
        return CategorySave::CategoryExists;
    // A new category is inserted with 终止 = 0, so ReadActiveCategoryNames lists it at once.
    if (const Result<qint64> inserted = gConn.insert(
            QStringLiteral("科目类别"), {QStringLiteral("类别"), QStringLiteral("税额科目"), QStringLiteral("终止")},
            {category, db::TextOrNull(taxCode), 0});
        !inserted)
        return inserted.error();
    if (link) {
        if (const Status linked = linkSubject(category, subjectCode); !linked)
            return linked.error();
    }
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return CategorySave::Saved;
}

Status RemoveSubjectCategory(const QString& subjectCode)
{
    // Only the subject's link is cleared; the category row in 科目类别 is not touched.
    return gConn.execOne(QStringLiteral("UPDATE 财务科目 SET 费用类别 = NULL WHERE 科目代号 = ?"), {subjectCode});
}
