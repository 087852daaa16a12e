/*
 * Runs the bound SQL of the expense-category dialog on the shared connection gConn. Categories are
 * read together with their tax subject's name, joined from 财务科目, and are written by ID. A renamed
 * category takes the rows that refer to it by name along with it, as long as no namesake still
 * holds the old name. A category's subjects are read by category name and written by ID.
 */
#include "accounting/categories_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

Result<QList<ExpenseCategory>> ReadCategories(bool withStopped)
{
    // Without stopped categories, only rows with 终止 = 0 are read; the column defaults to 0, so a
    // newly inserted category is active.
    const QString where = withStopped ? QString() : QStringLiteral(" WHERE 科目类别.终止 = 0");
    // The outer join keeps a category whose tax subject is empty or missing from 财务科目; its joined
    // name is then NULL.
    return gConn.query(QStringLiteral("SELECT 科目类别.ID, 科目类别.类别, 科目类别.终止, 科目类别.税额科目, 财务科目.科目名称"
                                      " FROM 科目类别 LEFT OUTER JOIN 财务科目 ON 科目类别.税额科目 = 财务科目.科目代号")
                           + where + QStringLiteral(" ORDER BY 科目类别.类别, 科目类别.ID"),
                       {}, [](const db::Row& row) {
                           return ExpenseCategory{row.toInt64(0), row.text(1), row.toBool(2), row.text(3), row.text(4)};
                       });
}

Result<qint64> InsertCategory(const QString& name, const QString& taxCode)
{
    return gConn.insert(QStringLiteral("科目类别"), {QStringLiteral("类别"), QStringLiteral("税额科目")},
                        {name, db::TextOrNull(taxCode)});
}

Status UpdateCategory(qint64 id, const QString& name, const QString& taxCode)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The old name is read before the update overwrites it. A missing row stops here, before
    // anything is written.
    const Result<QVariant> old = gConn.scalar(QStringLiteral("SELECT 类别 FROM 科目类别 WHERE ID = ?"), {id});
    if (!old)
        return old.error();
    if (!old->isValid())
        return db::Error::rowNotFound();
    const QString oldName = old->toString();
    if (const Status updated = gConn.execOne(QStringLiteral("UPDATE 科目类别 SET 类别 = ?, 税额科目 = ? WHERE ID = ?"),
                                             {name, db::TextOrNull(taxCode), id});
        !updated)
        return updated;
    // The subjects and the subject list of a category may be empty: no row moved is fine.
    if (oldName != name) {
        // Subjects and subject lists are linked only by name, so while another category still
        // bears the old name they stay with that one. Example: ID 3 (stopped) and ID 7 (active)
        // are both named 差旅. Renaming 7 to 出差 finds one namesake and moves nothing.
        const Result<qint64> namesakes = gConn.count(
            QStringLiteral("SELECT COUNT(*) FROM 科目类别 WHERE 类别 = ? AND ID <> ?"), {oldName, id});
        if (!namesakes)
            return namesakes.error();
        if (*namesakes == 0) {
            for (const QString& sql : {QStringLiteral("UPDATE 财务科目 SET 费用类别 = ? WHERE 费用类别 = ?"),
                                       QStringLiteral("UPDATE 科目类别对应科目 SET 类别 = ? WHERE 类别 = ?")}) {
                if (const Result<qint64> moved = gConn.exec(sql, {name, oldName}); !moved)
                    return moved.error();
            }
        }
    }
    return transaction.commit();
}

Status SetCategoryStopped(qint64 id, bool stopped)
{
    // Bound as 1 or 0 for the bit column 终止.
    return gConn.execOne(QStringLiteral("UPDATE 科目类别 SET 终止 = ? WHERE ID = ?"), {stopped ? 1 : 0, id});
}

Result<QList<CategorySubject>> ReadCategorySubjects(const QString& category)
{
    return gConn.query(QStringLiteral("SELECT ID, 科目代号, 科目名称 FROM 科目类别对应科目 WHERE 类别 = ?"
                                      " ORDER BY len(科目代号), 科目代号, ID"),
                       {category}, [](const db::Row& row) {
                           return CategorySubject{row.toInt64(0), row.text(1), row.text(2)};
                       });
}

Result<qint64> InsertCategorySubject(const QString& category, const QString& code, const QString& name)
{
    return gConn.insert(QStringLiteral("科目类别对应科目"),
                        {QStringLiteral("类别"), QStringLiteral("科目代号"), QStringLiteral("科目名称")},
                        {category, code, name});
}

Status DeleteCategorySubject(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 科目类别对应科目 WHERE ID = ?"), {id});
}
