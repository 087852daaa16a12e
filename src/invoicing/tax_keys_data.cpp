/*
 * Reads and writes the tax-control key rows of invoicing departments. Each reader takes the first
 * matching row by ID and returns nothing when none matches. SaveTaxKey runs the identifier checks,
 * the insert or update of the key row and the rewrite of the office's address and bank columns
 * inside one transaction, and commits only after all of them succeed. DeleteTaxKey removes the row
 * itself rather than setting its 删除日期.
 */
#include "invoicing/tax_keys_data.h"

#include "platform/db/connection.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QDateTime>

namespace {

// Only CR LF pairs are removed; a lone CR or LF stays in the text.
QString withoutLineBreaks(QString text) { return text.remove(QStringLiteral("\r\n")); }

} // namespace

db::Result<std::optional<DepartmentOffice>> ReadDepartmentOffice(const QString& deptCode)
{
    const db::Result<QList<DepartmentOffice>> offices = gConn.query(
        QStringLiteral("SELECT GYD_ID, GYD_DH, GYD_Name FROM 设置管理处 WHERE 对应部门代号 = ? ORDER BY GYD_ID"),
        {deptCode}, [](const db::Row& row) {
            return DepartmentOffice{row.toInt64(0), row.text(1), row.text(2)};
        });
    if (!offices)
        return offices.error();
    if (offices->isEmpty())
        return std::optional<DepartmentOffice>();
    return std::optional<DepartmentOffice>(offices->first());
}

db::Result<std::optional<TaxKey>> ReadDepartmentKey(const QString& deptCode)
{
    const db::Result<QList<TaxKey>> keys = gConn.query(
        QStringLiteral("SELECT ID, 税控钥匙标识, 税控钥匙密码, 开票机器硬盘ID, 开票机器地点, 营业地址及电话, 开户银行及账号, "
                       "税控钥匙SN FROM 开票部门对应税控钥匙设置 WHERE 部门代号 = ? AND 删除日期 IS NULL ORDER BY ID"),
        {deptCode}, [](const db::Row& row) {
            // Column 0 is the row ID; columns 1 to 7 become the seven field texts in the dialog's
            // box order.
            TaxKey key{row.toInt64(0), {}};
            for (int i = 1; i <= kKeyFields; ++i)
                key.fields.append(row.text(i));
            return key;
        });
    if (!keys)
        return keys.error();
    if (keys->isEmpty())
        return std::optional<TaxKey>();
    return std::optional<TaxKey>(keys->first());
}

