/*
 * Builds the seal register's statements and runs them on the shared connection gConn, passing
 * every value as a bound parameter. kSealSelect and kSealJoins make one shared query whose twelve
 * columns sealOf turns into a Seal. ReadSeals adds filter conditions to it, and ReadSeal adds the
 * picture as a thirteenth column. AddSeal and VoidSeal each run their test and their write inside
 * one transaction, so both see the same state. SealNameTaken serves both the dialog's early check
 * and AddSeal's own test.
 */
#include "documents/seal_register_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;

namespace {

// The column order here is the index order sealOf reads, from 0 (ID) to 11 (the keeper's name).
// ReadSeal adds 文件 after these, so it becomes column 12.
const QString kSealSelect = QStringLiteral(
    "SELECT XZ印章设置.ID, XZ印章设置.编号, XZ印章设置.名称, XZ印章设置.高度, XZ印章设置.宽度, XZ印章设置.部门, "
    "XZ印章设置.岗位, XZ印章设置.作废日期, XZ印章设置.作废原因, 职能部门new.职能部门名称, 岗位信息new.岗位名称, "
    "员工档案.姓名");
// The inner joins drop a seal whose department or keeper position row is missing. The left join
// keeps a position that has no matching employee.
const QString kSealJoins = QStringLiteral(" FROM XZ印章设置 INNER JOIN 职能部门new ON XZ印章设置.部门 = 职能部门new.职能部门编号"
                                          " INNER JOIN 岗位信息new ON XZ印章设置.岗位 = 岗位信息new.岗位代号"
                                          " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号");

// Reads by index, so it depends on kSealSelect's column order. A NULL 作废日期 becomes an invalid
// QDate, which makes inUse() true.
Seal sealOf(const db::Row& row)
{
    Seal seal;
    seal.id = row.toInt64(0);
    seal.number = row.text(1);
    seal.name = row.text(2);
    seal.height = row.text(3);
    seal.width = row.text(4);
    seal.department = row.text(5);
    seal.position = row.text(6);
    seal.voidedOn = row.isNull(7) ? QDate() : row.date(7);
    seal.voidReason = row.text(8);
    seal.departmentName = row.text(9);
    seal.positionName = row.text(10);
    seal.keeper = row.text(11);
    return seal;
}

} // namespace

// Each active filter adds one condition, and the department and keeper filters each add a
// parameter in the order of their "?". For example, with voided seals hidden and a department "01"
// given, the WHERE is "作废日期 IS NULL AND 部门 = ?" with params ["01"]. With includeVoided set and no
// other filter, no WHERE is added.
Result<QList<Seal>> ReadSeals(const SealFilter& filter)
{
    QStringList conditions;
    QVariantList params;
    if (!filter.includeVoided)
        conditions << QStringLiteral("XZ印章设置.作废日期 IS NULL");
    if (filter.department) {
        conditions << QStringLiteral("XZ印章设置.部门 = ?");
        params << *filter.department;
    }
    if (filter.keeper) {
        conditions << QStringLiteral("员工档案.姓名 = ?");
        params << *filter.keeper;
    }
    QString sql = kSealSelect + kSealJoins;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY XZ印章设置.部门, XZ印章设置.ID");
    return gConn.query(sql, params, sealOf);
}

Result<std::optional<SealWithPicture>> ReadSeal(qint64 id)
{
    // The picture column goes before the joins, so it follows the shared columns at index 12.
    const Result<QList<SealWithPicture>> seals = gConn.query(
        kSealSelect + QStringLiteral(", XZ印章设置.文件") + kSealJoins + QStringLiteral(" WHERE XZ印章设置.ID = ?"),
        {id}, [](const db::Row& row) {
            return SealWithPicture{sealOf(row), row.bytes(12)};
        });
    if (!seals)
        return seals.error();
    // Because of the inner joins, an empty result can also mean the seal's department or position
    // row is gone.
    if (seals->isEmpty())
        return std::optional<SealWithPicture>();
    return std::optional<SealWithPicture>(seals->first());
}

Result<QList<KeeperPosition>> ReadDepartmentPositions(const QString& departmentCode)
{
    return gConn.query(QStringLiteral("SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名 FROM 岗位信息new"
                                      " LEFT OUTER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                      " WHERE 岗位信息new.职能部门代号 = ? ORDER BY 岗位信息new.岗位代号"),
                       {departmentCode}, [](const db::Row& row) {
                           return KeeperPosition{row.text(0), row.text(1), row.text(2)};
                       });
}

Result<bool> SealNameTaken(const QString& name)
{
    // Counts voided seals too, so a name stays taken for good.
    const Result<qint64> count = gConn.count(QStringLiteral("SELECT COUNT(*) FROM XZ印章设置 WHERE 名称 = ?"), {name});
    if (!count)
        return count.error();
    return *count > 0;
}

// The name test and the insert share one transaction. A taken name returns none before anything is
// written, and the transaction is never committed.
Result<std::optional<qint64>> AddSeal(const NewSeal& seal)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const Result<bool> taken = SealNameTaken(seal.name);
    if (!taken)
        return taken.error();
    if (*taken)
        return std::optional<qint64>();
    const Result<qint64> id = gConn.insert(
        QStringLiteral("XZ印章设置"),
        {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("文件"), QStringLiteral("高度"),
         QStringLiteral("宽度"), QStringLiteral("部门"), QStringLiteral("岗位")},
        {seal.number, seal.name, seal.picture, seal.height, seal.width, seal.department, seal.position});
    if (!id) {
        // Another program added the name between the test and the insert.
        if (id.error().isUniqueViolation())
            return std::optional<qint64>();
        return id.error();
    }
    if (const db::Status committed = transaction.commit(); !committed)
        return committed.error();
    return std::optional<qint64>(*id);
}

// The seal is found by name, not ID, and its name and picture are never changed here.
db::Status UpdateSeal(const QString& name, double height, double width, const QString& department, const QString& position)
{
    return gConn.execSome(QStringLiteral("UPDATE XZ印章设置 SET 高度 = ?, 宽度 = ?, 部门 = ?, 岗位 = ? WHERE 名称 = ?"),
                          {height, width, department, position, name});
}

// Only a seal still in use is updated, so a voided seal keeps its first date and reason. When no
// row changed, the count inside the same transaction tells "already voided" (false) from "no such
// name" (rowNotFound).
Result<bool> VoidSeal(const QString& name, const QDate& day, const QString& reason)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const Result<qint64> voided = gConn.exec(
        QStringLiteral("UPDATE XZ印章设置 SET 作废日期 = ?, 作废原因 = ? WHERE 名称 = ? AND 作废日期 IS NULL"),
        {day, reason, name});
    if (!voided)
        return voided.error();
    if (*voided == 0) {
        const Result<qint64> seals = gConn.count(QStringLiteral("SELECT COUNT(*) FROM XZ印章设置 WHERE 名称 = ?"), {name});
        if (!seals)
            return seals.error();
        if (*seals == 0)
            return db::Error::rowNotFound();
    }
    if (const db::Status committed = transaction.commit(); !committed)
        return committed.error();
    return *voided > 0;
}
