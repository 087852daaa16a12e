/*
 * Runs the database side of the document types and names dialog through the shared connection
 * gConn. Reads map each row into the header's structs, and single-row writes go straight to the
 * connection. Writes of several steps run inside a db::Transaction, return the first failing
 * step's error and commit only at the end. A document's numbering rule lives in 编码规则 under the
 * document number, so SaveDocument settles that number before calling writeRule. Routing steps are
 * told apart by 环节序号, zero for single-level and positive for multi-level, which the count and both
 * conversions rely on.
 */
#include "documents/document_types_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

#include <QDateTime>

using db::Result;
using db::Status;

namespace {

const QString kCustomDocuments = QStringLiteral("自定义文件");
// What WriteCustomDocumentsSwitch stores; the dialog ticks its box when the stored value equals
// its own 是.
const QString kStoredYes = QStringLiteral("是");
const QString kStoredNo = QStringLiteral("否");

// Any non-zero integer reads as set, so 1 and -1 both give true; the writers here store int(bool),
// that is 0 or 1.
bool flag(const db::Row& row, int column) { return row.toInt(column) != 0; }

// Holds the type until the commit (db::Connection::hold).
Status holdType(const QString& typeCode)
{
    return gConn.hold(QStringLiteral("XZ文件类型"), QStringLiteral("类型编号"), QStringLiteral("类型编号"), typeCode,
                      db::Connection::HoldRows::Some);
}

// Updates the rule row with the lowest UniqueID, the same row ReadNumberingRule returns, or
// inserts one when the number has none. Further rows with that number are left untouched. The
// document name is copied into the rule's 名称 on every save.
Status writeRule(const QString& number, const QString& name, const NumberingRule& rule)
{
    const Result<db::Rows> found = gConn.query(
        QStringLiteral("SELECT UniqueID FROM 编码规则 WHERE 编号 = ? ORDER BY UniqueID"), {number});
    if (!found)
        return found.error();
    if (found->isEmpty()) {
        return gConn
            .insert(QStringLiteral("编码规则"),
                    {QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("文头"), QStringLiteral("流水号位数"),
                     QStringLiteral("是否含年"), QStringLiteral("是否含月"), QStringLiteral("是否部门简称")},
                    {name, number, rule.head, rule.digits, rule.year, rule.month, rule.departmentShortName})
            .status();
    }
    return gConn
        .exec(QStringLiteral("UPDATE 编码规则 SET 名称 = ?, 文头 = ?, 流水号位数 = ?, 是否含年 = ?, 是否含月 = ?,"
                             " 是否部门简称 = ? WHERE UniqueID = ?"),
              {name, rule.head, rule.digits, rule.year, rule.month, rule.departmentShortName, found->first().toInt64(0)})
        .status();
}

} // namespace

// Ties on 类型编号 fall back to ID, so duplicate codes still list in a fixed order.
Result<QList<DocumentType>> ReadDocumentTypes()
{
    return gConn.query(QStringLiteral("SELECT ID, 类型编号, 类型名称 FROM XZ文件类型 ORDER BY 类型编号, ID"), {},
                       [](const db::Row& row) {
                           return DocumentType{row.toInt64(0), row.text(1), row.text(2)};
                       });
}

Result<qint64> InsertDocumentType(const QString& code, const QString& name)
{
    return gConn.insert(QStringLiteral("XZ文件类型"), {QStringLiteral("类型编号"), QStringLiteral("类型名称")},
                        {code, name});
}

Status UpdateDocumentType(qint64 id, const QString& code, const QString& name)
{
    return gConn.execOne(QStringLiteral("UPDATE XZ文件类型 SET 类型编号 = ?, 类型名称 = ? WHERE ID = ?"), {code, name, id});
}

Status DeleteDocumentType(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM XZ文件类型 WHERE ID = ?"), {id});
}

