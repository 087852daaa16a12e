/*
 * Runs the statements behind the subject-template dialog over the shared connection gConn. The two
 * reads map rows into TemplateType and SubjectTemplate. The three writes take a TemplateWrite,
 * which values() turns into bound parameters stamped with the current date-time and
 * LoginSession.gUserName. Only the insert runs in a transaction, and it holds the contract type
 * first so a new row cannot land under a type deleted meanwhile.
 */
#include "contracts/subject_templates_data.h"

#include "platform/db/connection.h"
#include "platform/vb/numbers.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDateTime>

using db::Result;
using db::Status;

namespace {

// Cuts only trailing spaces, not tabs or other blanks, and keeps leading ones: "  ab  " becomes "
// ab".
QString trimEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

// An empty or all-space unit or note is bound as a null QVariant, so the column gets NULL rather
// than an empty string.
QVariant textOrNull(const QString& text)
{
    const QString cut = trimEnd(text);
    return cut.isEmpty() ? QVariant() : QVariant(cut);
}

QVariant numberOrNull(const std::optional<double>& number) { return number ? QVariant(*number) : QVariant(); }

std::optional<double> optionalNumber(const db::Row& row, int column)
{
    return row.isNull(column) ? std::nullopt : std::optional<double>(row.toDouble(column));
}

// These are the eight values in column order after 合同类型编号. The insert puts the type code in front
// and the update appends the ID for its WHERE, so this order must match both statements' column
// lists. The name is trimmed but never made NULL.
QVariantList values(const TemplateWrite& fields)
{
    return {trimEnd(fields.name),         textOrNull(fields.unit),     numberOrNull(fields.quantity),
            numberOrNull(fields.price),   numberOrNull(fields.amount), textOrNull(fields.note),
            QDateTime::currentDateTime(), LoginSession.gUserName};
}

// Holds the contract type until the commit (db::Connection::hold).
Status holdTemplatesType(const QString& typeCode)
{
    return gConn.hold(QStringLiteral("合同类型"), QStringLiteral("合同类型编号"), QStringLiteral("合同类型编号"),
                      typeCode, db::Connection::HoldRows::Some);
}

} // namespace

Result<QList<TemplateType>> ReadTemplateTypes()
{
    // Ordering by length first puts "9" ahead of "10", which a plain text sort would reverse.
    return gConn.query(
        QStringLiteral("SELECT 合同类型编号, 合同类型, 合同类别 FROM 合同类型 ORDER BY len(合同类型编号), 合同类型编号"),
        {}, [](const db::Row& row) {
            return TemplateType{row.text(0), row.text(1), row.text(2)};
        });
}

Result<QList<SubjectTemplate>> ReadSubjectTemplates(const QString& typeCode)
{
    return gConn.query(
        QStringLiteral("SELECT ID, 标的名称, 计量单位, 标的数量, 标的单价, 标的金额, 标的备注"
                       " FROM 合同类型对应标的模板 WHERE 合同类型编号 = ? ORDER BY ID"),
        {typeCode}, [](const db::Row& row) {
            return SubjectTemplate{
                row.toInt64(0),         row.text(1), row.text(2), optionalNumber(row, 3), optionalNumber(row, 4),
                optionalNumber(row, 5), row.text(6)};
        });
}

std::optional<double> TemplateNumber(const QString& field)
{
    // "  " gives none rather than 0, so a blank number field is stored as NULL.
    if (trimEnd(field).isEmpty())
        return std::nullopt;
    return vb::Val(field);
}

Result<qint64> InsertSubjectTemplate(const QString& typeCode, const TemplateWrite& fields)
{
    // Every early return below leaves before commit(), so after a missing type or a failed insert
    // nothing is committed.
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    if (const Status held = holdTemplatesType(typeCode); !held)
        return held.error();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("合同类型对应标的模板"),
        {"合同类型编号", "标的名称", "计量单位", "标的数量", "标的单价", "标的金额", "标的备注", "Updatedate", "CzyDH"},
        QVariantList{typeCode} + values(fields));
    if (!id)
        return id.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status UpdateSubjectTemplate(qint64 id, const TemplateWrite& fields)
{
    return gConn.execOne(QStringLiteral("UPDATE 合同类型对应标的模板 SET 标的名称 = ?, 计量单位 = ?, 标的数量 = ?, 标的单价 = ?,"
                                        " 标的金额 = ?, 标的备注 = ?, Updatedate = ?, CzyDH = ? WHERE ID = ?"),
                         values(fields) + QVariantList{id});
}

Status DeleteSubjectTemplate(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 合同类型对应标的模板 WHERE ID = ?"), {id});
}