db::Result<std::optional<QString>> KeyUsedByOtherDepartment(const QString& deptCode, const QString& key)
{
    // This query has no 删除日期 filter, so a deleted row of another department still counts as using
    // the identifier.
    const db::Result<QList<QString>> names = gConn.query(
        QStringLiteral("SELECT 部门名称 FROM 开票部门对应税控钥匙设置 WHERE 部门代号 <> ? AND 税控钥匙标识 = ? ORDER BY ID"),
        {deptCode, key}, [](const db::Row& row) { return row.text(0); });
    if (!names)
        return names.error();
    if (names->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(names->first());
}

db::Result<TaxKeySaveResult> SaveTaxKey(const TaxKeySave& save)
{
    db::Transaction transaction(gConn);
    if (!transaction)
        return transaction.status().error();
    const QString& key = save.fields.at(0);
    // For a new row that is not shared, any row carrying the identifier blocks the save, whatever
    // its department or deletion state. This returns KeyExists before anything has been written.
    if (!save.sharedKey && !save.editId) {
        const db::Result<qint64> holders = gConn.count(
            QStringLiteral("SELECT COUNT(*) FROM 开票部门对应税控钥匙设置 WHERE 税控钥匙标识 = ?"), {key});
        if (!holders)
            return holders.error();
        if (*holders > 0)
            return TaxKeySaveResult{TaxKeyOutcome::KeyExists, {}};
    }
    // For an edit, the department's own rows are excluded, so keeping the same identifier passes;
    // a row of another department returns that department's name instead.
    if (!save.sharedKey && save.editId) {
        const db::Result<std::optional<QString>> other = KeyUsedByOtherDepartment(save.deptCode, key);
        if (!other)
            return other.error();
        if (*other)
            return TaxKeySaveResult{TaxKeyOutcome::KeyUsedElsewhere, **other};
    }

    const QDateTime now = QDateTime::currentDateTime();
    QVariantList values;
    // Fields 2 and 3 (disk ID and location, the two marked 非必填 in the dialog) are bound through
    // db::TextOrNull; the other fields are bound as their text.
    for (int i = 0; i < kKeyFields; ++i)
        values.append(i == 2 || i == 3 ? db::TextOrNull(save.fields.at(i)) : QVariant(save.fields.at(i)));
    // After the seven fields come 启用日期, CzyDH and Updatedate. One timestamp stamps both dates,
    // with the session's user code between them, and this order fits both the UPDATE's
    // placeholders and the insert column list.
    values << now << LoginSession.gUserCode << now;
    if (save.editId) {
        values.append(*save.editId);
        const db::Result<qint64> updated = gConn.exec(
            QStringLiteral("UPDATE 开票部门对应税控钥匙设置 SET 税控钥匙标识 = ?, 税控钥匙密码 = ?, 开票机器硬盘ID = ?, "
                           "开票机器地点 = ?, 营业地址及电话 = ?, 开户银行及账号 = ?, 税控钥匙SN = ?, 启用日期 = ?, "
                           "删除日期 = NULL, CzyDH = ?, Updatedate = ? WHERE ID = ? AND 删除日期 IS NULL"),
            values);
        if (!updated)
            return updated.error();
        // The WHERE also requires 删除日期 IS NULL, so zero affected rows means the row was removed or
        // marked deleted after it was shown. RowGone is returned before the office is touched.
        if (*updated == 0)
            return TaxKeySaveResult{TaxKeyOutcome::RowGone, {}};
    } else {
        // A new row records the department and its office code and name ahead of the ten shared
        // values, giving the fourteen values for the fourteen insert columns.
        const QVariantList head{save.deptCode, save.deptName, save.office.code, save.office.name};
        const db::Result<qint64> added = gConn.insert(
            QStringLiteral("开票部门对应税控钥匙设置"),
            {QStringLiteral("部门代号"), QStringLiteral("部门名称"), QStringLiteral("管理处代号"),
             QStringLiteral("管理处名称"), QStringLiteral("税控钥匙标识"), QStringLiteral("税控钥匙密码"),
             QStringLiteral("开票机器硬盘ID"), QStringLiteral("开票机器地点"), QStringLiteral("营业地址及电话"),
             QStringLiteral("开户银行及账号"), QStringLiteral("税控钥匙SN"), QStringLiteral("启用日期"),
             QStringLiteral("CzyDH"), QStringLiteral("Updatedate")},
            head + values);
        if (!added)
            return added.error();
    }
    // The office was read when the department was chosen: one deleted since then fails the
    // whole save rather than leave a key under an office that is no longer there.
    const db::Status office = gConn.execOne(
        QStringLiteral("UPDATE 设置管理处 SET 办公地址 = ?, 开户银行 = ? WHERE GYD_ID = ?"),
        {withoutLineBreaks(save.fields.at(4)), withoutLineBreaks(save.fields.at(5)), save.office.id});
    if (!office)
        return office.error();
    // The commit is the last step, so an earlier return leaves nothing committed.
    if (const db::Status committed = transaction.commit(); !committed)
        return committed.error();
    return TaxKeySaveResult{};
}

db::Result<bool> DeleteTaxKey(qint64 id)
{
    const db::Result<qint64> removed = gConn.exec(QStringLiteral("DELETE FROM 开票部门对应税控钥匙设置 WHERE ID = ?"),
                                                  {id});
    if (!removed)
        return removed.error();
    // Zero affected rows is reported as false rather than as an error, so the caller can tell a
    // row that was already gone from a failed delete.
    return *removed > 0;
}