Result<QList<DocumentName>> ReadDocumentNames(const QString& typeCode)
{
    return gConn.query(QStringLiteral("SELECT ID, 文件编号, 文件名称, 流程类型, 是否公告, 是否通知, 审批文件, 公用"
                                      " FROM XZ文件名称 WHERE 文件类型 = ? ORDER BY 文件编号, ID"),
                       {typeCode}, [](const db::Row& row) {
                           return DocumentName{row.toInt64(0), row.text(1),  row.text(2),  row.text(3),
                                               flag(row, 4),   flag(row, 5), flag(row, 6), flag(row, 7)};
                       });
}

Result<bool> DocumentNumberExists(const QString& number)
{
    // Counts over every type, so a number already used under another type counts as taken.
    const Result<qint64> found = gConn.count(QStringLiteral("SELECT COUNT(*) FROM XZ文件名称 WHERE 文件编号 = ?"),
                                             {number});
    if (!found)
        return found.error();
    return *found > 0;
}

Result<std::optional<NumberingRule>> ReadNumberingRule(const QString& number)
{
    const Result<QList<NumberingRule>> rules = gConn.query(
        QStringLiteral("SELECT 文头, 流水号位数, 是否含年, 是否含月, 是否部门简称 FROM 编码规则"
                       " WHERE 编号 = ? ORDER BY UniqueID"),
        {number}, [](const db::Row& row) {
            return NumberingRule{row.text(0), row.toInt(1), flag(row, 2), flag(row, 3), flag(row, 4)};
        });
    if (!rules)
        return rules.error();
    if (rules->isEmpty())
        return std::optional<NumberingRule>();
    return std::optional<NumberingRule>(rules->first());
}

Result<qint64> SaveDocument(const DocumentSave& d)
{
    // Each step below returns on its first failure, so commit is reached only when all writes
    // succeeded.
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const QDateTime now = QDateTime::currentDateTime();
    qint64 id = d.id;
    QString number = d.number;
    // An id of 0 takes the insert path, and only there are d.number and d.typeCode written.
    if (id == 0) {
        if (const Status held = holdType(d.typeCode); !held)
            return held.error();
        const Result<qint64> added = gConn.insert(
            QStringLiteral("XZ文件名称"),
            {QStringLiteral("文件编号"), QStringLiteral("文件类型"), QStringLiteral("文件名称"),
             QStringLiteral("是否公告"), QStringLiteral("是否通知"), QStringLiteral("流程类型"),
             QStringLiteral("设置日期"), QStringLiteral("审批文件"), QStringLiteral("公用")},
            {d.number, d.typeCode, d.name, int(d.announcement), int(d.notice), d.flowKind, now, int(d.approval),
             int(d.common)});
        if (!added)
            return added.error();
        id = *added;
    } else {
        // The number is never changed; the rule goes under the one stored.
        const Result<db::Rows> stored = gConn.query(QStringLiteral("SELECT 文件编号 FROM XZ文件名称 WHERE ID = ?"), {id});
        if (!stored)
            return stored.error();
        // A missing ID is reported as row-not-found before any update runs.
        if (stored->isEmpty())
            return db::Error::rowNotFound();
        // From here on the stored number wins over d.number. For example, d.number "A-2" for a row
        // storing "A-1" writes the rule under "A-1".
        number = stored->first().text(0);
        if (const Status changed = gConn.execOne(
                QStringLiteral("UPDATE XZ文件名称 SET 文件名称 = ?, 是否公告 = ?, 是否通知 = ?, 流程类型 = ?,"
                               " 设置日期 = ?, 审批文件 = ?, 公用 = ? WHERE ID = ?"),
                {d.name, int(d.announcement), int(d.notice), d.flowKind, now, int(d.approval), int(d.common), id});
            !changed)
            return changed.error();
    }
    if (const Status ruled = writeRule(number, d.name, d.rule); !ruled)
        return ruled.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Status DeleteDocumentName(qint64 id)
{
    return gConn.execOne(QStringLiteral("DELETE FROM XZ文件名称 WHERE ID = ?"), {id});
}

Status SetDocumentCommon(qint64 id, bool common)
{
    return gConn.execOne(QStringLiteral("UPDATE XZ文件名称 SET 公用 = ? WHERE ID = ?"), {int(common), id});
}

Result<std::optional<QString>> ReadCustomDocumentsSwitch()
{
    // Ordered by ID, so when rows repeat the code the first one is the value.
    const Result<db::Rows> rows = gConn.query(QStringLiteral("SELECT Value FROM SystemSetup WHERE Code = ? ORDER BY ID"),
                                              {kCustomDocuments});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(rows->first().text(0));
}

Status WriteCustomDocumentsSwitch(bool allowed)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    const QString value = allowed ? kStoredYes : kStoredNo;
    // The count and the write share one transaction. A count of 0 inserts the row; any other count
    // updates every row with the code.
    const Result<qint64> rows = gConn.count(QStringLiteral("SELECT COUNT(*) FROM SystemSetup WHERE Code = ?"),
                                            {kCustomDocuments});
    if (!rows)
        return rows.error();
    const Result<qint64> written =
        *rows > 0
            ? gConn.exec(QStringLiteral("UPDATE SystemSetup SET Value = ? WHERE Code = ?"), {value, kCustomDocuments})
            : gConn.insert(QStringLiteral("SystemSetup"), {QStringLiteral("Code"), QStringLiteral("Value")},
                           {kCustomDocuments, value});
    if (!written)
        return written.error();
    return transaction.commit();
}

