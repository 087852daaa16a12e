#include "organisation/position_categories_data.h"

#include "platform/db/connection.h"
#include "platform/vb/format.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

using db::Result;
using db::Status;

Result<QList<CodeName>> ReadPositionAttributes()
{
    return gConn.query(QStringLiteral("SELECT 岗位属性, 岗位属性名称 FROM 岗位属性 ORDER BY 岗位属性"), {}, CodeNameOf);
}

Result<QList<CodeName>> ReadPositionCategories(const std::optional<QString>& attributeCode)
{
    if (!attributeCode)
        return gConn.query(QStringLiteral("SELECT 岗位类别编号, 岗位类别名称 FROM 岗位类别 "
                                          "WHERE 岗位属性 IS NULL ORDER BY 岗位类别编号"),
                           {}, CodeNameOf);
    return gConn.query(QStringLiteral("SELECT 岗位类别编号, 岗位类别名称 FROM 岗位类别 "
                                      "WHERE 岗位属性 = ? ORDER BY 岗位类别编号"),
                       {*attributeCode}, CodeNameOf);
}

Result<std::optional<PositionCategory>> ReadPositionCategory(const QString& code)
{
    const Result<db::Rows> rows = gConn.query(QStringLiteral("SELECT 岗位类别编号, 岗位类别名称, 备注, 部门主管审批L, "
                                                             "部门主管审批X, 非阅处对象, 岗位属性 FROM 岗位类别 "
                                                             "WHERE 岗位类别编号 = ?"),
                                              {code});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<PositionCategory>();
    const db::Row& row = rows->first();
    PositionCategory category;
    category.code = row.text(0);
    category.name = row.text(1);
    category.memo = row.text(2);
    category.headApprovesHiring = row.toBool(3);
    category.headApprovesChanges = row.toBool(4);
    category.notNoticeReader = row.toBool(5);
    category.attributeCode = row.text(6);
    return std::optional<PositionCategory>(category);
}

Status AddPositionCategory(const PositionCategory& category, const QString& operatorCode)
{
    return gConn
        .exec(QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 备注, 部门主管审批L, "
                             "部门主管审批X, 非阅处对象, 岗位属性, CzyDH, Updatedate) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {category.code, category.name, db::TextOrNull(category.memo), int(category.headApprovesHiring),
               int(category.headApprovesChanges), int(category.notNoticeReader), db::TextOrNull(category.attributeCode),
               operatorCode, OperatorStamp()})
        .status();
}

Status UpdatePositionCategory(const PositionCategory& category, const QString& operatorCode)
{
    return gConn.execOne(QStringLiteral("UPDATE 岗位类别 SET 岗位类别名称 = ?, 备注 = ?, 部门主管审批L = ?, "
                                     "部门主管审批X = ?, 非阅处对象 = ?, 岗位属性 = ?, CzyDH = ?, Updatedate = ? "
                                     "WHERE 岗位类别编号 = ?"),
                      {category.name, db::TextOrNull(category.memo), int(category.headApprovesHiring),
                       int(category.headApprovesChanges), int(category.notNoticeReader),
                       db::TextOrNull(category.attributeCode), operatorCode, OperatorStamp(), category.code});
}

Status SetPositionCategoryAttribute(const QString& categoryCode, const QString& attributeCode)
{
    return gConn.execOne(QStringLiteral("UPDATE 岗位类别 SET 岗位属性 = ? WHERE 岗位类别编号 = ?"),
                      {attributeCode, categoryCode});
}

Result<qint64> CountPositionsOfCategory(const QString& categoryCode)
{
    return gConn.count(QStringLiteral("SELECT COUNT(*) FROM 岗位信息new WHERE 岗位类别代号 = ?"), {categoryCode});
}

Status DeletePositionCategory(const QString& categoryCode)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 岗位类别 WHERE 岗位类别编号 = ?"), {categoryCode});
}

Result<AttributeCode> NextPositionAttributeCode()
{
    const Result<QVariant> largest = gConn.scalar(QStringLiteral("SELECT MAX(流水号) FROM 岗位属性"));
    if (!largest)
        return largest.error();
    AttributeCode next;
    next.serial = largest->isNull() ? 1 : largest->toLongLong() + 1;
    for (;;) {
        next.code = vb::Format(double(next.serial), QStringLiteral("0000"));
        const Result<qint64> taken = gConn.count(QStringLiteral("SELECT COUNT(*) FROM 岗位属性 WHERE 岗位属性 = ?"),
                                                 {next.code});
        if (!taken)
            return taken.error();
        if (*taken == 0)
            return next;
        ++next.serial;
    }
}

Status AddPositionAttribute(const AttributeCode& code, const QString& name)
{
    return gConn
        .exec(QStringLiteral("INSERT INTO 岗位属性 (岗位属性, 岗位属性名称, 流水号) VALUES (?, ?, ?)"),
              {code.code, name, code.serial})
        .status();
}

Status RenamePositionAttribute(const QString& code, const QString& name)
{
    return gConn.execOne(QStringLiteral("UPDATE 岗位属性 SET 岗位属性名称 = ? WHERE 岗位属性 = ?"), {name, code});
}

Result<qint64> CountCategoriesOfAttribute(const QString& attributeCode)
{
    return gConn.count(QStringLiteral("SELECT COUNT(*) FROM 岗位类别 WHERE 岗位属性 = ?"), {attributeCode});
}

Status DeletePositionAttribute(const QString& code)
{
    return gConn.execOne(QStringLiteral("DELETE FROM 岗位属性 WHERE 岗位属性 = ?"), {code});
}
