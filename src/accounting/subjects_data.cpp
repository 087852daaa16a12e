/*
 * Reads the subject table in one query and turns each row into a SubjectEntry of code, name and
 * parent code, all as text.
 */
#include "accounting/subjects_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

db::Result<QList<SubjectEntry>> ReadSubjects(SubjectRows rows)
{
    const QString where = rows == SubjectRows::Active ? QStringLiteral(" WHERE 终止日期 IS NULL") : QString();
    // ID breaks ties between rows with the same code, so the rows of a repeated code come in ID
    // order.
    return gConn.query(QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目") + where
                           + QStringLiteral(" ORDER BY len(科目代号), 科目代号, ID"),
                       {}, [](const db::Row& row) {
                           return SubjectEntry{row.text(0), row.text(1), row.text(2)};
                       });
}