Result<qint64> CountRoutingSteps(const QString& number, bool multiLevel)
{
    // Example: a document with steps numbered 0, 0 and 1 gives 2 for single-level and 1 for
    // multi-level.
    return gConn.count(
        multiLevel ? QStringLiteral("SELECT COUNT(*) FROM XZ文件默认流转路径设置 WHERE 文件编号 = ? AND 环节序号 > 0")
                   : QStringLiteral("SELECT COUNT(*) FROM XZ文件默认流转路径设置 WHERE 文件编号 = ? AND 环节序号 = 0"),
        {number});
}

Status ConvertToSingleLevel(const QString& number)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // The kind is written before the steps, and both writes commit together.
    if (const Status kind = gConn.execSome(QStringLiteral("UPDATE XZ文件名称 SET 流程类型 = ? WHERE 文件编号 = ?"),
                                           {kSingleLevel, number});
        !kind)
        return kind;
    // Every step of the number gets 0, whatever its 环节序号 was.
    if (const Result<qint64> steps = gConn.exec(
            QStringLiteral("UPDATE XZ文件默认流转路径设置 SET 环节序号 = 0 WHERE 文件编号 = ?"), {number});
        !steps)
        return steps.error();
    return transaction.commit();
}

Status ConvertToMultiLevel(const QString& number)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status();
    // Step IDs are read before any write, and their ID order fixes the new sequence.
    const Result<QList<qint64>> steps = gConn.query(
        QStringLiteral("SELECT ID FROM XZ文件默认流转路径设置 WHERE 文件编号 = ? ORDER BY ID"), {number},
        [](const db::Row& row) { return row.toInt64(0); });
    if (!steps)
        return steps.error();
    if (const Status kind = gConn.execSome(QStringLiteral("UPDATE XZ文件名称 SET 流程类型 = ? WHERE 文件编号 = ?"),
                                           {kMultiLevel, number});
        !kind)
        return kind;
    // Example: steps with IDs 7, 9 and 12 get 环节序号 1, 2 and 3. The pre-increment starts at 1, so
    // no step keeps 0, which would count as single-level.
    qint64 step = 0;
    for (const qint64 id : *steps) {
        const Result<qint64> numbered = gConn.exec(
            QStringLiteral("UPDATE XZ文件默认流转路径设置 SET 环节序号 = ? WHERE ID = ?"), {++step, id});
        if (!numbered)
            return numbered.error();
    }
    return transaction.commit();
}
