/*
 * Holds the SQL behind the year-month nature dialog: reading a category's charge items, reading
 * the mappings kept for them, checking for a duplicate, inserting and updating. Each function runs
 * one statement on the shared connection with every value bound and returns its result or error
 * unchanged. A missing nature is written as NULL and looked for with IS NULL, so MappingExists and
 * AddMapping agree on what an empty nature means.
 */
#include "accounting/year_month_subjects_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

Result<QList<CodeName>> ReadCategoryItems(const QString& category)
{
    return gConn.query(QStringLiteral("SELECT DH, XM FROM SetupSFXM WHERE 收费类别 = ? ORDER BY len(DH), DH, ID"),
                       {category}, [](const db::Row& row) {
                           // The item code fills both the first and the third field of the
                           // CodeName.
                           return CodeName{row.text(0), row.text(1), row.text(0)};
                       });
}

Result<QList<YearMonthMapping>> ReadCategoryMappings(const QString& category)
{
    // The INNER JOIN drops mappings whose item code has no SetupSFXM row and takes the item name
    // from SetupSFXM rather than the stored 收费项目名称. The LEFT JOIN keeps a mapping whose subject
    // code names no subject, with an empty subject name.
    return gConn.query(QStringLiteral("SELECT m.ID, m.收费项目代号, s.XM, m.性质, m.对应科目代号, k.科目名称"
                                      " FROM 收款年月性质对应科目设置 m INNER JOIN SetupSFXM s ON m.收费项目代号 = s.DH"
                                      " LEFT JOIN 财务科目 k ON m.对应科目代号 = k.科目代号"
                                      " WHERE s.收费类别 = ? ORDER BY m.收费项目代号, m.ID"),
                       {category}, [](const db::Row& row) {
                           return YearMonthMapping{row.toInt64(0), row.text(1), row.text(2),
                                                   row.text(3),    row.text(4), row.text(5)};
                       });
}

Result<bool> MappingExists(const QString& itemCode, const QString& nature)
{
    // An empty nature needs its own statement, because "性质 = ?" with a NULL never matches a row.
    const Result<qint64> n =
        nature.isEmpty()
            ? gConn.count(
                QStringLiteral("SELECT COUNT(*) FROM 收款年月性质对应科目设置 WHERE 收费项目代号 = ? AND 性质 IS NULL"),
                {itemCode})
            : gConn.count(
                QStringLiteral("SELECT COUNT(*) FROM 收款年月性质对应科目设置 WHERE 收费项目代号 = ? AND 性质 = ?"),
                {itemCode, nature});
    if (!n)
        return n.error();
    // Any count above zero counts as a mapping, so duplicates that are already stored read the
    // same as one.
    return *n > 0;
}

Result<qint64> AddMapping(const MappingFields& fields)
{
    // TextOrNull stores an empty nature as NULL, the form MappingExists looks for.
    return gConn.insert(QStringLiteral("收款年月性质对应科目设置"),
                        {"收费项目代号", "收费项目名称", "性质", "对应科目代号"},
                        {fields.itemCode, fields.itemName, db::TextOrNull(fields.nature), fields.subjectCode});
}

Status UpdateMapping(qint64 id, const MappingFields& fields)
{
    // The four nature flags go back to 0 on every edit, even when only the subject changes.
    return gConn.execOne(
        QStringLiteral("UPDATE 收款年月性质对应科目设置 SET 收费项目代号 = ?, 收历年 = 0, 收当年 = 0,"
                       " 预收当年 = 0, 预收明年 = 0, 性质 = ?, 对应科目代号 = ?, 收费项目名称 = ? WHERE ID = ?"),
        {fields.itemCode, db::TextOrNull(fields.nature), fields.subjectCode, fields.itemName, id});
}
