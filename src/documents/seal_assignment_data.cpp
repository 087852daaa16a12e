/*
 * Runs the seal assignment's statements over the shared connection gConn. They read the seals not
 * voided and one seal's picture by ID, and they read and write the seal name stored on a document
 * name or a contract countersign path. For these last two, SealOwner picks the table and the key
 * column.
 */
#include "documents/seal_assignment_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;

Result<QList<SealInUse>> ReadSealsInUse()
{
    // A seal is in use while 作废日期 is NULL. Seals with the same name are ordered by ID, so the list
    // order stays stable.
    return gConn.query(QStringLiteral("SELECT ID, 编号, 名称, 高度, 宽度 FROM XZ印章设置 WHERE 作废日期 IS NULL"
                                      " ORDER BY 名称, ID"),
                       {}, [](const db::Row& row) {
                           return SealInUse{row.toInt64(0), row.text(1), row.text(2), row.text(3), row.text(4)};
                       });
}

Result<QByteArray> ReadSealPicture(qint64 id)
{
    const Result<QVariant> picture = gConn.scalar(QStringLiteral("SELECT 文件 FROM XZ印章设置 WHERE ID = ?"), {id});
    if (!picture)
        return picture.error();
    // A NULL picture column becomes empty bytes.
    return picture->isNull() ? QByteArray() : picture->toByteArray();
}

Result<std::optional<QString>> ReadOwnerSeal(SealOwner owner, const QString& key)
{
    const QString sql = owner == SealOwner::Document
                          ? QStringLiteral("SELECT 印章名称 FROM XZ文件名称 WHERE 文件编号 = ? ORDER BY ID")
                          : QStringLiteral("SELECT 印章名称 FROM 合同会签路径设置 WHERE 路径编号 = ? ORDER BY ID");
    const Result<QList<QString>> names = gConn.query(sql, {key}, [](const db::Row& row) { return row.text(0); });
    if (!names)
        return names.error();
    // When no row has the key the result is none, while a row holding NULL still counts as
    // present.
    if (names->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(names->first());
}

db::Status WriteOwnerSeal(SealOwner owner, const QString& key, const QString& sealName)
{
    const QString sql = owner == SealOwner::Document
                          ? QStringLiteral("UPDATE XZ文件名称 SET 印章名称 = ? WHERE 文件编号 = ?")
                          : QStringLiteral("UPDATE 合同会签路径设置 SET 印章名称 = ? WHERE 路径编号 = ?");
    // db::TextOrNull stores an empty name as NULL, and the returned status carries the failure
    // when no row matched.
    return gConn.execSome(sql, {db::TextOrNull(sealName), key});
}
