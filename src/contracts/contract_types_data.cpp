/*
 * Runs the contract-type statements over the shared connection gConn. They read the list joined to
 * subject names, probe a code, insert or update one type, and write its common flag. A delete runs
 * inside a transaction that first counts the contracts carrying the type's code. Each function
 * returns a db::Result or db::Status, so a failed statement reaches the caller as its error and is
 * not handled here.
 */
#include "contracts/contract_types_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

Result<QList<ContractType>> ReadContractTypes()
{
    return gConn.query(
        QStringLiteral("SELECT 合同类型.ID, 合同类型.合同类型编号, 合同类型.合同类型, 合同类型.合同类别, 合同类型.字,"
                       " 合同类型.对应科目, 财务科目.科目名称, 合同类型.公用 FROM 合同类型"
                       " LEFT JOIN 财务科目 ON 合同类型.对应科目 = 财务科目.科目代号 ORDER BY 合同类型.ID"),
        {}, [](const db::Row& row) {
            // Column 7 is 公用. NULL or any nonzero value counts as common, so only a stored 0 reads
            // as not common.
            return ContractType{row.toInt64(0), row.text(1), row.text(2), row.text(3),
                                row.text(4),    row.text(5), row.text(6), row.isNull(7) || row.toInt(7) != 0};
        });
}

Result<bool> ContractTypeCodeTaken(const QString& code)
{
    const Result<qint64> rows = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 合同类型 WHERE 合同类型编号 = ?"), {code});
    if (!rows)
        return rows.error();
    return *rows > 0;
}

Result<qint64> InsertContractType(const ContractTypeWrite& type)
{
    QStringList columns{"合同类型编号", "合同类型", "合同类别", "字", "公用"};
    QVariantList values{type.code, type.name, type.category, type.letter, type.common ? 1 : 0};
    // 对应科目 is appended only when a subject is given, so without one the insert does not name the
    // column at all.
    if (type.subjectCode) {
        columns << QStringLiteral("对应科目");
        values << *type.subjectCode;
    }
    return gConn.insert(QStringLiteral("合同类型"), columns, values);
}

Status UpdateContractType(qint64 id, const ContractTypeWrite& type)
{
    // There are two statements so that an absent subject leaves the stored 对应科目 untouched. The
    // code appears in neither SET.
    if (type.subjectCode)
        return gConn.execOne(QStringLiteral("UPDATE 合同类型 SET 合同类型 = ?, 合同类别 = ?, 对应科目 = ?, 字 = ?, 公用 = ?"
                                            " WHERE ID = ?"),
                             {type.name, type.category, *type.subjectCode, type.letter, type.common ? 1 : 0, id});
    return gConn.execOne(QStringLiteral("UPDATE 合同类型 SET 合同类型 = ?, 合同类别 = ?, 字 = ?, 公用 = ? WHERE ID = ?"),
                         {type.name, type.category, type.letter, type.common ? 1 : 0, id});
}

Status WriteContractTypeCommon(qint64 id, bool common)
{
    return gConn.execOne(QStringLiteral("UPDATE 合同类型 SET 公用 = ? WHERE ID = ?"), {common ? 1 : 0, id});
}

Result<TypeDelete> DeleteContractType(qint64 id, const QString& code)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const Result<qint64> contracts = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 合同信息 WHERE 合同类型 = ?"),
                                                 {code});
    if (!contracts)
        return contracts.error();
    // A type in use returns InUse, not an error, and leaves before both the delete and the commit.
    if (*contracts > 0)
        return TypeDelete::InUse;
    if (const Status deleted = gConn.execOne(QStringLiteral("DELETE FROM 合同类型 WHERE ID = ?"), {id}); !deleted)
        return deleted.error();
    if (const Status committed = transaction.commit(); !committed)
        return committed.error();
    return TypeDelete::Deleted;
}
